#include "platform/gtk/GtkPopupMenu.h"

#include "platform/utf.h"

namespace platform::gtk {
namespace {

struct Tracking {
  bool closed = false;
  UINT chosen = 0;
};

void Activated(GtkMenuItem* item, gpointer data) {
  static_cast<Tracking*>(data)->chosen = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "mc-command"));
}

GtkWidget* BuildMenu(const std::vector<MenuItemView>& items, Tracking* tracking) {
  GtkWidget* menu = gtk_menu_new();
  for (const MenuItemView& item : items) {
    GtkWidget* widget;
    if (item.separator) {
      widget = gtk_separator_menu_item_new();
    } else if (item.checked && !item.popup) {
      widget = gtk_check_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
    } else {
      widget = gtk_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str());
    }
    if (item.popup) {
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), BuildMenu(item.items, tracking));
    } else if (!item.separator) {
      g_object_set_data(G_OBJECT(widget), "mc-command", GUINT_TO_POINTER(item.id));
      g_signal_connect(widget, "activate", G_CALLBACK(Activated), tracking);
    }
    gtk_widget_set_sensitive(widget, !item.grayed);
    gtk_widget_show(widget);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  return menu;
}

GdkGravity MenuAnchor(UINT flags) {
  const int column = (flags & TPM_RIGHTALIGN) ? 2 : (flags & TPM_CENTERALIGN) ? 1 : 0;
  const int row = (flags & TPM_BOTTOMALIGN) ? 2 : (flags & TPM_VCENTERALIGN) ? 1 : 0;
  static constexpr GdkGravity kGravities[3][3] = {
      {GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH, GDK_GRAVITY_NORTH_EAST},
      {GDK_GRAVITY_WEST, GDK_GRAVITY_CENTER, GDK_GRAVITY_EAST},
      {GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_SOUTH, GDK_GRAVITY_SOUTH_EAST},
  };
  return kGravities[row][column];
}

// The menu is usually asked for from a posted message, after the press that
// asked for it has been handled, so GTK has no current event to take the
// pointer's device and time from; a press at the point stands in for it.
// The press whose release has not been seen yet, if any.
struct PendingPress {
  guint button = 0;
  guint32 time = 0;
};
PendingPress g_pending;

// While a press's release is still to come, the menu lets that release pass
// as the end of the opening click (a release over an item chooses it); GTK
// tells it from a quick click by the press's time. With no release to come,
// an event without a time lets the menu take the very first click.
GdkEvent* TriggerEvent(POINT screen) {
  GdkWindow* root = gdk_get_default_root_window();
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(root));
  event->button.send_event = TRUE;
  event->button.x = event->button.x_root = screen.x;
  event->button.y = event->button.y_root = screen.y;
  event->button.button = g_pending.button;
  event->button.time = g_pending.button ? g_pending.time : GDK_CURRENT_TIME;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(root));
  if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) gdk_event_set_device(event, pointer);
  return event;
}

}  // namespace

void NoteButtonEvent(const GdkEventButton* event) {
  if (event->type == GDK_BUTTON_PRESS)
    g_pending = PendingPress{event->button, event->time};
  else if (event->type == GDK_BUTTON_RELEASE && event->button == g_pending.button)
    g_pending = PendingPress{};
}

std::string MnemonicLabel(const std::u16string& text) {
  std::u16string label;
  for (size_t i = 0; i < text.size() && text[i] != u'\t'; ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        label += u'&';
        ++i;
      } else if (i + 1 < text.size() && text[i + 1] != u'\t') {
        label += u'_';
      }
    } else if (text[i] == u'_') {
      label += u"__";
    } else {
      label += text[i];
    }
  }
  return platform::Utf16ToUtf8(label);
}

bool RunPopupMenu(const std::vector<MenuItemView>& items, POINT screen, UINT flags, UINT* chosen) {
  GdkWindow* root = gdk_get_default_root_window();
  if (!root || items.empty()) return false;
  Tracking tracking;
  GtkWidget* menu = BuildMenu(items, &tracking);
  g_object_ref_sink(menu);
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer data) {
                     static_cast<Tracking*>(data)->closed = true;
                   }),
                   &tracking);

  const GdkRectangle at{static_cast<int>(screen.x), static_cast<int>(screen.y), 1, 1};
  GdkEvent* trigger = TriggerEvent(screen);
  gtk_menu_popup_at_rect(GTK_MENU(menu), root, &at, GDK_GRAVITY_NORTH_WEST, MenuAnchor(flags), trigger);
  gdk_event_free(trigger);

  // As on Windows, the call returns when the menu has closed. An item's
  // activation follows the menu's deactivation within the same event.
  const bool shown = gtk_widget_get_visible(menu);
  if (shown)
    while (!tracking.closed && gtk_widget_get_visible(menu)) g_main_context_iteration(nullptr, TRUE);
  *chosen = tracking.chosen;
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  return shown;
}

}  // namespace platform::gtk
