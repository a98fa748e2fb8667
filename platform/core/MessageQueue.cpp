/*
 * Keeps posted and input messages in two deques and the quit request as a flag with its exit code.
 * Peek is where they meet: it runs Take on each deque in turn and builds a quit or paint message
 * on the spot when neither gives one. Paint messages are therefore never stored; the window
 * manager names the window to paint.
 */
#include "platform/core/MessageQueue.h"

#include <algorithm>
#include <chrono>

#include "platform/core/WindowManager.h"

namespace platform::core {

namespace {

// The filter of GetMessage and PeekMessage: a window takes its own messages
// and those of its child windows; -1 takes only messages without a window.
bool PassesWindow(HWND filter, HWND hwnd) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return hwnd == nullptr;
  return hwnd && Wm().IsDescendant(filter, hwnd);
}

// Both bounds are inclusive. Only 0, 0 means no limit; 0 to 0x10 is still a real range.
bool PassesRange(UINT message, UINT filterMin, UINT filterMax) {
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

}  // namespace

MessageQueue& MessageQueue::Instance() {
  static MessageQueue queue;
  return queue;
}

DWORD MessageQueue::Now() {
  // Time counts from the first call and wraps after 2^32 ms, about 49.7 days, so compare times by
  // unsigned difference.
  static const auto start = std::chrono::steady_clock::now();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void MessageQueue::Post(const MSG& msg) { posted_.push_back(msg); }

void MessageQueue::PostInput(const MSG& msg) {
  // Only the newest entry can merge: move, button press, move stays three entries, and the press
  // keeps its place between them.
  if (msg.message == WM_MOUSEMOVE && !input_.empty()) {
    MSG& last = input_.back();
    if (last.message == WM_MOUSEMOVE && last.hwnd == msg.hwnd && last.wParam == msg.wParam) {
      last = msg;
      return;
    }
  }
  input_.push_back(msg);
}

// Successive calls come out reversed: A then B is retrieved as B, A.
void MessageQueue::PostNext(const MSG& msg) { posted_.push_front(msg); }

void MessageQueue::PostQuit(int exitCode) {
  quit_ = true;
  quitCode_ = exitCode;
}

bool MessageQueue::QuitPending(int* exitCode) const {
  if (quit_ && exitCode) *exitCode = quitCode_;
  return quit_;
}

bool MessageQueue::Take(std::deque<MSG>& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!PassesWindow(filter, it->hwnd) || !PassesRange(it->message, filterMin, filterMax)) continue;
    *out = *it;
    // Erasing invalidates the iterator, so the scan must end here.
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

bool MessageQueue::Peek(MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  if (Take(posted_, out, filter, filterMin, filterMax, remove)) return true;
  if (Take(input_, out, filter, filterMin, filterMax, remove)) return true;
  // WM_QUIT comes once no posted or input message is left, whatever the filter.
  if (quit_) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<LPARAM>(quitCode_)),
               0,       Now(),   GetPresenter().CursorPos()};
    // Two PostQuit calls before this point give one WM_QUIT, with the later code.
    if (remove) quit_ = false;
    return true;
  }
  if (PassesRange(WM_PAINT, filterMin, filterMax) && filter != reinterpret_cast<HWND>(-1)) {
    if (HWND hwnd = Wm().NextPaintWindow(filter)) {
      *out = MSG{hwnd, WM_PAINT, 0, 0, Now(), GetPresenter().CursorPos()};
      return true;
    }
  }
  return false;
}

// The quit request belongs to no window and stays.
void MessageQueue::RemoveWindow(HWND hwnd) {
  auto forWindow = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
  posted_.erase(std::remove_if(posted_.begin(), posted_.end(), forWindow), posted_.end());
  input_.erase(std::remove_if(input_.begin(), input_.end(), forWindow), input_.end());
}

void MessageQueue::Reset() {
  posted_.clear();
  input_.clear();
  quit_ = false;
  quitCode_ = 0;
}

}  // namespace platform::core
