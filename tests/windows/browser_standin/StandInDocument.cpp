/*
 * Builds the COM objects a host reaches from a page: a document owning a body and a window, a body
 * owning its style, and an error event that the window holds while a script error is reported.
 * Constructors fill a static function table with the entries the host uses and attach it to a
 * face, and Find maps an interface id to a face. The getters hand out owned objects with an added
 * reference, while style setters write a log line and keep no value.
 */
#include "StandInDocument.h"

namespace standin {

namespace {

constexpr char kDocumentName[] = "IHTMLDocument2";
constexpr char kCustomDocName[] = "ICustomDoc";
constexpr char kElementName[] = "IHTMLElement";
constexpr char kBodyName[] = "IHTMLBodyElement";
constexpr char kStyleName[] = "IHTMLStyle";
constexpr char kWindowName[] = "IHTMLWindow2";
constexpr char kEventName[] = "IHTMLEventObj";

// Follows the COM rule for out parameters: the caller receives a reference of its own and must
// release it. A null object is stored as null and still answers S_OK, which is how a window
// without a current event replies.
template <typename T>
HRESULT Hand(T* object, T** out) {
  if (!out) return E_POINTER;
  *out = object;
  if (object) object->lpVtbl->AddRef(object);
  return S_OK;
}

}  // namespace

// ---- the body's style: records what the host sets -------------------------------------------

class Document::Style final : public ComObject {
 public:
  Style(Document* document) : document_(document) {
    // Built once and shared by all styles. The entries capture nothing, so they convert to plain
    // function pointers and find their object through self.
    static const IHTMLStyleVtbl table = [] {
      auto t = MakeVtbl<IHTMLStyle, IHTMLStyleVtbl, kStyleName>();
      t.put_overflow = [](IHTMLStyle* self, BSTR v) STDMETHODCALLTYPE { return Self<Style>(self)->Put("overflow", v); };
      t.put_border = [](IHTMLStyle* self, BSTR v) STDMETHODCALLTYPE { return Self<Style>(self)->Put("border", v); };
      t.put_borderStyle = [](IHTMLStyle* self, BSTR v)
                              STDMETHODCALLTYPE { return Self<Style>(self)->Put("borderStyle", v); };
      return t;
    }();
    style_.Attach(this, &table);
  }
  IHTMLStyle* get() { return style_.get(); }
  // Only the log keeps the value. For browser 1, kind page and overflow set to hidden, the line
  // reads "1 style page", the url, then "overflow=hidden". A null value is logged as empty text.
  HRESULT Put(const char* name, BSTR value) {
    Log(document_->browser_, "style %s %s %s=%s", document_->kind_, Utf8(document_->url_).c_str(), name,
        Utf8(value).c_str());
    return S_OK;
  }

 private:
  void* Find(REFIID iid) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLStyle) return style_.get();
    return nullptr;
  }
  // Not counted: the document owns the body and the body owns the style, so a counted pointer back
  // would close a cycle and none of them would be destroyed.
  Document* document_;
  Face<IHTMLStyle> style_;
};

// ---- the body ----------------------------------------------------------------------------------

class Document::Body final : public ComObject {
 public:
  Body(Document* document) : document_(document), style_(new Style(document)) {
    static const IHTMLElementVtbl element = [] {
      auto t = MakeVtbl<IHTMLElement, IHTMLElementVtbl, kElementName>();
      t.get_style = [](IHTMLElement* self, IHTMLStyle** style) STDMETHODCALLTYPE {
        return Hand(Self<Body>(self)->style_->get(), style);
      };
      return t;
    }();
    static const IHTMLBodyElementVtbl body = [] {
      auto t = MakeVtbl<IHTMLBodyElement, IHTMLBodyElementVtbl, kBodyName>();
      t.put_scroll = [](IHTMLBodyElement* self, BSTR v) STDMETHODCALLTYPE {
        Body* b = Self<Body>(self);
        Log(b->document_->browser_, "style %s %s scroll=%s", b->document_->kind_, Utf8(b->document_->url_).c_str(),
            Utf8(v).c_str());
        return S_OK;
      };
      return t;
    }();
    element_.Attach(this, &element);
    body_.Attach(this, &body);
  }
  IHTMLElement* get() { return element_.get(); }

 private:
  ~Body() override { style_->Release(); }
  void* Find(REFIID iid) override {
    // COM compares objects by their IUnknown pointer, so one face has to answer for it; the
    // element face does, and the body face answers only to its own id.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement) return element_.get();
    if (iid == IID_IHTMLBodyElement) return body_.get();
    return nullptr;
  }
  Document* document_;
  Style* style_;
  Face<IHTMLElement> element_;
  Face<IHTMLBodyElement> body_;
};

// ---- the event object of a script error --------------------------------------------------------

class Document::ErrorEvent final : public ComObject {
 public:
  ErrorEvent(Document* document) : document_(document) {
    static const IHTMLEventObjVtbl table = [] {
      auto t = MakeVtbl<IHTMLEventObj, IHTMLEventObjVtbl, kEventName>();
      // First half of late binding: the host turns one name into an id here, then passes the id to
      // Invoke. The comparison ignores case, and a count other than 1 is refused, so names of
      // arguments cannot be looked up.
      t.GetIDsOfNames = [](IHTMLEventObj*, REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
                            STDMETHODCALLTYPE -> HRESULT {
        if (!names || !ids || count != 1) return E_INVALIDARG;
        for (int i = 0; i < 5; ++i) {
          if (::lstrcmpiW(names[0], kProperties[i]) == 0) {
            // Index plus one, so errorCode at index 2 gets id 3. Zero is avoided because it is
            // DISPID_VALUE, the default member.
            ids[0] = i + 1;
            return S_OK;
          }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
      };
      // The invocation flags and parameters are ignored, so whatever kind of call arrives is
      // treated as a property read.
      t.Invoke = [](IHTMLEventObj* self, DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                    UINT*) STDMETHODCALLTYPE { return Self<ErrorEvent>(self)->Read(id, result); };
      return t;
    }();
    event_.Attach(this, &table);
  }
  IHTMLEventObj* get() { return event_.get(); }

 private:
  // The order fixes the ids. A change here must be matched in the loop bound of GetIDsOfNames and
  // in the range check and cases of Read.
  static constexpr const wchar_t* kProperties[] = {L"errorLine", L"errorCharacter", L"errorCode", L"errorMessage",
                                                   L"errorUrl"};
  HRESULT Read(DISPID id, VARIANT* result) {
    if (id < 1 || id > 5) return DISP_E_MEMBERNOTFOUND;
    // Logged before the result pointer is looked at, so a read that discards its value is recorded
    // too.
    Log(document_->browser_, "read %s", Utf8(kProperties[id - 1]).c_str());
    if (!result) return S_OK;
    ::VariantInit(result);
    switch (id) {
      case 1:
        result->vt = VT_I4, result->lVal = 12;
        break;
      case 2:
        result->vt = VT_I4, result->lVal = 5;
        break;
      case 3:
        result->vt = VT_I4, result->lVal = 0;
        break;
      case 4:
        // The string passes to the caller, who frees it by clearing the variant.
        result->vt = VT_BSTR, result->bstrVal = ::SysAllocString(L"'game' is undefined");
        break;
      default:
        result->vt = VT_BSTR, result->bstrVal = Bstr(document_->url_);
        break;
    }
    return S_OK;
  }
  void* Find(REFIID iid) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLEventObj) return event_.get();
    return nullptr;
  }
  Document* document_;
  Face<IHTMLEventObj> event_;
};

// ---- the window: its current event -----------------------------------------------------------

class Document::Window final : public ComObject {
 public:
  Window() {
    static const IHTMLWindow2Vtbl table = [] {
      auto t = MakeVtbl<IHTMLWindow2, IHTMLWindow2Vtbl, kWindowName>();
      t.get_event = [](IHTMLWindow2* self, IHTMLEventObj** event) STDMETHODCALLTYPE {
        // Null except during ReportScriptError; the host then gets S_OK with a null event.
        ErrorEvent* current = Self<Window>(self)->event_;
        return Hand(current ? current->get() : nullptr, event);
      };
      return t;
    }();
    window_.Attach(this, &table);
  }
  IHTMLWindow2* get() { return window_.get(); }
  // Takes over the caller's reference without adding one, so a fresh object can be passed directly
  // and null clears the event. The old event is released first, so it must not be passed in again.
  void SetEvent(ErrorEvent* event) {
    if (event_) event_->Release();
    event_ = event;
  }

 private:
  ~Window() override { SetEvent(nullptr); }
  void* Find(REFIID iid) override {
    // IHTMLWindow2 derives from IHTMLFramesCollection2, so its table starts with the base's
    // entries and one pointer serves both ids.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLWindow2 || iid == IID_IHTMLFramesCollection2)
      return window_.get();
    return nullptr;
  }
  Face<IHTMLWindow2> window_;
  ErrorEvent* event_ = nullptr;
};

// ---- the document --------------------------------------------------------------------------------

Document::Document(int browser, const char* kind, std::wstring url, std::wstring title)
    : browser_(browser), kind_(kind), url_(std::move(url)), title_(std::move(title)) {
  static const IHTMLDocument2Vtbl document = [] {
    auto t = MakeVtbl<IHTMLDocument2, IHTMLDocument2Vtbl, kDocumentName>();
    t.get_title = &Document::GetTitle;
    t.get_URL = &Document::GetUrl;
    t.get_body = &Document::GetBody;
    t.get_parentWindow = &Document::GetParentWindow;
    return t;
  }();
  static const ICustomDocVtbl custom = [] {
    auto t = MakeVtbl<ICustomDoc, ICustomDocVtbl, kCustomDocName>();
    t.SetUIHandler = &Document::SetUIHandler;
    return t;
  }();
  doc_.Attach(this, &document);
  custom_.Attach(this, &custom);
  // The body and its style only store the document pointer while being built, so handing out this
  // before the constructor ends is fine.
  body_ = new Body(this);
  window_ = new Window();
}

Document::~Document() {
  // Gives back the reference SetUIHandler took on the host's object.
  if (handler_) handler_->lpVtbl->Release(handler_);
  window_->Release();
  body_->Release();
}

void* Document::Find(REFIID iid) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument || iid == IID_IHTMLDocument2)
    return doc_.get();
  if (iid == IID_ICustomDoc) return custom_.get();
  return nullptr;
}

// Lends the pointer without adding a reference, unlike GetBody. The cast works because a COM
// interface's table begins with the IUnknown entries.
IUnknown* Document::BodyObject() { return reinterpret_cast<IUnknown*>(body_->get()); }

HRESULT Document::GetTitle(IHTMLDocument2* self, BSTR* title) {
  if (!title) return E_POINTER;
  Document* d = Self<Document>(self);
  Log(d->browser_, "get_title %s", Utf8(d->title_).c_str());
  *title = Bstr(d->title_);
  return S_OK;
}

HRESULT Document::GetUrl(IHTMLDocument2* self, BSTR* url) {
  if (!url) return E_POINTER;
  *url = Bstr(Self<Document>(self)->url_);
  return S_OK;
}

HRESULT Document::GetBody(IHTMLDocument2* self, IHTMLElement** body) {
  return Hand(Self<Document>(self)->body_->get(), body);
}

HRESULT Document::GetParentWindow(IHTMLDocument2* self, IHTMLWindow2** window) {
  return Hand(Self<Document>(self)->window_->get(), window);
}

HRESULT Document::SetUIHandler(ICustomDoc* self, IDocHostUIHandler* handler) {
  Document* d = Self<Document>(self);
  // The new handler is counted before the old one is released, so installing the same handler
  // again cannot destroy it in between.
  if (handler) handler->lpVtbl->AddRef(handler);
  if (d->handler_) d->handler_->lpVtbl->Release(d->handler_);
  d->handler_ = handler;
  // Counts clearing calls with null as well as installations.
  ++d->handlerSets_;
  Log(d->browser_, "SetUIHandler %s %s%s", d->kind_, Utf8(d->url_).c_str(), handler ? "" : " (null)");
  return S_OK;
}

// The event is in place only during the Exec call. From the document passed in, the host can go to
// the parent window, its event and the error properties, and the command's result is returned
// unchanged.
HRESULT Document::ReportScriptError(IOleCommandTarget* target, VARIANT* out) {
  window_->SetEvent(new ErrorEvent(this));
  VARIANT in;
  ::VariantInit(&in);
  in.vt = VT_UNKNOWN;
  // Lent for the length of the call, with no reference added. For that reason the variant is not
  // cleared afterwards, which would release a reference never taken.
  in.punkVal = reinterpret_cast<IUnknown*>(doc_.get());
  const HRESULT hr = target->lpVtbl->Exec(target, &CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR,
                                          OLECMDEXECOPT_DODEFAULT, &in, out);
  // Drops the window's reference; an event the host has counted for itself lives on.
  window_->SetEvent(nullptr);
  return hr;
}

}  // namespace standin
