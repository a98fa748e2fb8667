// The desktop folder (XDG user directories) and ShellExecuteW through
// xdg-open.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/Kernel.h"
#include "platform/core/UserFolders.h"
#include "platform/environment.h"
#include "platform/win32.h"

namespace {

constexpr std::uintptr_t kSeErrFileNotFound = 2;
constexpr std::uintptr_t kSeErrNoAssociation = 31;
// Any value above 32 means success.
constexpr std::uintptr_t kShellExecuteOk = 42;

// The value of XDG_DESKTOP_DIR in user-dirs.dirs, a file of shell
// assignments that xdg-user-dirs writes as XDG_DESKTOP_DIR="$HOME/Desktop".
// Only "$HOME"-relative and absolute values are valid; the last valid
// assignment wins, as it would in the shell.
std::string DesktopFromUserDirs(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  std::string line, result;
  const std::string key = "XDG_DESKTOP_DIR=";
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, key.size(), key) != 0) continue;
    i += key.size();
    std::string value;
    if (i < line.size() && line[i] == '"') {
      bool closed = false;
      for (++i; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          value += line[++i];
        } else if (line[i] == '"') {
          closed = true;
          break;
        } else {
          value += line[i];
        }
      }
      if (!closed) continue;
    } else {
      size_t end = line.find_first_of(" \t", i);
      value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      result = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      result = value;
    }
  }
  return result;
}

std::string DesktopFolder() {
  const std::string home = platform::core::HomeFolder();
  const std::string config = platform::core::XdgBaseFolder("XDG_CONFIG_HOME", ".config");
  std::string desktop;
  if (!config.empty()) desktop = DesktopFromUserDirs(config + "/user-dirs.dirs", home);
  if (desktop.empty() && !home.empty()) desktop = home + "/Desktop";
  while (desktop.size() > 1 && desktop.back() == '/') desktop.pop_back();
  return desktop;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool IsOpenVerb(LPCWSTR verb) {
  if (verb == nullptr) return true;
  const char16_t open[] = u"open";
  size_t i = 0;
  for (; verb[i] && open[i]; ++i)
    if (AsciiLower(verb[i]) != open[i]) return false;
  return verb[i] == 0 && open[i] == 0;
}

HINSTANCE ShellResult(std::uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

}  // namespace

// Windows always has a desktop folder; here it may be missing. Without the
// create flag a missing folder fails rather than being answered, so no caller
// writes into a folder that is not there.
BOOL SHGetSpecialFolderPathW(HWND /*owner*/, LPWSTR path, int csidl, BOOL create) {
  constexpr int kFlagCreate = 0x8000;
  if (path == nullptr || (csidl & ~kFlagCreate) != CSIDL_DESKTOP) return FALSE;
  create = create || (csidl & kFlagCreate);
  const std::string desktop = DesktopFolder();
  if (desktop.empty()) return FALSE;
  if (!IsFolder(desktop) && !(create && platform::core::MakePrivateFolders(desktop))) return FALSE;
  const std::u16string text = platform::core::Utf16FromPath(desktop);
  if (text.size() + 1 > static_cast<size_t>(MAX_PATH)) return FALSE;
  std::copy(text.begin(), text.end(), path);
  path[text.size()] = 0;
  return TRUE;
}

// Only "open" is known: xdg-open hands the file or address to the user's
// preferred application. The address is one argument of a program started
// directly, never a shell command line, so no text in it is interpreted.
// Parameters and the working folder do not apply to xdg-open and are unused.
HINSTANCE ShellExecuteW(HWND /*hwnd*/, LPCWSTR operation, LPCWSTR file, LPCWSTR /*parameters*/,
                        LPCWSTR /*directory*/, int /*showCmd*/) {
  if (!IsOpenVerb(operation)) return ShellResult(kSeErrNoAssociation);
  if (file == nullptr || *file == 0) return ShellResult(kSeErrFileNotFound);
  std::string target = platform::core::PathFromUtf16(file);
  char program[] = "xdg-open";
  char* argv[] = {program, target.data(), nullptr};
  // The opened application is the user's, not part of the launcher: it
  // starts without the settings the launcher made for its own engine.
  std::vector<std::string> environment = platform::UserEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, nullptr, &attr, argv, envp.data());
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return ShellResult(rc == ENOENT ? kSeErrNoAssociation : kSeErrFileNotFound);

  // Like Windows, the caller does not wait for the application. The child is
  // reaped by a thread that waits for that one process only: a SIGCHLD
  // handler or waiting for any child would take GLib's children from it.
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the finished child stays a zombie until the program
    // ends; the address is open all the same.
  }
  return ShellResult(kShellExecuteOk);
}
