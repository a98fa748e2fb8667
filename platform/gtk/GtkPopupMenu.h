// Popup menus (TrackPopupMenu) as GtkMenus.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/presenter.h"

namespace platform::gtk {

// Pops the menu up at a screen point, aligned as the TPM_* flags say, and
// runs GTK's main loop until the menu closes. Answers false when the menu
// could not be shown; *chosen is the activated command id or 0.
bool RunPopupMenu(const std::vector<MenuItemView>& items, POINT screen, UINT flags, UINT* chosen);

// A Windows menu text as a GTK mnemonic label: "&x" marks x, "&&" is "&",
// "_" is written "__", and accelerator text after a tab is dropped.
std::string MnemonicLabel(const std::u16string& text);

}  // namespace platform::gtk
