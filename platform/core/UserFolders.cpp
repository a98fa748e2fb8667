/*
 * Finds the account's home and XDG base folders from the environment, with the password database
 * as fallback for the home, and creates folder paths one level at a time.
 */
#include "platform/core/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform::core {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* result = nullptr;
  // A missing account also returns 0, but with a null result. The strings point into buffer, so
  // pw_dir is copied into the returned string.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
      *result->pw_dir)
    return result->pw_dir;
  return std::string();
}

std::string XdgBaseFolder(const char* variable, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  const std::string home = HomeFolder();
  if (home.empty()) return home;
  return home + (home.back() == '/' ? "" : "/") + fallbackUnderHome;
}

bool MakePrivateFolders(const std::string& path) {
  if (path.empty()) return false;
  // Starting at 1 skips the root: "/a/b" gives "/a", then the whole path once no slash is left.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // The mode is set again after mkdir: the process's umask may take bits
    // away from 0700, and a folder the account cannot enter is no use.
    if (!part.empty() && part.back() != '/') {
      if (mkdir(part.c_str(), 0700) == 0) {
        chmod(part.c_str(), 0700);
      } else if (errno != EEXIST) {
        return false;
      }
    }
    if (slash == std::string::npos) break;
  }
  // EEXIST is also reported for a plain file, so the final path is checked here.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform::core
