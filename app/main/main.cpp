// The launcher's process entry on a desktop: the GTK presenter shows the
// windows, WebKitGTK is the browser engine; everything else is the
// launcher's own start-up.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "app/startup/Startup.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/webkit/WebKitEngine.h"

int main(int argc, char** argv) {
  // Large buffers (a decoded skin image, a window's pixels converted for a
  // draw) get pages of their own that go back to the system when freed. By
  // default glibc raises that threshold each time such a buffer is freed,
  // after which they stay in the heap as memory the process keeps.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  platform::webkit::RegisterWebKitEngine();
  if (!platform::gtk::InstallGtkPresenter(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "microclient: cannot open the display %s\n", display ? display : "");
    return 1;
  }
  return RunMicroClient(::GetModuleHandleW(nullptr));
}
