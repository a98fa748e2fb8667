// CControlUI: the base of every control of a skinned window. A control knows
// its parent and its window's paint manager by plain pointers; containers own
// their children.
#pragma once

#include "ui/DuiString.h"
#include "ui/UIDefine.h"
#include "ui/UIPaintContext.h"

class CControlUI;
using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, LPVOID);

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // The kit's class name ("ControlUI", "ButtonUI", ...), which the hit test
  // and the layout reader look at.
  virtual LPCWSTR GetClass() const;
  virtual LPVOID GetInterface(LPCWSTR name);

  const CDuiString& GetName() const { return m_sName; }
  void SetName(LPCWSTR name) { m_sName = name; }
  CControlUI* GetParent() const { return m_pParent; }
  CPaintManagerUI* GetManager() const { return m_pManager; }
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);

  // Position in the window's client area.
  const RECT& GetPos() const { return m_rcItem; }
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
  int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }

  // Fixed geometry; a negative width or height is ignored.
  SIZE GetFixedXY() const { return m_cXY; }
  void SetFixedXY(SIZE xy);
  int GetFixedWidth() const { return m_cxyFixed.cx; }
  void SetFixedWidth(int cx);
  int GetFixedHeight() const { return m_cxyFixed.cy; }
  void SetFixedHeight(int cy);
  int GetMinWidth() const { return m_cxyMin.cx; }
  void SetMinWidth(int cx);
  int GetMaxWidth() const { return m_cxyMax.cx; }
  void SetMaxWidth(int cx);
  int GetMinHeight() const { return m_cxyMin.cy; }
  void SetMinHeight(int cy);
  int GetMaxHeight() const { return m_cxyMax.cy; }
  void SetMaxHeight(int cy);
  // The size a layout should give the control: its fixed size, 0 meaning
  // adjustable.
  virtual SIZE EstimateSize(SIZE available);

  bool IsFloat() const { return m_bFloat; }
  void SetFloat(bool floating = true);
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  virtual void SetVisible(bool visible = true);
  // Visibility inherited from a hidden parent.
  virtual void SetInternVisible(bool visible = true);
  bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enabled = true);
  bool IsMouseEnabled() const { return m_bMouseEnabled; }
  void SetMouseEnabled(bool enabled = true) { m_bMouseEnabled = enabled; }
  bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  void SetKeyboardEnabled(bool enabled = true) { m_bKeyboardEnabled = enabled; }
  bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();

  virtual const CDuiString& GetText() const { return m_sText; }
  virtual void SetText(LPCWSTR text);
  LPCWSTR GetBkImage() const { return m_sBkImage; }
  void SetBkImage(LPCWSTR image);
  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD color);
  RECT GetBorderSize() const { return m_rcBorderSize; }
  void SetBorderSize(RECT rc);
  void SetBorderSize(int size);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD color);

  virtual void SetAttribute(LPCWSTR name, LPCWSTR value);

  // Finds a control in this subtree; proc decides what matches.
  virtual CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags);

  virtual void DoEvent(TEventUI& event);
  void Init();
  virtual void DoInit() {}
  virtual bool Activate();
  virtual void DoPaint(UIPaintContext& ctx, const RECT& rcPaint);
  virtual void PaintBkColor(UIPaintContext& ctx);
  virtual void PaintBkImage(UIPaintContext& ctx);
  virtual void PaintStatusImage(UIPaintContext& ctx) { (void)ctx; }
  virtual void PaintText(UIPaintContext& ctx) { (void)ctx; }
  virtual void PaintBorder(UIPaintContext& ctx);

  // Asks the window to lay this control (or its parent) out again and repaint.
  void NeedUpdate();
  void NeedParentUpdate();
  void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }

 protected:
  // Draws an image description string over the control.
  bool DrawImage(UIPaintContext& ctx, LPCWSTR image);

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  CDuiString m_sName;
  bool m_bUpdateNeeded = true;
  RECT m_rcItem{};
  RECT m_rcPaint{};
  SIZE m_cXY{};
  SIZE m_cxyFixed{};
  SIZE m_cxyMin{};
  SIZE m_cxyMax{9999, 9999};
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  CDuiString m_sText;
  CDuiString m_sBkImage;
  DWORD m_dwBackColor = 0;
  RECT m_rcBorderSize{};
  DWORD m_dwBorderColor = 0;
};
