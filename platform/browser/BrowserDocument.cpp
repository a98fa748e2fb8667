/*
 * Answers interface queries for a document and holds one counted reference to the host's UI
 * handler.
 */
#include "platform/browser/BrowserDocument.h"

namespace platform::browser {

void BrowserDocument::DropUIHandler() {
  if (handler_) handler_->Release();
  handler_ = nullptr;
}

HRESULT BrowserDocument::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument2)
    return core::Hand<IHTMLDocument2>(this, object);
  if (iid == IID_ICustomDoc) return core::Hand<ICustomDoc>(this, object);
  return E_NOINTERFACE;
}

HRESULT BrowserDocument::SetUIHandler(IDocHostUIHandler* handler) {
  // The new handler is counted before the old one is released, so installing the same one again
  // cannot free it.
  if (handler) handler->AddRef();
  DropUIHandler();
  handler_ = handler;
  return S_OK;
}

}  // namespace platform::browser
