// Where the engine keeps cookies and its cache.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/webkit/EnginePaths.h"
#include "unit/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

TEST(EnginePaths, WithoutHomeTheFoldersAreInTheAccountsHome) {
  const passwd* entry = getpwuid(getuid());
  ASSERT_TRUE(entry && entry->pw_dir && *entry->pw_dir);
  // Copied into a path at once, because getpwuid returns storage that a later call may overwrite.
  const fs::path home = entry->pw_dir;
  ScopedEnv noHome("HOME", std::nullopt);
  // The XDG variables are cleared along with HOME, since either one would decide its folder by
  // itself and the account's home would not be consulted.
  ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
  ScopedEnv noCache("XDG_CACHE_HOME", std::nullopt);
  const std::string name = platform::webkit::BuildName();
  EXPECT_EQ(platform::webkit::EngineDataDirectory(), home / ".local/share" / name);
  EXPECT_EQ(platform::webkit::EngineCacheDirectory(), home / ".cache" / name);
  EXPECT_EQ(platform::webkit::CookieStorePath(), home / ".local/share" / name / "cookies.sqlite");
}

TEST(EnginePaths, FoldersAreMadeForTheAccountAlone) {
  TempFolder root;
  // Neither data nor share exists yet, so the call has to make the parents as well, and the loop
  // checks their modes too.
  ScopedEnv data("XDG_DATA_HOME", root.path() + "/data/share");
  ScopedEnv cache("XDG_CACHE_HOME", root.path() + "/cache");
  ASSERT_TRUE(platform::webkit::MakeEngineFolders());
  for (const std::string& folder : {root.path() + "/data", root.path() + "/data/share",
                                 platform::webkit::EngineDataDirectory().string(), root.path() + "/cache",
                                 platform::webkit::EngineCacheDirectory().string()}) {
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
    // The mask drops the file type bits and leaves the permissions: everything for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

}  // namespace
