// The launcher's process entry on a desktop: the GTK presenter shows the
// windows; everything else is the launcher's own start-up.
#include "app/startup/Startup.h"
#include "platform/gtk/GtkPresenter.h"

int main(int argc, char** argv) {
  platform::gtk::InstallGtkPresenter(&argc, &argv);
  return RunMicroClient(::GetModuleHandleW(nullptr));
}
