// The top-level document of a browser as the host sees it: its title, its
// body and the body's style (changed by running script in the page), its
// window with the event of a script error being reported, and the host's UI
// handler that the document keeps. A browser makes one document per committed
// top-level load and detaches it when the next one replaces it.
#pragma once

#include <string>

#include "platform/browser/BrowserDocument.h"

namespace platform::webkit {

// What a document needs of its browser while it is the current one.
class DocumentHost {
 public:
  virtual std::u16string DocumentTitle() = 0;
  virtual void RunDocumentScript(const std::string& script) = 0;
  // The event of the script error being reported, with a reference, or null.
  virtual IHTMLEventObj* CurrentEvent() = 0;

 protected:
  ~DocumentHost() = default;
};

class HtmlDocument final : public browser::BrowserDocument {
 public:
  explicit HtmlDocument(DocumentHost* host) : host_(host) {}

  // The document is no longer the browser's: it keeps its last title,
  // changes nothing in the page and drops the UI handler.
  void Detach();
  bool Attached() const { return host_ != nullptr; }
  void RunScript(const std::string& script);
  IHTMLEventObj* CurrentEvent();

  HRESULT get_body(IHTMLElement** body) override;
  HRESULT get_title(BSTR* title) override;
  HRESULT get_parentWindow(IHTMLWindow2** window) override;
  // A detached document takes no UI handler.
  HRESULT SetUIHandler(IDocHostUIHandler* handler) override;

 private:
  ~HtmlDocument() override = default;

  DocumentHost* host_;
  std::u16string lastTitle_;
};

// A JavaScript string literal holding text, safe to put into a script.
std::string JsStringLiteral(const std::u16string& text);

}  // namespace platform::webkit
