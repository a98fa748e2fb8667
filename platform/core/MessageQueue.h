// The thread's message queue: posted messages, input messages, the quit
// request and the WM_PAINT messages synthesised for windows with an update
// region, retrieved in the order GetMessage retrieves them on Windows.
#pragma once

#include <deque>

#include "platform/win32.h"

namespace platform::core {

class MessageQueue {
 public:
  static MessageQueue& Instance();

  void Post(const MSG& msg);
  // Input from the display; consecutive mouse moves to one window merge.
  void PostInput(const MSG& msg);
  // Retrieved before everything else (the characters of TranslateMessage).
  void PostNext(const MSG& msg);
  void PostQuit(int exitCode);

  // The next message that passes the filter: posted messages, then input,
  // then WM_QUIT (whatever the filter), then WM_PAINT. WM_PAINT stays until
  // the window is validated.
  bool Peek(MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove);

  bool QuitPending(int* exitCode) const;
  bool Empty() const { return posted_.empty() && input_.empty() && !quit_; }
  void RemoveWindow(HWND hwnd);
  void Reset();

  // Milliseconds of a steady clock, as MSG.time.
  static DWORD Now();

 private:
  MessageQueue() = default;
  bool Take(std::deque<MSG>& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove);

  std::deque<MSG> posted_;
  std::deque<MSG> input_;
  bool quit_ = false;
  int quitCode_ = 0;
};

inline MessageQueue& Queue() { return MessageQueue::Instance(); }

}  // namespace platform::core
