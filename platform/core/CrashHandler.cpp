// The unhandled-exception filter over the fatal signals, and the run-time
// library's abort settings.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "platform/win32.h"

namespace {

constexpr DWORD kAccessViolation = 0xC0000005;
constexpr DWORD kInPageError = 0xC0000006;
constexpr DWORD kDatatypeMisalignment = 0x80000002;
constexpr DWORD kIllegalInstruction = 0xC000001D;
constexpr DWORD kPrivilegedInstruction = 0xC0000096;
constexpr DWORD kIntDivideByZero = 0xC0000094;
constexpr DWORD kIntOverflow = 0xC0000095;
constexpr DWORD kFltDivideByZero = 0xC000008E;
constexpr DWORD kFltOverflow = 0xC0000091;
constexpr DWORD kFltUnderflow = 0xC0000093;
constexpr DWORD kFltInexactResult = 0xC000008F;
constexpr DWORD kFltInvalidOperation = 0xC0000090;
constexpr DWORD kArrayBoundsExceeded = 0xC000008C;
// What the C run-time library reports for abort().
constexpr DWORD kFatalAppExit = 0x40000015;

constexpr LONG kContinueExecution = -1;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::atomic<unsigned> g_abortBehavior{_WRITE_ABORT_MSG | _CALL_REPORTFAULT};
bool g_installed = false;

DWORD ExceptionCode(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
      return kAccessViolation;
    case SIGBUS:
      return code == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL:
      return code == ILL_PRVOPC || code == ILL_PRVREG ? kPrivilegedInstruction : kIllegalInstruction;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV:
          return kIntDivideByZero;
        case FPE_INTOVF:
          return kIntOverflow;
        case FPE_FLTDIV:
          return kFltDivideByZero;
        case FPE_FLTOVF:
          return kFltOverflow;
        case FPE_FLTUND:
          return kFltUnderflow;
        case FPE_FLTRES:
          return kFltInexactResult;
        case FPE_FLTSUB:
          return kArrayBoundsExceeded;
        default:
          return kFltInvalidOperation;
      }
    default:
      return kFatalAppExit;
  }
}

void DefaultAction(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* /*context*/) {
  LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
  if (filter == nullptr) {
    DefaultAction(signal);
    return;
  }
  EXCEPTION_RECORD record{ExceptionCode(signal, info ? info->si_code : 0)};
  EXCEPTION_POINTERS pointers{&record};
  const LONG answer = filter(&pointers);
  if (answer == EXCEPTION_EXECUTE_HANDLER) {
    // A stack overflow on another thread, which has no alternate stack,
    // cannot run this handler and takes the default action while this thread
    // ends the process; with no core size that writes no core either.
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    _exit(static_cast<int>(record.ExceptionCode));
  }
  // Returning retries the faulting instruction, which is what continuing
  // execution means.
  if (answer == kContinueExecution) return;
  DefaultAction(signal);
}

void InstallHandlers() {
  static char alternateStack[128 * 1024];
  stack_t stack = {};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof(alternateStack);
  sigaltstack(&stack, nullptr);
  for (int signal : kFatalSignals) {
    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(filter);
  if (filter != nullptr && !g_installed) {
    g_installed = true;
    InstallHandlers();
  }
  return previous;
}

// glibc's abort() writes no message and requests no report whatever these
// flags say, so they are kept only for callers that read them back.
unsigned int _set_abort_behavior(unsigned int flags, unsigned int mask) {
  unsigned previous = g_abortBehavior.load();
  unsigned next;
  do {
    next = (previous & ~mask) | (flags & mask);
  } while (!g_abortBehavior.compare_exchange_weak(previous, next));
  return previous;
}
