/*
 * Splits a Windows command line into arguments and writes arguments back in the syntax of a
 * desktop entry. The splitter takes UTF-16 and stands apart. The writers take UTF-8 and build on
 * one another: AutostartEntry gets its Exec line from ExecValue, which calls ExecArgument for the
 * elements in turn. Failure travels up that path as an empty optional, so one argument that cannot
 * be written means no entry at all.
 */
#include "platform/core/DesktopEntry.h"

#include <cstdio>

#include "platform/utf.h"

namespace platform::core {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The cast keeps the bytes of multi-byte UTF-8 sequences, negative where char is signed, from
// comparing as less than 0x20.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// The escapes of a string value in the file, applied after quoting.
void AppendFileEscaped(std::string& out, char c) {
  switch (c) {
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default: out += c;
  }
}

bool NeedsQuotes(std::string_view argument) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  return argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
}

}  // namespace

std::vector<std::u16string> SplitWindowsCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // A blank line gives an empty list, not a list with an empty program name.
  if (i == line.size()) return args;

  std::u16string program;
  bool quoted = false;
  for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == u'"') {
      quoted = !quoted;
    } else {
      program += line[i];
    }
  }
  args.push_back(std::move(program));

  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::u16string arg;
    quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      if (line[i] == u'\\') {
        size_t backslashes = 0;
        while (i < line.size() && line[i] == u'\\') ++backslashes, ++i;
        if (i < line.size() && line[i] == u'"') {
          // Three backslashes before a quote give 3 / 2 = 1 backslash and, being odd, a literal
          // quote that is consumed here. After an even count the quote stays unread, and the next
          // turn of the loop takes it as a delimiter.
          arg.append(backslashes / 2, u'\\');
          if (backslashes % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(backslashes, u'\\');
        }
      } else if (line[i] == u'"') {
        // The doubled quote leaves quoted set, so "a""b" is the one argument a"b.
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    // Pushed even when empty, so that "" on the command line still counts as an argument.
    args.push_back(std::move(arg));
  }
  return args;
}

std::optional<std::string> ExecArgument(std::string_view argument) {
  // Desktop entries are UTF-8 throughout; a reader refuses a file with
  // anything else in it.
  if (!platform::IsValidUtf8(argument)) return std::nullopt;
  for (char c : argument)
    if (IsControl(c) && c != '\t' && c != '\n' && c != '\r') return std::nullopt;
  const bool quote = NeedsQuotes(argument);
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    // The added backslash goes through the file's escapes too: a dollar sign ends up as two
    // backslashes and the sign, a backslash as four backslashes.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) AppendFileEscaped(out, '\\');
    AppendFileEscaped(out, c);
  }
  if (quote) out += '"';
  return out;
}

std::optional<std::string> ExecValue(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return std::nullopt;
  std::string out;
  for (const std::string& arg : argv) {
    std::optional<std::string> written = ExecArgument(arg);
    if (!written) return std::nullopt;
    // ExecArgument writes an empty argument as a pair of quotes, so out is empty only before the
    // first element.
    if (!out.empty()) out += ' ';
    out += *written;
  }
  return out;
}

std::optional<std::string> AutostartEntry(std::string_view name, const std::vector<std::string>& argv) {
  std::optional<std::string> exec = ExecValue(argv);
  if (!exec || name.empty() || !platform::IsValidUtf8(name)) return std::nullopt;
  std::string escapedName;
  for (char c : name) {
    if (IsControl(c) && c != '\t' && c != '\n' && c != '\r') return std::nullopt;
    AppendFileEscaped(escapedName, c);
  }
  // A value that starts with a space keeps it only as the escape \s.
  if (escapedName.front() == ' ') escapedName.replace(0, 1, "\\s");
  return "[Desktop Entry]\nType=Application\nName=" + escapedName + "\nExec=" + *exec + "\n";
}

std::optional<std::string> EntryFileName(std::string_view utf8Name) {
  if (utf8Name.empty()) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < utf8Name.size(); ++i) {
    const char c = utf8Name[i];
    if (c == '%' || c == '/' || c == '\\' || IsControl(c) || (i == 0 && c == '.')) {
      char hex[4];
      // The percent sign is itself escaped, which keeps names apart: a/b becomes a%2Fb, and a%2Fb
      // becomes a%252Fb.
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  // The suffix counts towards the limit below, which leaves 192 bytes for the escaped name.
  out += ".desktop";
  // NAME_MAX, with room for the temporary name made beside it.
  if (out.size() > 200) return std::nullopt;
  return out;
}

}  // namespace platform::core
