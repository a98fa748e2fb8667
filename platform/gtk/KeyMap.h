// Translation of GDK key values into Windows virtual-key codes and the
// characters that WM_CHAR carries.
#pragma once

#include <string>

#include "platform/win32.h"

namespace platform::gtk {

// The virtual key of an unshifted GDK key value (0 when there is none).
WPARAM VirtualKeyFromKeyval(unsigned keyval);

// The UTF-16 characters a key press types, as Windows would send them in
// WM_CHAR: printable text, and Backspace, Tab, Return and Escape as control
// characters; with Control held a letter types its control code (Ctrl+A is 1).
// Empty for keys that type nothing.
std::u16string CharactersFromKeyval(unsigned keyval, bool control);

}  // namespace platform::gtk
