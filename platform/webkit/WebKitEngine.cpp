#include "platform/webkit/WebKitEngine.h"

#include <cstdlib>
#include <string>

#include "platform/com_registry.h"
#include "platform/environment.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/webbrowser.h"
#include "platform/webkit/Compositing.h"
#include "platform/webkit/WebContext.h"
#include "platform/webkit/WebKitBrowser.h"

namespace platform::webkit {

void RegisterWebKitEngine() {
  // Where the machine has a hardware renderer the engine composites pages on
  // it. With only a software renderer, pages are drawn on the processor,
  // without compositing (the view settings follow the variable) and handed
  // over in shared memory rather than as GPU buffers. A compositing choice
  // the user made through the engine's variable stands.
  const Compositing compositing =
      ChooseCompositing(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), FindRenderer());
  if (compositing == Compositing::kSoftware) {
    platform::SetProgramVariable("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
    platform::SetProgramVariable("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  }
  // WebKit asks the GL driver which render node to pass on to its web
  // process, which loads the whole driver and its compiler here: about
  // 20 MiB and a tenth of a second of start-up. The launcher names the node
  // itself (/dev/null where there is none: a file that names no device), as
  // WebKit does when the driver names none.
  const std::string node = FirstRenderNode();
  platform::SetProgramVariable("WEBKIT_WEB_RENDER_DEVICE_FILE", node.empty() ? "/dev/null" : node.c_str());

  platform::RegisterComClass(CLSID_WebBrowser, WebKitBrowser::Create);
  // A program that opens a window will show a page: its engine processes
  // start up meanwhile. A second instance that only says so never opens one.
  platform::gtk::WhenFirstWindowOpens([] { WebContext::Shared().StartProcesses(); });
}

}  // namespace platform::webkit
