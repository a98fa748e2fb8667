// The shell link object behind CLSID_ShellLink.
#pragma once

#include "platform/com.h"

namespace platform::core {

HRESULT CreateShellLink(REFIID iid, void** object);

}  // namespace platform::core
