#include <cstdlib>
#include <filesystem>
#include <string>

#include "HeadlessFixture.h"
#include "app/startup/Startup.h"
#include "login/MicroClientLogin.h"
#include "platform/com.h"

namespace {

namespace fs = std::filesystem;

class StartupTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    home_ = fs::temp_directory_path() / ("mc-startup-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_ / "Desktop");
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
    screen().SetIdleHandler([this] {
      if (closed_) return false;
      closed_ = true;
      ::PostMessageW(LoginWindowInstance()->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    });
  }

  fs::path Shortcut() const { return home_ / "Desktop" / "Morvane.lnk"; }

  fs::path home_;
  std::string oldHome_;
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
  EXPECT_TRUE(fs::is_symlink(Shortcut())) << "the shortcut is written before the instance check";
  ::CloseHandle(other);
  delete LoginWindowInstance();
}

TEST_F(StartupTest, ARunCreatesTheLoginWindowAndEndsWithZero) {
  CloseLoginWhenIdle();
  const int code = RunMicroClient(::GetModuleHandleW(nullptr));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(closed_);
  EXPECT_TRUE(screen().MessageBoxes().empty());
  EXPECT_EQ(fs::read_symlink(Shortcut()), fs::read_symlink("/proc/self/exe"));
  // The guard was released with the end of the run.
  HANDLE again = ::OpenMutexW(MUTEX_ALL_ACCESS, TRUE, u"Morvane");
  EXPECT_EQ(again, nullptr);
  if (again) ::CloseHandle(again);
}

TEST_F(StartupTest, WithoutConfigurationTheNameIsEmptyAndNothingIsGuarded) {
  const platform::ResourceTable empty{nullptr, 0};
  platform::OverrideResources(&empty);
  // An unnamed mutex held elsewhere must not stop this run.
  HANDLE unnamed = ::CreateMutexW(nullptr, FALSE, u"");
  CloseLoginWhenIdle();
  const int code = RunMicroClient(::GetModuleHandleW(nullptr));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(closed_) << "the login window existed and was closed";
  EXPECT_TRUE(screen().MessageBoxes().empty());
  if (unnamed) ::CloseHandle(unnamed);
}

TEST_F(StartupTest, NoLoginWindowObjectEndsWithMinusOneAndShowsNothing) {
  const int code = RunMicroClient(::GetModuleHandleW(nullptr), [] { return static_cast<CMicroClientLogin*>(nullptr); });
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(platform::AllWindows().empty());
  EXPECT_TRUE(screen().MessageBoxes().empty());
}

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
