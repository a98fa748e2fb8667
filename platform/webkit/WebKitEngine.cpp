#include "platform/webkit/WebKitEngine.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/com_registry.h"
#include "platform/environment.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/webbrowser.h"
#include "platform/webkit/WebContext.h"
#include "platform/webkit/WebKitBrowser.h"

namespace platform::webkit {

namespace {

// The first render node of the machine (/dev/dri/renderD128 on most), or
// /dev/null where there is none: a file that names no device.
std::string RenderNode() {
  std::error_code error;
  std::string first;
  int lowest = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) != 0) continue;
    const int number = std::atoi(name.c_str() + 7);
    if (lowest < 0 || number < lowest) {
      lowest = number;
      first = entry.path().string();
    }
  }
  return first.empty() ? "/dev/null" : first;
}

}  // namespace

void RegisterWebKitEngine() {
  // Pages are drawn on the processor, without compositing (the settings
  // say so for every view) and handed over in shared memory rather than as
  // GPU buffers. Then nothing in this process needs OpenGL, but WebKit still
  // asks the GL driver which render node to pass on to its web process,
  // which loads the whole driver and its compiler here: about 20 MiB and
  // a tenth of a second of start-up. The launcher names the node itself,
  // as WebKit does when the driver names none.
  platform::SetProgramVariable("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
  platform::SetProgramVariable("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  platform::SetProgramVariable("WEBKIT_WEB_RENDER_DEVICE_FILE", RenderNode().c_str());

  platform::RegisterComClass(CLSID_WebBrowser, WebKitBrowser::Create);
  // A program that opens a window will show a page: its engine processes
  // start up meanwhile. A second instance that only says so never opens one.
  platform::gtk::WhenFirstWindowOpens([] { WebContext::Shared().StartProcesses(); });
}

}  // namespace platform::webkit
