// CWindowWnd: the kit's wrapper of one window handle and its window
// procedure. The object is attached to its window on WM_NCCREATE and
// detached on WM_NCDESTROY, after which OnFinalMessage runs.
#pragma once

#include "platform/win32.h"
#include "ui/DuiString.h"

class CWindowWnd {
 public:
  CWindowWnd() = default;
  virtual ~CWindowWnd() = default;
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT: the kit's windows convert like handles

  bool RegisterWindowClass();
  // Registers the window class if needed and creates the window with this
  // object as creation parameter. Answers the window (null on failure).
  HWND Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
  // Hides the window, or shows it normally, activated when bTakeFocus.
  void ShowWindow(bool bShow = true, bool bTakeFocus = true);
  // Posts WM_CLOSE with the result in wParam.
  void Close(UINT nRet = IDOK);
  // Centres the window on its owner, or on the work area of its monitor,
  // kept inside the work area.
  void CenterWindow();
  // Resizes the window so that its client area is cx x cy (-1 keeps one).
  void ResizeClient(int cx = -1, int cy = -1);
  void SetIcon(UINT nRes);

  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

 protected:
  virtual LPCWSTR GetWindowClassName() const = 0;
  virtual LPCWSTR GetSuperClassName() const { return nullptr; }
  virtual UINT GetClassStyle() const { return 0; }
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  virtual void OnFinalMessage(HWND hWnd) { (void)hWnd; }

  static LRESULT CALLBACK __WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;
};
