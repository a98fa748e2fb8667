/*
 * Names the text label class with a literal that never expires.
 */
#include "ui/TextUI.h"

LPCWSTR CTextUI::GetClass() const { return _T("TextUI"); }
