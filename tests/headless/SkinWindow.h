// A skinned test window built from one of the shipped layouts of the embedded
// skin package.
#pragma once

#include "ui/ControlUI.h"
#include "ui/WindowImplBase.h"

class SkinWindow : public WindowImplBase {
 public:
  explicit SkinWindow(const WCHAR* layout) : layout_(layout) {}
  LPCWSTR GetFrameClassName() const override { return _T("SkinTestWindow"); }
  CDuiString GetLayoutFileName() override { return CDuiString(layout_); }
  UILIB_RESOURCETYPE GetResourceType() const override { return UILIB_ZIPRESOURCE; }
  UINT GetResourceID() const override { return 101; }
  void OnFinalMessage(HWND hwnd) override {
    WindowImplBase::OnFinalMessage(hwnd);
    delete this;
  }

  // Creates the window at 0,0 and gives it the client size (cx, cy); -1
  // keeps the layout's own size.
  static SkinWindow* Open(const WCHAR* layout, int cx = -1, int cy = -1) {
    auto* w = new SkinWindow(layout);
    w->Create(nullptr, _T("skin"), WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    if (cx != -1 || cy != -1) w->ResizeClient(cx, cy);
    ::UpdateWindow(w->GetHWND());
    return w;
  }

  CControlUI* Find(const WCHAR* name) { return m_PaintManager.FindControl(name); }
  RECT Pos(const WCHAR* name) {
    CControlUI* c = Find(name);
    return c ? c->GetPos() : RECT{-1, -1, -1, -1};
  }

 private:
  const WCHAR* layout_;
};
