/*
 * Takes the process from its entry to the message loop and back to an exit code. COM comes first
 * because the shortcut is written through it, then the module is registered, then the
 * configuration is loaded from that module. The configured client name becomes the name of a mutex
 * that lets one instance run at a time. A second instance shows a message and ends with code 0,
 * while the first creates the login window and stays in the message loop until it ends.
 */
#include "app/startup/Startup.h"

#include <cstring>
#include <string>

#include "config/BuildConstants.h"
#include "config/ClientConfig.h"
#include "config/ClientIds.h"
#include "login/LoginWindowInstance.h"
#include "login/MicroClientLogin.h"
#include "platform/com.h"
#include "ui/PaintManagerUI.h"

namespace {

// Rewrites the desktop shortcut to this executable; every failure abandons it
// quietly.
void WriteDesktopShortcut() {
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))) ||
      !link)
    return;
  WCHAR exePath[MAX_PATH] = {};
  if (::GetModuleFileNameW(nullptr, exePath, MAX_PATH) == 0) {
    link->Release();
    return;
  }
  link->SetPath(exePath);
  IPersistFile* file = nullptr;
  // Saving belongs to a second interface of the same object, with a reference of its own, so both
  // pointers are released at the end.
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) || !file) {
    link->Release();
    return;
  }
  WCHAR desktop[MAX_PATH] = {};
  WCHAR shortcut[MAX_PATH] = {};
  if (::SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOP, FALSE) && ShortcutPath(desktop, GameTitle, shortcut))
    file->Save(shortcut, FALSE);
  file->Release();
  link->Release();
}

}  // namespace

bool ShortcutPath(LPCWSTR desktop, LPCWSTR title, WCHAR (&out)[MAX_PATH]) {
  WString path = desktop ? desktop : _T("");
  path += _T("//");
  path += title ? title : _T("");
  path += _T(".lnk");
  // The added 1 is the terminating NUL: 259 characters still fit, 260 do not, and out is then left
  // untouched.
  if (path.size() + 1 > MAX_PATH) return false;
  std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return true;
}

LONG WINAPI SilentExceptionFilter(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

int RunMicroClient(HINSTANCE instance, CMicroClientLogin* (*loginWindow)()) {
  if (!loginWindow) loginWindow = &LoginWindowInstance;
  int exitCode = 0;

  // Only a successful CoInitialize may be paired with CoUninitialize, so the result is kept for
  // the end.
  const bool com = SUCCEEDED(::CoInitialize(nullptr));
  if (com) WriteDesktopShortcut();

  CPaintManagerUI::SetInstance(instance);
  CPaintManagerUI::SetResourceDll(instance);

  LoadClientConfig();

  CMicroClientLogin* login = loginWindow();
  HANDLE mutex = nullptr;
  if (!login) {
    exitCode = -1;
  } else {
    ::_set_abort_behavior(0, _WRITE_ABORT_MSG | _CALL_REPORTFAULT);
    ::SetUnhandledExceptionFilter(&SilentExceptionFilter);

    const ClientConfig& config = GetClientConfig();
    mutex = ::OpenMutexW(MUTEX_ALL_ACCESS, TRUE, config.clientName);
    bool alreadyRunning = mutex != nullptr;
    if (!alreadyRunning) {
      // Two starts at the same moment both find no mutex to open; the one
      // whose creation finds it made already is the second instance.
      ::SetLastError(ERROR_SUCCESS);
      // The handle stays open through the message loop, because the name exists only as long as
      // some process holds a handle to it.
      mutex = ::CreateMutexW(nullptr, FALSE, config.clientName);
      // GetLastError has to be read before another call can replace it. A failed creation leaves
      // mutex null and counts as not running.
      alreadyRunning = mutex && ::GetLastError() == ERROR_ALREADY_EXISTS;
    }
    if (alreadyRunning) {
      ::MessageBoxW(nullptr, _T("微端已经运行了。"), _T("提示"), MB_OK | MB_ICONINFORMATION);
    } else {
      login->Create(nullptr, kLoginWindowTitle, kClientWindowStyle, 0, 0, 0, 0, 0);
      login->CenterWindow();
      ::ShowWindow(login->GetHWND(), SW_SHOWNORMAL);
      CPaintManagerUI::MessageLoop();
    }
  }

  if (mutex) ::CloseHandle(mutex);
  if (com) ::CoUninitialize();
  return exitCode;
}
