// _set_abort_behavior for the system C runtime (msvcrt.dll), which predates
// it. Its abort() reports "This application has requested the Runtime to
// terminate it in an unusual way" before ending the process; without
// _WRITE_ABORT_MSG the process ends at once and quietly, with abort()'s
// exit code 3. The fault report (_CALL_REPORTFAULT) is the system's
// business here and is never asked for.
#include <csignal>
#include <cstdlib>

#include "platform/win32.h"

namespace {

unsigned int g_flags = _WRITE_ABORT_MSG | _CALL_REPORTFAULT;

void QuietAbort(int) { ::_exit(3); }

unsigned int __cdecl SetAbortBehavior(unsigned int flags, unsigned int mask) {
  const unsigned int old = g_flags;
  g_flags = (g_flags & ~mask) | (flags & mask);
  std::signal(SIGABRT, (g_flags & _WRITE_ABORT_MSG) ? SIG_DFL : QuietAbort);
  return old;
}

}  // namespace

// The runtime's headers declare the function as imported from the C
// runtime's DLL; the import's address slot is what callers go through. Its
// symbol is "__imp_" and the function's symbol, which carries the target's
// C prefix (an underscore on 32-bit x86).
#define MC_STRINGIFY2(x) #x
#define MC_STRINGIFY(x) MC_STRINGIFY2(x)
extern "C" {
unsigned int(__cdecl* g_setAbortBehaviorSlot)(unsigned int, unsigned int) __asm__(
    "__imp_" MC_STRINGIFY(__USER_LABEL_PREFIX__) "_set_abort_behavior") = SetAbortBehavior;
}
