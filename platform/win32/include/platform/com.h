// COM on Windows: the system's own.
#pragma once

#include "platform/win32.h"

#include <objbase.h>
#include <oaidl.h>
