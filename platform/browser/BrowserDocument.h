// What every engine's top-level document shares: it answers IHTMLDocument2
// and ICustomDoc, and keeps the UI handler the host installs on it, which
// from then on answers the engine's host questions for that document.
#pragma once

#include "platform/core/ComObject.h"
#include "platform/webbrowser.h"

namespace platform::browser {

class BrowserDocument : public core::DispatchObject<IHTMLDocument2, ICustomDoc> {
 public:
  // The host's UI handler, without a reference of the caller's, or null.
  IDocHostUIHandler* UIHandler() const { return handler_; }
  // The document asks the host nothing more.
  void DropUIHandler();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT SetUIHandler(IDocHostUIHandler* handler) override;

 protected:
  BrowserDocument() = default;
  ~BrowserDocument() override { DropUIHandler(); }

 private:
  IDocHostUIHandler* handler_ = nullptr;
};

}  // namespace platform::browser
