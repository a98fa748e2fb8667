// CMircroClientPlayFrame: the window the player plays in. The game page fills
// it below a skinned title strip with the game's icon, the page title, link
// and tool buttons and the window buttons; it owns the tray icon and the
// settings popup and switches to full screen on F8.
#pragma once

#include "play/TrayIcon.h"
#include "ui/WebBrowserEventHandler.h"
#include "ui/WindowImplBase.h"

class CWebBrowserUI;
class CControlUI;
class ColorSkinWindow;

class CMircroClientPlayFrame : public WindowImplBase, public CWebBrowserEventHandler {
 public:
  CMircroClientPlayFrame() = default;
  ~CMircroClientPlayFrame() override;

  LPCWSTR GetFrameClassName() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(TNotifyUI& msg) override;
  CDuiString GetLayoutFileName() override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  UILIB_RESOURCETYPE GetResourceType() const override;
  UINT GetResourceID() const override;

  // The title of the window follows the top-level document.
  void NavigateComplete2(IDispatch* pDisp, VARIANT*& url, LPCWSTR name) override;

  // Set by the web overlay before the window is created.
  void SetGameURL(const CDuiString& url) { m_sGameURL = url; }
  const CDuiString& GetGameURL() const { return m_sGameURL; }

  // Asks "正在游戏是否退出？"; Yes ends the program through the login window.
  void ConfirmExit();
  // Switches hwnd between full screen (style WS_POPUP alone, the whole
  // screen) and the work area (style WS_MAXIMIZE alone).
  static void ToggleFullScreen(HWND hwnd);

  const TrayIcon& GetTrayIcon() const { return m_trayIcon; }
  // The settings popup while its window lives, else null.
  ColorSkinWindow* GetSettingsPopup() const;

 private:
  // Hides the clicked one of the maximise/restore pair, shows its partner
  // and shows the window as show says.
  void SwapSizeButton(CControlUI& clicked, CControlUI* partner, int show);
  void HideToTray();
  void Reload();
  void ShowSettingsPopup(CControlUI* button);

  CWebBrowserUI* m_pBrowser = nullptr;
  TrayIcon m_trayIcon;
  CControlUI* m_pMaxButton = nullptr;
  CControlUI* m_pRestoreButton = nullptr;
  CDuiString m_sGameURL;
  ColorSkinWindow* m_pSettings = nullptr;
  // The popup's window; the popup object deletes itself with it, so the
  // pointer above is used only while this handle is still a window.
  HWND m_hSettingsWnd = nullptr;
};
