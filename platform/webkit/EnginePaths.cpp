/*
 * Derives the engine's folders from an XDG base folder plus the executable's name, recomputing
 * them at each call. An empty base passes through each step as an empty path, which
 * MakeEngineFolders reports as failure.
 */
#include "platform/webkit/EnginePaths.h"

#include <system_error>

#include "platform/core/UserFolders.h"

namespace platform::webkit {

namespace {

std::filesystem::path BuildFolder(const char* variable, const char* fallbackUnderHome) {
  const std::string base = platform::core::XdgBaseFolder(variable, fallbackUnderHome);
  // Without this check the result would be the bare build name, a path relative to the working
  // directory.
  if (base.empty()) return {};
  return std::filesystem::path(base) / BuildName();
}

}  // namespace

std::string BuildName() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.filename().empty()) return "microclient";
  return exe.filename().string();
}

std::filesystem::path EngineDataDirectory() { return BuildFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path EngineCacheDirectory() { return BuildFolder("XDG_CACHE_HOME", ".cache"); }

std::filesystem::path CookieStorePath() {
  const std::filesystem::path data = EngineDataDirectory();
  return data.empty() ? data : data / "cookies.sqlite";
}

bool MakeEngineFolders() {
  const std::filesystem::path data = EngineDataDirectory();
  const std::filesystem::path cache = EngineCacheDirectory();
  // Both paths are checked before either folder is made, so a missing base creates nothing.
  return !data.empty() && !cache.empty() && platform::core::MakePrivateFolders(data.string()) &&
         platform::core::MakePrivateFolders(cache.string());
}

}  // namespace platform::webkit
