/*
 * Makes scripted browsers for CLSID_WebBrowser through a factory that the constructor registers
 * and the destructor removes. Each creation that gets past the scripted failure adds a slot to
 * records_ and to browsers_, so one index reads both. Slots are blanked but not erased, which
 * keeps a record readable after its browser is gone.
 */
#include "platform/headless/ScriptedBrowserEngine.h"

#include <utility>

#include "platform/com_registry.h"

namespace platform::headless {

ScriptedBrowserEngine::ScriptedBrowserEngine() {
  RegisterComClass(CLSID_WebBrowser, [this](REFIID iid, void** object) { return Create(iid, object); });
}

ScriptedBrowserEngine::~ScriptedBrowserEngine() {
  RegisterComClass(CLSID_WebBrowser, nullptr);
  for (ScriptedBrowser* browser : browsers_)
    if (browser) browser->Detach();
}

HRESULT ScriptedBrowserEngine::Create(REFIID iid, void** object) {
  ++attempts_;
  if (failure_ == Failure::Create) return E_FAIL;
  auto record = std::make_shared<ScriptedBrowserRecord>();
  records_.push_back(record);
  browsers_.push_back(nullptr);
  auto* browser = new ScriptedBrowser(this, std::move(record));
  browsers_.back() = browser;
  // Leaves the caller's reference as the one that counts, since the creating reference is dropped
  // right after.
  const HRESULT hr = browser->QueryInterface(iid, object);
  browser->Release();
  return hr;
}

void ScriptedBrowserEngine::Forget(ScriptedBrowser* browser) {
  for (ScriptedBrowser*& b : browsers_)
    if (b == browser) b = nullptr;
}

std::u16string ScriptedBrowserEngine::PageTitle(const std::u16string& url) const {
  auto it = pages_.find(url);
  return it == pages_.end() ? std::u16string() : it->second.title;
}

std::u16string ScriptedBrowserEngine::PageFrame(const std::u16string& url) const {
  auto it = pages_.find(url);
  return it == pages_.end() ? std::u16string() : it->second.frame;
}

// With 3 browsers made, -1 gives 2. -4 gives -1, which Browser answers with null and Record with
// the exception of at().
int ScriptedBrowserEngine::Index(int index) const { return index < 0 ? Created() + index : index; }

ScriptedBrowser* ScriptedBrowserEngine::Browser(int index) const {
  const int i = Index(index);
  return i >= 0 && i < Created() ? browsers_[static_cast<std::size_t>(i)] : nullptr;
}

const ScriptedBrowserRecord& ScriptedBrowserEngine::Record(int index) const {
  return *records_.at(static_cast<std::size_t>(Index(index)));
}

}  // namespace platform::headless
