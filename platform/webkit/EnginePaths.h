// Where the browser engine keeps what it stores on disk: the data folder
// (cookies, local storage) and the cache folder (the HTTP cache), both named
// after the build, so that two launchers built for two games never share a
// cookie or a cached page.
#pragma once

#include <filesystem>
#include <string>

namespace platform::webkit {

// The executable's file name ("microclient").
std::string BuildName();
// $XDG_DATA_HOME/<build name>, by default ~/.local/share/<build name>.
std::filesystem::path EngineDataDirectory();
// $XDG_CACHE_HOME/<build name>, by default ~/.cache/<build name>.
std::filesystem::path EngineCacheDirectory();
// The SQLite cookie store inside the data folder.
std::filesystem::path CookieStorePath();

}  // namespace platform::webkit
