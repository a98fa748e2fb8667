#include "play/TrayIcon.h"

#include <cstring>

#include "config/ClientConfig.h"
#include "config/ClientIds.h"
#include "ui/PaintManagerUI.h"

void TrayIcon::Add(HWND owner, HICON icon, UINT callbackMessage) {
  m_hOwner = owner;
  m_hIcon = icon;
  m_data.cbSize = sizeof(NOTIFYICONDATAW);
  m_data.hWnd = owner;
  m_data.uID = 0;
  m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_data.uCallbackMessage = callbackMessage;
  m_data.hIcon = icon;
  // The tip holds at most 127 units and its terminator; a longer name is cut.
  const CDuiString& name = GetClientConfig().clientName;
  const size_t capacity = sizeof(m_data.szTip) / sizeof(m_data.szTip[0]);
  const size_t length = std::min(static_cast<size_t>(name.GetLength()), capacity - 1);
  std::memcpy(m_data.szTip, name.GetData(), length * sizeof(WCHAR));
  m_data.szTip[length] = 0;
  ::Shell_NotifyIconW(NIM_ADD, &m_data);
}

void TrayIcon::OnCallback(LPARAM mouseMessage) {
  switch (static_cast<UINT>(mouseMessage)) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A minimised window counts as visible and stays as it is.
      if (!::IsWindowVisible(m_hOwner)) ::ShowWindow(m_hOwner, SW_SHOW);
      break;
    case WM_RBUTTONDOWN: {
      HMENU menu = ::LoadMenuW(CPaintManagerUI::GetInstance(), MAKEINTRESOURCEW(kTrayMenuResource));
      POINT pt{};
      ::GetCursorPos(&pt);
      if (HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr)
        ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hOwner, nullptr);
      if (menu) ::DestroyMenu(menu);
      break;
    }
    default:
      break;
  }
}

void TrayIcon::Remove() {
  if (m_data.hWnd) {
    ::Shell_NotifyIconW(NIM_DELETE, &m_data);
    m_data = NOTIFYICONDATAW{};
  }
  m_hOwner = nullptr;
}

bool TrayIcon::Shown() const {
  if (!m_data.hWnd) return false;
  // A modify that changes nothing: the shell answers whether it holds the icon.
  NOTIFYICONDATAW unchanged = m_data;
  unchanged.uFlags = 0;
  return ::Shell_NotifyIconW(NIM_MODIFY, &unchanged) != FALSE;
}
