// The one registry key the launcher writes: the per-machine Run key, whose
// values are programs started when a user logs on.
//
// On Linux that key is the per-machine XDG autostart folder (the first
// absolute entry of XDG_CONFIG_DIRS, /etc/xdg by default, then "autostart"),
// and each string value is a desktop entry "<value name>.desktop" there. No
// other key exists.
#pragma once

#include "platform/win32.h"

using LSTATUS = LONG;
using REGSAM = DWORD;

inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;

constexpr DWORD REG_SZ = 1;

// Opening the Run key with KEY_SET_VALUE (KEY_ALL_ACCESS includes it)
// succeeds only when this process may write the autostart folder; the folder
// is created when its parent may be written. Otherwise ERROR_ACCESS_DENIED,
// as for a user without administrator rights on Windows. Any other key
// answers ERROR_FILE_NOT_FOUND. The 32-bit and 64-bit views are the same.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);

// Writes a REG_SZ value: data is UTF-16 with its terminating NUL, size its
// length in bytes. The text is a Windows command line (a program, quoted when
// it has spaces, then its arguments) and becomes the Exec line of the
// desktop entry, with every argument quoted as desktop entries require. An
// existing entry of that name is replaced in one step; a failed write leaves
// no file behind. Value names are file names here, so unlike on Windows they
// are case-sensitive.
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);

LSTATUS RegCloseKey(HKEY key);
