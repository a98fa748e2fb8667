// CLabelUI: one line of text.
#pragma once

#include "ui/ControlUI.h"

class CLabelUI : public CControlUI {
 public:
  LPCWSTR GetClass() const override;
  LPVOID GetInterface(LPCWSTR name) override;

  // The wanted height of a label without a fixed height is its font's
  // character cell plus 4.
  SIZE EstimateSize(SIZE available) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintText(UIPaintContext& ctx) override;

  UINT GetTextStyle() const { return m_uTextStyle; }
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetTextColor(DWORD color);
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetDisabledTextColor(DWORD color);
  int GetFont() const { return m_iFont; }
  void SetFont(int index);

 protected:
  // Reads an "align" value into the text style.
  void ApplyAlign(LPCWSTR value);

  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  int m_iFont = -1;
};
