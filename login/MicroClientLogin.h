// CMicroClientLogin: the login window, the first window a player sees and the
// anchor of the program's lifetime: its destruction ends the program.
#pragma once

#include "ui/WindowImplBase.h"

struct ClientConfig;
class CMircroClientWebFrame;
class CControlUI;

class CMicroClientLogin : public WindowImplBase {
 public:
  CMicroClientLogin() = default;

  LPCWSTR GetFrameClassName() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(TNotifyUI& msg) override;
  CDuiString GetSkinDirectory() override;
  CDuiString GetLayoutFileName() override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  UILIB_RESOURCETYPE GetResourceType() const override;
  UINT GetResourceID() const override;
  LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  CMircroClientWebFrame* GetWebFrame() const { return m_pWebFrame; }

 private:
  // Asks "此操作将退出游戏，是否继续？"; Yes closes the window.
  void ConfirmClose();

  CMircroClientWebFrame* m_pWebFrame = nullptr;
};

// Makes control float at (x, y) in its parent with the given size; a negative
// width or height keeps the previous one. False for a null control.
bool SetupFloatingButton(CControlUI* control, int x, int y, int width, int height);

// The login window's client size: the configured loginFrameSize; without one
// (missing, or out of bounds and so left at zero) the layout's own size; and
// without that too, a window that holds every place the configuration gives
// (the overlay and the buttons) and is at least kMinimumLoginSize, so that the
// player always sees a window that can be closed.
constexpr SIZE kMinimumLoginSize{640, 480};
SIZE LoginClientSize(const ClientConfig& config, SIZE layoutSize);
