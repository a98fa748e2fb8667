// ColorSkinWindow: the settings popup that drops down from the play window's
// settings button: full screen, start at boot, clear the browser cache. It
// hides after a command and whenever it loses the focus, like a menu.
#pragma once

#include "ui/WindowImplBase.h"

class ColorSkinWindow : public WindowImplBase {
 public:
  // Creates the popup owned by owner with its corner at (x, y), shown with
  // the focus. The object deletes itself with its window.
  ColorSkinWindow(HWND owner, int x, int y);

  LPCWSTR GetFrameClassName() const override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  CDuiString GetLayoutFileName() override;
  LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void Notify(TNotifyUI& msg) override;

 private:
  // Registers the program to start with the machine; false when the popup
  // must stay shown.
  bool RegisterStartAtBoot();

  int m_x;
  int m_y;
  HWND m_hOwner;
};
