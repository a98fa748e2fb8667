// The sizes of the system structures whose size the launcher hands to the
// system (cbSize fields, GetObjectW) or writes itself, as the 32-bit and the
// 64-bit ABI define them. A header or packing setting that changed one of
// them would make the system refuse the call or read past the structure.
#include "platform/shellapi.h"
#include "platform/webbrowser.h"
#include "platform/win32.h"

namespace {

constexpr bool k64 = sizeof(void*) == 8;

// The tray icon's record: every field up to the balloon icon (Vista and
// later), which is what the shell expects of a cbSize of this value.
static_assert(sizeof(NOTIFYICONDATAW) == (k64 ? 976 : 956));
// The host answers 20 as the size of its host information: the 32-bit
// layout, which is the whole structure there.
static_assert(sizeof(DOCHOSTUIINFO) == (k64 ? 32 : 20));
static_assert(sizeof(MENUITEMINFOW) == (k64 ? 80 : 48));
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAP) == (k64 ? 32 : 24));
static_assert(sizeof(LOGFONTW) == 92);
static_assert(sizeof(MSG) == (k64 ? 48 : 28));
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);

}  // namespace
