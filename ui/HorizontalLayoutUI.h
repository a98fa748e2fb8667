// CHorizontalLayoutUI: a container that lines its children up from the left,
// each as wide as the layout arithmetic gives it.
#pragma once

#include "ui/ContainerUI.h"

class CHorizontalLayoutUI : public CContainerUI {
 public:
  LPCWSTR GetClass() const override;
  LPVOID GetInterface(LPCWSTR name) override;

 protected:
  void LayoutChildren(const RECT& rc) override;
};
