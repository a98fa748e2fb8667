// The account's home folder and the private folders made for its data.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestEnvironment.h"
#include "platform/core/UserFolders.h"

namespace fs = std::filesystem;

namespace {

// Asks the password database and ignores HOME, which gives an independent value to compare with.
// The text is copied into a string because getpwuid returns storage that later calls may
// overwrite.
std::string PasswordHome() {
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Keeps the permission bits together with the set-id and sticky bits. On failure it returns
// 0xFFFF, which no masked mode can equal.
unsigned Mode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFu;
}

TEST(UserFolders, WithoutHomeTheAccountsOwnHomeIsUsed) {
  ASSERT_FALSE(PasswordHome().empty()) << "the account has a home in the password database";
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  // An unset HOME and an empty one must behave alike.
  for (std::optional<std::string> home : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnv unset("HOME", home);
    EXPECT_EQ(platform::core::HomeFolder(), PasswordHome());
    const std::string base = platform::core::XdgBaseFolder("XDG_DATA_HOME", ".local/share");
    EXPECT_EQ(base, (fs::path(PasswordHome()) / ".local/share").string());
    // Searching backwards from position 0 tests the start of the string only, so this says that
    // the folder is not under /tmp.
    EXPECT_NE(base.rfind("/tmp", 0), 0u) << base;
  }
  ScopedEnv set("HOME", "/home/somebody");
  EXPECT_EQ(platform::core::HomeFolder(), "/home/somebody");
  EXPECT_EQ(platform::core::XdgBaseFolder("XDG_DATA_HOME", ".local/share"), "/home/somebody/.local/share");
  // A relative base folder is invalid and falls back to the home.
  ScopedEnv relative("XDG_DATA_HOME", "relative/data");
  EXPECT_EQ(platform::core::XdgBaseFolder("XDG_DATA_HOME", ".local/share"), "/home/somebody/.local/share");
  ScopedEnv absolute("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(platform::core::XdgBaseFolder("XDG_DATA_HOME", ".local/share"), "/srv/data");
}

TEST(UserFolders, MissingFoldersAreMadeForTheAccountAlone) {
  TempFolder root;
  // A generous umask must not open the folders up, nor a strict one lock
  // the account out.
  for (mode_t mask : {mode_t{0}, mode_t{0777}}) {
    // The umask belongs to the whole process. It is put back before ASSERT_TRUE, which would leave
    // the test at once on failure.
    const mode_t old = umask(mask);
    const std::string leaf = root.path() + "/m" + std::to_string(mask) + "/.local/share/microclient";
    const bool made = platform::core::MakePrivateFolders(leaf);
    umask(old);
    ASSERT_TRUE(made) << leaf;
    // Climbs from the leaf to just below the root, so each folder made on the way is checked and
    // not only the last.
    for (fs::path p = leaf; p != root.path(); p = p.parent_path()) EXPECT_EQ(Mode(p), 0700u) << p;
  }

  // Folders that exist keep their mode; a file in the way fails.
  fs::create_directories(root.path() + "/open");
  fs::permissions(root.path() + "/open", fs::perms::all);
  EXPECT_TRUE(platform::core::MakePrivateFolders(root.path() + "/open/"));
  // The doubled slash must not count as a nameless folder. Only "inner" is new, so only it gets
  // mode 0700.
  EXPECT_TRUE(platform::core::MakePrivateFolders(root.path() + "/open//inner"));
  EXPECT_EQ(Mode(root.path() + "/open"), 0777u);
  EXPECT_EQ(Mode(root.path() + "/open/inner"), 0700u);
  std::ofstream(root.path() + "/file") << "x";
  EXPECT_FALSE(platform::core::MakePrivateFolders(root.path() + "/file"));
  EXPECT_FALSE(platform::core::MakePrivateFolders(root.path() + "/file/inner"));
  EXPECT_FALSE(platform::core::MakePrivateFolders(""));
}

}  // namespace
