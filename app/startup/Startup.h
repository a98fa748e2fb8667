// The process entry: from the start of the process to the message loop and
// back to the exit code.
#pragma once

#include "platform/win32.h"

class CMicroClientLogin;

// Answers EXCEPTION_EXECUTE_HANDLER for every exception, so that an
// unhandled one ends the process at once and quietly.
LONG WINAPI SilentExceptionFilter(EXCEPTION_POINTERS* info);

// Runs the program and answers its exit code: 0 after a normal end or when
// another instance runs, -1 without a login window object.
// loginWindow supplies the login window object (LoginWindowInstance).
int RunMicroClient(HINSTANCE instance, CMicroClientLogin* (*loginWindow)() = nullptr);

// The desktop shortcut's path: the desktop folder joined with "//", the
// game's title and ".lnk"; false when it does not fit 260 units.
bool ShortcutPath(LPCWSTR desktop, LPCWSTR title, WCHAR (&out)[MAX_PATH]);
