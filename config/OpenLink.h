// What the link buttons of the login and play windows do.
#pragma once

#include "platform/win32.h"

// Opens url in the user's default browser. Whether that worked is not
// examined: a link that cannot be opened changes nothing.
inline void OpenLink(LPCWSTR url) { ::ShellExecuteW(nullptr, _T("open"), url, nullptr, nullptr, SW_SHOWNORMAL); }
