// The notification-area icon, menus from resources and TrackPopupMenu, on
// the headless presenter: what the presenter is shown, what the window gets
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MenuTemplate.h"
#include "platform/core/Menus.h"
#include "platform/headless/HeadlessPresenter.h"
#include "platform/resources.h"
#include "platform/shellapi.h"
#include "platform/utf.h"
#include "platform/win32.h"
#include "tools/MenuCompiler.h"

namespace {

// The message the icon reports with: wParam carries the icon's id and lParam the mouse message.
constexpr UINT kTrayMessage = WM_USER + 1;
constexpr UINT kMenuId = 105;

// One message as the window procedure got it, kept in order of arrival so that tests can check the
// sequence.
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// What the tray window received, and what its right press answered.
std::vector<Received> g_received;
// Read by the window procedure at each right press, so a test sets it before pressing.
UINT g_menuFlags = TPM_RIGHTBUTTON;
// Starts as -1, which is neither TRUE, FALSE nor a command id, so a press that never reached
// TrackPopupMenu can be told apart.
BOOL g_trackResult = -1;

// Behaves as the play window does with its icon: a right press pops the
// first popup of menu 105 up at the cursor.
LRESULT TrayWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the icon's message and menu commands are recorded; the window's other messages would
  // upset the exact counts in the tests.
  if (message == kTrayMessage || message == WM_COMMAND) g_received.push_back({message, wParam, lParam});
  if (message == kTrayMessage && lParam == WM_RBUTTONDOWN) {
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMenuId));
    POINT cursor{};
    GetCursorPos(&cursor);
    // TrackPopupMenu comes back after the choice has been made, so the menu can be destroyed right
    // after it. The popup belongs to the loaded menu and goes with it.
    g_trackResult = TrackPopupMenu(GetSubMenu(menu, 0), g_menuFlags, cursor.x, cursor.y, 0, hwnd, nullptr);
    DestroyMenu(menu);
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Gives each test a headless screen, a window that handles icon messages and a small icon. The
// tests fill a record with Data, add it through the shell call, and then look at both ends: what
// the presenter shows and what g_received holds.
class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window procedure is a plain function and can only reach globals, which outlive a test.
    // They are reset here so that no test sees the messages of the one before.
    g_received.clear();
    g_menuFlags = TPM_RIGHTBUTTON;
    g_trackResult = -1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = TrayWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"TrayTestWindow";
    // The answer is not checked, because the class may still be registered from an earlier test.
    // CreateWindowExW below shows whether it can be used.
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, u"TrayTestWindow", u"tray", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    // Loaded at the system's small icon size, which the first test expects to arrive as 16 by 16.
    icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(103), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  }

  void TearDown() override {
    // A test that destroys the icon itself must set icon_ to null, or it would be destroyed twice.
    if (icon_) DestroyIcon(icon_);
  }

  // The record the play window fills.
  NOTIFYICONDATAW Data(const std::u16string& tip = u"Morvane") const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd_;
    data.uID = 0;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = icon_;
    // copy adds no terminator. The record starts as zeros and the last unit is never written, so
    // the text always ends inside szTip.
    tip.copy(data.szTip, std::min(tip.size(), std::size(data.szTip) - 1));
    return data;
  }

  // The mouse messages the icon delivered, in order. Menu commands are left out, so a press that
  // opened a menu does not disturb the comparison.
  std::vector<LPARAM> CallbackMessages() const {
    std::vector<LPARAM> out;
    for (const Received& r : g_received)
      if (r.message == kTrayMessage) out.push_back(r.lParam);
    return out;
  }

  // A member, so it exists before SetUp creates the window and outlives TearDown.
  platform::headless::HeadlessPresenter screen_;
  HWND hwnd_ = nullptr;
  HICON icon_ = nullptr;
};

TEST_F(TrayTest, IconIsShownUntilDeletedOnce) {
  ASSERT_NE(icon_, nullptr);
  NOTIFYICONDATAW data = Data(u"Morvane 游戏");
  // One record serves for adding and deleting; the icon is found again by its window and id.
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));  // one icon per window and id

  // The picture is the shell's copy: the icon handle may go.
  DestroyIcon(icon_);
  icon_ = nullptr;
  ASSERT_EQ(screen_.ShownTrayIcons().size(), 1u);
  const platform::TrayIconView& shown = screen_.ShownTrayIcons()[0];
  EXPECT_EQ(shown.hwnd, hwnd_);
  EXPECT_EQ(shown.id, 0u);
  EXPECT_EQ(shown.tip, u"Morvane 游戏");
  EXPECT_EQ(shown.image.width, 16);
  EXPECT_EQ(shown.image.height, 16);
  // One value per pixel: 16 * 16 = 256.
  EXPECT_EQ(shown.image.pixels.size(), 256u);
  EXPECT_EQ(platform::TrayIcons().size(), 1u);

  // A change names what it changes.
  NOTIFYICONDATAW tipOnly = Data(u"new tip");
  // Only the members named in uFlags count. This record's hIcon is null, since icon_ was cleared
  // above, and yet the picture must stay.
  tipOnly.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &tipOnly));
  EXPECT_EQ(screen_.ShownTrayIcons()[0].tip, u"new tip");
  EXPECT_EQ(screen_.ShownTrayIcons()[0].image.width, 16);

  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  // Once the icon is gone, a second delete and a change are both refused.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
  EXPECT_TRUE(screen_.ShownTrayIcons().empty());
  const auto& events = screen_.TrayEvents();
  // Six calls were made but only three succeeded, and refused calls must not reach the presenter.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].change, platform::TrayChange::kAdded);
  EXPECT_EQ(events[1].change, platform::TrayChange::kModified);
  EXPECT_EQ(events[2].change, platform::TrayChange::kDeleted);
}

TEST_F(TrayTest, ModifyAnswersWhetherATrayShowsTheIcon) {
  NOTIFYICONDATAW data = Data(u"tip");
  screen_.SetNotificationArea(false);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data)) << "added, waiting for a tray";
  NOTIFYICONDATAW unchanged = data;
  // With no flags the call changes nothing and becomes a question: is there a tray that shows this
  // icon?
  unchanged.uFlags = 0;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &unchanged));
  // A change made meanwhile is kept for the tray that comes.
  NOTIFYICONDATAW tip = Data(u"later");
  tip.uFlags = NIF_TIP;
  // FALSE does not mean that the change was lost: the next line finds the new tip in the stored
  // icon.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &tip));
  EXPECT_EQ(platform::TrayIcons().at(0).tip, u"later");
  screen_.SetNotificationArea(true);
  // The same question as before now gets the other answer, without the icon being added again.
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &unchanged));
  // Asking changes nothing: the presenter hears only of real changes.
  ASSERT_EQ(screen_.TrayEvents().size(), 2u);
  EXPECT_EQ(screen_.TrayEvents()[1].icon.tip, u"later");
}

TEST_F(TrayTest, RecordsThatCannotBeAddedAreRefused) {
  NOTIFYICONDATAW data = Data();
  // A handle value that belongs to no window.
  data.hWnd = reinterpret_cast<HWND>(0x7777);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  data = Data();
  data.cbSize = 88;  // the first, short record of Windows 95
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
  data = Data();
  // The record is good here, so the refusal can only come from the unknown command number.
  EXPECT_FALSE(Shell_NotifyIconW(7, &data));
  // Checked before the good record is added, so it covers all four refused calls.
  EXPECT_TRUE(screen_.TrayEvents().empty());

  // A null icon still adds the entry, with no picture.
  data.hIcon = nullptr;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_EQ(screen_.ShownTrayIcons().at(0).image.width, 0);
}

TEST_F(TrayTest, TipNeverRunsPastItsMember) {
  NOTIFYICONDATAW data = Data();
  // Fills the whole array and leaves no room for a terminator, as a caller who ignores the limit
  // might.
  std::fill(std::begin(data.szTip), std::end(data.szTip), u'x');
  data.dwState = 0x41;  // the members after the tip are not text
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // szTip holds 128 units and the last is reserved for the terminator, so 127 remain. Reading on
  // would have picked up the dwState value as more text.
  EXPECT_EQ(screen_.ShownTrayIcons().at(0).tip, std::u16string(127, u'x'));
}

TEST_F(TrayTest, PressesArriveAsTheCallbackMessage) {
  using Presses = std::vector<UINT>;
  // A series of presses on the icon and the callback messages that must come out of it.
  struct Case {
    const char* what;
    Presses presses;
    DWORD pause;  // event-clock milliseconds after each release
    std::vector<LPARAM> callbacks;
  };
  const Case cases[] = {
      {"left click", {WM_LBUTTONDOWN, WM_LBUTTONUP}, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"right click", {WM_RBUTTONDOWN, WM_RBUTTONUP}, 0, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
      {"middle click", {WM_MBUTTONDOWN, WM_MBUTTONUP}, 0, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
      {"double click",
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP},
       0,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"triple click starts a new pair",
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN},
       0,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN}},
      {"two slow clicks",
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP},
       600,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"left then right", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}, 0,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}},
      // The menu that the first press opened took the clicks in between.
      {"right press after its menu", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDOWN}, 0,
       {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDOWN}},
      {"not a button", {WM_MOUSEMOVE, WM_KEYDOWN}, 0, {}},
  };
  // The right presses in the table open the real menu. No choice is queued in this test, so no
  // command is expected from them.
  g_menuFlags = TPM_RIGHTBUTTON;
  NOTIFYICONDATAW data = Data();
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  for (const Case& c : cases) {
    g_received.clear();
    for (UINT press : c.presses) {
      screen_.PressTrayIcon(hwnd_, 0, press);
      // The pause follows releases only. With 600 milliseconds the next press comes too late for a
      // double click; with 0 it is delivered as WM_LBUTTONDBLCLK.
      if (press == WM_LBUTTONUP || press == WM_RBUTTONUP || press == WM_MBUTTONUP) screen_.AdvanceTime(c.pause);
    }
    // Keeps the cases apart: without the pause, the first press of a case could pair with the last
    // press of the case before.
    screen_.AdvanceTime(1000);
    EXPECT_EQ(CallbackMessages(), c.callbacks) << c.what;
    for (const Received& r : g_received) EXPECT_EQ(r.wParam, 0u) << c.what;
  }
  // Another id of the window has no icon.
  g_received.clear();
  // The icon was added with id 0, so a click for id 1 of the same window must go nowhere.
  screen_.ClickTrayIcon(hwnd_, 1);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(TrayTest, IconWithoutCallbackOrWindowDeliversNothing) {
  NOTIFYICONDATAW data = Data();
  // Without NIF_MESSAGE the callback number in the record is not valid, although Data has filled
  // it in, and the icon must stay silent.
  data.uFlags = NIF_ICON | NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  screen_.ClickTrayIcon(hwnd_, 0);
  EXPECT_TRUE(g_received.empty());

  // The icon goes with its window.
  DestroyWindow(hwnd_);
  // No NIM_DELETE was sent, so destroying the window must itself remove the icon, from the screen
  // and from the platform's list. A later delete then finds nothing.
  EXPECT_TRUE(screen_.ShownTrayIcons().empty());
  EXPECT_TRUE(platform::TrayIcons().empty());
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
}

TEST_F(TrayTest, ShippedMenuHasTheTwoCommands) {
  // The count covers the whole process, so the test compares with the value before loading rather
  // than with zero.
  const std::size_t before = platform::core::LiveMenuCount();
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMenuId));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(platform::core::LiveMenuCount(), before + 2);  // the bar and its popup
  EXPECT_EQ(GetMenuItemCount(menu), 1);
  // An entry that opens a popup has no command id, and GetMenuItemID answers -1 for it.
  EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(-1));
  WCHAR text[64];
  // The popup has an empty title, so the length is 0. The calls below that expect text demand more
  // than 0.
  EXPECT_EQ(GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION), 0);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 2);
  EXPECT_EQ(GetMenuItemID(popup, 0), 40006u);
  EXPECT_EQ(GetMenuItemID(popup, 1), 40007u);
  // The same popup is read once by command id and once by position, so both ways of lookup are
  // covered.
  ASSERT_GT(GetMenuStringW(popup, 40006, text, 64, MF_BYCOMMAND), 0);
  EXPECT_EQ(std::u16string(text), u"显示游戏界面");
  ASSERT_GT(GetMenuStringW(popup, 1, text, 64, MF_BYPOSITION), 0);
  EXPECT_EQ(std::u16string(text), u"退出游戏");
  EXPECT_EQ(GetSubMenu(popup, 0), nullptr);
  EXPECT_EQ(GetSubMenu(menu, 1), nullptr);
  EXPECT_TRUE(DestroyMenu(menu));
  // Destroying the bar must also release its popup, or one menu would remain.
  EXPECT_EQ(platform::core::LiveMenuCount(), before);
}

TEST_F(TrayTest, RightPressPopsTheMenuAndPostsTheChoice) {
  NOTIFYICONDATAW data = Data();
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  screen_.SetCursor(POINT{1890, 1060});
  // Queued before the click, because the menu opens and closes while the press is being handled
  // and there is no later moment to choose.
  screen_.QueueMenuChoice(40007);
  screen_.ClickTrayIcon(hwnd_, 0, /*right=*/true);

  ASSERT_EQ(screen_.Menus().size(), 1u);
  const platform::headless::MenuRecord& shown = screen_.Menus()[0];
  // The owner and the place come from the window procedure: the menu opens at the cursor set
  // above.
  EXPECT_EQ(shown.owner, hwnd_);
  EXPECT_EQ(shown.at.x, 1890);
  EXPECT_EQ(shown.at.y, 1060);
  EXPECT_EQ(shown.flags, TPM_RIGHTBUTTON);
  ASSERT_EQ(shown.items.size(), 2u);
  EXPECT_EQ(shown.items[0].id, 40006u);
  EXPECT_EQ(shown.items[0].text, u"显示游戏界面");
  EXPECT_EQ(shown.items[1].id, 40007u);
  EXPECT_EQ(shown.items[1].text, u"退出游戏");
  for (const auto& item : shown.items) EXPECT_FALSE(item.separator || item.grayed || item.checked || item.popup);

  // Without TPM_RETURNCMD the answer only says that the menu was shown; the choice itself travels
  // as WM_COMMAND.
  EXPECT_EQ(g_trackResult, TRUE);
  // The command arrives after the press that opened the menu, before the
  // release.
  ASSERT_EQ(g_received.size(), 3u);
  EXPECT_EQ(g_received[0].lParam, WM_RBUTTONDOWN);
  EXPECT_EQ(g_received[1].message, WM_COMMAND);
  EXPECT_EQ(LOWORD(g_received[1].wParam), 40007);
  // A high word of 0 and a null lParam mark a command that comes from a menu and not from a
  // control.
  EXPECT_EQ(HIWORD(g_received[1].wParam), 0);
  EXPECT_EQ(g_received[1].lParam, 0);
  EXPECT_EQ(g_received[2].lParam, WM_RBUTTONUP);
}

TEST_F(TrayTest, MenuChoicesAndTheirAnswers) {
  // One run of the menu: the flags it is tracked with, whether the display can show menus, what is
  // chosen, what TrackPopupMenu answers and which command arrives.
  struct Case {
    const char* what;
    UINT flags;
    bool available;
    UINT choice;  // 0 dismisses
    BOOL result;
    UINT command;  // posted, 0 for none
  };
  const Case cases[] = {
      {"chosen", TPM_RIGHTBUTTON, true, 40006, TRUE, 40006},
      {"dismissed", TPM_RIGHTBUTTON, true, 0, TRUE, 0},
      {"not an item of the menu", TPM_RIGHTBUTTON, true, 12345, TRUE, 0},
      {"returned, not posted", TPM_RIGHTBUTTON | TPM_RETURNCMD, true, 40007, 40007, 0},
      {"returned dismissal", TPM_RETURNCMD, true, 0, 0, 0},
      {"no menu on this display", TPM_RIGHTBUTTON, false, 0, FALSE, 0},
  };
  NOTIFYICONDATAW data = Data();
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  for (const Case& c : cases) {
    g_received.clear();
    // Must be set before the press, as the window procedure reads it while handling the press.
    g_menuFlags = c.flags;
    screen_.SetMenusAvailable(c.available);
    screen_.QueueMenuChoice(c.choice);
    screen_.PressTrayIcon(hwnd_, 0, WM_RBUTTONDOWN);
    screen_.AdvanceTime(1000);
    // The answer has three meanings: TRUE or FALSE for shown or not, and with TPM_RETURNCMD the
    // chosen id itself, such as 40007, or 0 for a dismissal.
    EXPECT_EQ(g_trackResult, c.result) << c.what;
    std::vector<UINT> commands;
    for (const Received& r : g_received)
      if (r.message == WM_COMMAND) commands.push_back(LOWORD(r.wParam));
    // Comparing the whole list catches a missing command as well as one that is posted twice or
    // should not have been posted.
    EXPECT_EQ(commands, c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{}) << c.what;
  }
}

TEST_F(TrayTest, TrackPopupMenuRefusesBadHandles) {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMenuId));
  HMENU popup = GetSubMenu(menu, 0);
  // One handle is wrong at a time, the window first and then the menu, so each check is shown to
  // work on its own.
  EXPECT_FALSE(TrackPopupMenu(popup, 0, 0, 0, 0, reinterpret_cast<HWND>(0x7777), nullptr));
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x7777), 0, 0, 0, 0, hwnd_, nullptr));
  DestroyMenu(menu);
  // The popup went with its menu.
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_FALSE(TrackPopupMenu(popup, 0, 0, 0, 0, hwnd_, nullptr));
  // Handles of destroyed menus must be recognised as dead: destroying again fails and the item
  // count is -1.
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  // The refusals come before the presenter is asked to show anything.
  EXPECT_TRUE(screen_.Menus().empty());
}

TEST_F(TrayTest, RepeatedRightPressesKeepNoMenus) {
  NOTIFYICONDATAW data = Data();
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // Every right press loads a bar and a popup. If the window procedure kept them, 50 clicks would
  // leave 100 menus above this count.
  const std::size_t before = platform::core::LiveMenuCount();
  for (int i = 0; i < 50; ++i) {
    screen_.ClickTrayIcon(hwnd_, 0, /*right=*/true);
    screen_.AdvanceTime(1000);
  }
  EXPECT_EQ(screen_.Menus().size(), 50u);
  EXPECT_EQ(platform::core::LiveMenuCount(), before);
}

// ---- menu templates --------------------------------------------------------------------

std::vector<unsigned char> Compiled(const std::string& description) {
  std::vector<unsigned char> bytes;
  std::string error;
  // EXPECT is used because ASSERT returns without a value, which a function that returns the bytes
  // cannot do. The compiler's error text is printed on failure.
  EXPECT_TRUE(CompileMenu(description, bytes, error)) << error;
  return bytes;
}

// Loads a menu through a resource table holding one template.
class MenuResource {
 public:
  // The table points to entry_, which points into bytes_, so the object must stay where it is
  // while the override is active. Only one may exist at a time, because the destructor resets the
  // override for everyone.
  explicit MenuResource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {
    entry_ = platform::ResourceEntry{nullptr, 4, nullptr, kMenuId, 2052, bytes_.data(), bytes_.size()};
    table_ = platform::ResourceTable{&entry_, 1};
    platform::OverrideResources(&table_);
  }
  ~MenuResource() { platform::OverrideResources(nullptr); }
  // Goes through LoadMenuW with the id given to the entry, so a template takes the same path as a
  // shipped menu. The caller destroys the result.
  HMENU Load() const { return LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMenuId)); }

 private:
  std::vector<unsigned char> bytes_;
  platform::ResourceEntry entry_{};
  platform::ResourceTable table_{};
};

// The menu as text, one line per item, for comparing whole menus.
std::string Describe(HMENU menu, int depth = 0) {
  // Produces the notation that CompileMenu reads, with two spaces for each level, so a compiled
  // and loaded menu can be compared with its own description.
  std::string out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    WCHAR text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    out += std::string(static_cast<size_t>(depth) * 2, ' ');
    if (HMENU sub = GetSubMenu(menu, i)) {
      // A popup prints its title and then its items one level deeper. It has to be recognised
      // before the id is looked at, since a popup has no id of its own.
      out += "POPUP \"" + platform::Utf16ToUtf8(text) + "\"\n" + Describe(sub, depth + 1);
    } else if (GetMenuItemID(menu, i) == 0 && text[0] == 0) {
      // A separator is known by an id of 0 together with an empty text.
      out += "SEPARATOR\n";
    } else {
      out += std::to_string(GetMenuItemID(menu, i)) + " " + platform::Utf16ToUtf8(text) + "\n";
    }
  }
  return out;
}

TEST(MenuTemplate, DescriptionsSurviveTheRoundTrip) {
  // These tests do without the fixture, so they bring their own headless screen.
  platform::headless::HeadlessPresenter screen;
  const char* const descriptions[] = {
      "POPUP \"\"\n  40006 显示游戏界面\n  40007 退出游戏\n",
      "POPUP \"&File\"\n  1 &Open\n  SEPARATOR\n  2 E&xit\n"
      "POPUP \"Help\"\n  3 About \"it\"\n  POPUP \"More\"\n    4 Deeper\n  5 Last\n",
      "7 top level command\n",
  };
  for (const char* description : descriptions) {
    // Text becomes a template, the template a menu and the menu text again. A comparison of the
    // final text therefore covers the compiler and the loader together.
    MenuResource resource(Compiled(description));
    HMENU menu = resource.Load();
    ASSERT_NE(menu, nullptr) << description;
    EXPECT_EQ(Describe(menu), description);
    DestroyMenu(menu);
  }
}

TEST(MenuTemplate, MalformedTemplatesAreRefused) {
  using Bytes = std::vector<unsigned char>;
  const Bytes good = {0, 0, 0, 0, 0x90, 0, 0, 0, 0x80, 0, 0x46, 0x9C, 'A', 0, 0, 0};
  // valid is the verdict expected from the parser and from LoadMenuW alike.
  struct Case {
    const char* what;
    Bytes bytes;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"the tray menu's shape", good, true},
      {"padding after the end", [&] { Bytes b = good; b.resize(b.size() + 3, 0xEE); return b; }(), true},
      {"header offset skips bytes", {0, 0, 2, 0, 0xFF, 0xFF, 0x80, 0, 1, 0, 'x', 0, 0, 0}, true},
      {"empty", {}, false},
      {"header only", {0, 0, 0, 0}, false},
      {"extended template", {1, 0, 4, 0, 0, 0, 0, 0, 0x80, 0, 1, 0, 'x', 0, 0, 0}, false},
      {"offset past the end", {0, 0, 0x40, 0, 0x80, 0, 1, 0, 0, 0}, false},
      {"text without NUL", {0, 0, 0, 0, 0x80, 0, 1, 0, 'a', 0, 'b', 0}, false},
      {"odd last byte", {0, 0, 0, 0, 0x80, 0, 1, 0, 'a', 0, 0}, false},
      {"id cut short", {0, 0, 0, 0, 0x80, 0, 1}, false},
      {"no MF_END", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, false},
      {"popup without items", {0, 0, 0, 0, 0x90, 0, 0, 0}, false},
      {"popup items without end", {0, 0, 0, 0, 0x90, 0, 0, 0, 0, 0, 1, 0, 'a', 0, 0, 0}, false},
      {"owner-drawn item", {0, 0, 0, 0, 0x80, 0x01, 1, 0, 0, 0}, false},
      {"bitmap item", {0, 0, 0, 0, 0x84, 0, 1, 0, 0, 0}, false},
      {"unknown flag", {0, 0, 0, 0, 0x80, 0x10, 1, 0, 0, 0}, false},
      {"nested too deep",
       [] {
         Bytes b = {0, 0, 0, 0};
         // The loop adds kMaxMenuDepth + 2 nested popups, and one ordinary item closes the series,
         // so the depth is what this case is about.
         for (int i = 0; i <= platform::core::kMaxMenuDepth + 1; ++i) b.insert(b.end(), {0x90, 0, 0, 0});
         b.insert(b.end(), {0x80, 0, 1, 0, 0, 0});
         return b;
       }(),
       false},
  };
  const std::size_t before = platform::core::LiveMenuCount();
  for (const Case& c : cases) {
    // Each template is tried twice, straight through the parser and then as a resource, so the
    // loader cannot accept what the parser refuses.
    EXPECT_EQ(platform::core::ParseMenuTemplate(c.bytes.data(), c.bytes.size()).has_value(), c.valid) << c.what;
    MenuResource resource(c.bytes);
    HMENU menu = resource.Load();
    EXPECT_EQ(menu != nullptr, c.valid) << c.what;
    if (menu) DestroyMenu(menu);
  }
  // A refused template must not leave behind the popups that were read before the error.
  EXPECT_EQ(platform::core::LiveMenuCount(), before);
  // A null pointer is refused even with a length that claims there is data.
  EXPECT_FALSE(platform::core::ParseMenuTemplate(nullptr, 4).has_value());
}

TEST(MenuTemplate, BadDescriptionsAreRefused) {
  const char* const bad[] = {
      "",
      "# only a comment\n",
      "POPUP \"\"\n",                      // a popup needs items
      "POPUP \"\"\n\t40006 x\n",           // tabs
      "POPUP \"unclosed\n  1 x\n",
      "POPUP \"\"\n  1 x\n 2 y\n",         // between two levels
      "  1 x\n2 y\n",                      // less than the first item
      "0 zero\n",
      "65536 too big\n",
      "40006\n",                           // no text
      "x40006 text\n",
      "1 \"bad \" quote\"\n",
      "1 \xff\xfe\n",                      // not UTF-8
  };
  // Being refused is not enough: the compiler also has to say why, so the error text is checked
  // for each description.
  for (const char* description : bad) {
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_FALSE(CompileMenu(description, bytes, error)) << description;
    EXPECT_FALSE(error.empty()) << description;
  }
}

}  // namespace
