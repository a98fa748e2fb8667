// The desktop folder, ShellExecuteW and the shell link written there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "TestEnvironment.h"
#include "platform/com.h"
#include "platform/environment.h"
#include "platform/utf.h"
#include "platform/win32.h"

namespace fs = std::filesystem;

namespace {

// Writes text to a new file, making its folders.
void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// Wraps the call so that one value carries both outcomes: std::nullopt when it returns FALSE,
// otherwise the folder as UTF-8. The create flag goes straight through, so each test chooses
// whether a missing folder may be made.
std::optional<std::string> Desktop(BOOL create) {
  WCHAR buffer[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_DESKTOP, create)) return std::nullopt;
  return platform::Utf16ToUtf8(buffer);
}

TEST(DesktopFolder, FollowsUserDirs) {
  struct Case {
    const char* what;
    const char* userDirs;  // null: no file
    bool configHomeSet;
    const char* folder;  // relative to HOME unless absolute-marked by a leading '/'
  } cases[] = {
      {"home-relative", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", true, "Schreibtisch"},
      {"default config folder", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n", false, "桌面"},
      {"no file", nullptr, true, "Desktop"},
      {"no desktop line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", true, "Desktop"},
      {"comment and last wins",
       "# XDG_DESKTOP_DIR=\"$HOME/commented\"\nXDG_DESKTOP_DIR=\"$HOME/first\"\n  XDG_DESKTOP_DIR=\"$HOME/second\"\n",
       true, "second"},
      {"relative value is invalid", "XDG_DESKTOP_DIR=\"relative/desk\"\n", true, "Desktop"},
      {"escaped quote", "XDG_DESKTOP_DIR=\"$HOME/say \\\"hi\\\"\"\n", true, "say \"hi\""},
      {"disabled means home", "XDG_DESKTOP_DIR=\"$HOME/\"\n", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a home of its own, so no configuration file or folder from an earlier case
    // can satisfy a later one.
    TempFolder home;
    // With configHomeSet false the variable is removed from the environment, and the file lies in
    // .config under HOME, where the lookup must go by default.
    const std::string config = home.path() + (c.configHomeSet ? "/cfg" : "/.config");
    ScopedEnv homeEnv("HOME", home.path());
    ScopedEnv configEnv("XDG_CONFIG_HOME", c.configHomeSet ? std::optional<std::string>(config) : std::nullopt);
    if (c.userDirs) WriteFile(config + "/user-dirs.dirs", c.userDirs);
    // An empty folder name stands for the home itself. The value "$HOME/" must therefore come back
    // without its trailing slash.
    const std::string expected = *c.folder ? home.path() + "/" + c.folder : home.path();

    // The home exists from the start, so the case that expects the home itself skips this check.
    // In the other cases a configured but missing folder must be reported as a failure when
    // nothing may be created.
    if (!fs::exists(expected)) {
      EXPECT_EQ(Desktop(FALSE), std::nullopt) << "the folder does not exist yet";
    }
    fs::create_directories(expected);
    EXPECT_EQ(Desktop(FALSE), expected);
  }
}

TEST(DesktopFolder, AbsoluteValue) {
  // The value points outside HOME, so it must be used as written, except that the slash at its end
  // is dropped. The desk folder does not exist yet and is made by the TRUE call.
  TempFolder home, elsewhere;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv configEnv("XDG_CONFIG_HOME", home.path() + "/cfg");
  WriteFile(home.path() + "/cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + elsewhere.path() + "/desk/\"\n");
  EXPECT_EQ(Desktop(TRUE), elsewhere.path() + "/desk");
  EXPECT_TRUE(fs::is_directory(elsewhere.path() + "/desk"));
}

TEST(DesktopFolder, CreateFlagMakesMissingFolders) {
  TempFolder home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv configEnv("XDG_CONFIG_HOME", home.path() + "/cfg");
  WriteFile(home.path() + "/cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/a/b/Desktop\"\n");
  // The FALSE call has to come first, because the TRUE call creates the folders. Checking for "a"
  // shows that not even the topmost parent was made along the way.
  EXPECT_EQ(Desktop(FALSE), std::nullopt);
  EXPECT_FALSE(fs::exists(home.path() + "/a"));
  EXPECT_EQ(Desktop(TRUE), home.path() + "/a/b/Desktop");
  EXPECT_TRUE(fs::is_directory(home.path() + "/a/b/Desktop"));
}

// The answer must fit MAX_PATH units with its terminator.
TEST(DesktopFolder, LengthLimit) {
  TempFolder home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv configEnv("XDG_CONFIG_HOME", home.path() + "/cfg");
  // A path of MAX_PATH - 1 units plus its terminator fills the buffer exactly; one unit more must
  // fail.
  for (size_t length : {size_t(MAX_PATH - 1), size_t(MAX_PATH)}) {
    SCOPED_TRACE(length);
    std::string folder = home.path() + "/";
    // Two components keep each name within the file system's 255 bytes.
    const size_t rest = length - folder.size();
    // The slash takes one of the remaining characters. With rest at 201 this gives 100 times "a",
    // the slash and 100 times "b", which is 201 again.
    folder += std::string(rest / 2, 'a') + "/" + std::string(rest - rest / 2 - 1, 'b');
    // Stops the test if the sum is off, since the limit would otherwise be tested at the wrong
    // length.
    ASSERT_EQ(folder.size(), length);
    fs::create_directories(folder);
    WriteFile(home.path() + "/cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + folder + "\"\n");
    if (length < MAX_PATH) {
      EXPECT_EQ(Desktop(FALSE), folder);
    } else {
      // The folder was created above and does exist, so its length is the reason left for the
      // failure.
      EXPECT_EQ(Desktop(FALSE), std::nullopt);
    }
  }
}

// ---- ShellExecuteW ------------------------------------------------------------

// The children of this thread, as the kernel lists them: a child that has
// ended but was not reaped is still here.
std::string ChildrenOfThisThread() {
  // The kernel keeps this list per thread, under the thread that started the child, so the path
  // needs the thread id and not the process id.
  std::ifstream in("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/children");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts an executable script named xdg-open into a temporary folder. The tests place that folder
// first in PATH, call ShellExecuteW and then read what the script wrote to "args".
class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A stand-in for xdg-open that records its arguments, one per line.
    const std::string script = bin_.path() + "/xdg-open";
    // The script writes to args.tmp and renames it when complete. WaitForArguments looks for
    // "args" alone, so it cannot read a half-written file.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << bin_.path()
                          << "/args.tmp\"\nmv \"" << bin_.path() << "/args.tmp\" \"" << bin_.path() << "/args\"\n";
    // Without the execute permission the script could not be started through PATH. The stream
    // above is a temporary and is closed by now, so the script is fully on disk.
    chmod(script.c_str(), 0755);
  }

  // Waits for the script, which runs in another process: 500 rounds of 10 ms, about five seconds
  // at most. If "args" never appears the result is std::nullopt, which compares unequal to any
  // expected text.
  std::optional<std::string> WaitForArguments() {
    const std::string file = bin_.path() + "/args";
    for (int i = 0; i < 500 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(file)) return std::nullopt;
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  }

  TempFolder bin_;
};

TEST_F(ShellExecuteTest, OpensAddressAsOneArgumentWithoutShell) {
  ScopedEnv path("PATH", bin_.path() + ":/usr/bin:/bin");
  const std::string marker = bin_.path() + "/injected";
  // A shell would run both touch commands, one after the semicolon and one inside $( ), and create
  // the marker. The spaces matter too: an address split at them would be recorded on several
  // lines.
  const std::string url = "http://127.0.0.1:8077/msgrd?v=1&uin=800012345;touch " + marker + " $(touch " + marker + ")";
  const std::u16string wide = platform::Utf8ToUtf16(url);
  HINSTANCE result = ShellExecuteW(nullptr, u"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success by a value above 32; it is not a real handle.
  EXPECT_GT(reinterpret_cast<std::intptr_t>(result), 32);
  EXPECT_EQ(WaitForArguments(), url + "\n");
  // This check is meaningful only after the wait above, when the opener has done its work.
  EXPECT_FALSE(fs::exists(marker));

  // The finished child is reaped without the caller waiting for it.
  std::string children = ChildrenOfThisThread();
  // The script may still be ending after it has renamed its file, so the list is polled until it
  // is empty. A child that is never reaped stays listed and fails the check below after about five
  // seconds.
  for (int i = 0; i < 500 && !children.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    children = ChildrenOfThisThread();
  }
  EXPECT_EQ(children, "");
}

TEST_F(ShellExecuteTest, VerbsAndFailures) {
  ScopedEnv path("PATH", bin_.path() + ":/usr/bin:/bin");
  auto ok = [](HINSTANCE h) { return reinterpret_cast<std::intptr_t>(h) > 32; };
  // An unsupported verb and an empty address are failures, while a null verb counts as "open".
  EXPECT_FALSE(ok(ShellExecuteW(nullptr, u"print", u"http://a/", nullptr, nullptr, SW_SHOWNORMAL)));
  EXPECT_FALSE(ok(ShellExecuteW(nullptr, u"open", u"", nullptr, nullptr, SW_SHOWNORMAL)));
  EXPECT_TRUE(ok(ShellExecuteW(nullptr, nullptr, u"http://a/", nullptr, nullptr, SW_SHOWNORMAL)));
  EXPECT_EQ(WaitForArguments(), "http://a/\n");

  TempFolder empty;
  // PATH now names only an empty folder, so there is no xdg-open to start, and the caller must
  // learn this from the return value.
  ScopedEnv nothing("PATH", empty.path());
  EXPECT_FALSE(ok(ShellExecuteW(nullptr, u"open", u"http://a/", nullptr, nullptr, SW_SHOWNORMAL)));
}

// What the launcher sets for its own engine processes stays out of the
// application it opens for the user; what the user set passes through, and
// the launcher does not override it.
TEST_F(ShellExecuteTest, OpenedApplicationGetsTheUserEnvironment) {
  ScopedEnv path("PATH", bin_.path() + ":/usr/bin:/bin");
  // One variable has a user value and the other is unset before SetProgramVariable runs. The call
  // must leave the first alone and set the second, as the two getenv checks show.
  ScopedEnv user("MC_TEST_USER_SETTING", "mine");
  ScopedEnv engine("MC_TEST_ENGINE_SETTING", std::nullopt);
  platform::SetProgramVariable("MC_TEST_USER_SETTING", "launcher");
  platform::SetProgramVariable("MC_TEST_ENGINE_SETTING", "1");
  EXPECT_STREQ(std::getenv("MC_TEST_USER_SETTING"), "mine");
  EXPECT_STREQ(std::getenv("MC_TEST_ENGINE_SETTING"), "1");

  const std::string script = bin_.path() + "/xdg-open";
  // Replaces the script from SetUp with one that prints the two variables. The form ${NAME-unset}
  // yields "unset" only for a variable that does not exist, so one passed on with an empty value
  // would still be noticed.
  std::ofstream(script) << "#!/bin/sh\nprintf 'user=%s engine=%s\\n' \"$MC_TEST_USER_SETTING\" "
                           "\"${MC_TEST_ENGINE_SETTING-unset}\" > \""
                        << bin_.path() << "/args.tmp\"\nmv \"" << bin_.path() << "/args.tmp\" \"" << bin_.path()
                        << "/args\"\n";
  chmod(script.c_str(), 0755);
  HINSTANCE result = ShellExecuteW(nullptr, u"open", u"http://a/", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<std::intptr_t>(result), 32);
  EXPECT_EQ(WaitForArguments(), "user=mine engine=unset\n");
}

// ---- the shell link -------------------------------------------------------------

class ShellLinkTest : public ::testing::Test {
 protected:
  // S_OK is required rather than mere success: COM answers S_FALSE when the thread is already
  // initialized, which would mean that an earlier test left its call unbalanced.
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override { CoUninitialize(); }

  // Goes through the COM steps of making a shortcut: create the link object, set its target, ask
  // it for IPersistFile and save under the given path. The result is that of the creation, the
  // query or the save, whichever came last.
  HRESULT SaveLink(const std::string& target, const std::string& at) {
    IShellLinkW* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link));
    if (FAILED(hr)) return hr;
    link->SetPath(platform::Utf8ToUtf16(target).c_str());
    IPersistFile* file = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
      hr = file->Save(platform::Utf8ToUtf16(at).c_str(), FALSE);
      // Each interface pointer holds a reference of its own, so both are released, also when Save
      // fails.
      file->Release();
    }
    link->Release();
    return hr;
  }

  TempFolder desktop_;
};

// The shortcut is a symbolic link on disk. Saving must put it in place of a file or link of the
// same name.
TEST_F(ShellLinkTest, ReplacesWhatIsThere) {
  const std::string link = desktop_.path() + "/Morvane.lnk";
  struct Case {
    const char* what;
    void (*prepare)(const std::string& path);
  } cases[] = {
      {"nothing", [](const std::string&) {}},
      {"a file", [](const std::string& path) { std::ofstream(path) << "old shortcut"; }},
      {"a link", [](const std::string& path) { fs::create_symlink("/somewhere/old", path); }},
      {"a dangling link", [](const std::string& path) { fs::create_symlink("/nonexistent/x", path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // Clears the link left by the previous case, so that "nothing" and the others start from a
    // free name. The call removes a link itself, not what it points to.
    fs::remove(link, ignored);
    c.prepare(link);
    EXPECT_EQ(SaveLink("/opt/game/microclient", link), S_OK);
    // Both checks look at the link without following it, so the target does not have to exist.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "/opt/game/microclient");
  }
  // Nothing but the link is left in the folder.
  int entries = 0;
  // Also catches a temporary file that saving might leave beside the link.
  for (const auto& entry : fs::directory_iterator(desktop_.path())) {
    EXPECT_EQ(entry.path().filename(), "Morvane.lnk");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// What start-up does: the module path as target, the desktop path joined
// with "//Morvane.lnk".
TEST_F(ShellLinkTest, StartUpShortcutPointsAtTheExecutable) {
  WCHAR module[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
  const std::string target = platform::Utf16ToUtf8(module);
  EXPECT_EQ(SaveLink(target, desktop_.path() + "//Morvane.lnk"), S_OK);
  EXPECT_EQ(fs::read_symlink(desktop_.path() + "/Morvane.lnk"), target);
  // Follows the link and compares the files themselves, so the shortcut must lead to the running
  // test program, whatever the spelling of the path.
  EXPECT_TRUE(fs::equivalent(desktop_.path() + "/Morvane.lnk", "/proc/self/exe"));
}

TEST_F(ShellLinkTest, FailuresLeaveNothingBehind) {
  EXPECT_TRUE(FAILED(SaveLink("/opt/game/microclient", desktop_.path() + "/missing/Morvane.lnk")));
  // A folder under the link's name must make the save fail and must stay; unlike a file or a link,
  // it is not replaced.
  fs::create_directory(desktop_.path() + "/Morvane.lnk");
  EXPECT_TRUE(FAILED(SaveLink("/opt/game/microclient", desktop_.path() + "/Morvane.lnk")));
  EXPECT_TRUE(fs::is_directory(desktop_.path() + "/Morvane.lnk"));
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(desktop_.path())) {
    (void)entry;
    ++entries;
  }
  // The one entry is the folder made by the test itself.
  EXPECT_EQ(entries, 1);
}

}  // namespace
