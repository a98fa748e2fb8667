// On Windows the platform interface is the operating system itself: the
// Win32 headers, with the launcher's text types on top. WCHAR is wchar_t
// here, UTF-16 as on every Windows compiler.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <string_view>

#ifndef _T
#define _T(x) L##x
#endif

using WString = std::basic_string<WCHAR>;
using WStringView = std::basic_string_view<WCHAR>;
