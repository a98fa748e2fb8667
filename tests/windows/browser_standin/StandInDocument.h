// A document of the stand-in browser: what a host reaches of a page through
// IHTMLDocument2 (title, body and its style, the parent window and its
// current event) and ICustomDoc (the host's UI handler). It records the
// styling the host puts on the body.
#pragma once

#include "ComFace.h"

#include <mshtmhst.h>
#include <mshtml.h>

namespace standin {

class Document final : public ComObject {
 public:
  // browser numbers the log lines; kind is "page" or "frame".
  Document(int browser, const char* kind, std::wstring url, std::wstring title);

  IHTMLDocument2* Html() { return doc_.get(); }
  IDispatch* AsDispatch() { return reinterpret_cast<IDispatch*>(doc_.get()); }
  IUnknown* BodyObject();
  const std::wstring& Url() const { return url_; }
  const std::wstring& Title() const { return title_; }
  // The UI handler the host installed on this document, or null.
  IDocHostUIHandler* UIHandler() const { return handler_; }
  int UIHandlerSets() const { return handlerSets_; }

  // Reports a failed script of this page to the host's command target, with
  // the error in the window's current event while the host reads it.
  HRESULT ReportScriptError(IOleCommandTarget* target, VARIANT* out);

 private:
  class Body;
  class Style;
  class Window;
  class ErrorEvent;

  ~Document() override;
  void* Find(REFIID iid) override;

  static HRESULT STDMETHODCALLTYPE GetTitle(IHTMLDocument2* self, BSTR* title);
  static HRESULT STDMETHODCALLTYPE GetUrl(IHTMLDocument2* self, BSTR* url);
  static HRESULT STDMETHODCALLTYPE GetBody(IHTMLDocument2* self, IHTMLElement** body);
  static HRESULT STDMETHODCALLTYPE GetParentWindow(IHTMLDocument2* self, IHTMLWindow2** window);
  static HRESULT STDMETHODCALLTYPE SetUIHandler(ICustomDoc* self, IDocHostUIHandler* handler);

  int browser_;
  const char* kind_;
  std::wstring url_;
  std::wstring title_;
  Face<IHTMLDocument2> doc_;
  Face<ICustomDoc> custom_;
  Body* body_ = nullptr;
  Window* window_ = nullptr;
  IDocHostUIHandler* handler_ = nullptr;
  int handlerSets_ = 0;
};

}  // namespace standin
