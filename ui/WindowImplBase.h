// WindowImplBase: the skinned window frame. A window class supplies its
// class name, layout file, resource kind and a few handlers; the frame builds
// the window from the skin package when it is created, dispatches messages,
// makes the borderless window movable and sizable through its hit test,
// turns clicks into OnClick and handles the default keys.
#pragma once

#include "ui/PaintManagerUI.h"
#include "ui/UIDefine.h"
#include "ui/WindowWnd.h"

class WindowImplBase : public CWindowWnd,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
 public:
  WindowImplBase() = default;
  ~WindowImplBase() override = default;

  // The virtual operations, in the frame's order.
  virtual LPCWSTR GetFrameClassName() const = 0;
  LPCWSTR GetSuperClassName() const override { return nullptr; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  virtual void InitWindow() {}
  virtual void OnClick(TNotifyUI& msg) { (void)msg; }
  virtual CDuiString GetSkinDirectory() { return CDuiString(_T(".\\")); }
  virtual CDuiString GetLayoutFileName() = 0;
  virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);
  virtual UILIB_RESOURCETYPE GetResourceType() const { return UILIB_FILE; }
  virtual CDuiString GetZIPFileName() const { return CDuiString(); }
  // The resource of the skin package (resource type UILIB_ZIPRESOURCE).
  virtual UINT GetResourceID() const { return 0; }
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnMouseHover(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnChar(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnErasebkgnd(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LONG GetStyle();

  // INotifyUI: the message map sends every "click" to OnClick.
  void Notify(TNotifyUI& msg) override;
  // IMessageFilterUI: the default key response for Return and Escape.
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // IDialogBuilderCallback: the system's windows create no custom controls.
  CControlUI* CreateControl(LPCWSTR pstrClass) override;

  CPaintManagerUI& GetPaintManager() { return m_PaintManager; }

  // The class name and the layout's failure message shared by every window.
  static constexpr const WCHAR* kLayoutFailureText = _T("加载资源文件失败");
  static constexpr const WCHAR* kLayoutFailureCaption = _T("Duilib");

 protected:
  LPCWSTR GetWindowClassName() const override { return GetFrameClassName(); }

  // Opens the skin package resource GetResourceID(); false when it is
  // missing, empty or not a readable archive.
  bool LoadSkinPackage();
  // The one fatal failure: the message, then the process ends with 1.
  [[noreturn]] static void FailToLoadResources();

  CPaintManagerUI m_PaintManager;
};
