// Puts the WebKitGTK engine through its paces on a real display, hosted the
// way the kit's browser control hosts it but without the kit: a plain window
// created through the Win32 interface, the browser made with
// CoCreateInstance and activated in place in it, and a small host that
// answers the engine's questions and writes every event it receives to
// standard output, one line each.
//
//   webkit_engine_demo URL [--cancel TEXT] [--show-menus] [--allow-downloads]
//                          [--refuse-windows]
//
// The host cancels navigations whose address contains TEXT (default
// "client="), claims every context menu (S_OK: none is shown) unless
// --show-menus, takes every download (S_OK: nothing is downloaded) unless
// --allow-downloads, and lets pages open windows unless --refuse-windows.
// Commands on standard input: "navigate URL", "refresh", "hide" and "show"
// (the browser's window), "title", "quit".
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gtk/GtkPresenter.h"
#include "platform/utf.h"
#include "platform/webbrowser.h"
#include "platform/webkit/WebKitEngine.h"
#include "platform/win32.h"

namespace {

// Hosts one browser object in one window and turns what it reports into lines of text. main reads
// the options into these globals, creates, sites and activates the browser, starts the first
// navigations, subscribes g_host to the events and runs the message loop. From then on the engine
// calls DemoHost, whose answers follow the flags, while OnCommand reads standard input and acts on
// g_browser. g_browser has to be set before Navigate, StylePage or a command uses it, and the
// teardown after the loop detaches g_host before the last references go.
std::string g_cancelText = "client=";
bool g_showMenus = false;
bool g_allowDownloads = false;
bool g_refuseWindows = false;
// Set once in main after activation. It holds a reference that main gives back at the end; the
// functions here borrow it.
IWebBrowser2* g_browser = nullptr;
HWND g_window = nullptr;

void Line(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  // Output to a pipe is buffered in blocks, so without the flush a program reading along would get
  // the events late and in lumps.
  std::fflush(stdout);
}

std::string Text(const VARIANT* v) {
  if (!v) return "";
  // An event may pass its argument as a reference to another VARIANT; the call on itself unwraps
  // it.
  if (v->vt == (VT_BYREF | VT_VARIANT)) return Text(v->pvarVal);
  if (v->vt == VT_BSTR) return platform::Utf16ToUtf8(v->bstrVal);
  if (v->vt == VT_I4) return std::to_string(v->lVal);
  // Other types give empty text, so a line still shows the name with nothing after it.
  return "";
}

// Goes from the browser to its document and from there to IHTMLDocument2. The result is empty if
// there is no browser, no document, or a document without that interface.
std::string Title() {
  IDispatch* dispatch = nullptr;
  if (!g_browser || FAILED(g_browser->get_Document(&dispatch)) || !dispatch) return "";
  std::string title;
  void* document = nullptr;
  if (SUCCEEDED(dispatch->QueryInterface(IID_IHTMLDocument2, &document))) {
    BSTR text = nullptr;
    static_cast<IHTMLDocument2*>(document)->get_title(&text);
    title = platform::Utf16ToUtf8(text);
    // get_title hands the string over to its caller, so it is freed here, after title has its own
    // copy.
    SysFreeString(text);
    static_cast<IHTMLDocument2*>(document)->Release();
  }
  dispatch->Release();
  return title;
}

// The event names the browser object that navigates, as an IDispatch pointer. g_browser is cast to
// the same type before comparing, because two interface pointers of one object need not be equal.
// Anything but a match counts as a frame.
const char* Which(const VARIANT& frame) {
  return frame.vt == VT_DISPATCH && frame.pdispVal == static_cast<IDispatch*>(g_browser) ? "page" : "frame";
}

// The host: client site, UI handler, command target, download manager and
// event sink in one object that lives as long as the program.
class DemoHost final : public IOleClientSite,
                       public IDocHostUIHandler,
                       public IOleCommandTarget,
                       public IServiceProvider,
                       public IDownloadManager,
                       public IDispatch {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // Every base brings an IUnknown of its own. COM tells objects apart by that pointer, so the
    // question for IUnknown always gets the one from IOleClientSite.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) *object = static_cast<IOleClientSite*>(this);
    if (iid == IID_IDocHostUIHandler) *object = static_cast<IDocHostUIHandler*>(this);
    if (iid == IID_IOleCommandTarget) *object = static_cast<IOleCommandTarget*>(this);
    if (iid == IID_IServiceProvider) *object = static_cast<IServiceProvider*>(this);
    if (iid == IID_IDownloadManager) *object = static_cast<IDownloadManager*>(this);
    // DWebBrowserEvents2 has no methods of its own to call: its events arrive through
    // IDispatch::Invoke, so IDispatch answers for both.
    if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) *object = static_cast<IDispatch*>(this);
    return *object ? S_OK : E_NOINTERFACE;
  }
  // g_host is a global object that nobody deletes, so the counts are constants. Release never
  // reports 0, and QueryInterface above can do without AddRef.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  // ---- IOleClientSite -------------------------------------------------------------
  HRESULT SaveObject() override { return E_NOTIMPL; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

  // ---- IDocHostUIHandler ----------------------------------------------------------
  HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown*, IDispatch*) override {
    Line("ShowContextMenu " + std::to_string(id) + " " + std::to_string(point->x) + "," + std::to_string(point->y) +
         (g_showMenus ? " -> S_FALSE" : " -> S_OK"));
    return g_showMenus ? S_FALSE : S_OK;
  }
  HRESULT GetHostInfo(DOCHOSTUIINFO* info) override {
    // The flags are added to those already in info; the other fields stay as the engine filled
    // them in.
    info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
    return S_OK;
  }
  HRESULT ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                 IOleInPlaceUIWindow*) override {
    return S_FALSE;
  }
  HRESULT HideUI() override { return S_OK; }
  HRESULT UpdateUI() override { return S_OK; }
  HRESULT EnableModeless(BOOL) override { return S_OK; }
  HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  // S_FALSE tells the engine that the host did not use the key, which leaves it to the engine.
  HRESULT TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    *key = nullptr;
    return S_OK;
  }
  HRESULT GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
  HRESULT GetExternal(IDispatch**) override { return E_NOTIMPL; }
  HRESULT TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override {
    *translated = nullptr;
    return S_OK;
  }
  HRESULT FilterDataObject(IDataObject*, IDataObject** replacement) override {
    *replacement = nullptr;
    return S_OK;
  }

  // ---- IOleCommandTarget: script errors --------------------------------------------
  HRESULT QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*) override { return OLECMDERR_E_NOTSUPPORTED; }
  // A script error arrives as a command with the document in `in`. Its details are not arguments:
  // they are read from the event object of the document's window.
  HRESULT Exec(const GUID* group, DWORD command, DWORD, VARIANT* in, VARIANT* out) override {
    // group may be null, which stands for the standard commands, so it is tested before it is
    // dereferenced.
    if (!group || *group != CGID_DocHostCommandHandler) return OLECMDERR_E_UNKNOWNGROUP;
    if (command != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
    std::string line = "ScriptError";
    void* document = nullptr;
    if (in && in->vt == VT_DISPATCH && SUCCEEDED(in->pdispVal->QueryInterface(IID_IHTMLDocument2, &document))) {
      IHTMLWindow2* window = nullptr;
      static_cast<IHTMLDocument2*>(document)->get_parentWindow(&window);
      IHTMLEventObj* event = nullptr;
      if (window) window->get_event(&event);
      for (const char16_t* name : {u"errorLine", u"errorCharacter", u"errorCode", u"errorMessage", u"errorUrl"}) {
        // Without an event object the line stays a plain "ScriptError".
        if (!event) break;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        VARIANT value;
        VariantInit(&value);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // The property is looked up by name and then read by its number. If the name is unknown,
        // value stays empty from VariantInit and the line shows, for example, "errorCode=".
        if (SUCCEEDED(event->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
          event->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
        line += " " + platform::Utf16ToUtf8(name) + "=" + Text(&value);
        // Each round gets a new value, and a string in it belongs to this code, so it is freed
        // before the next name.
        VariantClear(&value);
      }
      if (event) event->Release();
      if (window) window->Release();
      static_cast<IHTMLDocument2*>(document)->Release();
    }
    Line(line);
    out->vt = VT_BOOL;
    // VARIANT_TRUE in the answer asks the engine to go on running the page's scripts after the
    // error.
    out->boolVal = VARIANT_TRUE;
    return S_OK;
  }

  // ---- IServiceProvider, IDownloadManager -------------------------------------------
  HRESULT QueryService(REFGUID service, REFIID iid, void** object) override {
    *object = nullptr;
    // Both the service and the interface have to match; any other request is turned down with the
    // pointer already null.
    if (service != SID_SDownloadManager || iid != IID_IDownloadManager) return E_NOINTERFACE;
    *object = static_cast<IDownloadManager*>(this);
    return S_OK;
  }
  HRESULT Download(IMoniker*, IBindCtx*, DWORD, LONG, BINDINFO*, LPCOLESTR, LPCOLESTR redirect, UINT) override {
    Line("Download " + platform::Utf16ToUtf8(redirect) + (g_allowDownloads ? " -> S_FALSE" : " -> S_OK"));
    return g_allowDownloads ? S_FALSE : S_OK;
  }

  // ---- IDispatch: the events ---------------------------------------------------------
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    // DISPPARAMS holds the arguments in reverse: a[0] is the event's last parameter and a[n - 1]
    // its first. The browser object and the address, which come first and second, are therefore
    // a[n - 1] and a[n - 2].
    VARIANT* a = params->rgvarg;
    const UINT n = params->cArgs;
    switch (id) {
      case DISPID_BEFORENAVIGATE2: {
        const std::string url = Text(&a[n - 2]);
        // find would report an empty text at position 0 of every address, so the first test keeps
        // an empty --cancel from cancelling everything.
        const bool cancel = !g_cancelText.empty() && url.find(g_cancelText) != std::string::npos;
        // Cancel is the last parameter and is passed by reference; the answer reaches the engine
        // through this pointer, not through the return value.
        if (cancel) *a[0].pboolVal = VARIANT_TRUE;
        Line(std::string("BeforeNavigate2 ") + Which(a[n - 1]) + " " + url + (cancel ? " -> cancel" : ""));
        break;
      }
      case DISPID_NAVIGATECOMPLETE2: {
        // As the kit's control does: the UI handler goes on the new document.
        IDispatch* document = nullptr;
        // This runs for frames as well, but the document is asked from g_browser, so the handler
        // always goes on the page's document.
        if (SUCCEEDED(g_browser->get_Document(&document)) && document) {
          void* custom = nullptr;
          if (SUCCEEDED(document->QueryInterface(IID_ICustomDoc, &custom))) {
            static_cast<ICustomDoc*>(custom)->SetUIHandler(this);
            static_cast<ICustomDoc*>(custom)->Release();
          }
          document->Release();
        }
        Line(std::string("NavigateComplete2 ") + Which(a[n - 1]) + " " + Text(&a[n - 2]) + " title=" + Title());
        break;
      }
      case DISPID_DOCUMENTCOMPLETE:
        // A frame's completion styles the page's document again, which sets the same values once
        // more. The styling comes before the line is written, so whoever reads the line finds it
        // done.
        StylePage();
        Line(std::string("DocumentComplete ") + Which(a[n - 1]) + " " + Text(&a[n - 2]) + " title=" + Title());
        break;
      case DISPID_NAVIGATEERROR:
        // The parameters end with the status code and Cancel, so in reverse the status is a[1].
        // Cancel in a[0] is left as it is.
        Line(std::string("NavigateError ") + Which(a[n - 1]) + " " + Text(&a[n - 2]) + " status=" + Text(&a[1]));
        break;
      case DISPID_NEWWINDOW3:
        // The parameters are the new browser object, Cancel, the flags, the opener's address and
        // the new address. Reversed, the new address is a[0] and Cancel is a[3].
        if (g_refuseWindows) *a[3].pboolVal = VARIANT_TRUE;
        Line("NewWindow3 " + platform::Utf16ToUtf8(a[0].bstrVal) + " context=" + platform::Utf16ToUtf8(a[1].bstrVal) +
             " flags=" + std::to_string(a[2].lVal) + (g_refuseWindows ? " -> cancel" : ""));
        break;
      case DISPID_COMMANDSTATECHANGE:
        // a[1] is the number of the command that changed, and a[0] tells whether it can be used
        // now.
        Line("CommandStateChange " + std::to_string(a[1].lVal) + " " + (a[0].boolVal ? "on" : "off"));
        break;
      case DISPID_STATUSTEXTCHANGE:
        Line("StatusTextChange " + platform::Utf16ToUtf8(a[0].bstrVal));
        break;
      default:
        break;
    }
    return S_OK;
  }

 private:
  // Takes the scroll bars and borders off the page's body. A document need not be HTML or have a
  // body, so each step goes ahead only if the one before gave an object, and what was obtained is
  // released on the way out.
  static void StylePage() {
    IDispatch* dispatch = nullptr;
    if (FAILED(g_browser->get_Document(&dispatch)) || !dispatch) return;
    void* document = nullptr;
    if (SUCCEEDED(dispatch->QueryInterface(IID_IHTMLDocument2, &document))) {
      IHTMLElement* body = nullptr;
      static_cast<IHTMLDocument2*>(document)->get_body(&body);
      if (body) {
        void* element = nullptr;
        // The setters only borrow these strings. They are allocated once for all the calls below
        // and freed here, whichever of those calls took place.
        BSTR no = SysAllocString(u"no"), hidden = SysAllocString(u"hidden"), none = SysAllocString(u"none");
        if (SUCCEEDED(body->QueryInterface(IID_IHTMLBodyElement, &element))) {
          static_cast<IHTMLBodyElement*>(element)->put_scroll(no);
          static_cast<IHTMLBodyElement*>(element)->Release();
        }
        IHTMLStyle* style = nullptr;
        if (SUCCEEDED(body->get_style(&style)) && style) {
          style->put_overflow(hidden);
          style->put_border(none);
          style->put_borderStyle(none);
          style->Release();
        }
        SysFreeString(no);
        SysFreeString(hidden);
        SysFreeString(none);
        body->Release();
      }
      static_cast<IHTMLDocument2*>(document)->Release();
    }
    dispatch->Release();
  }
};

// The engine keeps pointers to this object as its site, UI handler and event sink, so it has to
// exist until main has detached it.
DemoHost g_host;

// Navigate2 takes the address as a VARIANT. The string stays the caller's, and VariantClear frees
// it after the call. What becomes of the navigation shows in the events.
void Navigate(const std::string& url) {
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_BSTR;
  target.bstrVal = SysAllocString(platform::Utf8ToUtf16(url).c_str());
  g_browser->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
  VariantClear(&target);
}

gboolean OnCommand(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* text = nullptr;
  // Any status but a line read, such as the end of input, ends the program in the same way as
  // "quit".
  if (g_io_channel_read_line(channel, &text, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    PostQuitMessage(0);
    return FALSE;
  }
  // g_strchomp cuts the line end off in place and returns the same pointer, so command has to take
  // its copy before text is freed.
  std::string command = g_strchomp(text);
  g_free(text);
  // rfind from position 0 matches only at the start of the line. The 9 below is the length of
  // "navigate " with its blank.
  if (command.rfind("navigate ", 0) == 0) {
    Navigate(command.substr(9));
  } else if (command == "refresh") {
    Line(std::string("Refresh ") + (SUCCEEDED(g_browser->Refresh()) ? "ok" : "failed"));
  } else if (command == "hide" || command == "show") {
    // As the kit's control does when it becomes invisible or visible.
    IOleWindow* window = nullptr;
    HWND hwnd = nullptr;
    // The window asked for is the browser's own, not g_window: the outer window stays on the
    // screen while the browser in it is hidden.
    if (SUCCEEDED(g_browser->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) {
      window->GetWindow(&hwnd);
      window->Release();
    }
    ShowWindow(hwnd, command == "hide" ? SW_HIDE : SW_SHOW);
    Line(command);
  } else if (command == "title") {
    Line("title=" + Title());
  } else if (command == "quit") {
    PostQuitMessage(0);
  }
  // TRUE keeps the watch for the next line. An unknown command gets here too and is passed over
  // without a message.
  return TRUE;
}

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Ends the loop when the window is closed from outside. The DestroyWindow in main's teardown
  // comes here as well, when the loop is already over.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before CoCreateInstance below, which asks for the browser by its class.
  platform::webkit::RegisterWebKitEngine();
  // Takes argc and argv by address and comes before the option loop, so the loop sees them as this
  // call leaves them. Status 2 tells this failure from a browser that could not be created or
  // activated, which gives 1.
  if (!platform::gtk::InstallGtkPresenter(&argc, &argv)) return 2;
  std::string url = "about:blank";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The test on i + 1 keeps the read of the next argument within argv.
    if (arg == "--cancel" && i + 1 < argc) {
      g_cancelText = argv[++i];
    } else if (arg == "--show-menus") {
      g_showMenus = true;
    } else if (arg == "--allow-downloads") {
      g_allowDownloads = true;
    } else if (arg == "--refuse-windows") {
      g_refuseWindows = true;
    } else {
      // Whatever is not recognised is taken as the address, and the last one given wins.
      url = arg;
    }
  }
  CoInitialize(nullptr);

  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"EngineDemo";
  RegisterClassW(&wc);
  g_window = CreateWindowExW(0, u"EngineDemo", u"Engine Demo", WS_POPUP | WS_VISIBLE, 40, 40, 900, 640, nullptr,
                             nullptr, wc.hInstance, nullptr);

  // The host's creation sequence.
  IOleControl* control = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_ALL, IID_IOleControl,
                              reinterpret_cast<void**>(&control)))) {
    Line("create failed");
    return 1;
  }
  IOleObject* object = nullptr;
  control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
  // object has its own reference by now, so the browser survives this release.
  control->Release();
  // The site is set before InitNew and the activation, so the engine can already put its questions
  // to the host during those steps.
  object->SetClientSite(&g_host);
  IPersistStreamInit* persist = nullptr;
  object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
  persist->InitNew();
  persist->Release();
  object->SetHostNames(u"UIActiveX", nullptr);
  // In the window's client coordinates: 860 by 600, which leaves a margin of 20 on each side of
  // the 900 by 640 window.
  const RECT where{20, 20, 880, 620};
  if (FAILED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &g_host, 0, g_window, &where))) {
    Line("activate failed");
    return 1;
  }
  // Navigate uses g_browser, so this has to precede the two calls below.
  object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&g_browser));
  // The host is not subscribed yet: an event fired during these two calls does not reach Invoke,
  // while those that come once the loop runs do.
  Navigate("about:blank");
  Navigate(url);
  IConnectionPointContainer* container = nullptr;
  object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
  IConnectionPoint* point = nullptr;
  container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
  DWORD cookie = 0;
  // DemoHost has several IUnknown bases, and the cast settles which one is passed. The cookie
  // names this subscription and is needed to end it.
  point->Advise(static_cast<IDispatch*>(&g_host), &cookie);
  // Written after the subscription, so a program driving the demo can wait for this line before it
  // sends commands.
  Line("ready");

  GIOChannel* input = g_io_channel_unix_new(0);
  // G_IO_HUP is watched too, so that a closed pipe wakes OnCommand, whose read then finds the end
  // of input.
  const guint watch = g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), OnCommand, nullptr);

  MSG msg;
  // GetMessageW gives 0 for the quit message and -1 for an error; the comparison ends the loop on
  // both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  g_source_remove(watch);
  g_io_channel_unref(input);
  // The host's teardown sequence.
  point->Unadvise(cookie);
  point->Release();
  container->Release();
  object->Close(OLECLOSE_NOSAVE);
  // Makes the browser let go of g_host while it is certain to exist still; the two releases below
  // then give back main's own references.
  object->SetClientSite(nullptr);
  g_browser->Release();
  object->Release();
  // The window is already gone if its destruction was what ended the loop.
  if (IsWindow(g_window)) DestroyWindow(g_window);
  CoUninitialize();
  Line("done");
  return 0;
}
