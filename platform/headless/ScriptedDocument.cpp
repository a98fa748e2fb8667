/*
 * Answers a host's calls on a scripted page: its body, style, window and script error event, all
 * backed by one ScriptedDocumentRecord. The document makes a new Body or Window for each request,
 * Body makes a Style and Window an EventObject, and none of them keeps script state of its own.
 * Each holds a counted reference to the document, so the record stays reachable while a host still
 * has one of them. Style writes and event property reads are appended to the record, and its flags
 * decide whether a body or an event exists.
 */
#include "platform/headless/ScriptedDocument.h"

#include <string>
#include <utility>

#include "platform/utf.h"

namespace platform::headless {

namespace {

// Takes the length from the BSTR prefix, so embedded nulls survive. A null BSTR is the empty
// string and must not reach the constructor as a pointer.
std::u16string Text(BSTR text) { return text ? std::u16string(text, ::SysStringLen(text)) : std::u16string(); }

std::string Utf8(std::u16string_view text) { return Utf16ToUtf8(text); }

class Style final : public core::DispatchObject<IHTMLStyle> {
 public:
  explicit Style(ScriptedDocument* document);
  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT put_overflow(BSTR value) override { return Put("overflow", value); }
  HRESULT put_border(BSTR value) override { return Put("border", value); }
  HRESULT put_borderStyle(BSTR value) override { return Put("borderStyle", value); }

 private:
  ~Style() override;
  HRESULT Put(const char* name, BSTR value);
  ScriptedDocument* document_;
};

class Body final : public core::DispatchObject<IHTMLElement, IHTMLBodyElement> {
 public:
  explicit Body(ScriptedDocument* document);
  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT get_style(IHTMLStyle** style) override;
  HRESULT put_scroll(BSTR value) override;

 private:
  ~Body() override;
  ScriptedDocument* document_;
};

// The event object of a script error, with the properties a host reads.
class EventObject final : public core::DispatchObject<IHTMLEventObj> {
 public:
  explicit EventObject(ScriptedDocument* document);
  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;

 private:
  ~EventObject() override;
  ScriptedDocument* document_;
};

class Window final : public core::DispatchObject<IHTMLWindow2> {
 public:
  explicit Window(ScriptedDocument* document);
  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT get_event(IHTMLEventObj** event) override;

 private:
  ~Window() override;
  ScriptedDocument* document_;
};

Style::Style(ScriptedDocument* document) : document_(document) { document_->AddRef(); }
Style::~Style() { document_->Release(); }
HRESULT Style::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLStyle) return core::Hand<IHTMLStyle>(this, object);
  return E_NOINTERFACE;
}
// Appends one "name=value" line, so put_overflow with "auto" adds "overflow=auto".
// Body::put_scroll appends to the same list, which keeps the order of calls across both objects.
HRESULT Style::Put(const char* name, BSTR value) {
  document_->Record().styling.push_back(std::string(name) + "=" + Utf8(Text(value)));
  return S_OK;
}

Body::Body(ScriptedDocument* document) : document_(document) { document_->AddRef(); }
Body::~Body() { document_->Release(); }
HRESULT Body::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Body has two interface bases, each with its own IUnknown part. IUnknown has to go through the
  // same base every time, because COM compares those pointers to tell whether two references mean
  // one object.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement)
    return core::Hand<IHTMLElement>(this, object);
  if (iid == IID_IHTMLBodyElement) return core::Hand<IHTMLBodyElement>(this, object);
  return E_NOINTERFACE;
}
HRESULT Body::get_style(IHTMLStyle** style) {
  if (!style) return E_POINTER;
  *style = new Style(document_);
  return S_OK;
}
HRESULT Body::put_scroll(BSTR value) {
  document_->Record().styling.push_back("scroll=" + Utf8(Text(value)));
  return S_OK;
}

constexpr const char16_t* kEventProperties[] = {u"errorLine", u"errorCharacter", u"errorCode", u"errorMessage",
                                                u"errorUrl"};
// The id of a property is this plus its index in kEventProperties, so "errorCode" at index 2 gets
// 1002. Invoke subtracts it again, so reordering the names means reordering the cases there.
constexpr DISPID kFirstEventProperty = 1000;

EventObject::EventObject(ScriptedDocument* document) : document_(document) { document_->AddRef(); }
EventObject::~EventObject() { document_->Release(); }
HRESULT EventObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLEventObj)
    return core::Hand<IHTMLEventObj>(this, object);
  return E_NOINTERFACE;
}
HRESULT EventObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    // An unknown name does not stop the loop: its id stays DISPID_UNKNOWN, the other names still
    // get theirs, and the whole call answers DISP_E_UNKNOWNNAME. The property named by
    // missingProperty is treated as unknown too.
    ids[i] = DISPID_UNKNOWN;
    // A null name becomes the empty string, which matches none of the five properties.
    const std::u16string name = names[i] ? names[i] : u"";
    for (DISPID k = 0; k < 5; ++k)
      if (name == kEventProperties[k] && name != document_->Record().missingProperty) ids[i] = kFirstEventProperty + k;
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}
HRESULT EventObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) {
  const DISPID index = id - kFirstEventProperty;
  // Ids outside 1000 to 1004 are refused, DISPID_UNKNOWN among them, and so are calls without the
  // property get flag. missingProperty is not checked here, as it only hides the name lookup.
  if (index < 0 || index >= 5 || (flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
  ScriptedDocumentRecord& record = document_->Record();
  // Noted before the result pointer is checked, so a read that discards its value is recorded as
  // well.
  record.errorPropertiesRead.push_back(kEventProperties[index]);
  if (!result) return S_OK;
  ::VariantInit(result);
  switch (index) {
    case 0:
    case 1:
      result->vt = VT_I4;
      result->lVal = index == 0 ? 12 : 3;
      break;
    case 2:
      result->vt = VT_I4;
      result->lVal = 0;
      break;
    case 3:
      result->vt = VT_BSTR;
      // The string belongs to the caller, who frees it through VariantClear.
      result->bstrVal = ::SysAllocString(u"'undefinedThing' is undefined");
      break;
    default:
      result->vt = VT_BSTR;
      result->bstrVal = ::SysAllocString(record.url.c_str());
      break;
  }
  return S_OK;
}

Window::Window(ScriptedDocument* document) : document_(document) { document_->AddRef(); }
Window::~Window() { document_->Release(); }
HRESULT Window::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLWindow2)
    return core::Hand<IHTMLWindow2>(this, object);
  return E_NOINTERFACE;
}
// A page without an event is not an error: the host gets S_OK with a null pointer and has to check
// the pointer.
HRESULT Window::get_event(IHTMLEventObj** event) {
  if (!event) return E_POINTER;
  *event = document_->Record().hasEvent ? new EventObject(document_) : nullptr;
  return S_OK;
}

}  // namespace

HRESULT ScriptedDocument::get_body(IHTMLElement** body) {
  if (!body) return E_POINTER;
  *body = record_->hasBody ? new Body(this) : nullptr;
  return S_OK;
}

HRESULT ScriptedDocument::get_title(BSTR* title) {
  if (!title) return E_POINTER;
  *title = ::SysAllocString(record_->title.c_str());
  return S_OK;
}

HRESULT ScriptedDocument::get_parentWindow(IHTMLWindow2** window) {
  if (!window) return E_POINTER;
  *window = new Window(this);
  return S_OK;
}

HRESULT ScriptedDocument::SetUIHandler(IDocHostUIHandler* handler) {
  // Counted before the base class sees the handler, so the count includes calls that pass null or
  // that the base answers with an error.
  ++record_->uiHandlerSets;
  return BrowserDocument::SetUIHandler(handler);
}

}  // namespace platform::headless
