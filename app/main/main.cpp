// The launcher's process entry on a desktop: the GTK presenter shows the
// windows, WebKitGTK is the browser engine; everything else is the
// launcher's own start-up.
#include "app/startup/Startup.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/webkit/WebKitEngine.h"

int main(int argc, char** argv) {
  platform::gtk::InstallGtkPresenter(&argc, &argv);
  platform::webkit::RegisterWebKitEngine();
  return RunMicroClient(::GetModuleHandleW(nullptr));
}
