#include "platform/webkit/WebKitEngine.h"

#include "platform/com_registry.h"
#include "platform/webbrowser.h"
#include "platform/webkit/WebKitBrowser.h"

namespace platform::webkit {

void RegisterWebKitEngine() { platform::RegisterComClass(CLSID_WebBrowser, WebKitBrowser::Create); }

}  // namespace platform::webkit
