/*
 * Answers a host's request for a frame's document with the one last given to SetDocument.
 */
#include "StandInFrame.h"

namespace standin {

namespace {

constexpr char kFrameName[] = "IWebBrowser2 (frame)";

}  // namespace

Frame::Frame() {
  static const IWebBrowser2Vtbl table = [] {
    auto t = MakeVtbl<IWebBrowser2, IWebBrowser2Vtbl, kFrameName>();
    t.get_Document = [](IWebBrowser2* self, IDispatch** document) STDMETHODCALLTYPE -> HRESULT {
      if (!document) return E_POINTER;
      Document* d = Self<Frame>(self)->document_;
      *document = d ? d->AsDispatch() : nullptr;
      // Without a document the answer is null and S_FALSE. Otherwise AsDispatch has only lent the
      // pointer, so the reference the caller must release is added next.
      if (!d) return S_FALSE;
      d->AddRef();
      return S_OK;
    };
    return t;
  }();
  browser_.Attach(this, &table);
}

void Frame::SetDocument(Document* document) {
  if (document_) document_->Release();
  document_ = document;
}

void* Frame::Find(REFIID iid) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser2 || iid == IID_IWebBrowserApp ||
      iid == IID_IWebBrowser)
    return browser_.get();
  return nullptr;
}

}  // namespace standin
