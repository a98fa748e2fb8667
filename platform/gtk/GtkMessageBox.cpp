#include "platform/gtk/GtkMessageBox.h"

#include <algorithm>

#include "platform/utf.h"

namespace platform::gtk {
namespace {

const char* IconName(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return "dialog-error";
    case MB_ICONQUESTION: return "dialog-question";
    case MB_ICONWARNING: return "dialog-warning";
    case MB_ICONINFORMATION: return "dialog-information";
    default: return nullptr;
  }
}

GtkMessageType MessageTypeOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING: return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
  }
}

// Message dialogs of GTK 3 show no icon of their own; the box puts the
// icon left of the text, where Windows has it.
void AddIcon(GtkMessageDialog* dialog, const char* name) {
  GtkWidget* row = gtk_widget_get_parent(gtk_message_dialog_get_message_area(dialog));
  if (!name || !GTK_IS_BOX(row) || gtk_orientable_get_orientation(GTK_ORIENTABLE(row)) != GTK_ORIENTATION_HORIZONTAL)
    return;
  GtkWidget* image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_widget_show(image);
}

// A Yes/No box has no Cancel, so like on Windows neither Escape nor the
// window manager's close button answers it. The dialog turns both into a
// delete response before anyone else hears of them.
void RefuseDeleteResponse(GtkDialog* dialog, gint response, gpointer) {
  if (response == GTK_RESPONSE_DELETE_EVENT) g_signal_stop_emission_by_name(dialog, "response");
}
gboolean RefuseDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

}  // namespace

int RunMessageBox(GtkWindow* parent, const RECT& centreOn, const RECT& workArea, const std::u16string& text,
                  const std::u16string& caption, UINT type) {
  const bool yesNo = (type & 0x0F) == MB_YESNO;
  const std::string message = platform::Utf16ToUtf8(text);
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageTypeOf(type), GTK_BUTTONS_NONE, "%s",
                                             message.c_str());
  // Windows' order, Yes before No, in the words GTK's own buttons use.
  if (yesNo) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), g_dgettext("gtk30", "_Yes"), GTK_RESPONSE_YES);
    gtk_dialog_add_button(GTK_DIALOG(dialog), g_dgettext("gtk30", "_No"), GTK_RESPONSE_NO);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(dialog), g_dgettext("gtk30", "_OK"), GTK_RESPONSE_OK);
  }
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, platform::Utf16ToUtf8(caption).c_str());
  gtk_window_set_skip_taskbar_hint(window, parent != nullptr);
  gtk_window_set_skip_pager_hint(window, parent != nullptr);
  gtk_window_set_resizable(window, FALSE);
  if (const char* icon = IconName(type)) gtk_window_set_icon_name(window, icon);
  AddIcon(GTK_MESSAGE_DIALOG(dialog), IconName(type));

  // GTK's own centring works from a height that the wrapped text has not
  // settled yet, so the box places itself from its full size.
  GtkRequisition size{};
  gtk_widget_get_preferred_size(dialog, nullptr, &size);
  LONG x = (centreOn.left + centreOn.right - size.width) / 2;
  LONG y = (centreOn.top + centreOn.bottom - size.height) / 2;
  x = std::max(workArea.left, std::min(x, workArea.right - size.width));
  y = std::max(workArea.top, std::min(y, workArea.bottom - size.height));
  gtk_window_set_position(window, GTK_WIN_POS_NONE);
  gtk_window_move(window, x, y);

  const int defaultResponse = yesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK;
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), defaultResponse);
  // Return presses the focused button, so the default button must hold the focus.
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), defaultResponse))
    gtk_window_set_focus(window, button);
  if (yesNo) {
    g_signal_connect(dialog, "response", G_CALLBACK(RefuseDeleteResponse), nullptr);
    g_signal_connect(dialog, "delete-event", G_CALLBACK(RefuseDelete), nullptr);
  }

  // Another program may destroy the dialog's window under us.
  g_object_ref(dialog);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  if (yesNo) return response == GTK_RESPONSE_YES ? IDYES : IDNO;
  return IDOK;
}

}  // namespace platform::gtk
