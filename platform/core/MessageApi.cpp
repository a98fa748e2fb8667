// The Win32 message functions, on top of the message queue.

#include "platform/core/InputRouter.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/WindowManager.h"

using platform::core::Queue;
using platform::core::Wm;

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Wm().Send(hwnd, msg, wParam, lParam); }

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !Wm().Find(hwnd)) {
    SetLastError(platform::core::kErrorInvalidWindowHandle);
    return FALSE;
  }
  Queue().Post(
      MSG{hwnd, msg, wParam, lParam, platform::core::MessageQueue::Now(), platform::GetPresenter().CursorPos()});
  platform::GetPresenter().Wake();
  return TRUE;
}

// When the queue is empty the presenter waits for the display. A presenter
// that answers that nothing can ever arrive (the headless one, with no
// scripted input left) ends the wait with a WM_QUIT, so a message loop ends
// instead of blocking for ever; GetMessageW answers FALSE for nothing else.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !Wm().Find(hwnd)) {
    SetLastError(platform::core::kErrorInvalidWindowHandle);
    return -1;
  }
  for (;;) {
    if (Queue().Peek(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (!platform::GetPresenter().WaitForEvents()) {
      *msg = MSG{nullptr, WM_QUIT, 0, 0, platform::core::MessageQueue::Now(), platform::GetPresenter().CursorPos()};
      return FALSE;
    }
  }
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg) return FALSE;
  return Queue().Peek(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) { return msg && platform::core::Input().Translate(*msg) ? TRUE : FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return Wm().Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  Queue().PostQuit(exitCode);
  platform::GetPresenter().Wake();
}
