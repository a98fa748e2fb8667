// CTextUI: a label the hit test treats as text (the window is not dragged by
// it).
#pragma once

#include "ui/LabelUI.h"

class CTextUI : public CLabelUI {
 public:
  LPCWSTR GetClass() const override;
};
