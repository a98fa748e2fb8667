#include "play/ColorSkinWindow.h"

#include <algorithm>
#include <string>

#include "config/ClientIds.h"
#include "platform/winreg.h"
#include "play/BrowserCache.h"
#include "play/MircroClientPlayFrame.h"
#include "ui/ControlUI.h"

namespace {

bool EqualsNoCase(const CDuiString& a, const WCHAR* b) {
  const WStringView x = a.view();
  const WStringView y(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    WCHAR c = x[i], d = y[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<WCHAR>(c - 'A' + 'a');
    if (d >= 'A' && d <= 'Z') d = static_cast<WCHAR>(d - 'A' + 'a');
    if (c != d) return false;
  }
  return true;
}

}  // namespace

ColorSkinWindow::ColorSkinWindow(HWND owner, int x, int y) : m_x(x), m_y(y), m_hOwner(owner) {
  Create(owner, kSettingsPopupTitle, WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT);
  ShowWindow(true, true);
}

LPCWSTR ColorSkinWindow::GetFrameClassName() const { return kSettingsPopupClass; }

void ColorSkinWindow::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void ColorSkinWindow::InitWindow() {
  const SIZE size = m_PaintManager.GetInitSize();
  ::MoveWindow(m_hWnd, m_x, m_y, size.cx, size.cy, FALSE);
}

CDuiString ColorSkinWindow::GetLayoutFileName() { return CDuiString(_T("setWnd.xml")); }

LRESULT ColorSkinWindow::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  ShowWindow(false);
  bHandled = true;
  return 0;
}

void ColorSkinWindow::Notify(TNotifyUI& msg) {
  if (!EqualsNoCase(msg.sType, DUI_MSGTYPE_CLICK)) return;
  // The commands in the order they are tried; the first whose name matches
  // exactly runs, and any other button only hides the popup.
  struct Command {
    const WCHAR* name;
    void (*run)(ColorSkinWindow& popup);
  };
  static constexpr Command kCommands[] = {
      {_T("quanping"),
       [](ColorSkinWindow& p) {
         CMircroClientPlayFrame::ToggleFullScreen(p.m_hOwner);
         p.ShowWindow(false);
       }},
      {_T("kaijiqidong"),
       [](ColorSkinWindow& p) {
         if (p.RegisterStartAtBoot()) p.ShowWindow(false);
       }},
      {_T("qinglihuancun"),
       [](ColorSkinWindow& p) {
         ClearBrowserCache();
         p.ShowWindow(false);
       }},
  };
  const CDuiString& name = msg.pSender->GetName();
  for (const Command& command : kCommands) {
    if (name == command.name) return command.run(*this);
  }
  ShowWindow(false);
}

bool ColorSkinWindow::RegisterStartAtBoot() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, _T("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"), 0,
                      KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return false;
  WCHAR path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A path that does not fit the buffer would name another program, and so
  // would one with a quotation mark: a command line has no way to quote it
  // (Windows allows none in a file name; other systems do). Nothing is written
  // for either.
  if (length == 0 || length >= MAX_PATH || std::find(path, path + length, _T('"')) != path + length) {
    ::RegCloseKey(key);
    return true;
  }
  // Quoted, so that a path with spaces names the program and nothing else.
  WString command = _T("\"");
  command.append(path, length);
  command += _T("\"");
  const DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR));
  const LSTATUS written = ::RegSetValueExW(key, _T("TEST"), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes);
  ::RegCloseKey(key);
  return written == ERROR_SUCCESS;
}
