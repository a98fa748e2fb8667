// Command lines between the two systems: a Windows command line split into
// its program and arguments, and those written back as the Exec key of a
// freedesktop.org desktop entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::core {

// Splits a command line the way a Windows program receives it. The program
// name (first element) ends at the first blank outside quotes, and its quotes
// only group; backslashes in it are plain characters. The arguments follow the
// C run-time's rules: quotes group, "" inside quotes is a quote, 2n
// backslashes before a quote give n backslashes and the quote delimits, 2n+1
// give n and a literal quote, other backslashes are literal. An unclosed quote
// runs to the end. Blanks are spaces and tabs.
std::vector<std::u16string> SplitWindowsCommandLine(std::u16string_view line);

// One argument as the Exec key of a desktop entry holds it in the file: quoted
// when it contains a reserved character (or is empty), with the quote, the
// backquote, the dollar sign and the backslash escaped inside the quotes, %
// doubled, and then the file's own escapes for backslash, tab, newline and
// carriage return applied on top. Arguments must
// be UTF-8 without other control characters; nothing is answered otherwise.
std::optional<std::string> ExecArgument(std::string_view argument);

// The whole Exec value for a program and its arguments; nothing when an
// argument cannot be written or there is no program.
std::optional<std::string> ExecValue(const std::vector<std::string>& argv);

// A desktop entry that starts argv when a user logs on, named name.
std::optional<std::string> AutostartEntry(std::string_view name, const std::vector<std::string>& argv);

// The file name of the entry for a value name: the name's UTF-8 with '%',
// '/', '\', control characters and a leading '.' written as %XX, so that
// different names give different files, then ".desktop". Nothing for an
// empty name or one too long for a file name.
std::optional<std::string> EntryFileName(std::string_view utf8Name);

}  // namespace platform::core
