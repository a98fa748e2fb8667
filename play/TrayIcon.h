// TrayIcon: the play window's icon in the notification area, the way back to
// a hidden play window and to the two-item tray menu.
#pragma once

#include "platform/shellapi.h"
#include "platform/win32.h"

class TrayIcon {
 public:
  TrayIcon() = default;
  ~TrayIcon() { Remove(); }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Adds the icon for owner with the client name as its tip; the shell then
  // posts callbackMessage to owner with the mouse message in lParam.
  void Add(HWND owner, HICON icon, UINT callbackMessage);
  // Left click or double click shows a hidden owner; right click pops the
  // tray menu at the cursor.
  void OnCallback(LPARAM mouseMessage);
  // Removes the icon; safe to call any number of times.
  void Remove();
  // A notification area shows the icon now, so a hidden owner can come back
  // through it.
  bool Shown() const;

  HWND GetOwner() const { return m_hOwner; }
  HICON GetIcon() const { return m_hIcon; }
  const NOTIFYICONDATAW& GetData() const { return m_data; }

 private:
  HWND m_hOwner = nullptr;
  HICON m_hIcon = nullptr;
  NOTIFYICONDATAW m_data{};
};
