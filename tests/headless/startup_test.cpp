/*
 * Runs the whole start of the client in this process and checks its exit code, its message boxes,
 * its desktop shortcut and its single-instance guard. A temporary home folder receives the
 * shortcut. A run that reaches the message loop has to be ended from inside, so an idle handler is
 * installed before RunMicroClient and posts the close command once the loop has nothing to do.
 * Other tests swap the linked resources first, to start without a configuration or with a damaged
 * skin package.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "HeadlessFixture.h"
#include "config/BuildConstants.h"
#include "app/startup/Startup.h"
#include "login/MicroClientLogin.h"
#include "platform/com.h"
#include "platform/utf.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a home folder of its own with a Desktop in it, and puts HOME back afterwards.
class StartupTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The process id and the test name keep parallel runs apart. Process ids are reused, so what
    // an earlier run may have left is removed first.
    home_ = fs::temp_directory_path() / ("mc-startup-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_ / "Desktop");
    // The value is copied into a string because setenv may invalidate what getenv answered. An
    // unset HOME is kept as an empty string.
    oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("HOME", oldHome_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home_);
    HeadlessTest::TearDown();
  }

  // Closes the login window the way the desktop would, once the loop idles.
  void CloseLoginWhenIdle() {
    // The window is looked up when the handler runs, not when it is installed, because it does not
    // exist before the start. The handler answers true the one time it posted something; closed_
    // makes later calls answer false, so the close command is sent once.
    screen().SetIdleHandler([this] {
      if (closed_) return false;
      closed_ = true;
      ::PostMessageW(LoginWindowInstance()->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    });
  }

  // Named after the title of the game this build serves.
  fs::path Shortcut() const { return home_ / "Desktop" / (platform::Utf16ToUtf8(GameTitle) + ".lnk"); }

  fs::path home_;
  std::string oldHome_;
  // Set by the idle handler, so it also proves that the run got as far as its message loop.
  bool closed_ = false;
};

TEST_F(StartupTest, ASecondInstanceIsToldAndEndsWithZeroAfterRewritingTheShortcut) {
  // Another instance of this build holds the guard.
  HANDLE other = ::CreateMutexW(nullptr, FALSE, u"Morvane");
  ASSERT_NE(other, nullptr);

  const int code = RunMicroClient(::GetModuleHandleW(nullptr));
  EXPECT_EQ(code, 0);
  ASSERT_EQ(screen().MessageBoxes().size(), 1u);
  const auto& box = screen().MessageBoxes()[0];
  EXPECT_EQ(box.text, u"微端已经运行了。");
  EXPECT_EQ(box.caption, u"提示");
  EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_TRUE(platform::AllWindows().empty()) << "no window of the second instance is created";
  // The link itself is asked about, not its target.
  EXPECT_TRUE(fs::is_symlink(Shortcut())) << "the shortcut is written before the instance check";
  ::CloseHandle(other);
  // No window was created here that could be closed, so the test deletes the login object itself.
  delete LoginWindowInstance();
}

TEST_F(StartupTest, ARunCreatesTheLoginWindowAndEndsWithZero) {
  CloseLoginWhenIdle();
  const int code = RunMicroClient(::GetModuleHandleW(nullptr));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(closed_);
  EXPECT_TRUE(screen().MessageBoxes().empty());
  // The shortcut has to point to the very program that is running, which here is the test binary.
  EXPECT_EQ(fs::read_symlink(Shortcut()), fs::read_symlink("/proc/self/exe"));
  // The guard was released with the end of the run.
  HANDLE again = ::OpenMutexW(MUTEX_ALL_ACCESS, TRUE, u"Morvane");
  // OpenMutexW only finds a mutex that exists, where CreateMutexW would make a new one. Null
  // therefore shows that the run closed its handle.
  EXPECT_EQ(again, nullptr);
  if (again) ::CloseHandle(again);
}

TEST_F(StartupTest, WithoutConfigurationTheNameIsEmptyAndNothingIsGuarded) {
  // Every resource but the configuration.
  const platform::ResourceTable& linked = platform::LinkedResources();
  std::vector<platform::ResourceEntry> entries;
  for (size_t i = 0; i < linked.count; ++i)
    if (!linked.entries[i].typeName || std::u16string_view(linked.entries[i].typeName) != u"xml")
      entries.push_back(linked.entries[i]);
  // Exactly one entry may have been dropped; otherwise the run would lack more than its
  // configuration, or nothing at all.
  ASSERT_EQ(entries.size() + 1, linked.count);
  // The table points into entries and the override is given the table's address, so both must
  // outlive the run below.
  const platform::ResourceTable table{entries.data(), entries.size()};
  platform::OverrideResources(&table);
  // An unnamed mutex held elsewhere must not stop this run.
  HANDLE unnamed = ::CreateMutexW(nullptr, FALSE, u"");
  SIZE shown{};
  screen().SetIdleHandler([&] {
    if (closed_) return false;
    closed_ = true;
    // Without sizes the window still has one that the player can see.
    RECT client{};
    ::GetClientRect(LoginWindowInstance()->GetHWND(), &client);
    // The size is noted before the close command is posted, as there is no window left to measure
    // after the run.
    shown = SIZE{client.right, client.bottom};
    ::PostMessageW(LoginWindowInstance()->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  });
  const int code = RunMicroClient(::GetModuleHandleW(nullptr));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(closed_) << "the login window existed and was closed";
  EXPECT_EQ(shown.cx, kMinimumLoginSize.cx);
  EXPECT_EQ(shown.cy, kMinimumLoginSize.cy);
  EXPECT_TRUE(screen().MessageBoxes().empty());
  if (unnamed) ::CloseHandle(unnamed);
}

// The resources with the skin package's bytes replaced, or the package left
// out when bytes is null.
std::vector<platform::ResourceEntry> WithPackage(const std::string* bytes) {
  const platform::ResourceTable& linked = platform::LinkedResources();
  std::vector<platform::ResourceEntry> entries;
  for (size_t i = 0; i < linked.count; ++i) {
    platform::ResourceEntry e = linked.entries[i];
    // typeName may be null, and a string view must not be made from a null pointer, so that is
    // checked first.
    if (e.typeName && std::u16string_view(e.typeName) == u"ZIPRES") {
      if (!bytes) continue;
      // Only the copied entry changes, not the linked table. It points into the caller's string,
      // which must live as long as the entries are in use.
      e.data = reinterpret_cast<const unsigned char*>(bytes->data());
      e.size = bytes->size();
    }
    entries.push_back(e);
  }
  return entries;
}

TEST_F(StartupTest, ASkinPackageThatCannotBeOpenedEndsWithOne) {
  // In this style the death test child starts the program afresh and runs this test again up to
  // its own case, instead of continuing from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const platform::ResourceTable& linked = platform::LinkedResources();
  std::string package;
  for (size_t i = 0; i < linked.count; ++i)
    if (linked.entries[i].typeName && std::u16string_view(linked.entries[i].typeName) == u"ZIPRES")
      package.assign(reinterpret_cast<const char*>(linked.entries[i].data), linked.entries[i].size);
  // Makes sure the real package was found and is large enough that half of it is still a sizeable
  // broken archive.
  ASSERT_GT(package.size(), 65536u);
  const std::string truncated = package.substr(0, package.size() / 2);
  const std::string random(4096, '\x5A');
  // Empty and missing are different cases: here the entry exists with size 0, while a null pointer
  // removes the entry.
  const std::string empty;
  const struct {
    const char* what;
    const std::string* bytes;
  } cases[] = {{"truncated", &truncated}, {"not an archive", &random}, {"empty", &empty}, {"missing", nullptr}};
  for (const auto& c : cases) {
    // Built anew for each case; entries and table stay in scope until the child has ended.
    const std::vector<platform::ResourceEntry> entries = WithPackage(c.bytes);
    const platform::ResourceTable table{entries.data(), entries.size()};
    platform::OverrideResources(&table);
    // The failure message is answered at once by the headless screen.
    EXPECT_EXIT(RunMicroClient(::GetModuleHandleW(nullptr)), ::testing::ExitedWithCode(1), "") << c.what;
  }
  // With the package the same start runs.
  const std::vector<platform::ResourceEntry> entries = WithPackage(&package);
  // The cross-check: the unchanged bytes go through the same replacement and start normally, so
  // the exits above come from the package and not from the override.
  const platform::ResourceTable table{entries.data(), entries.size()};
  platform::OverrideResources(&table);
  CloseLoginWhenIdle();
  EXPECT_EQ(RunMicroClient(::GetModuleHandleW(nullptr)), 0);
}

TEST_F(StartupTest, NoLoginWindowObjectEndsWithMinusOneAndShowsNothing) {
  // The second argument stands in for the creation of the login window object. The cast gives the
  // lambda the pointer type as its result; a bare nullptr would make it return std::nullptr_t.
  const int code = RunMicroClient(::GetModuleHandleW(nullptr), [] { return static_cast<CMicroClientLogin*>(nullptr); });
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(platform::AllWindows().empty());
  EXPECT_TRUE(screen().MessageBoxes().empty());
}

// The longest folder that fits has 246 units: 246 + 13 + 1 = 260. One more makes 261 and is
// refused.
TEST(ShortcutPathTest, JoinsWithTwoSlashesAndRefusesPathsThatDoNotFit) {
  WCHAR out[MAX_PATH];
  ASSERT_TRUE(ShortcutPath(u"/home/p/Desktop", u"Morvane", out));
  EXPECT_EQ(std::u16string(out), u"/home/p/Desktop//Morvane.lnk");
  // "//Morvane.lnk" is 13 units; with the terminator the limit is 260.
  const std::u16string fits(260 - 13 - 1, u'd');
  EXPECT_TRUE(ShortcutPath(fits.c_str(), u"Morvane", out));
  const std::u16string tooLong(260 - 13, u'd');
  EXPECT_FALSE(ShortcutPath(tooLong.c_str(), u"Morvane", out));
}

}  // namespace
