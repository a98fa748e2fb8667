// Shell_NotifyIconW: the core keeps each window's notification-area icons and
// the presenter shows them; presses on them come back as the icons' callback
// messages.
#include "platform/core/NotifyIcons.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/core/WindowManager.h"
#include "platform/presenter.h"
#include "platform/shellapi.h"

namespace platform::core {
namespace {

// Windows' default double-click time, the same the window input uses.
constexpr DWORD kDoubleClickMilliseconds = 500;

struct TrayIcon {
  TrayIconView view;
  UINT callbackMessage = 0;  // 0: no callback
  UINT lastPress = 0;        // the button message of the last press, for double clicks
  DWORD lastPressTime = 0;
};

std::vector<TrayIcon>& Icons() {
  static auto* icons = new std::vector<TrayIcon>;
  return *icons;
}

TrayIcon* FindIcon(HWND hwnd, UINT id) {
  for (TrayIcon& icon : Icons())
    if (icon.view.hwnd == hwnd && icon.view.id == id) return &icon;
  return nullptr;
}

void Apply(const NOTIFYICONDATAW& data, TrayIcon* icon) {
  if (data.uFlags & NIF_MESSAGE) icon->callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) {
    icon->view.icon = data.hIcon;
    icon->view.image = IconImage{};
    if (data.hIcon) GetIconImage(data.hIcon, &icon->view.image);
  }
  if (data.uFlags & NIF_TIP) {
    const WCHAR* tip = data.szTip;
    const std::size_t capacity = std::size(data.szTip) - 1;
    icon->view.tip.assign(tip, std::find(tip, tip + capacity, u'\0'));
  }
}

void Remove(std::vector<TrayIcon>::iterator it) {
  const TrayIconView view = std::move(it->view);
  Icons().erase(it);
  GetPresenter().OnTrayIcon(TrayChange::kDeleted, view);
}

}  // namespace

void RemoveTrayIconsOf(HWND hwnd) {
  auto& icons = Icons();
  for (auto it = icons.begin(); it != icons.end();) {
    if (it->view.hwnd == hwnd) {
      const std::ptrdiff_t at = it - icons.begin();
      Remove(it);
      it = icons.begin() + at;
    } else {
      ++it;
    }
  }
}

void ForgetTrayClicks() {
  for (TrayIcon& icon : Icons()) icon.lastPress = 0;
}

}  // namespace platform::core

namespace platform {

void TrayIconInput(HWND hwnd, UINT id, UINT message, DWORD time) {
  core::TrayIcon* icon = core::FindIcon(hwnd, id);
  if (icon == nullptr) return;
  if (time == 0) time = core::MessageQueue::Now();
  UINT delivered = message;
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    if (icon->lastPress == message && time - icon->lastPressTime <= core::kDoubleClickMilliseconds) {
      // The press after a double click starts a new pair.
      delivered = message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
      icon->lastPress = 0;
    } else {
      icon->lastPress = message;
      icon->lastPressTime = time;
    }
  } else if (message != WM_LBUTTONUP && message != WM_RBUTTONUP && message != WM_MBUTTONUP) {
    return;
  }
  if (icon->callbackMessage != 0)
    PostMessageW(hwnd, icon->callbackMessage, static_cast<WPARAM>(id), static_cast<LPARAM>(delivered));
}

std::vector<TrayIconView> TrayIcons() {
  std::vector<TrayIconView> views;
  for (const core::TrayIcon& icon : core::Icons()) views.push_back(icon.view);
  return views;
}

}  // namespace platform

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
  // Older, shorter records end before the tip has its 128 units.
  if (data == nullptr || data->cbSize < offsetof(NOTIFYICONDATAW, dwState)) return FALSE;
  auto& icons = platform::core::Icons();
  platform::core::TrayIcon* icon = platform::core::FindIcon(data->hWnd, data->uID);
  switch (message) {
    case NIM_ADD: {
      if (icon != nullptr || !platform::core::Wm().Find(data->hWnd)) return FALSE;
      platform::core::TrayIcon added;
      added.view.hwnd = data->hWnd;
      added.view.id = data->uID;
      platform::core::Apply(*data, &added);
      icons.push_back(std::move(added));
      platform::GetPresenter().OnTrayIcon(platform::TrayChange::kAdded, icons.back().view);
      return TRUE;
    }
    case NIM_MODIFY:
      if (icon == nullptr) return FALSE;
      platform::core::Apply(*data, icon);
      if (data->uFlags & (NIF_ICON | NIF_TIP))
        platform::GetPresenter().OnTrayIcon(platform::TrayChange::kModified, icon->view);
      // As Windows answers whether its taskbar holds the icon. The core keeps
      // the change for a tray that comes later.
      return platform::GetPresenter().TrayIconShown(data->hWnd, data->uID) ? TRUE : FALSE;
    case NIM_DELETE:
      if (icon == nullptr) return FALSE;
      platform::core::Remove(icons.begin() + (icon - icons.data()));
      return TRUE;
    default:
      return FALSE;
  }
}
