// The tray icon, the tray menu and the settings popup of the play window.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "SkinWindow.h"
#include "unit/DesktopEntryReader.h"
#include "unit/TestEnvironment.h"
#include "platform/headless/ScriptedUrlCache.h"
#include "play/BrowserCache.h"
#include "play/ColorSkinWindow.h"
#include "play/MircroClientPlayFrame.h"
#include "ui/ControlUI.h"
#include "play/TrayIcon.h"

namespace {

using platform::headless::ScriptedCacheEntry;
using platform::headless::ScriptedUrlCache;

// Four entries go in and only the one typed COOKIE_CACHE_ENTRY may stay. The 9000 on the third
// makes it too large for the first buffer, so the walk has to repeat that fetch with more room
// before it can delete the entry.
TEST(BrowserCacheTest, DeletesEverythingButCookiesAndReleasesWhatItTook) {
  ScriptedUrlCache cache;
  cache.entries = {{u"http://127.0.0.1:8077/static/game.js"},
                   {u"Cookie:player@127.0.0.1/", COOKIE_CACHE_ENTRY},
                   {u"http://127.0.0.1:8077/static/big.png", NORMAL_CACHE_ENTRY, 9000},
                   {u"http://127.0.0.1:8077/client"}};
  ClearBrowserCache();
  ASSERT_EQ(cache.entries.size(), 1u);
  EXPECT_EQ(cache.entries[0].type, COOKIE_CACHE_ENTRY);
  EXPECT_EQ(cache.deleted.size(), 3u) << "the large entry is fetched again, not skipped";
  // Equal counts mean that what the walk took was given back, including on the path where a fetch
  // had to be repeated.
  EXPECT_EQ(cache.opened, cache.closed);
  // The buffer only grows: 4096 bytes, then the large entry's size.
  ASSERT_GE(cache.offeredSizes.size(), 2u);
  // The sizes are recorded in the order they were offered, so front is the first attempt and back
  // is the buffer after the large entry has forced it to grow. The last entry is fetched with that
  // larger buffer too.
  EXPECT_EQ(cache.offeredSizes.front(), 4096u);
  EXPECT_EQ(cache.offeredSizes.back(), ScriptedUrlCache::NeededSize(ScriptedCacheEntry{u"http://127.0.0.1:8077/static/big.png", NORMAL_CACHE_ENTRY, 9000}));
}

TEST(BrowserCacheTest, AnEmptyCacheEndsAfterTheFirstFetch) {
  ScriptedUrlCache cache;
  ClearBrowserCache();
  // One fetch is needed to learn that there is nothing. It takes nothing, so opened stays 0 and
  // there is nothing to close.
  EXPECT_EQ(cache.offeredSizes.size(), 1u);
  EXPECT_EQ(cache.opened, 0);
  EXPECT_TRUE(cache.deleted.empty());
}

TEST(BrowserCacheTest, AnErrorEndsTheWalkWithEverythingReleased) {
  ScriptedUrlCache cache;
  cache.entries = {{u"http://a/1"}, {u"http://a/2"}, {u"http://a/3"}};
  // Fetches count from 0: fetch 0 answers a/1 and fetch 1 fails. So a/1 is deleted, a/2 and a/3
  // are never reached, and the one thing opened must still be closed.
  cache.failAtFetch = 1;
  ClearBrowserCache();
  EXPECT_EQ(cache.deleted, std::vector<std::u16string>{u"http://a/1"});
  EXPECT_EQ(cache.opened, 1);
  EXPECT_EQ(cache.closed, 1);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Drives the real play window through the headless screen: OpenPlayWindow first, then
// ClickSettings, which finds the button by its laid-out position. The fixture never deletes the
// frame, so each test ends by destroying the window itself.
class SettingsPopupTest : public HeadlessTest {
 protected:
  HWND OpenPlayWindow() {
    // The configuration is loaded before the frame is constructed and the game URL is set before
    // Create, so both are in place while the window builds itself. Pump then handles the waiting
    // messages before a test reads positions.
    LoadClientConfig();
    auto* play = new CMircroClientPlayFrame();
    play->SetGameURL(u"http://127.0.0.1:8077/game?client=1");
    play_ = play;
    HWND hwnd = play->Create(nullptr, _T("QumoClientFrame"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 0, 0);
    Pump();
    return hwnd;
  }

  void ClickSettings() {
    // The click goes to the middle of the button in client coordinates. A button at 1142,7,1180,25
    // is clicked at 1161,16.
    const RECT r = play_->GetPaintManager().FindControl(_T("setbtn"))->GetPos();
    screen().ClickClient(play_->GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Pump();
  }

  // Null until OpenPlayWindow has run; ClickSettings and the tests use it without a check.
  CMircroClientPlayFrame* play_ = nullptr;
};

TEST_F(SettingsPopupTest, NotificationsOtherThanClickChangeNothingAndAnyClickHides) {
  OpenPlayWindow();
  ClickSettings();
  ColorSkinWindow* popup = play_->GetSettingsPopup();
  ASSERT_NE(popup, nullptr);
  HWND hwnd = popup->GetHWND();
  EXPECT_TRUE(::IsWindowVisible(hwnd));

  // The sender is a real command button of the popup, so this shows that the notification type
  // decides and not the sender alone.
  CControlUI* button = popup->GetPaintManager().FindControl(_T("quanping"));
  TNotifyUI focus;
  focus.sType = _T("setfocus");
  focus.pSender = button;
  popup->Notify(focus);
  EXPECT_TRUE(::IsWindowVisible(hwnd)) << "a focus notification does not hide the popup";

  // This control belongs to no window and has a name that is no command. The popup must still
  // hide, which shows that hiding does not depend on recognising the sender.
  CControlUI other;
  other.SetName(_T("somethingelse"));
  TNotifyUI click;
  click.sType = _T("CLICK");  // any letter case
  click.pSender = &other;
  popup->Notify(click);
  EXPECT_FALSE(::IsWindowVisible(hwnd)) << "a click on any other control hides it";
  EXPECT_TRUE(::IsWindow(hwnd)) << "hidden, not destroyed";
  ::DestroyWindow(play_->GetHWND());
}

TEST_F(SettingsPopupTest, ReShownAtTheButtonAndRecreatedAfterEscape) {
  OpenPlayWindow();
  ClickSettings();
  ColorSkinWindow* first = play_->GetSettingsPopup();
  ASSERT_NE(first, nullptr);
  RECT window{}, popup{};
  ::GetWindowRect(play_->GetHWND(), &window);
  ::GetWindowRect(first->GetHWND(), &popup);
  const RECT button = play_->GetPaintManager().FindControl(_T("setbtn"))->GetPos();
  // The popup's top left corner meets the button's bottom right corner. The button's position is
  // relative to the window, so it is added to the window's screen position: a window at 100,50
  // with a button ending at 1180,25 puts the popup at 1280,75.
  EXPECT_EQ(popup.left, window.left + button.right);
  EXPECT_EQ(popup.top, window.top + button.bottom);
  EXPECT_EQ(popup.right - popup.left, 58);
  EXPECT_EQ(popup.bottom - popup.top, 54);

  // Focus elsewhere hides it; the next click shows the same popup again.
  ::SetFocus(play_->GetHWND());
  Pump();
  EXPECT_FALSE(::IsWindowVisible(first->GetHWND()));
  ClickSettings();
  // The same pointer means that losing the focus only hid the popup and that the second click
  // reused it.
  EXPECT_EQ(play_->GetSettingsPopup(), first);
  EXPECT_TRUE(::IsWindowVisible(first->GetHWND()));

  // Escape destroys it; the play window then makes a new one.
  HWND old = first->GetHWND();
  screen().PressKey(VK_ESCAPE);
  Pump();
  // The handle was saved before the key press, because GetSettingsPopup answers null from here on
  // and the old window can only be asked about by its handle.
  EXPECT_FALSE(::IsWindow(old));
  EXPECT_EQ(play_->GetSettingsPopup(), nullptr);
  ClickSettings();
  ASSERT_NE(play_->GetSettingsPopup(), nullptr);
  EXPECT_NE(play_->GetSettingsPopup()->GetHWND(), old);
  ::DestroyWindow(play_->GetHWND());
}

// The first half checks the record given to the shell, the second sends the messages the shell
// would send back: the icon's id in wParam and the mouse message in lParam.
TEST_F(SettingsPopupTest, TheTrayIconComesAndGoesWithThePlayWindow) {
  HWND hwnd = OpenPlayWindow();
  const NOTIFYICONDATAW& data = play_->GetTrayIcon().GetData();
  EXPECT_EQ(data.hWnd, hwnd);
  EXPECT_EQ(data.uCallbackMessage, WM_USER + 1);
  EXPECT_EQ(data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  EXPECT_EQ(std::u16string(data.szTip), u"Morvane");

  ::ShowWindow(hwnd, SW_HIDE);
  ::SendMessageW(hwnd, WM_USER + 1, 0, WM_LBUTTONDOWN);
  // SendMessageW returns after the window has handled the message, so the result can be read
  // without a Pump.
  EXPECT_TRUE(::IsWindowVisible(hwnd)) << "a left click shows a hidden window";
  ::ShowWindow(hwnd, SW_MINIMIZE);
  ::SendMessageW(hwnd, WM_USER + 1, 0, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(::IsIconic(hwnd)) << "a minimised window counts as visible and stays minimised";
  ::DestroyWindow(hwnd);
}

// "kaijiqidong" for the program this test runs in; StartAtBootTest runs it
// in copies of this program at paths that need quoting.
TEST_F(SettingsPopupTest, StartAtBootForThisProgram) {
  // An ordinary run skips this test, because it writes a start entry for the running program. It
  // is meant for the child process, whose environment points to a temporary folder.
  if (!std::getenv("MC_START_AT_BOOT_CHILD")) GTEST_SKIP() << "run by StartAtBootTest from a copy of the program";
  OpenPlayWindow();
  ClickSettings();
  ColorSkinWindow* popup = play_->GetSettingsPopup();
  ASSERT_NE(popup, nullptr);
  // The popup is a window of its own, so the position is relative to it and the click goes to its
  // handle, not to the play window's.
  const RECT r = popup->GetPaintManager().FindControl(_T("kaijiqidong"))->GetPos();
  screen().ClickClient(popup->GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  Pump();
  // Written or refused, the command is done: the popup hides either way.
  EXPECT_FALSE(::IsWindowVisible(popup->GetHWND()));
  ::DestroyWindow(play_->GetHWND());
}

// Runs the program from path with its own arguments and the environment
// plus extra; answers its exit status.
int RunProgram(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& extra) {
  // The extra variables go in first, and an inherited variable is added only if extra does not set
  // the same name. This way the child never sees two values for one name.
  std::vector<std::string> env = extra;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name keeps its equals sign, so HOME= does not match a longer name such as HOMEPAGE=. An
    // entry with no equals sign gives an empty name, which matches any extra variable, and is left
    // out whenever extra is not empty.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.compare(0, name.size(), name) == 0;
    if (!replaced) env.push_back(entry);
  }
  // posix_spawn wants arrays of char pointers that end in null, and by convention the first
  // argument is the program's own path. The arrays only point into path, args and env, which must
  // stay alive and unchanged until the call.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // The pointers are taken after env is complete, since a growing vector moves its strings and
  // would leave earlier pointers dangling.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The copy's own report would only repeat what its exit status says.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 is redirected; what the child writes to its error output still shows.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn answers an error number instead of setting errno, and then there is no child to
  // wait for.
  if (spawned != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait; giving up then would leave the child unreaped and status
  // without a meaning.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit statuses run from 0 to 255, so -1 cannot be mistaken for one. It stands for a program
  // that did not start and for one ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Copies the running program into a folder with an awkward name, lets the copy click the
// start-at-boot button and reads back the entry it wrote. The path must survive the quoting
// unchanged, or no entry may exist.
TEST(StartAtBootTest, TheEntryNamesExactlyThisProgramOrNothingIsWritten) {
  if (std::getenv("MC_START_AT_BOOT_CHILD")) GTEST_SKIP() << "the copy only runs the command";
  // Folder names with the characters that a command line or a desktop entry
  // give a meaning; a quotation mark cannot be quoted on a command line.
  const std::string names[] = {
      "micro client", "100% sure", "$HOME", "`id`", "back\\slash", "a\\", "tab\there", "it's (a) & b;c",
      "say \"hi\"", "x\" y", "新建 文件夹",
  };
  for (const std::string& name : names) {
    // A new root for each name keeps an entry written for one folder from being found for the
    // next.
    TempFolder root("mc-start-at-boot");
    const fs::path folder = fs::path(root.path()) / name;
    fs::create_directories(folder);
    fs::create_directories(fs::path(root.path()) / "xdg");
    const fs::path program = folder / "mc";
    // The link leads to the running executable, so the copy holds the same tests that the filter
    // below selects from.
    fs::copy_file("/proc/self/exe", program);
    fs::permissions(program, fs::perms::owner_all);
    // HOME and XDG_CONFIG_DIRS both point below the temporary root, which keeps the user's own
    // start entries out of the test.
    const int status =
        RunProgram(program.string(), {"--gtest_filter=SettingsPopupTest.StartAtBootForThisProgram"},
                   {"MC_START_AT_BOOT_CHILD=1", "XDG_CONFIG_DIRS=" + root.path() + "/xdg", "HOME=" + root.path()});
    // The status is 0 for the refused names as well, because the child only checks that the popup
    // hides. Whether an entry was written is judged here.
    EXPECT_EQ(status, 0) << name;

    const fs::path entry = fs::path(root.path()) / "xdg" / "autostart" / "TEST.desktop";
    if (name.find('"') != std::string::npos) {
      EXPECT_FALSE(fs::exists(entry)) << name;
      continue;
    }
    std::ifstream in(entry, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty()) << name;
    // The entry must read back as exactly one argument. Without quoting, the path through "micro
    // client" would fall into two at the space.
    EXPECT_EQ(ReadExecArguments(text), std::vector<std::string>{program.string()}) << name << "\n" << text;
  }
}

TEST_F(SettingsPopupTest, HidingNeedsATrayThatShowsTheIcon) {
  HWND hwnd = OpenPlayWindow();
  // The rectangle is read once and serves three clicks, so the window has to be back at its usual
  // size before each of them. That is why it is restored before the last one.
  const RECT r = play_->GetPaintManager().FindControl(_T("hidebtn"))->GetPos();
  auto hide = [&] {
    screen().ClickClient(hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // Moving the headless clock on by a second gives timed work that the click may have started a
    // chance to run before the state is read.
    screen().AdvanceTime(1000);
    Pump();
  };
  EXPECT_TRUE(play_->GetTrayIcon().Shown());
  hide();
  EXPECT_FALSE(::IsWindowVisible(hwnd)) << "hidden: the tray icon brings it back";
  ::SendMessageW(hwnd, WM_USER + 1, 0, WM_LBUTTONDOWN);
  // A hard stop: the following clicks need a window that is on the screen.
  ASSERT_TRUE(::IsWindowVisible(hwnd));

  // With no tray on the desktop a hidden window could never come back.
  screen().SetNotificationArea(false);
  EXPECT_FALSE(play_->GetTrayIcon().Shown());
  hide();
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  EXPECT_TRUE(::IsIconic(hwnd)) << "minimised instead";
  EXPECT_EQ(screen().ShownTrayIcons().size(), 1u) << "the icon waits for a tray";

  // A tray that comes later shows it, and hiding goes there again.
  ::ShowWindow(hwnd, SW_RESTORE);
  // The notification area is switched while the window is open, so whether a tray shows the icon
  // has to be asked at each hide and not remembered from the start.
  screen().SetNotificationArea(true);
  hide();
  EXPECT_FALSE(::IsWindowVisible(hwnd));
  ::DestroyWindow(hwnd);
}

// With neither a tray nor minimising there is nowhere for the window to go, so both buttons must
// leave it visible, maximised, active and at the same place.
TEST_F(SettingsPopupTest, ADesktopThatCannotMinimiseKeepsTheWindowUsable) {
  HWND hwnd = OpenPlayWindow();
  screen().SetNotificationArea(false);
  screen().SetMinimizes(false);
  ::ShowWindow(hwnd, SW_MAXIMIZE);
  RECT before{};
  ::GetWindowRect(hwnd, &before);
  // Both buttons are tried because hidebtn falls back to minimising when there is no tray, and so
  // meets the same refusal as minbtn.
  for (const char* name : {"minbtn", "hidebtn"}) {
    // Widens the name one character at a time, which is right for plain ASCII names such as these
    // two.
    const std::u16string control(name, name + std::strlen(name));
    const RECT r = play_->GetPaintManager().FindControl(control.c_str())->GetPos();
    screen().ClickClient(hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    screen().AdvanceTime(1000);
    Pump();
    RECT after{};
    ::GetWindowRect(hwnd, &after);
    EXPECT_TRUE(::IsWindowVisible(hwnd)) << name;
    EXPECT_FALSE(::IsIconic(hwnd)) << name;
    EXPECT_TRUE(::IsZoomed(hwnd)) << name;
    EXPECT_EQ(std::make_pair(before.left, before.top), std::make_pair(after.left, after.top)) << name;
    EXPECT_EQ(std::make_pair(before.right, before.bottom), std::make_pair(after.right, after.bottom)) << name;
    EXPECT_EQ(::GetActiveWindow(), hwnd) << name;
  }
  // Its buttons still answer: the settings popup drops down.
  const RECT set = play_->GetPaintManager().FindControl(_T("setbtn"))->GetPos();
  screen().ClickClient(hwnd, POINT{(set.left + set.right) / 2, (set.top + set.bottom) / 2});
  Pump();
  ASSERT_NE(play_->GetSettingsPopup(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(play_->GetSettingsPopup()->GetHWND()));
  ::DestroyWindow(hwnd);
}

}  // namespace
