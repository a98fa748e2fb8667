// CMircroClientWebFrame: the borderless popup over the login window that
// shows the login page, follows the login window, and hands the game over to
// the play window when the page navigates to the game.
#pragma once

#include "ui/WebBrowserEventHandler.h"
#include "ui/WindowImplBase.h"

class CMircroClientPlayFrame;

class CMircroClientWebFrame : public WindowImplBase, public CWebBrowserEventHandler {
 public:
  CMircroClientWebFrame() = default;
  ~CMircroClientWebFrame() override;

  LPCWSTR GetFrameClassName() const override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  CDuiString GetLayoutFileName() override;
  UILIB_RESOURCETYPE GetResourceType() const override;
  UINT GetResourceID() const override;
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // The overlay lives exactly as long as the login window that owns it: a
  // close request of its own (Escape while it has the focus, a system close)
  // is refused, so the login window never holds a deleted overlay.
  LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // The game hand-off: a navigation to an address that holds the game
  // keyword is cancelled and opens the game in the play window instead.
  void BeforeNavigate2(IDispatch* pDisp, VARIANT*& url, VARIANT*& Flags, VARIANT*& TargetFrameName,
                       VARIANT*& PostData, VARIANT*& Headers, VARIANT_BOOL*& Cancel) override;

  // Places the overlay relative to the login window's rectangle. The first
  // call (offset still 0,0) records the offset and size.
  void FollowLoginWindow(int left, int top, int right, int bottom);

  int OffsetX() const { return m_offsetX; }
  int OffsetY() const { return m_offsetY; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  CMircroClientPlayFrame* m_pPlayFrame = nullptr;
  int m_offsetX = 0;
  int m_offsetY = 0;
  int m_height = 0;
  int m_width = 0;
};
