// CButtonUI: a push button drawn with state images that reports "click".
#pragma once

#include "ui/LabelUI.h"

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();

  LPCWSTR GetClass() const override;
  LPVOID GetInterface(LPCWSTR name) override;

  bool Activate() override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintStatusImage(UIPaintContext& ctx) override;

  void SetNormalImage(LPCWSTR image);
  void SetHotImage(LPCWSTR image);
  void SetPushedImage(LPCWSTR image);
  bool IsHot() const { return m_bHot; }
  bool IsPushed() const { return m_bPushed; }

 private:
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  bool m_bHot = false;
  bool m_bPushed = false;
  // Set by a press inside the button and cleared by the release, wherever that happens. While it
  // is set, moving out and back in switches m_bPushed off and on, and without it a release is no
  // click.
  bool m_bCaptured = false;
};
