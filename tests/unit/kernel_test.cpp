// Last error, named mutexes across processes, the module path and the crash
// filter.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "TestEnvironment.h"
#include "platform/core/NamedMutex.h"
#include "platform/utf.h"
#include "platform/win32.h"

namespace {

// The process id keeps test runs that overlap from seeing each other's names.
std::u16string UniqueName(const char* what) {
  return platform::Utf8ToUtf16(std::string("kernel-test-") + what + "-" + std::to_string(getpid()));
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Starts at a value other than ERROR_SUCCESS, so the check fails if the thread never stores its
  // result.
  DWORD seenByOther = 1;
  std::thread([&] { seenByOther = GetLastError(); }).join();
  EXPECT_EQ(seenByOther, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Handles, StaleHandleIsRefused) {
  HANDLE handle = CreateMutexW(nullptr, FALSE, nullptr);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(CloseHandle(handle));
  // Cleared first, so the error checked below can only come from the second close.
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(handle));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A name exists only through a handle from CreateMutexW. Creating it a second time still returns a
// handle, and only the last error tells the caller that the name was taken, so it has to be read
// before any other call.
TEST(NamedMutex, OpenFindsOnlyWhileCreatedHandleIsOpen) {
  const std::u16string name = UniqueName("same-process");
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, TRUE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE created = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE opened = OpenMutexW(MUTEX_ALL_ACCESS, TRUE, name.c_str());
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(CloseHandle(opened));

  HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(again);

  EXPECT_TRUE(CloseHandle(created));
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, TRUE, name.c_str()), nullptr);
}

// The screen number, leading zeros and the protocol prefix are dropped, and a host name is put in
// lower case. Thus "tcp/example.org:2.0" becomes "example.org:2". A string that does not parse
// completely, such as ":0.", is returned unchanged.
TEST(NamedMutex, DisplayNamesOneWayForEverySpellingOfADisplay) {
  struct Case {
    const char* display;
    const char* session;
  };
  const Case cases[] = {
      {":0", ":0"},
      {":0.0", ":0"},
      {":0.1", ":0"},
      {":00", ":0"},
      {"unix:0", ":0"},
      {"unix:0.0", ":0"},
      {"unix/:0", ":0"},
      {"unix/somehost:0", ":0"},  // the unix protocol always means the local socket
      {":12.3", ":12"},
      {":10", ":10"},
      {":1", ":1"},
      {"localhost:0", "localhost:0"},  // over TCP: an ssh forwarding, not the local :0
      {"localhost:10.0", "localhost:10"},
      {"LocalHost:10", "localhost:10"},
      {"tcp/example.org:2.0", "example.org:2"},
      {"inet/Example.ORG:2", "example.org:2"},
      {"", ""},
      // Anything else is taken as it is.
      {"headless-1234", "headless-1234"},
      {":", ":"},
      {":x", ":x"},
      {":0.", ":0."},
      {":0.a", ":0.a"},
      {":0x", ":0x"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::core::DisplaySessionName(c.display), c.session) << c.display;
}

TEST(NamedMutex, OneGuardForEverySpellingOfTheDisplay) {
  const std::u16string name = UniqueName("display");
  // Gives a number from 90000 to 99999, far above usual displays; process 12345 gets ":92345".
  const std::string display = ":" + std::to_string(90000 + getpid() % 10000);
  // Tells whether the name is found while DISPLAY has the given value. The variable is set only
  // for the length of the call, so the lookup has to read it each time.
  auto seenUnder = [&](const std::string& other) {
    ScopedEnv env("DISPLAY", other);
    HANDLE opened = OpenMutexW(MUTEX_ALL_ACCESS, TRUE, name.c_str());
    if (opened) CloseHandle(opened);
    return opened != nullptr;
  };
  HANDLE held = nullptr;
  {
    // The scope ends before the probes, so the held mutex must keep the session it was created
    // under.
    ScopedEnv env("DISPLAY", display);
    held = CreateMutexW(nullptr, FALSE, name.c_str());
  }
  ASSERT_NE(held, nullptr);
  for (const std::string& other : {display, display + ".0", "unix" + display, display + ".1"})
    EXPECT_TRUE(seenUnder(other)) << other;
  // Another display is another session.
  EXPECT_FALSE(seenUnder(display + "1"));
  // A host name means TCP, which counts as a session of its own even with the same number.
  EXPECT_FALSE(seenUnder("localhost" + display));
  CloseHandle(held);
}

TEST(NamedMutex, NamesAreExactAndMayBeLong) {
  const std::u16string base = UniqueName("exact");
  // In UTF-8 the added characters alone take 6000 bytes, far more than the 108 bytes of a Linux
  // socket address. Names that were simply cut to fit would become equal, which the cases below
  // would notice.
  const std::u16string longName = base + std::u16string(2000, u'长');
  HANDLE held = CreateMutexW(nullptr, FALSE, longName.c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  // The near misses are a name one character shorter, one with another last character, the bare
  // prefix, and the same name in capitals.
  struct Case {
    std::u16string name;
    bool found;
  } cases[] = {
      {longName, true},
      {longName.substr(0, longName.size() - 1), false},
      {longName.substr(0, longName.size() - 1) + u'K', false},
      {base, false},
      {platform::Utf8ToUtf16("KERNEL-TEST-EXACT-" + std::to_string(getpid())) + std::u16string(2000, u'长'), false},
  };
  for (const Case& c : cases) {
    HANDLE opened = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, c.name.c_str());
    EXPECT_EQ(opened != nullptr, c.found) << c.name.size();
    if (opened) CloseHandle(opened);
  }
  CloseHandle(held);
}

// An empty name acts like no name: both creations succeed independently and nothing can be opened.
TEST(NamedMutex, EmptyNameGuardsNothing) {
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, TRUE, u""), nullptr);
  HANDLE first = CreateMutexW(nullptr, FALSE, u"");
  ASSERT_NE(first, nullptr);
  HANDLE second = CreateMutexW(nullptr, FALSE, u"");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, TRUE, u""), nullptr);
  CloseHandle(first);
  CloseHandle(second);
}

// A child process holds the mutex; the parent must see it while the child
// lives and must be able to take the name once the child has ended, however
// it ended.
TEST(NamedMutex, HeldByAnotherProcessUntilItEnds) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "child killed" : "child exits");
    // Each round has its own name, so a leftover from the first cannot affect the second.
    const std::u16string name = UniqueName(killed ? "killed" : "exits");
    // The first pipe tells the parent that the mutex exists, the second keeps the child alive
    // until the parent has looked. No step depends on timing.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HANDLE held = CreateMutexW(nullptr, FALSE, name.c_str());
      char ok = held ? '1' : '0';
      // The child leaves through _exit, so it does not run the test program's exit handlers or
      // flush output buffers copied by fork.
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      char go;
      // Blocks until the parent writes or kills. The child's own copy of the write end is still
      // open, so the read cannot end early with end of file.
      if (read(release[0], &go, 1) < 0) _exit(3);
      _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    HANDLE opened = OpenMutexW(MUTEX_ALL_ACCESS, TRUE, name.c_str());
    EXPECT_NE(opened, nullptr);
    if (opened) CloseHandle(opened);
    HANDLE second = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    if (second) CloseHandle(second);

    if (killed) {
      kill(child, SIGKILL);
    } else {
      ASSERT_EQ(write(release[1], "x", 1), 1);
    }
    int status = 0;
    // Once this returns the kernel has closed the child's descriptors, so the name must be free at
    // once, without a retry.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);

    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, TRUE, name.c_str()), nullptr);
    HANDLE mine = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    if (mine) CloseHandle(mine);
  }
}

// The guard's socket must not leak into programs the launcher starts, where
// it would keep the name held after the launcher ends.
TEST(NamedMutex, SocketIsNotInherited) {
  const std::u16string name = UniqueName("cloexec");
  HANDLE held = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(held, nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The exec is essential: fork copies descriptors in any case, and close-on-exec takes effect
    // only here. The program runs for 5 seconds and so is still alive when the name is checked.
    execl("/bin/sleep", "sleep", "5", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Gives the child time to reach the exec. Until then it still holds its copy of the socket and
  // the name would look taken.
  usleep(100 * 1000);
  CloseHandle(held);
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, TRUE, name.c_str()), nullptr);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// readlink adds no terminator, so the string is built from the returned length. A failure gives an
// empty path.
std::u16string ExecutablePath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
  return platform::Utf8ToUtf16(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0));
}

TEST(Module, HandleAndPath) {
  HMODULE module = GetModuleHandleW(nullptr);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(nullptr), module);

  const std::u16string expected = ExecutablePath();
  ASSERT_FALSE(expected.empty());
  // A null module means the running program, so both handles must give the same path. The result
  // counts characters without the terminator.
  for (HMODULE m : {module, static_cast<HMODULE>(nullptr)}) {
    WCHAR path[MAX_PATH] = {};
    EXPECT_EQ(GetModuleFileNameW(m, path, MAX_PATH), expected.size());
    EXPECT_EQ(std::u16string(path), expected);
  }
  WCHAR path[MAX_PATH] = {};
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1234), path, MAX_PATH), 0u);
}

// The size includes room for the terminator. With a path of 20 characters, a size of 21 returns
// 20, while a size of 20 stores 19 characters and a NUL, returns 20 and sets the error. The return
// value alone therefore does not reveal truncation at that size.
TEST(Module, FileNameTruncation) {
  const std::u16string full = ExecutablePath();
  const DWORD length = static_cast<DWORD>(full.size());
  struct Case {
    DWORD size;
    DWORD result;
    std::u16string text;
    bool insufficient;
  } cases[] = {
      {length + 5, length, full, false},
      {length + 1, length, full, false},
      {length, length, full.substr(0, length - 1), true},
      {2, 2, full.substr(0, 1), true},
      {1, 1, u"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // One element more than the function is told about; the mark in it must survive.
    std::u16string buffer(c.size + 1, u'#');
    // A successful call need not reset the last error, so a value from the previous case has to be
    // cleared here.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), c.size), c.result);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.text);
    EXPECT_EQ(buffer[c.size], u'#') << "wrote past the buffer";
    EXPECT_EQ(GetLastError() == ERROR_INSUFFICIENT_BUFFER, c.insufficient);
  }
  WCHAR untouched = u'#';
  EXPECT_EQ(GetModuleFileNameW(nullptr, &untouched, 0), 0u);
  EXPECT_EQ(untouched, u'#');
}

// ---- the crash filter ---------------------------------------------------------

int g_codePipe = -1;

// Runs in the crashing child and passes the code to the parent with write, which is allowed inside
// a signal handler. The return value asks for the process to be ended.
LONG ReportingFilter(EXCEPTION_POINTERS* pointers) {
  DWORD code = pointers->ExceptionRecord->ExceptionCode;
  if (write(g_codePipe, &code, sizeof(code)) != sizeof(code)) _exit(99);
  return EXCEPTION_EXECUTE_HANDLER;
}

// The addition after the call keeps the recursion from being turned into a loop, and the volatile
// block makes each frame larger than 1 KB. A stack of 8 MB is used up in fewer than 8192 calls.
[[gnu::noinline]] int Recurse(int depth) {
  volatile char block[1024];
  block[0] = static_cast<char>(depth);
  if (depth < 0) return 0;
  return Recurse(depth + 1) + block[0];
}

struct CrashCase {
  const char* what;
  void (*crash)();
  DWORD code;
};

// The faults are real ones; sanitizer builds must not catch them first.
[[gnu::no_sanitize_undefined]] void WriteThroughNull() { *static_cast<volatile int*>(nullptr) = 1; }
// The volatile operands force the division to happen at run time instead of being folded by the
// compiler.
[[gnu::no_sanitize_undefined]] void DivideByZero() {
  volatile int zero = 0, one = 1;
  volatile int x = one / zero;
  (void)x;
}

// Running out of stack is expected to report the same code as the null write.
const CrashCase kCrashes[] = {
    {"null write", WriteThroughNull, 0xC0000005},
    {"stack overflow", [] { Recurse(0); }, 0xC0000005},
    {"abort", [] { abort(); }, 0x40000015},
    {"illegal instruction", [] { __builtin_trap(); }, 0xC000001D},
    {"integer division", DivideByZero, 0xC0000094},
};

// The process ends with the exception code (a Linux parent sees its low
// byte), as an exit rather than a signal death, so no core file is written.
TEST(CrashFilter, EndsProcessWithExceptionCode) {
  for (const CrashCase& c : kCrashes) {
    SCOPED_TRACE(c.what);
    int codes[2];
    ASSERT_EQ(pipe(codes), 0);
    // Each crash ends its process, so each gets a child of its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(codes[0]);
      g_codePipe = codes[1];
      _set_abort_behavior(0, _WRITE_ABORT_MSG | _CALL_REPORTFAULT);
      SetUnhandledExceptionFilter(ReportingFilter);
      c.crash();
      // Reached only if the crash did nothing. Neither 77 nor the filter's 99 equals the low byte
      // of an expected code, so both fail the status check.
      _exit(77);
    }
    // The parent must give up its write end before reading. Otherwise a child that died without
    // reporting would leave the read waiting forever instead of returning 0.
    close(codes[1]);
    DWORD code = 0;
    EXPECT_EQ(read(codes[0], &code, sizeof(code)), static_cast<ssize_t>(sizeof(code)));
    close(codes[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(code, c.code);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // An exit status keeps 8 bits, so 0xC0000094 arrives as 0x94, or 148.
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.code & 0xFF));
  }
}

TEST(CrashFilter, ReturnsPreviousFilterAndAbortFlags) {
  auto filter = [](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; };
  LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(filter);
  // The plus converts the lambda to a plain function pointer for the comparison. This call also
  // puts the earlier filter back.
  EXPECT_EQ(SetUnhandledExceptionFilter(before), +filter);

  // Each call returns the flags from before it, so the next call checks what the last one stored,
  // and the final one restores the state found at the start.
  unsigned original = _set_abort_behavior(0, _WRITE_ABORT_MSG | _CALL_REPORTFAULT);
  EXPECT_EQ(_set_abort_behavior(_CALL_REPORTFAULT, _CALL_REPORTFAULT), 0u);
  EXPECT_EQ(_set_abort_behavior(original, _WRITE_ABORT_MSG | _CALL_REPORTFAULT), _CALL_REPORTFAULT);
}

}  // namespace
