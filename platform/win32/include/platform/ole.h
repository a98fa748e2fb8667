// OLE embedding on Windows: the system's own.
#pragma once

#include "platform/com.h"

#include <ocidl.h>
#include <oleidl.h>
#include <ole2.h>
#include <olectl.h>
