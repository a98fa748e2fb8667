// Last-error value, kernel handles, the program's module and its path.
#include "platform/core/Kernel.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/utf.h"

namespace platform::core {
namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

struct HandleTable {
  std::mutex lock;
  std::uintptr_t next = 4;
  std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> objects;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// The number has no meaning beyond being fixed and non-null; it is the base
// address Windows programs traditionally load at, which makes it easy to
// recognise in a debugger.
constexpr std::uintptr_t kProgramModule = 0x400000;

}  // namespace

HANDLE InsertHandle(std::unique_ptr<KernelObject> object) {
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  auto handle = reinterpret_cast<HANDLE>(table.next);
  table.next += 4;
  table.objects.emplace(handle, std::move(object));
  return handle;
}

HMODULE ProgramModule() { return reinterpret_cast<HMODULE>(kProgramModule); }

bool IsProgramModuleOrNull(HMODULE module) { return module == nullptr || module == ProgramModule(); }

std::u16string Utf16FromPath(std::string_view path) {
  std::u16string out;
  out.reserve(path.size());
  const char* at = path.data();
  ForEachCodePoint(path, NextUtf8, [&](DecodedCodePoint c) {
    if (c.valid) {
      AppendUtf16(out, c.value);
    } else {
      for (size_t k = 0; k < c.length; ++k) out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(at[k]));
    }
    at += c.length;
    return true;
  });
  return out;
}

std::string PathFromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  const char16_t* at = text.data();
  ForEachCodePoint(text, NextUtf16, [&](DecodedCodePoint c) {
    if (!c.valid && *at >= 0xDC80 && *at <= 0xDCFF) {
      out += static_cast<char>(*at - 0xDC00);
    } else {
      AppendUtf8(out, c.value);
    }
    at += c.length;
    return true;
  });
  return out;
}

}  // namespace platform::core

using platform::core::Handles;

DWORD GetLastError() { return platform::core::t_lastError; }

void SetLastError(DWORD error) { platform::core::t_lastError = error; }

BOOL CloseHandle(HANDLE handle) {
  std::unique_ptr<platform::core::KernelObject> doomed;
  {
    auto& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(handle);
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    doomed = std::move(it->second);
    table.objects.erase(it);
  }
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName == nullptr) return platform::core::ProgramModule();
  // The program loads no other modules it could name.
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (!platform::core::IsProgramModuleOrNull(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::string target(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", target.data(), target.size());
    if (n < 0) {
      SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
      return 0;
    }
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      break;
    }
    target.resize(target.size() * 2);
  }
  std::u16string path = platform::core::Utf16FromPath(target);
  if (buffer == nullptr && size > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (path.size() < size) {
    std::memcpy(buffer, path.data(), path.size() * sizeof(WCHAR));
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
  }
  // Windows truncates to size - 1 units plus the terminator and answers size.
  if (size > 0) {
    std::memcpy(buffer, path.data(), (size - 1) * sizeof(WCHAR));
    buffer[size - 1] = 0;
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

// The process ends at once: no static destructors and no exit handlers run,
// as on Windows, where the windows of the process go with it.
void ExitProcess(UINT exitCode) { _exit(static_cast<int>(exitCode)); }
