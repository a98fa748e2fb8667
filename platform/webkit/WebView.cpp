#include "platform/webkit/WebView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/webkit/WebContext.h"

namespace platform::webkit {

namespace {

// The engine's own script world: pages cannot see or disturb its script or
// its message handler.
constexpr const char* kWorld = "microclient";
constexpr const char* kHandler = "microclient";
constexpr const char* kViewKey = "microclient-web-view";
constexpr std::size_t kMaxIntents = 16;
// A page is measured against its view only when the view is this wide:
// below that the page's whole-pixel width cannot show a zoom of a percent.
constexpr int kMinMeasuredWidth = 200;
constexpr double kZoomTolerance = 0.01;

// Runs at the start of every document of every frame. The top-level
// document reports its title once parsed, a frame's document its start and
// its load; every document reports its uncaught errors, and the link clicks
// and form submissions made in it with whether they navigate a frame or the
// top-level page.
//
// A title is reported as WebKit reports titles itself: its first 1000 UTF-16
// units, here without the first half of a pair at the end. A page's title
// can be millions of characters long, and the title goes to the window's
// title bar and label.
constexpr const char* kFrameScript = R"JS((function () {
  var handler = window.webkit.messageHandlers.microclient;
  var post = function (message) { try { handler.postMessage(message); } catch (e) {} };
  var isTop = window === window.top;
  var title = function () {
    var text = document.title;
    if (text.length <= 1000) return text;
    var last = text.charCodeAt(999);
    return text.substring(0, last >= 0xD800 && last <= 0xDBFF ? 999 : 1000);
  };
  if (isTop) {
    // The page's width in CSS pixels, for the host to keep one CSS pixel to
    // one pixel of the view (the page itself cannot change what this world
    // sees of the window).
    var viewport = function () { post({kind: 'viewport', width: innerWidth}); };
    viewport();
    addEventListener('resize', viewport);
    document.addEventListener('DOMContentLoaded', function () { post({kind: 'ready', title: title()}); });
  } else {
    post({kind: 'start', url: location.href});
    addEventListener('load', function () { post({kind: 'load', url: location.href}); });
  }
  addEventListener('error', function (e) {
    if (!(e instanceof ErrorEvent)) return;
    post({kind: 'error', message: String(e.message), url: String(e.filename || location.href),
          line: e.lineno | 0, column: e.colno | 0});
  });
  var intent = function (url, target) {
    target = String(target || '').toLowerCase();
    if (!target) {
      var base = document.querySelector('base[target]');
      target = base ? String(base.target).toLowerCase() : '';
    }
    if (target === '_blank') return;
    var frame = target === '' || target === '_self' ? !isTop
              : target === '_top' ? false
              : target === '_parent' ? window.parent !== window.top
              : true;
    post({kind: 'intent', url: String(url), frame: frame});
  };
  addEventListener('click', function (e) {
    var link = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;
    if (link) intent(link.href, link.target);
  }, true);
  addEventListener('submit', function (e) {
    var form = e.target;
    var submitter = e.submitter;
    intent(form.action, submitter && submitter.formTarget ? submitter.formTarget : form.target);
  }, true);
})();)JS";

std::string Text(const char* text) { return text ? text : ""; }

// The views alive, oldest first.
std::vector<WebView*>& LiveViews() {
  static auto* views = new std::vector<WebView*>;
  return *views;
}

// An address without its query and fragment: a form that submits with GET
// navigates to its action with the fields appended.
std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

// The address WebKit reports for one given to it: a missing path becomes "/".
std::string Normalized(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return url;
  std::string result;
  if (g_uri_get_host(uri) && !*g_uri_get_path(uri)) {
    GUri* fixed = g_uri_build(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri), g_uri_get_userinfo(uri), g_uri_get_host(uri),
                              g_uri_get_port(uri), "/", g_uri_get_query(uri), g_uri_get_fragment(uri));
    gchar* text = g_uri_to_string(fixed);
    result = Text(text);
    g_free(text);
    g_uri_unref(fixed);
  } else {
    gchar* text = g_uri_to_string(uri);
    result = Text(text);
    g_free(text);
  }
  g_uri_unref(uri);
  return result;
}

bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  char* disposition = nullptr;
  if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

std::string Property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
    gchar* chars = jsc_value_to_string(value);
    text = Text(chars);
    g_free(chars);
  }
  if (value) g_object_unref(value);
  return text;
}

long NumberProperty(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  const long number = value && jsc_value_is_number(value) ? jsc_value_to_int32(value) : 0;
  if (value) g_object_unref(value);
  return number;
}

bool BooleanProperty(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  const bool result = value && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  return result;
}

}  // namespace

std::unique_ptr<WebView> WebView::Create(WebViewClient& client, WebView* related) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new_for_world(kFrameScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kHandler, kWorld);

  WebKitSettings* settings = NewViewSettings();

  // A new view shares the web process of a view still alive. WebKit would
  // give every view a process of its own: the hidden login page and the
  // game page then cost two, and the hand-off to the play window waits for
  // a new process to start. Measured with the start-up benchmark: 0.93
  // times the memory in the play stage, less than half the hand-off time.
  if (!related) {
    for (WebView* view : LiveViews()) {
      if (!view->terminated_) {
        related = view;
        break;
      }
    }
  }
  // The first view takes over the process started ahead of it, if any.
  WebContext& context = WebContext::Shared();
  WebKitWebView* relatedView = related ? related->view_ : context.SpareView();
  auto* object =
      static_cast<GObject*>(relatedView ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relatedView, "settings",
                                                       settings, "user-content-manager", content, nullptr)
                                        : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.Context(),
                                                       "settings", settings, "user-content-manager", content, nullptr));
  g_object_unref(settings);
  context.ReleaseSpareView();
  auto* view = WEBKIT_WEB_VIEW(g_object_ref_sink(object));
  std::unique_ptr<WebView> result(new WebView(client, view, content));
  result->Connect();
  return result;
}

WebView::WebView(WebViewClient& client, WebKitWebView* view, WebKitUserContentManager* content)
    : client_(client), view_(view), content_(content) {
  g_object_set_data(G_OBJECT(view_), kViewKey, this);
  LiveViews().push_back(this);
}

void WebView::Connect() {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnNotifyTitle), this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(OnNotifyEstimatedLoadProgress), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "ready-to-show", G_CALLBACK(OnReadyToShow), this);
  g_signal_connect(view_, "close", G_CALLBACK(OnClose), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
  g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(OnMouseTargetChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(view_, "map", G_CALLBACK(OnMap), this);
  g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed", G_CALLBACK(OnBackForwardListChanged), this);
  g_signal_connect(content_, "script-message-received::microclient", G_CALLBACK(OnScriptMessageReceived), this);
}

WebView::~WebView() {
  *alive_ = false;
  auto& views = LiveViews();
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
  g_signal_handlers_disconnect_by_data(content_, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kHandler, kWorld);
  g_object_set_data(G_OBJECT(view_), kViewKey, nullptr);
  webkit_web_view_stop_loading(view_);
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
  if (noScrollbars_) webkit_user_style_sheet_unref(noScrollbars_);
  g_object_unref(content_);
}

WebView* WebView::FromWebKitView(WebKitWebView* view) {
  return view ? static_cast<WebView*>(g_object_get_data(G_OBJECT(view), kViewKey)) : nullptr;
}

void WebView::Load(const std::string& url) {
  expectedLoads_.push_back(Normalized(url));
  expectedReload_ = false;
  recoveryPending_ = false;
  webkit_web_view_load_uri(view_, url.c_str());
}

void WebView::Reload() {
  if (terminated_) {
    // The ended web process took the page with it; a new load starts a new
    // process.
    if (!lastUri_.empty()) Load(lastUri_);
    return;
  }
  if (!webkit_web_view_get_uri(view_)) return;
  expectedReload_ = true;
  webkit_web_view_reload(view_);
}

void WebView::RunScript(const std::string& script) {
  if (terminated_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

std::string WebView::Uri() const { return Text(webkit_web_view_get_uri(view_)); }

std::string WebView::Title() const {
  const std::string title = Text(webkit_web_view_get_title(view_));
  return title.empty() ? pageTitle_ : title;
}

void WebView::SetScrollbarsHidden(bool hidden) {
  if (hidden == (noScrollbars_ != nullptr)) return;
  if (hidden) {
    noScrollbars_ = webkit_user_style_sheet_new("html::-webkit-scrollbar { width: 0; height: 0; }",
                                                WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER,
                                                nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content_, noScrollbars_);
  } else {
    webkit_user_content_manager_remove_style_sheet(content_, noScrollbars_);
    webkit_user_style_sheet_unref(noScrollbars_);
    noScrollbars_ = nullptr;
  }
}

bool WebView::CanGoBack() const { return webkit_web_view_can_go_back(view_); }

bool WebView::CanGoForward() const { return webkit_web_view_can_go_forward(view_); }

void WebView::Focus() { gtk_widget_grab_focus(GTK_WIDGET(view_)); }

// ---- navigation -------------------------------------------------------------------------

bool WebView::IsFrameNavigation(WebKitNavigationAction* action, const std::string& url) {
  // WebKit asks the same question for the page and its frames and does not
  // say which; these rules name the frame for the navigations a page
  // usually makes.
  if (webkit_navigation_action_is_redirect(action)) return !provisional_;
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      // The page's script said where the click or the submission goes.
      for (auto it = intents_.rbegin(); it != intents_.rend(); ++it) {
        if (it->url == url || WithoutQuery(it->url) == WithoutQuery(url)) {
          const bool frame = it->frame;
          intents_.erase(std::next(it).base());
          return frame;
        }
      }
      return false;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return false;
    default:
      // Loads nobody clicked for: while the page's document is still loading
      // these are its frames' first documents, afterwards the page's scripts
      // moving the page.
      return documentLoading_;
  }
}

gboolean WebView::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
  auto* self = static_cast<WebView*>(data);
  const std::shared_ptr<bool> alive = self->alive_;
  bool go = true;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string url = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    const bool redirect = webkit_navigation_action_is_redirect(action);
    auto expected = self->expectedLoads_.end();
    if (!redirect && kind == WEBKIT_NAVIGATION_TYPE_OTHER) {
      const std::string normalized = Normalized(url);
      for (auto it = self->expectedLoads_.begin(); it != self->expectedLoads_.end(); ++it)
        if (*it == url || *it == normalized) expected = it;
    }
    if (expected != self->expectedLoads_.end()) {
      // The view's own Load; the ones asked for before it were replaced.
      self->expectedLoads_.erase(self->expectedLoads_.begin(), std::next(expected));
    } else if (!redirect && self->expectedReload_ &&
               (kind == WEBKIT_NAVIGATION_TYPE_RELOAD || kind == WEBKIT_NAVIGATION_TYPE_OTHER)) {
      self->expectedReload_ = false;
    } else {
      NavigationRequest request;
      request.url = url;
      request.frame = self->IsFrameNavigation(action, url);
      request.redirect = redirect;
      request.userGesture = webkit_navigation_action_is_user_gesture(action);
      go = self->client_.NavigationRequested(request);
    }
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
    const unsigned status = webkit_uri_response_get_status_code(response);
    if (status >= 400) {
      go = self->client_.ResponseReceived(
          Text(webkit_uri_response_get_uri(response)), status,
          !webkit_response_policy_decision_is_main_frame_main_resource(response_decision));
    }
    if (go && (!webkit_response_policy_decision_is_mime_type_supported(response_decision) || IsAttachment(response))) {
      // What a page cannot show is downloaded (WebKit would drop it), and
      // the download asks the host first.
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    if (go) return FALSE;
  } else {
    // A navigation into a new window: the window is asked for in "create".
    return FALSE;
  }
  if (go && *alive) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

void WebView::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->provisional_ = true;
      self->terminated_ = false;
      self->failedBeforeCommit_ = false;
      self->loadingUri_ = self->Uri();
      break;
    case WEBKIT_LOAD_REDIRECTED:
      self->loadingUri_ = self->Uri();
      break;
    case WEBKIT_LOAD_COMMITTED:
      self->provisional_ = false;
      self->documentLoading_ = true;
      self->intents_.clear();
      self->pageTitle_.clear();
      self->lastUri_ = self->Uri();
      self->client_.LoadCommitted(std::string(self->lastUri_));
      break;
    case WEBKIT_LOAD_FINISHED:
      self->provisional_ = false;
      self->documentLoading_ = false;
      // WebKit ends a load that failed before its commit as well; no new
      // document came of it.
      if (std::exchange(self->failedBeforeCommit_, false)) break;
      self->client_.LoadFinished(self->Uri());
      break;
  }
}

gboolean WebView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  self->provisional_ = false;
  if (event != WEBKIT_LOAD_COMMITTED) self->failedBeforeCommit_ = true;
  // A load that was stopped, replaced by another, refused by a policy
  // decision or handed to the download machinery did not fail.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    return FALSE;
  return self->client_.LoadFailed(Text(uri), error);
}

void WebView::OnNotifyTitle(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  self->pageTitle_.clear();
  self->client_.TitleChanged();
}

void WebView::OnNotifyEstimatedLoadProgress(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  self->client_.ProgressChanged(webkit_web_view_get_estimated_load_progress(self->view_));
}

// ---- windows, menus, downloads ------------------------------------------------------------

GtkWidget* WebView::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  const std::string url = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  WebView* opened = self->client_.NewWindowRequested(*self, url, webkit_navigation_action_is_user_gesture(action));
  return opened ? opened->Widget() : nullptr;
}

void WebView::OnReadyToShow(WebKitWebView*, gpointer data) { static_cast<WebView*>(data)->client_.ReadyToShow(); }

void WebView::OnClose(WebKitWebView*, gpointer data) { static_cast<WebView*>(data)->client_.CloseRequested(); }

gboolean WebView::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult* hit,
                                gpointer data) {
  auto* self = static_cast<WebView*>(data);
  double x = 0, y = 0;
  if (!event || !gdk_event_get_root_coords(event, &x, &y)) {
    // A menu asked for from the keyboard opens where the pointer is.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(self->view_));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int px = 0, py = 0;
    gdk_device_get_position(pointer, nullptr, &px, &py);
    x = px;
    y = py;
  }
  const unsigned context = hit ? webkit_hit_test_result_get_context(hit) : 0;
  return self->client_.ContextMenuRequested(context, static_cast<int>(x), static_cast<int>(y));
}

void WebView::OnMouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  self->client_.LinkHovered(webkit_hit_test_result_context_is_link(hit) ? Text(webkit_hit_test_result_get_link_uri(hit))
                                                                        : std::string());
}

void WebView::DownloadStarted(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const std::string url = request ? Text(webkit_uri_request_get_uri(request)) : std::string();
  // The download is referenced across the question: the client may end
  // this view.
  g_object_ref(download);
  if (client_.DownloadRequested(url)) webkit_download_cancel(download);
  g_object_unref(download);
}

// ---- history, process, page script --------------------------------------------------------

void WebView::OnBackForwardListChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  self->client_.HistoryChanged(self->CanGoBack(), self->CanGoForward());
}

void WebView::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  const std::shared_ptr<bool> alive = self->alive_;
  // A page on its way in is the one to load again.
  if (self->provisional_ && !self->loadingUri_.empty()) self->lastUri_ = self->loadingUri_;
  self->terminated_ = true;
  self->provisional_ = false;
  self->documentLoading_ = false;
  self->recoveryPending_ = reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
  self->client_.WebProcessTerminated();
  // A crashed or starved process leaves a frozen picture of its page; a
  // view on the screen loads the page again at once, a hidden one when it
  // is shown.
  if (*alive && gtk_widget_get_mapped(GTK_WIDGET(self->view_))) self->Recover();
}

void WebView::OnMap(GtkWidget*, gpointer data) { static_cast<WebView*>(data)->Recover(); }

void WebView::Recover() {
  if (!terminated_ || !std::exchange(recoveryPending_, false)) return;
  if (recoveries_.Take(g_get_monotonic_time())) Reload();
}

void WebView::KeepCssPixelsAtViewPixels(long cssWidth) {
  // WebKit zooms a page by the desktop's font resolution over 96. It reads
  // that resolution only once it has looked for a GPU; until then a view made
  // after its first web process started takes the primary monitor's physical
  // resolution instead: at GDK_SCALE=2 the game was laid out at twice its
  // window's width and drawn at half size, and a monitor of another size
  // zooms a page by a factor of its own. The public zoom level divides that
  // factor out, so the page's own width tells it: the level is set so that
  // the page is as wide in CSS pixels as its view is in pixels, as a page in
  // the Windows engine is.
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(view_));
  if (width < kMinMeasuredWidth || cssWidth <= 0) return;
  const double zoom = static_cast<double>(width) / static_cast<double>(cssWidth);
  if (std::abs(zoom - 1.0) <= kZoomTolerance) return;
  webkit_web_view_set_zoom_level(view_, webkit_web_view_get_zoom_level(view_) / zoom);
}

void WebView::OnScriptMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (message && jsc_value_is_object(message)) self->ScriptMessage(message);
}

void WebView::ScriptMessage(JSCValue* message) {
  const std::string kind = Property(message, "kind");
  if (kind == "ready") {
    // WebKit may report a small page's end before its title: the title the
    // page itself reports serves until then.
    pageTitle_ = Property(message, "title");
    if (!pageTitle_.empty() && Text(webkit_web_view_get_title(view_)).empty()) client_.TitleChanged();
  } else if (kind == "start") {
    client_.FrameDocumentStarted(Property(message, "url"));
  } else if (kind == "load") {
    client_.FrameDocumentLoaded(Property(message, "url"));
  } else if (kind == "error") {
    ScriptError error;
    error.message = Property(message, "message");
    error.url = Property(message, "url");
    error.line = NumberProperty(message, "line");
    error.column = NumberProperty(message, "column");
    client_.ScriptErrorRaised(error);
  } else if (kind == "viewport") {
    KeepCssPixelsAtViewPixels(NumberProperty(message, "width"));
  } else if (kind == "intent") {
    intents_.push_back(Intent{Property(message, "url"), BooleanProperty(message, "frame")});
    if (intents_.size() > kMaxIntents) intents_.pop_front();
  }
}

}  // namespace platform::webkit
