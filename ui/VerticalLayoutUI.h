// CVerticalLayoutUI: a container that stacks its children from the top, each
// as high as the layout arithmetic gives it.
#pragma once

#include "ui/ContainerUI.h"

class CVerticalLayoutUI : public CContainerUI {
 public:
  LPCWSTR GetClass() const override;
  LPVOID GetInterface(LPCWSTR name) override;

 protected:
  void LayoutChildren(const RECT& rc) override;
};
