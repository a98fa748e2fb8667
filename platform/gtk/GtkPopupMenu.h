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

// The presses and releases of the program's windows and tray icons, so that
// a menu asked for while a press's release is still to come treats that
// release as the end of the opening click. The button's state on the server
// does not tell: a window manager that holds the pointer for a moment (a
// click-to-focus grab) delays the release past the state change.
void NoteButtonEvent(const GdkEventButton* event);

// A Windows menu text as a GTK mnemonic label: "&x" marks x, "&&" is "&",
// "_" is written "__", and accelerator text after a tab is dropped.
std::string MnemonicLabel(const std::u16string& text);

}  // namespace platform::gtk
