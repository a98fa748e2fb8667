// The documents of the scripted browser: a page or a frame with its body,
// the body's style, the page's window and the event object of a script
// error. They record what the host does to them in a ScriptedDocumentRecord.
#pragma once

#include <memory>

#include "platform/browser/BrowserDocument.h"
#include "platform/headless/ScriptedBrowser.h"

namespace platform::headless {

// A page or a frame as the host sees it.
class ScriptedDocument final : public browser::BrowserDocument {
 public:
  explicit ScriptedDocument(std::shared_ptr<ScriptedDocumentRecord> record) : record_(std::move(record)) {}

  ScriptedDocumentRecord& Record() { return *record_; }

  HRESULT get_body(IHTMLElement** body) override;
  HRESULT get_title(BSTR* title) override;
  HRESULT get_parentWindow(IHTMLWindow2** window) override;
  HRESULT SetUIHandler(IDocHostUIHandler* handler) override;

 private:
  ~ScriptedDocument() override = default;

  std::shared_ptr<ScriptedDocumentRecord> record_;
};

}  // namespace platform::headless
