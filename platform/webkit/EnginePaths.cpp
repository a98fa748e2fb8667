#include "platform/webkit/EnginePaths.h"

#include <cstdlib>
#include <system_error>

namespace platform::webkit {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the
// given folder under the home folder, as the XDG base directory rules say.
std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && home[0] ? home : "/tmp") / fallbackUnderHome;
}

}  // namespace

std::string BuildName() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.filename().empty()) return "microclient";
  return exe.filename().string();
}

std::filesystem::path EngineDataDirectory() { return XdgFolder("XDG_DATA_HOME", ".local/share") / BuildName(); }

std::filesystem::path EngineCacheDirectory() { return XdgFolder("XDG_CACHE_HOME", ".cache") / BuildName(); }

std::filesystem::path CookieStorePath() { return EngineDataDirectory() / "cookies.sqlite"; }

}  // namespace platform::webkit
