// The stand-in browser's record of what its host did and answered: one line
// per event, call or answer, appended to the file named by the environment
// variable MC_BROWSER_LOG (UTF-8). Lines start with the number of the browser
// object they concern (1 for the first created in the process; 0 for the
// module), so a test can tell the overlay's browser from the play window's.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

void Log(int browser, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string Utf8(const wchar_t* text);
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);
// An HRESULT as the log writes it: S_OK, S_FALSE or hexadecimal.
std::string Result(HRESULT hr);
// A rectangle as the log writes it: left,top,right,bottom.
std::string Rect(const RECT& r);

}  // namespace standin
