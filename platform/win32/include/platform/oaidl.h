#pragma once

#include "platform/com.h"
