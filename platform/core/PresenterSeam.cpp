// The presenter in use, the read-only views presenters draw from, and the
// input they feed back.

#include "platform/core/InputRouter.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/WindowManager.h"
#include "platform/presenter.h"

namespace platform {

namespace {

// Stands in until a presenter is installed: a screen with nothing on it that
// never delivers input and cannot show a message box.
class NullPresenter final : public Presenter {
 public:
  bool WaitForEvents() override { return false; }
  int MessageBox(HWND, const std::u16string&, const std::u16string&, UINT) override { return 0; }
  RECT ScreenRect() override { return RECT{0, 0, 1920, 1080}; }
  RECT WorkArea() override { return RECT{0, 0, 1920, 1040}; }
  POINT CursorPos() override { return POINT{0, 0}; }
};

Presenter* g_presenter = nullptr;

}  // namespace

void SetPresenter(Presenter* presenter) { g_presenter = presenter; }

Presenter& GetPresenter() {
  static NullPresenter fallback;
  return g_presenter ? *g_presenter : fallback;
}

bool GetWindowView(HWND hwnd, WindowView* out) { return core::Wm().View(hwnd, out); }

const Surface* GetWindowSurface(HWND hwnd) {
  core::Window* w = core::Wm().Find(hwnd);
  return w ? &w->surface : nullptr;
}

std::vector<HWND> TopLevelWindowsInZOrder() { return core::Wm().ZOrder(); }

std::vector<HWND> AllWindows() { return core::Wm().CreationOrder(); }

void InjectMouse(UINT message, POINT screen, int wheelDelta, DWORD time) {
  core::Input().Mouse(message, screen, wheelDelta, time);
}

void InjectKey(WPARAM vk, bool down, std::u16string_view text, DWORD time) { core::Input().Key(vk, down, text, time); }

void SetModifierKeys(bool shift, bool control, bool alt) { core::Input().SetModifiers(shift, control, alt); }

void DisplayActivated(HWND hwnd) {
  if (hwnd && !core::Wm().Find(hwnd)) return;
  core::Wm().Activate(hwnd, hwnd ? WA_ACTIVE : WA_INACTIVE);
}

MINMAXINFO GetMinMaxInfo(HWND hwnd) { return core::Wm().MinMaxInfo(hwnd); }

void core::ResetWindowSystem() {
  Wm().Reset();
  Queue().Reset();
  Input().Reset();
}

}  // namespace platform
