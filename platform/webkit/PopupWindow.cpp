/*
 * Runs a self-owned popup: Open creates the object, the web view reports back through the client
 * methods, and the GTK "destroy" signal deletes it. ReadyToShow makes the window visible, so it
 * stays hidden until then.
 */
#include "platform/webkit/PopupWindow.h"

#include <string>

#include "platform/gtk/WindowTitle.h"

namespace platform::webkit {

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// Counts live PopupWindow objects; the constructor and destructor keep it in step.
int g_open = 0;

}  // namespace

bool PopupWindow::CanOpen() { return g_open < kMaxOpen; }

// The caller gets a borrowed pointer, since the popup owns the view and takes it along when its
// window is destroyed.
WebView* PopupWindow::Open(WebView& opener) { return CanOpen() ? (new PopupWindow(opener))->view_.get() : nullptr; }

PopupWindow::PopupWindow(WebView& opener) {
  ++g_open;
  view_ = WebView::Create(*this, &opener);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), kDefaultWidth, kDefaultHeight);
  gtk_container_add(GTK_CONTAINER(window_), view_->Widget());
  g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
}

PopupWindow::~PopupWindow() { --g_open; }

void PopupWindow::OnDestroy(GtkWidget*, gpointer self) {
  // The window is gone, by the page's window.close() or the user's: so is
  // this object.
  delete static_cast<PopupWindow*>(self);
}

void PopupWindow::TitleChanged() {
  const std::string title(gtk::BoundedTitle(view_->Title()));
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

WebView* PopupWindow::NewWindowRequested(WebView& opener, const std::string&, bool) { return Open(opener); }

void PopupWindow::ReadyToShow() {
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(WEBKIT_WEB_VIEW(view_->Widget()));
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  // The page's size is used only when both dimensions are positive; otherwise 800 by 600 stays.
  if (geometry.width > 0 && geometry.height > 0)
    gtk_window_resize(GTK_WINDOW(window_), geometry.width, geometry.height);
  if (geometry.x || geometry.y) gtk_window_move(GTK_WINDOW(window_), geometry.x, geometry.y);
  gtk_widget_show_all(window_);
}

// Destroying the window runs OnDestroy, which deletes this object, so no member may be used after
// this call.
void PopupWindow::CloseRequested() { gtk_widget_destroy(window_); }

}  // namespace platform::webkit
