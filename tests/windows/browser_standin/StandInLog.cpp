/*
 * Formats numbered lines and appends them to a log file, with helpers that turn wide text, results
 * and rectangles into the text those lines carry. The path is looked up at the first Log call and
 * kept, so later changes to the environment have no effect.
 */
#include "StandInLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdio>
#include <cstdlib>

namespace standin {

namespace {

std::wstring LogPath() {
  wchar_t path[MAX_PATH * 2] = {};
  const DWORD n = ::GetEnvironmentVariableW(L"MC_BROWSER_LOG", path, MAX_PATH * 2);
  // Zero means unset or empty, and a value too long for the buffer returns the size needed. Both
  // give an empty path, which turns logging off.
  return n > 0 && n < MAX_PATH * 2 ? std::wstring(path, n) : std::wstring();
}

}  // namespace

void Log(int browser, const char* format, ...) {
  static const std::wstring path = LogPath();
  if (path.empty()) return;
  char text[4096];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 4095 characters plus the terminator.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  const std::string line = std::to_string(browser) + " " + text + "\n";
  // Opened for every line, so that a test reads whole lines and the record
  // survives a process that ends abruptly.
  HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::CloseHandle(file);
}

std::string Utf8(const wchar_t* text) {
  if (!text || !*text) return std::string();
  // With length -1 the count includes the terminator: L"ab" gives 3, the string gets size 2, and
  // the second call's terminator lands on the string's own.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string Utf8(const std::wstring& text) { return Utf8(text.c_str()); }

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // An explicit length is passed, so no terminator is counted here.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Result(HRESULT hr) {
  if (hr == S_OK) return "S_OK";
  if (hr == S_FALSE) return "S_FALSE";
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

std::string Rect(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof(text), "%ld,%ld,%ld,%ld", static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
  return text;
}

}  // namespace standin
