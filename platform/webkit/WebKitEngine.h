// The program's web browser engine: WebKitGTK behind CLSID_WebBrowser.
#pragma once

namespace platform::webkit {

// Makes CoCreateInstance(CLSID_WebBrowser) create WebKitGTK browsers in this
// process, and starts the engine's processes when the first window opens.
// Called once at start-up, before the GTK presenter is installed (while the
// process has no other thread): it sets the engine's environment.
void RegisterWebKitEngine();

}  // namespace platform::webkit
