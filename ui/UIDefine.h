// Shared definitions of the kit: events, notifications and the small
// interfaces windows implement.
#pragma once

#include "platform/win32.h"
#include "ui/DuiString.h"

class CControlUI;
class CPaintManagerUI;

// Events the paint manager hands to controls.
enum UIEVENT {
  UIEVENT_MOUSEMOVE = 1,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_KEYDOWN,
  UIEVENT_KEYUP,
  UIEVENT_CHAR,
  UIEVENT_SETFOCUS,
  UIEVENT_KILLFOCUS,
  UIEVENT_SETCURSOR,
};

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  POINT ptMouse{};
  WCHAR chKey = 0;
  WORD wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct TNotifyUI {
  CDuiString sType;
  CControlUI* pSender = nullptr;
  POINT ptMouse{};
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Receives the notifications of a window's controls.
class INotifyUI {
 public:
  virtual void Notify(TNotifyUI& msg) = 0;

 protected:
  ~INotifyUI() = default;
};

// A window's key filter, asked before a queued message is dispatched.
class IMessageFilterUI {
 public:
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

 protected:
  ~IMessageFilterUI() = default;
};

// A key-message translator registered with a window (the browser control).
class ITranslateAccelerator {
 public:
  virtual LRESULT TranslateAccelerator(MSG* pMsg) = 0;

 protected:
  ~ITranslateAccelerator() = default;
};

// Creates controls for elements the layout reader does not know.
class IDialogBuilderCallback {
 public:
  virtual CControlUI* CreateControl(LPCWSTR pstrClass) = 0;

 protected:
  ~IDialogBuilderCallback() = default;
};

// Resource kinds a window declares for its layout.
enum UILIB_RESOURCETYPE {
  UILIB_FILE = 1,
  UILIB_ZIP,
  UILIB_RESOURCE,
  UILIB_ZIPRESOURCE,
};

// Names of notifications.
inline constexpr WCHAR DUI_MSGTYPE_CLICK[] = _T("click");
inline constexpr WCHAR DUI_MSGTYPE_SETFOCUS[] = _T("setfocus");
inline constexpr WCHAR DUI_MSGTYPE_KILLFOCUS[] = _T("killfocus");
inline constexpr WCHAR DUI_MSGTYPE_WINDOWINIT[] = _T("windowinit");

// Flags of FindControl walks.
enum : UINT {
  UIFIND_ALL = 0x0,
  UIFIND_VISIBLE = 0x1,
  UIFIND_ENABLED = 0x2,
  UIFIND_HITTEST = 0x4,
  UIFIND_TOP_FIRST = 0x8,
  UIFIND_ME_FIRST = 0x8000,
};
