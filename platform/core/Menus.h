// Menu objects, shared inside platform/core and with the tests.
#pragma once

#include <cstddef>

namespace platform::core {

// Menus alive now, popups counted; for tests that look for leaks.
std::size_t LiveMenuCount();

}  // namespace platform::core
