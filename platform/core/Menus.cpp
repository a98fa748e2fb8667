// Menus loaded from the resources and popped up by the presenter. Handles are
// numbers looked up in a table, like the GDI objects', so a destroyed menu's
// handle is refused.
#include "platform/core/Menus.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/core/GdiObjects.h"
#include "platform/core/MenuTemplate.h"
#include "platform/core/NotifyIcons.h"
#include "platform/core/WindowManager.h"
#include "platform/presenter.h"

namespace platform::core {
namespace {

// An item has either a command id or a submenu; for a popup the id stays 0.
struct MenuItem {
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR...
  UINT id = 0;
  std::u16string text;
  HMENU submenu = nullptr;
};

struct Menu {
  std::vector<MenuItem> items;
};

// The table is never deleted, so it stays usable while other static objects are destroyed at exit.
std::unordered_map<HMENU, Menu>& Menus() {
  static auto* menus = new std::unordered_map<HMENU, Menu>;
  return *menus;
}

// The pointer holds until that menu is destroyed; adding other menus does not move it.
Menu* FindMenu(HMENU handle) {
  auto it = Menus().find(handle);
  return it == Menus().end() ? nullptr : &it->second;
}

// Each popup becomes a menu of its own with its own table entry and handle. Submenus are built
// before their parent is entered, so a parent in the table refers to finished menus.
HMENU Build(const std::vector<MenuTemplateItem>& items) {
  Menu menu;
  for (const MenuTemplateItem& source : items) {
    MenuItem item;
    item.flags = source.flags;
    item.text = source.text;
    if (source.flags & MF_POPUP) {
      item.submenu = Build(source.items);
    } else {
      item.id = source.id;
      // The template has no separator flag: a plain item with id 0 and no text stands for one.
      if (source.id == 0 && source.text.empty()) item.flags |= MF_SEPARATOR;
    }
    menu.items.push_back(std::move(item));
  }
  auto handle = reinterpret_cast<HMENU>(NewGdiHandleValue());
  Menus().emplace(handle, std::move(menu));
  return handle;
}

void Destroy(HMENU handle) {
  auto it = Menus().find(handle);
  if (it == Menus().end()) return;
  // The items are moved out and the entry erased before the recursion, because destroying submenus
  // changes the same table. A submenu that was already destroyed on its own is simply not found.
  const std::vector<MenuItem> items = std::move(it->second.items);
  Menus().erase(it);
  for (const MenuItem& item : items)
    if (item.submenu) Destroy(item.submenu);
}

// Copies the menu tree into plain data that no longer depends on the table. A popup whose submenu
// has been destroyed shows up as a popup without items, and the depth limit stops the copy from
// descending for ever.
std::vector<MenuItemView> View(const Menu& menu, int depth = 0) {
  std::vector<MenuItemView> views;
  for (const MenuItem& item : menu.items) {
    MenuItemView view;
    view.id = item.id;
    view.text = item.text;
    view.separator = (item.flags & MF_SEPARATOR) != 0;
    view.grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    view.checked = (item.flags & MF_CHECKED) != 0;
    view.popup = (item.flags & MF_POPUP) != 0;
    if (const Menu* sub = FindMenu(item.submenu); sub && depth < kMaxMenuDepth) view.items = View(*sub, depth + 1);
    views.push_back(std::move(view));
  }
  return views;
}

// Null covers both an unknown menu and a position out of range. The negative check comes before
// the cast, which would turn -1 into a huge index.
const MenuItem* ItemAt(HMENU handle, int position) {
  const Menu* menu = FindMenu(handle);
  if (menu == nullptr || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  return &menu->items[static_cast<size_t>(position)];
}

// By command, the first plain item with that id, searched depth first.
const MenuItem* ItemById(HMENU handle, UINT id, int depth = 0) {
  const Menu* menu = FindMenu(handle);
  if (menu == nullptr || depth > kMaxMenuDepth) return nullptr;
  for (const MenuItem& item : menu->items) {
    if (item.submenu) {
      // A popup is searched but never matches itself, and its contents come before the items that
      // follow it.
      if (const MenuItem* found = ItemById(item.submenu, id, depth + 1)) return found;
    } else if (item.id == id && !(item.flags & MF_SEPARATOR)) {
      return &item;
    }
  }
  return nullptr;
}

// A grayed popup rules out everything below it, since its items cannot be reached. An id that
// occurs twice is choosable if one of its items is.
bool Choosable(const std::vector<MenuItemView>& items, UINT id) {
  for (const MenuItemView& item : items) {
    if (item.grayed || item.separator) continue;
    if (item.popup ? Choosable(item.items, id) : item.id == id) return true;
  }
  return false;
}

// True only during the presenter's call in TrackPopupMenu, so it refuses a second menu opened from
// code that runs inside that call.
bool g_tracking = false;

}  // namespace

std::size_t LiveMenuCount() { return Menus().size(); }

}  // namespace platform::core

using platform::core::FindMenu;

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  HRSRC resource = FindResourceW(instance, name, RT_MENU);
  if (resource == nullptr) return nullptr;
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(instance, resource)));
  // The whole template is parsed before the first menu is built, so a malformed one leaves no
  // half-built menus in the table.
  const auto items = platform::core::ParseMenuTemplate(data, SizeofResource(instance, resource));
  if (!items) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::core::Build(*items);
}

// Takes the submenus along, so their handles become invalid too.
BOOL DestroyMenu(HMENU menu) {
  if (!FindMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  platform::core::Destroy(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

HMENU GetSubMenu(HMENU menu, int position) {
  const auto* item = platform::core::ItemAt(menu, position);
  return item ? item->submenu : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  const platform::core::Menu* found = FindMenu(menu);
  if (!found) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(found->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  const auto* item = platform::core::ItemAt(menu, position);
  // A popup has no command id, so it gets the same -1 as a bad position.
  if (item == nullptr || item->submenu) return static_cast<UINT>(-1);
  return item->id;
}

// MF_BYPOSITION decides whether id is an index into this menu alone or a command looked up through
// its submenus as well.
int GetMenuStringW(HMENU menu, UINT id, LPWSTR buffer, int size, UINT flags) {
  const auto* item = (flags & MF_BYPOSITION) ? platform::core::ItemAt(menu, static_cast<int>(id))
                                             : platform::core::ItemById(menu, id);
  if (item == nullptr) return 0;
  // Without a buffer Windows answers the length the text needs.
  if (buffer == nullptr || size <= 0) return static_cast<int>(item->text.size());
  // One unit is kept for the terminator: "Open" into a buffer of 4 gives "Ope" and the answer 3.
  const size_t n = std::min(item->text.size(), static_cast<size_t>(size - 1));
  item->text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner, const RECT* /*exclude*/) {
  const platform::core::Menu* found = FindMenu(menu);
  if (!found) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!platform::core::Wm().Find(owner)) {
    SetLastError(platform::core::kErrorInvalidWindowHandle);
    return FALSE;
  }
  if (platform::core::g_tracking) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  // The presenter gets a copy: the menu may be destroyed while it is up.
  const std::vector<platform::MenuItemView> items = platform::core::View(*found);
  platform::core::g_tracking = true;
  // Zero means nothing was chosen, so an item with id 0 cannot be reported.
  UINT chosen = 0;
  const bool shown = platform::GetPresenter().TrackPopupMenu(items, POINT{x, y}, owner, flags, &chosen);
  platform::core::g_tracking = false;
  platform::core::ForgetTrayClicks();
  if (!shown) return FALSE;
  // The answer is checked against the copy that was shown, not the live menu, which may have
  // changed or gone by now.
  if (chosen != 0 && !platform::core::Choosable(items, chosen)) chosen = 0;
  // The caller gets the command as the result and no WM_COMMAND is posted; 0 can mean a dismissed
  // menu as well as a failure.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // The owner may have been destroyed while the menu was up. Posting lets this function return
  // before the command is handled.
  if (chosen != 0 && platform::core::Wm().Find(owner)) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}
