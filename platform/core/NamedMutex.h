// Named mutexes belong to one desktop session: the account and the X display
// its windows go to.
#pragma once

#include <string>
#include <string_view>

namespace platform::core {

// The display a DISPLAY value names, "[protocol/][host]:display[.screen]",
// written one way for all its spellings, the way the X libraries connect:
// without a host, with the host "unix" or the protocol "unix" it is the local
// display ":N"; otherwise "host:N", the host in lower case. The screen is
// dropped, as all screens of a display are one session, and so are leading
// zeros of the number. "localhost:N" stays apart from ":N": it reaches a
// server over TCP, which is how ssh forwards a display from another machine.
// A value of any other form is taken as it is.
std::string DisplaySessionName(std::string_view display);

}  // namespace platform::core
