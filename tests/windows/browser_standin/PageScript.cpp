/*
 * Turns script text into pages and per-browser actions. Read loads the file named by the
 * environment and passes its complete lines to Parse, which sorts them by their first word; Find
 * and ActionsOf then answer with copies. Each Read builds a new script from the whole file, so
 * nothing carries over from an earlier reading.
 */
#include "PageScript.h"

#include <windows.h>

#include <sstream>

#include "StandInLog.h"

namespace standin {

namespace {

// Takes what is left of the line after the words already extracted, so titles and arguments may
// contain spaces. The carriage return of a CRLF line is cut as well.
std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in >> std::ws, rest);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
  return rest;
}

}  // namespace

PageScript PageScript::Read() {
  wchar_t path[MAX_PATH * 2] = {};
  const DWORD n = ::GetEnvironmentVariableW(L"MC_BROWSER_SCRIPT", path, MAX_PATH * 2);
  // The call returns 0 for an unset variable and the needed size for a buffer that is too small.
  // Both give an empty script, as does a file that cannot be opened.
  if (n == 0 || n >= MAX_PATH * 2) return PageScript();
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return PageScript();
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  ::CloseHandle(file);
  // A line still being written is left for the next reading.
  const std::size_t end = text.rfind('\n');
  // In "page a T\npage b" the last newline is at index 8, so the first 9 characters are parsed and
  // "page b" waits. A text without a newline gives an empty script.
  return Parse(end == std::string::npos ? std::string() : text.substr(0, end + 1));
}

PageScript PageScript::Parse(const std::string& text) {
  PageScript script;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind.empty() || kind[0] == '#') continue;
    if (kind == "page") {
      std::string url;
      in >> url;
      script.Define(Wide(url)).page.title = Wide(Rest(in));
    } else if (kind == "frame") {
      std::string url, frame;
      in >> url >> frame;
      script.Define(Wide(url)).page.frames.push_back(Wide(frame));
    } else if (kind == "do") {
      Action action;
      in >> action.browser >> action.verb;
      action.argument = Wide(Rest(in));
      script.actions_.push_back(action);
    } else {
      Log(0, "script: unknown line \"%s\"", line.c_str());
    }
  }
  return script;
}

// Finds or creates the entry for a URL, so its page and frame lines may come in either order. The
// reference holds only until the next entry is added.
PageScript::Entry& PageScript::Define(const std::wstring& url) {
  for (Entry& entry : pages_)
    if (entry.url == url) return entry;
  pages_.push_back(Entry{url, Page{}});
  return pages_.back();
}

Page PageScript::Find(const std::wstring& url) const {
  for (const Entry& entry : pages_)
    if (entry.url == url) return entry.page;
  return Page{};
}

std::vector<Action> PageScript::ActionsOf(int browser) const {
  std::vector<Action> out;
  for (const Action& action : actions_)
    if (action.browser == browser) out.push_back(action);
  return out;
}

}  // namespace standin
