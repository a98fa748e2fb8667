/*
 * Implements the document, body, style and window objects through which a host reads and changes a
 * page. Each getter creates a small COM object that holds a reference to the document, and
 * property changes become JavaScript that the document passes to its DocumentHost. Detach clears
 * the shared host pointer, after which objects already handed out stay valid but no longer reach
 * the page.
 */
#include "platform/webkit/HtmlDocument.h"

#include <cstdio>

namespace platform::webkit {

namespace {

// The length comes from the BSTR itself, so embedded NULs survive; a null BSTR counts as an empty
// string.
std::u16string FromBstr(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

// The body's style. The scripts act on whatever body the page has when they
// run; a page without a body is left alone.
class HtmlStyle final : public core::DispatchObject<IHTMLStyle> {
 public:
  // This reference keeps the document alive for as long as the host holds the style, and the
  // destructor gives it back.
  explicit HtmlStyle(HtmlDocument* document) : document_(document) { document_->AddRef(); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLStyle)
      return core::Hand<IHTMLStyle>(this, object);
    return E_NOINTERFACE;
  }
  HRESULT put_overflow(BSTR value) override { return Set("overflow", value); }
  HRESULT put_border(BSTR value) override { return Set("border", value); }
  HRESULT put_borderStyle(BSTR value) override { return Set("borderStyle", value); }

 private:
  ~HtmlStyle() override { document_->Release(); }

  HRESULT Set(const char* property, BSTR value) {
    if (!document_->Attached()) return E_FAIL;
    // Only the value is escaped; property is pasted in as it stands and must be a plain name from
    // this class. With "hidden" the script ends in style.overflow = "hidden";
    document_->RunScript(std::string("if (document.body) document.body.style.") + property + " = " +
                         JsStringLiteral(FromBstr(value)) + ";");
    return S_OK;
  }

  HtmlDocument* document_;
};

class HtmlBody final : public core::DispatchObject<IHTMLElement, IHTMLBodyElement> {
 public:
  explicit HtmlBody(HtmlDocument* document) : document_(document) { document_->AddRef(); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Two bases derive from IDispatch, so the cast must name one. IUnknown and IDispatch go
    // through IHTMLElement each time, because COM compares objects by their IUnknown pointer.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement)
      return core::Hand<IHTMLElement>(this, object);
    if (iid == IID_IHTMLBodyElement) return core::Hand<IHTMLBodyElement>(this, object);
    return E_NOINTERFACE;
  }
  HRESULT get_style(IHTMLStyle** style) override {
    if (!style) return E_POINTER;
    *style = new HtmlStyle(document_);
    return S_OK;
  }
  // WebKit knows no scroll attribute: "no" hides the page's scroll bars
  // through the root element's overflow, which is what the attribute did.
  HRESULT put_scroll(BSTR value) override {
    if (!document_->Attached()) return E_FAIL;
    // The value is passed as an argument to an immediately called function, so it is written into
    // the script once though used twice, and no global is left in the page.
    document_->RunScript(
        "(function (value) { if (!document.body) return; document.body.setAttribute('scroll', value);"
        " document.documentElement.style.overflow = value.toLowerCase() === 'no' ? 'hidden' : ''; })(" +
        JsStringLiteral(FromBstr(value)) + ");");
    return S_OK;
  }

 private:
  ~HtmlBody() override { document_->Release(); }

  HtmlDocument* document_;
};

class HtmlWindow final : public core::DispatchObject<IHTMLWindow2> {
 public:
  explicit HtmlWindow(HtmlDocument* document) : document_(document) { document_->AddRef(); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLWindow2)
      return core::Hand<IHTMLWindow2>(this, object);
    return E_NOINTERFACE;
  }
  HRESULT get_event(IHTMLEventObj** event) override {
    // The reference that comes with the event passes to the caller; with no error being reported,
    // or after Detach, the result is S_OK with a null event.
    if (!event) return E_POINTER;
    *event = document_->CurrentEvent();
    return S_OK;
  }

 private:
  ~HtmlWindow() override { document_->Release(); }

  HtmlDocument* document_;
};

}  // namespace

std::string JsStringLiteral(const std::u16string& text) {
  std::string literal = "\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      literal += '\\';
      literal += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      literal += static_cast<char>(c);
    } else {
      // An escape takes six characters and a NUL, seven bytes in all, since a UTF-16 unit never
      // needs more than four hexadecimal digits.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      literal += escape;
    }
  }
  return literal + "\"";
}

void HtmlDocument::Detach() {
  if (!host_) return;
  // The title must be read before the host pointer is cleared. The early return above keeps a
  // second call from touching the saved title.
  lastTitle_ = host_->DocumentTitle();
  host_ = nullptr;
  DropUIHandler();
}

void HtmlDocument::RunScript(const std::string& script) {
  if (host_) host_->RunDocumentScript(script);
}

IHTMLEventObj* HtmlDocument::CurrentEvent() { return host_ ? host_->CurrentEvent() : nullptr; }

HRESULT HtmlDocument::get_body(IHTMLElement** body) {
  if (!body) return E_POINTER;
  *body = host_ ? new HtmlBody(this) : nullptr;
  return host_ ? S_OK : E_FAIL;
}

HRESULT HtmlDocument::get_title(BSTR* title) {
  if (!title) return E_POINTER;
  const std::u16string text = host_ ? host_->DocumentTitle() : lastTitle_;
  *title = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *title ? S_OK : E_OUTOFMEMORY;
}

HRESULT HtmlDocument::get_parentWindow(IHTMLWindow2** window) {
  if (!window) return E_POINTER;
  *window = new HtmlWindow(this);
  // This succeeds for a detached document too.
  return S_OK;
}

HRESULT HtmlDocument::SetUIHandler(IDocHostUIHandler* handler) {
  return host_ ? BrowserDocument::SetUIHandler(handler) : E_FAIL;
}

}  // namespace platform::webkit
