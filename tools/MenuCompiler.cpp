/*
 * Turns an indented text description into the bytes of a menu template in three passes driven by
 * Run. Split cuts the text into lines with their number and indentation, Level recurses over those
 * lines to build a tree of Item, and Write walks the tree to emit it as 16-bit words. Split has to
 * be finished before Level starts, because Level moves next_ through lines_ and holds references
 * into it. The first error ends the work: Fail stores the message and its false is passed up
 * unchanged. The output is assigned only after the whole description has parsed, so a failed call
 * leaves it untouched.
 */
#include "tools/MenuCompiler.h"

#include <cstdint>
#include <memory>

#include "platform/utf.h"

namespace {

constexpr std::uint16_t kPopup = 0x10;
constexpr std::uint16_t kEnd = 0x80;
// The top level counts as depth 0 and the test is "greater than", so 17 levels are accepted; this
// bounds the recursion of both Level and Write.
constexpr int kMaxDepth = 16;

// A separator is an Item left at its defaults; no command can look like it, since id 0 is refused.
struct Item {
  bool popup = false;
  std::uint16_t id = 0;
  std::u16string text;
  std::vector<Item> items;
};

// body is a view into the text given to Run, which must therefore outlive the lines. number starts
// at 1 and counts skipped lines too, so messages match the file.
struct Line {
  int number = 0;
  size_t indent = 0;
  std::string_view body;
};

// Menu texts must be UTF-8; anything else is refused rather than replaced.
bool Utf16FromUtf8(std::string_view in, std::u16string& out) {
  if (!platform::IsValidUtf8(in)) return false;
  out += platform::Utf8ToUtf16(in);
  return true;
}

class Compiler {
 public:
  explicit Compiler(std::string& error) : error_(error) {}

  bool Split(std::string_view text) {
    int number = 0;
    while (!text.empty()) {
      ++number;
      size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      // A last line without a newline gives npos: the line takes all the rest and text becomes
      // empty, which ends the loop.
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const size_t indent = line.find_first_not_of(' ');
      if (indent == std::string_view::npos || line[indent] == '#') continue;
      if (line[indent] == '\t') return Fail(number, "indent with spaces, not tabs");
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
      lines_.push_back(Line{number, indent, line.substr(indent)});
    }
    return true;
  }

  // The items of one level: the lines from next_ on that stand at the
  // level's indentation, each popup with the more indented lines after it.
  bool Level(size_t indent, int depth, std::vector<Item>& items) {
    // next_ is a valid index here: Run has refused an empty list, and the recursive call comes
    // after the check for a following line.
    if (depth > kMaxDepth) return Fail(lines_[next_].number, "menus nested too deep");
    while (next_ < lines_.size() && lines_[next_].indent >= indent) {
      const Line& line = lines_[next_];
      // With a popup at 0 and its items at 4, a line at 2 ends the inner level and is then refused
      // here by the outer one.
      if (line.indent != indent) return Fail(line.number, "unexpected indentation");
      // Moved on before the recursion, so that next_ stands at the popup's first item.
      ++next_;
      Item item;
      if (!ParseItem(line, item)) return false;
      if (item.popup) {
        if (next_ == lines_.size() || lines_[next_].indent <= indent) return Fail(line.number, "a popup without items");
        if (!Level(lines_[next_].indent, depth + 1, item.items)) return false;
      }
      items.push_back(std::move(item));
    }
    return true;
  }

  bool Run(std::string_view text, std::vector<unsigned char>& out) {
    if (!Split(text)) return false;
    if (lines_.empty()) return Fail(0, "the menu has no items");
    std::vector<Item> top;
    if (!Level(lines_[0].indent, 0, top)) return false;
    // The top level stops early only at a line with less indentation than the first one.
    if (next_ != lines_.size()) return Fail(lines_[next_].number, "indented less than the first item");
    out = {0, 0, 0, 0};  // version 0, items right after the header
    Write(top, out);
    return true;
  }

 private:
  bool Fail(int line, const std::string& message) {
    error_ = (line ? "line " + std::to_string(line) + ": " : std::string()) + message;
    return false;
  }

  bool Quoted(const Line& line, std::string_view text, std::u16string& out) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
      return Fail(line.number, "text in quotes expected");
    std::string value;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      // The bound on i + 2 keeps an escape from using up the closing quote: in "a\" the backslash
      // stands just before the last character, so it is refused below.
      if (text[i] == '\\' && i + 2 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
        value += text[++i];
      } else if (text[i] == '"' || text[i] == '\\') {
        return Fail(line.number, "write \\\" and \\\\ inside quotes");
      } else {
        value += text[i];
      }
    }
    if (!Utf16FromUtf8(value, out)) return Fail(line.number, "text is not UTF-8");
    return true;
  }

  bool ParseItem(const Line& line, Item& item) {
    std::string_view body = line.body;
    if (body == "SEPARATOR") return true;
    if (body.substr(0, 6) == "POPUP ") {
      item.popup = true;
      // Split has removed trailing blanks, so a body that still begins with "POPUP " has something
      // after the blank and the search cannot come back empty; the same holds for the text after
      // an id.
      return Quoted(line, body.substr(body.find_first_not_of(' ', 6)), item.text);
    }
    size_t digits = 0;
    unsigned long id = 0;
    // Stopping once id passes 0xFFFF keeps a long run of digits from overflowing it.
    while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9' && id <= 0xFFFF)
      id = id * 10 + static_cast<unsigned long>(body[digits++] - '0');
    if (digits == 0 || digits == body.size() || body[digits] != ' ')
      return Fail(line.number, "POPUP \"text\", SEPARATOR or \"ID text\" expected");
    if (id == 0 || id > 0xFFFF) return Fail(line.number, "command ids run from 1 to 65535");
    item.id = static_cast<std::uint16_t>(id);
    std::string_view text = body.substr(body.find_first_not_of(' ', digits));
    if (text.front() == '"') return Quoted(line, text, item.text);
    if (!Utf16FromUtf8(text, item.text)) return Fail(line.number, "text is not UTF-8");
    return true;
  }

  // Low byte first: 40006 is 0x9C46 and is written as 46 9C.
  static void Word(std::vector<unsigned char>& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
  }

  static void Write(const std::vector<Item>& items, std::vector<unsigned char>& out) {
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      // The end flag marks the last item of its own level only, and a popup has no id word. A lone
      // popup without text holding 40006 and 40007 starts with 90 00 00 00; its items then begin
      // with 00 00 46 9C and 80 00 47 9C.
      Word(out, static_cast<std::uint16_t>((item.popup ? kPopup : 0) | (i + 1 == items.size() ? kEnd : 0)));
      if (!item.popup) Word(out, item.id);
      for (char16_t c : item.text) Word(out, c);
      Word(out, 0);
      if (item.popup) Write(item.items, out);
    }
  }

  std::string& error_;
  std::vector<Line> lines_;
  size_t next_ = 0;
};

}  // namespace

bool CompileMenu(std::string_view description, std::vector<unsigned char>& out, std::string& error) {
  return Compiler(error).Run(description, out);
}
