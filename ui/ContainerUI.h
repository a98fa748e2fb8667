// CContainerUI: a control that owns children. The plain container gives
// every child that is not float its whole rectangle; the box layouts derive
// from it and only change how the children share the space.
#pragma once

#include <memory>
#include <vector>

#include "ui/ControlUI.h"

class CContainerUI : public CControlUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  LPCWSTR GetClass() const override;
  LPVOID GetInterface(LPCWSTR name) override;

  int GetCount() const { return static_cast<int>(m_items.size()); }
  CControlUI* GetItemAt(int index) const;
  int GetItemIndex(CControlUI* control) const;
  // Takes ownership of the control.
  bool Add(CControlUI* control);
  bool Remove(CControlUI* control);
  void RemoveAll();

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(UIPaintContext& ctx, const RECT& rcPaint) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override;

 protected:
  // Places a float child within this container by its fixed position and size.
  void SetFloatPos(CControlUI* child);
  // Lays out the children that are not float inside rc.
  virtual void LayoutChildren(const RECT& rc);
  // The children that take part in a box layout: visible and not float.
  std::vector<CControlUI*> LaidOutChildren() const;

  std::vector<std::unique_ptr<CControlUI>> m_items;
};
