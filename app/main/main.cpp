// The launcher's process entry on a desktop: the GTK presenter shows the
// windows, WebKitGTK is the browser engine; everything else is the
// launcher's own start-up.
#include <cstdio>
#include <cstdlib>

#include "app/startup/Startup.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/webkit/WebKitEngine.h"

int main(int argc, char** argv) {
  platform::webkit::RegisterWebKitEngine();
  if (!platform::gtk::InstallGtkPresenter(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "microclient: cannot open the display %s\n", display ? display : "");
    return 1;
  }
  return RunMicroClient(::GetModuleHandleW(nullptr));
}
