// COM apartments, the class registry behind CoCreateInstance and the
// interface ids of com.h.
#include <mutex>
#include <utility>
#include <vector>

#include "platform/com.h"
#include "platform/com_registry.h"
#include "platform/core/ShellLink.h"

// Creates objects by class id through a process-wide table of factories, and counts each thread's
// entries into COM. Registering a class changes the table under its lock; creating an object looks
// the factory up under the same lock and calls it after letting go. A thread must have called
// CoInitialize, and not yet balanced it, before it can create anything.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

constexpr HRESULT kClassNoAggregation = static_cast<HRESULT>(0x80040110);

// Counted per thread: one thread's CoInitialize does not let another create objects.
thread_local int t_apartmentEntries = 0;

struct ClassRegistry {
  std::mutex lock;
  std::vector<std::pair<CLSID, platform::ComClassFactory>> classes;
};

ClassRegistry& Registry() {
  // Built on first use, which the language makes safe between threads, and not deleted, so code
  // running at process exit can still reach it. The shell link is there from the start.
  static ClassRegistry* registry = [] {
    auto* r = new ClassRegistry;
    r->classes.emplace_back(CLSID_ShellLink, platform::core::CreateShellLink);
    return r;
  }();
  return *registry;
}

}  // namespace

namespace platform {

// A class has at most one entry: registering it again replaces the factory, and an empty factory
// removes it.
void RegisterComClass(REFCLSID clsid, ComClassFactory factory) {
  ClassRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (auto it = registry.classes.begin(); it != registry.classes.end(); ++it) {
    if (it->first == clsid) {
      if (factory) {
        it->second = std::move(factory);
      } else {
        // Erasing invalidates the iterator, so the loop must not go on after it; the return below
        // sees to that.
        registry.classes.erase(it);
      }
      return;
    }
  }
  if (factory) registry.classes.emplace_back(clsid, std::move(factory));
}

}  // namespace platform

// The first entry on a thread answers S_OK and nested ones S_FALSE. Both count, and each needs its
// own CoUninitialize.
HRESULT CoInitialize(LPVOID /*reserved*/) { return t_apartmentEntries++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (t_apartmentEntries > 0) --t_apartmentEntries;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (t_apartmentEntries == 0) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return kClassNoAggregation;
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  platform::ComClassFactory factory;
  {
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The factory is copied out, so another thread may replace or remove the entry while the copy
    // runs.
    for (const auto& entry : registry.classes)
      if (entry.first == clsid) factory = entry.second;
  }
  // The factory runs outside the lock: creating an object may create others.
  if (!factory) return REGDB_E_CLASSNOTREG;
  return factory(iid, object);
}
