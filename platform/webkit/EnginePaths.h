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
// $XDG_DATA_HOME/<build name>, by default ~/.local/share/<build name>, where
// ~ is the account's home folder even when HOME is not set. Empty when the
// account has no home folder: there is then nowhere private to keep data.
std::filesystem::path EngineDataDirectory();
// $XDG_CACHE_HOME/<build name>, by default ~/.cache/<build name>; empty
// likewise.
std::filesystem::path EngineCacheDirectory();
// The SQLite cookie store inside the data folder; empty without one.
std::filesystem::path CookieStorePath();
// Makes both folders (and what is missing above them) readable by the
// account alone, before the engine writes into them. False when either is
// missing afterwards.
bool MakeEngineFolders();

}  // namespace platform::webkit
