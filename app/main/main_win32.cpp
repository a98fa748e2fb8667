// The launcher's process entry on Windows: the operating system shows the
// windows and hosts the web browser control; everything else is the
// launcher's own start-up.
#include "app/startup/Startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return RunMicroClient(instance); }
