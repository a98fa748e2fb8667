// Plain windows whose procedure records the messages that matter to the
// window manager's tests, on the headless presenter.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/HeadlessPresenter.h"
#include "platform/win32.h"

namespace wmtest {

// One recorded message. The parameters are kept as bare values, so an lParam that was a pointer
// may refer to memory that is gone by the time a test reads the entry.
struct Entry {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// One log for the whole process, shared by the windows of both classes and by the source files
// that include this header. It takes no lock.
inline std::vector<Entry>& Log() {
  static std::vector<Entry> log;
  return log;
}

// Answers a message instead of DefWindowProc when it returns a value.
using Hook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
inline Hook& CurrentHook() {
  static Hook hook;
  return hook;
}

// Filters the log only: a message refused here still reaches the hook and DefWindowProcW.
inline bool Recorded(UINT msg) {
  switch (msg) {
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NCHITTEST:
    case WM_ERASEBKGND:
    case WM_SETCURSOR:
    case WM_SETTEXT:
    case WM_SETICON:
      return false;
    default:
      return true;
  }
}

// Logs before answering, so a message that the hook answers is recorded too, and messages sent
// from within the hook or DefWindowProcW come after the one that caused them.
inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Recorded(msg)) Log().push_back(Entry{hwnd, msg, wParam, lParam});
  if (CurrentHook()) {
    // An optional holding 0 is an answer; only an empty one passes the message on to
    // DefWindowProcW.
    if (std::optional<LRESULT> answer = CurrentHook()(hwnd, msg, wParam, lParam)) return *answer;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline constexpr const WCHAR* kPlainClass = u"WmTestPlain";
inline constexpr const WCHAR* kDblClass = u"WmTestDblClicks";

// Runs before each test. The result of RegisterClassW is ignored, so names registered by an
// earlier test do not count as a failure.
inline void RegisterClasses() {
  for (auto [name, style] : {std::pair{kPlainClass, 0u}, std::pair{kDblClass, CS_DBLCLKS}}) {
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
  }
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClasses();
    presenter_ = std::make_unique<platform::headless::HeadlessPresenter>();
    // Cleared after the presenter exists, so nothing logged during its creation is left for the
    // test.
    Log().clear();
    CurrentHook() = nullptr;
  }
  void TearDown() override {
    // The hook goes first: it may refer to locals of the test body, which has already returned,
    // and destroying the presenter could still send messages.
    CurrentHook() = nullptr;
    presenter_.reset();
    Log().clear();
  }

  platform::headless::HeadlessPresenter& screen() { return *presenter_; }

  // Takes edges and passes on a size: {10,20,110,70} makes a window of 100 by 50 at 10,20.
  static HWND Make(DWORD style, RECT r, HWND parent = nullptr, DWORD exStyle = 0, const WCHAR* cls = kPlainClass) {
    return CreateWindowExW(exStyle, cls, u"test", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           nullptr, nullptr, nullptr);
  }

  static std::vector<UINT> MessagesOf(HWND hwnd) {
    std::vector<UINT> out;
    for (const Entry& e : Log()) {
      if (e.hwnd == hwnd) out.push_back(e.msg);
    }
    return out;
  }

  // The messages from the given set, in order, as (window, message) pairs.
  static std::vector<std::pair<HWND, UINT>> Sequence(std::initializer_list<UINT> kinds) {
    std::vector<std::pair<HWND, UINT>> out;
    for (const Entry& e : Log()) {
      // A kind listed twice would yield its message twice.
      for (UINT k : kinds) {
        if (e.msg == k) out.emplace_back(e.hwnd, e.msg);
      }
    }
    return out;
  }

  static std::vector<Entry> EntriesOf(HWND hwnd, UINT msg) {
    std::vector<Entry> out;
    for (const Entry& e : Log()) {
      if (e.hwnd == hwnd && e.msg == msg) out.push_back(e);
    }
    return out;
  }

  static RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }

  std::unique_ptr<platform::headless::HeadlessPresenter> presenter_;
};

// Rectangles compare as text, which also reads well in a failure.
inline std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace wmtest
