// A popup menu exported on the session bus with the com.canonical.dbusmenu
// interface, for a StatusNotifierItem host, which shows an item's menu
// itself. Its content is the menu the icon's owner window tracks when it is
// asked for one (the right press on its tray icon); a command the host
// reports as clicked is posted to that owner as WM_COMMAND, as
// TrackPopupMenu posts a chosen command.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/presenter.h"

namespace platform::gtk {

// One node of an exported menu; a menu is a vector of them indexed by the
// node's id, the root (id 0) first, each popup's items after it depth first.
struct DbusMenuNode {
  std::vector<std::int32_t> children;
  UINT command = 0;    // a plain item's command id
  std::string label;   // with '_' marking the mnemonic
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  bool submenu = false;  // the root and popups

  bool operator==(const DbusMenuNode&) const = default;
};

std::vector<DbusMenuNode> FlattenMenu(const std::vector<MenuItemView>& items);
// The properties of a node (a{sv}), defaults left out as the interface asks;
// names restricts them unless it is empty.
GVariant* MenuNodeProperties(const DbusMenuNode& node, const std::vector<std::string>& names);
// The layout of GetLayout, (ia{sv}av), from node id down depth levels (-1:
// all of them); null for an unknown id.
GVariant* MenuLayout(const std::vector<DbusMenuNode>& menu, std::int32_t id, std::int32_t depth,
                     const std::vector<std::string>& names);

class DbusMenu {
 public:
  // requestMenu asks the owner for its menu; the answer comes as SetItems.
  DbusMenu(GDBusConnection* connection, const char* path, std::function<void()> requestMenu);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  bool Exported() const { return registration_ != 0; }
  // The owner was asked for its menu and has not tracked one since.
  bool Requested() const { return requested_; }
  // The menu owner tracked: it becomes the exported one, and the host's
  // questions that waited for it are answered.
  void SetItems(const std::vector<MenuItemView>& items, HWND owner);
  // The owner will pop its next menu up itself (the host asked for that).
  void ForgetRequest() { requested_ = false; }

 private:
  struct PendingLayout {
    GDBusMethodInvocation* invocation;
    std::int32_t parent;
    std::int32_t depth;
    std::vector<std::string> names;
  };

  static void MethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                         const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                         gpointer self);
  static GVariant* GetProperty(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                               const gchar* property, GError** error, gpointer self);
  static gboolean AnswerTimeout(gpointer self);

  void Request();
  void AnswerWaiting(bool changed);
  void ReplyLayout(GDBusMethodInvocation* invocation, std::int32_t parent, std::int32_t depth,
                   const std::vector<std::string>& names);
  bool Event(std::int32_t id, const char* event);

  GDBusConnection* connection_;
  std::string path_;
  std::function<void()> requestMenu_;
  guint registration_ = 0;
  std::vector<DbusMenuNode> menu_;
  HWND owner_ = nullptr;
  std::uint32_t revision_ = 1;
  bool tracked_ = false;    // the owner tracked a menu at least once
  bool requested_ = false;  // asked, and nothing tracked since
  guint timeout_ = 0;
  std::vector<GDBusMethodInvocation*> waitingAboutToShow_;
  std::vector<PendingLayout> waitingLayouts_;
};

}  // namespace platform::gtk
