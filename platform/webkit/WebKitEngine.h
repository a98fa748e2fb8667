// The program's web browser engine: WebKitGTK behind CLSID_WebBrowser.
#pragma once

namespace platform::webkit {

// Makes CoCreateInstance(CLSID_WebBrowser) create WebKitGTK browsers in this
// process. Called once at start-up, after the GTK presenter is installed;
// the browsers show themselves through it.
void RegisterWebKitEngine();

}  // namespace platform::webkit
