// UIProcess: what the kit's windows share in one process: the program's
// module and the module the resources come from, the resource folder, the
// skin package, and the paint managers in creation order, which the message
// loop's pre-translation walks to find the window a key belongs to.
#pragma once

#include <cstddef>

#include "platform/win32.h"
#include "ui/DuiString.h"

class CPaintManagerUI;
class CSkinPackage;

class UIProcess {
 public:
  UIProcess() = delete;

  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  static void SetResourceDll(HINSTANCE instance);
  // The module resources come from; the program's own until one is set.
  static HINSTANCE GetResourceDll();
  // The folder of the executable, with a trailing separator.
  static CDuiString GetInstancePath();
  static void SetResourcePath(LPCWSTR path);
  static const CDuiString& GetResourcePath();
  // The skin package: handed over once, read where it lies (a resource of
  // the program, there to the end of the process); later calls change
  // nothing.
  static bool SetResourceZip(const void* data, size_t size);
  static bool IsResourceZipLoaded();
  static CSkinPackage* GetSkinPackage();

  // A paint manager joins when it gets its window and leaves when it goes.
  static void AddPaintManager(CPaintManagerUI* manager);
  static void RemovePaintManager(CPaintManagerUI* manager);

  // Runs until WM_QUIT: each message is offered to the kit's pre-translation,
  // then translated and dispatched.
  static void MessageLoop();
  // The kit's pre-translation of one queued message; true when consumed.
  static bool TranslateMessage(const MSG* msg);

  // Forgets the skin package and the resource folder (tests).
  static void Reset();
};
