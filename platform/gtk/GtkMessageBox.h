// Message boxes as modal GTK message dialogs.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/win32.h"

namespace platform::gtk {

// Shows a modal message box and answers IDOK, IDYES or IDNO. It is centred on
// centreOn (the owner's rectangle, or the work area) and kept inside the
// work area. With a parent it has no taskbar entry; without one it has its own.
int RunMessageBox(GtkWindow* parent, const RECT& centreOn, const RECT& workArea, const std::u16string& text,
                  const std::u16string& caption, UINT type);

}  // namespace platform::gtk
