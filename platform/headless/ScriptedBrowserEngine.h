// The scripted browser engine of the tests: the class factory for
// CLSID_WebBrowser while it exists, what the browsers it makes do and answer,
// and the records of every browser it made.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/ScriptedBrowser.h"

namespace platform::headless {

// One engine at a time: its destructor removes the class, whoever
// registered it last.
class ScriptedBrowserEngine {
 public:
  enum class Failure { None, Create, InitNew, Activate };

  ScriptedBrowserEngine();
  ~ScriptedBrowserEngine();
  ScriptedBrowserEngine(const ScriptedBrowserEngine&) = delete;
  ScriptedBrowserEngine& operator=(const ScriptedBrowserEngine&) = delete;

  // Makes later creations fail at that step.
  void FailAt(Failure step) { failure_ = step; }
  Failure FailureStep() const { return failure_; }
  // The miscellaneous status new objects answer (default
  // OLEMISC_SETCLIENTSITEFIRST).
  void SetMiscStatus(DWORD status) { miscStatus_ = status; }
  DWORD MiscStatus() const { return miscStatus_; }
  // The title the documents of url get.
  void SetPageTitle(const std::u16string& url, const std::u16string& title) { pages_[url].title = title; }
  // The frame the page at url holds, loaded with it.
  void SetPageFrame(const std::u16string& url, const std::u16string& frame) { pages_[url].frame = frame; }
  std::u16string PageTitle(const std::u16string& url) const;
  std::u16string PageFrame(const std::u16string& url) const;
  // What TranslateAccelerator answers (default S_FALSE).
  void SetAcceleratorAnswer(HRESULT answer) { acceleratorAnswer_ = answer; }
  HRESULT AcceleratorAnswer() const { return acceleratorAnswer_; }

  int CreateAttempts() const { return attempts_; }
  int Created() const { return static_cast<int>(records_.size()); }
  // The browser made index-th (negative counts from the last), or null once
  // it is gone.
  ScriptedBrowser* Browser(int index = -1) const;
  // Its record, also after it is gone; needs Created() > 0.
  const ScriptedBrowserRecord& Record(int index = -1) const;

 private:
  friend class ScriptedBrowser;
  struct Page {
    std::u16string title;
    std::u16string frame;
  };

  HRESULT Create(REFIID iid, void** object);
  void Forget(ScriptedBrowser* browser);
  int Index(int index) const;

  Failure failure_ = Failure::None;
  DWORD miscStatus_ = OLEMISC_SETCLIENTSITEFIRST;
  HRESULT acceleratorAnswer_ = S_FALSE;
  std::map<std::u16string, Page> pages_;
  int attempts_ = 0;
  std::vector<std::shared_ptr<ScriptedBrowserRecord>> records_;
  std::vector<ScriptedBrowser*> browsers_;  // parallel to records_, null once gone
};

}  // namespace platform::headless
