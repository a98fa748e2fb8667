// Kernel objects and the program's module, shared inside platform/core.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace platform::core {

// An object behind a kernel HANDLE; CloseHandle destroys it.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Gives the object a handle value that is never reused within the process,
// so a stale handle is refused rather than reaching another object.
HANDLE InsertHandle(std::unique_ptr<KernelObject> object);

// The one module of the program: what GetModuleHandleW(nullptr) answers.
HMODULE ProgramModule();
// A module argument naming the program: its handle, or null where Windows
// takes null to mean the program's own module.
bool IsProgramModuleOrNull(HMODULE module);

// File names on Linux are bytes, not text. These conversions keep every
// byte: a byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80..U+DCFF and turns back into the same byte, so a path read from the
// system and handed back (the module path as a shortcut target) names the
// same file.
std::u16string Utf16FromPath(std::string_view path);
std::string PathFromUtf16(std::u16string_view text);

}  // namespace platform::core
