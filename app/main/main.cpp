// The launcher's process entry on a desktop: the GTK presenter shows the
// windows, WebKitGTK is the browser engine; everything else is the
// launcher's own start-up.
#include "app/startup/Startup.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/webkit/WebKitEngine.h"

int main(int argc, char** argv) {
  platform::webkit::RegisterWebKitEngine();
  platform::gtk::InstallGtkPresenter(&argc, &argv);
  return RunMicroClient(::GetModuleHandleW(nullptr));
}
