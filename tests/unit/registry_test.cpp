// The Run key as the XDG autostart folder, Windows command lines and the
// Exec lines of desktop entries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopEntryReader.h"
#include "platform/core/DesktopEntry.h"
#include "TestEnvironment.h"
#include "platform/utf.h"
#include "platform/winreg.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kRun = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// A file that cannot be opened reads as an empty string, so a missing entry shows up as a failed
// comparison.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Directory order is unspecified, hence the sort. Files and folders of every name are listed, so a
// leftover temporary file would be noticed; a missing folder throws.
std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

LSTATUS SetString(HKEY key, const char16_t* name, std::u16string_view text) {
  // A string_view need not end in a NUL, but the registry data must. The copy guarantees one
  // behind the text.
  std::u16string data(text);
  // The size is in bytes and includes the terminator: "/opt/mc" has 7 characters, so (7 + 1) * 2 =
  // 16.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * 2));
}

TEST(WindowsCommandLine, SplitsAsTheRunTimeDoes) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> args;
  };
  // After the program name, backslashes are special only before a quote. Pairs become one
  // backslash each, and an odd one left over makes the quote a plain character: three and a quote
  // give one backslash and a literal quote, while four and a quote give two backslashes and open a
  // quoted part. Inside quotes, a doubled quote stands for one.
  const Case cases[] = {
      {u"/opt/mc/microclient", {u"/opt/mc/microclient"}},
      {u"\"/opt/micro client/microclient\"", {u"/opt/micro client/microclient"}},
      // Unquoted, the program ends at the first blank.
      {u"/opt/micro client/microclient", {u"/opt/micro", u"client/microclient"}},
      {u"\"C:\\Program Files\\mc.exe\" -x", {u"C:\\Program Files\\mc.exe", u"-x"}},
      // Backslashes in the program name are plain characters, even before a quote.
      {u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},
      {u"  p\t\"a b c\" d e", {u"p", u"a b c", u"d", u"e"}},
      {u"p \"ab\\\"c\" \"\\\\\" d", {u"p", u"ab\"c", u"\\", u"d"}},
      {u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
      {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
      {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
      {u"p \"unclosed arg", {u"p", u"unclosed arg"}},
      {u"p \"\"", {u"p", u""}},
      {u"", {}},
      {u"   ", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::core::SplitWindowsCommandLine(c.line), c.args) << platform::Utf16ToUtf8(c.line);
}

TEST(DesktopEntryExec, QuotesAndEscapesAsTheSpecificationSays) {
  struct Case {
    std::vector<std::string> argv;
    const char* exec;  // null: cannot be written
  };
  // Two layers of escaping add up. Quoting puts a backslash before a quote, backtick, dollar or
  // backslash, and the entry's string format then doubles every backslash. One backslash in a path
  // thus becomes two and then four in the file. A percent sign is doubled because Exec uses it for
  // field codes.
  const Case cases[] = {
      {{"/opt/mc/microclient"}, "/opt/mc/microclient"},
      {{"/opt/micro client/microclient"}, "\"/opt/micro client/microclient\""},
      {{"/opt/100%/mc"}, "/opt/100%%/mc"},
      {{"/opt/100% sure/mc"}, "\"/opt/100%% sure/mc\""},
      {{"/opt/say \"hi\"/mc"}, "\"/opt/say \\\\\"hi\\\\\"/mc\""},
      {{"/opt/$HOME/mc"}, "\"/opt/\\\\$HOME/mc\""},
      {{"/opt/back\\slash/mc"}, "\"/opt/back\\\\\\\\slash/mc\""},
      {{"/opt/`id`/mc"}, "\"/opt/\\\\`id\\\\`/mc\""},
      {{"/opt/it's;(a)&b|c>d<e~f*g?h#i/mc"}, "\"/opt/it's;(a)&b|c>d<e~f*g?h#i/mc\""},
      {{"/opt/tab\there"}, "\"/opt/tab\\there\""},
      {{"/opt/新建 文件夹/mc"}, "\"/opt/新建 文件夹/mc\""},
      {{"/opt/mc", "--flag=1", ""}, "/opt/mc --flag=1 \"\""},
      {{"/opt/\x01/mc"}, nullptr},
      {{"/opt/\xff/mc"}, nullptr},
      {{""}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    // The last case has no arguments at all, so argv[0] may not be read for its label.
    const std::string label = c.argv.empty() ? "(none)" : c.argv[0];
    const std::optional<std::string> exec = platform::core::ExecValue(c.argv);
    // Refused are a control character, bytes that are not UTF-8, an empty program name and an
    // empty list. An empty argument after the program is fine and is written as a quoted empty
    // string.
    if (c.exec == nullptr) {
      EXPECT_FALSE(exec) << label;
      continue;
    }
    ASSERT_TRUE(exec) << label;
    EXPECT_EQ(*exec, c.exec) << label;
    // A desktop reads back exactly the arguments that were written.
    const std::optional<std::string> entry = platform::core::AutostartEntry("TEST", c.argv);
    ASSERT_TRUE(entry) << label;
    EXPECT_EQ(ReadExecArguments(*entry), c.argv) << *entry;
  }
}

// Characters unfit for a file name become % and two hex digits. The percent sign is encoded as
// well, or "a/b" and "a%2Fb" would share one file. A dot is encoded only at the start, where it
// would hide the file.
TEST(DesktopEntryName, NamesDifferentValuesDifferently) {
  EXPECT_EQ(platform::core::EntryFileName("TEST"), "TEST.desktop");
  EXPECT_EQ(platform::core::EntryFileName("a/b"), "a%2Fb.desktop");
  EXPECT_EQ(platform::core::EntryFileName("a%2Fb"), "a%252Fb.desktop");
  EXPECT_EQ(platform::core::EntryFileName(".hidden"), "%2Ehidden.desktop");
  EXPECT_EQ(platform::core::EntryFileName(".."), "%2E..desktop");
  EXPECT_EQ(platform::core::EntryFileName("a\\b\n"), "a%5Cb%0A.desktop");
  EXPECT_FALSE(platform::core::EntryFileName(""));
  // 300 characters are more than the 255 bytes Linux file systems commonly allow for a name.
  EXPECT_FALSE(platform::core::EntryFileName(std::string(300, 'x')));
}

// A configuration folder whose autostart folder does not exist yet.
class RunKeyTest : public ::testing::Test {
 protected:
  // Only the configuration folder is made here, so a test can tell whether opening the key created
  // the autostart folder.
  void SetUp() override { fs::create_directories(fs::path(folder_.path()) / "xdg"); }

  fs::path Autostart() const { return fs::path(folder_.path()) / "xdg" / "autostart"; }

  // Must stay declared before dirs_, whose initialiser uses its path; members are initialised in
  // order of declaration.
  TempFolder folder_;
  // The relative entry must be skipped, which makes the temporary folder the first usable one. The
  // system's own folder comes last and must not be written.
  ScopedEnv dirs_{"XDG_CONFIG_DIRS", "relative/is/ignored:" + folder_.path() + "/xdg:/etc/xdg"};
};

TEST_F(RunKeyTest, WritesTheValueAsAnAutostartEntry) {
  HKEY key = nullptr;
  // Key names are case-insensitive, as in the registry.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\microsoft\\windows\\currentversion\\RUN", 0,
                          KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key),
            ERROR_SUCCESS);
  ASSERT_NE(key, nullptr);
  // Opening with write access already creates the folder, before any value is set.
  EXPECT_TRUE(fs::is_directory(Autostart()));

  const std::string program = folder_.path() + "/micro client/microclient";
  // The path contains a blank. Without the quotes the command line would split there into two
  // arguments.
  const std::u16string data = u"\"" + platform::Utf8ToUtf16(program) + u"\"";
  ASSERT_EQ(SetString(key, u"TEST", data), ERROR_SUCCESS);
  const std::string first = ReadFile(Autostart() / "TEST.desktop");
  EXPECT_EQ(first, "[Desktop Entry]\nType=Application\nName=TEST\nExec=\"" + program + "\"\n");
  EXPECT_EQ(ReadExecArguments(first), std::vector<std::string>{program});
  struct stat st {};
  ASSERT_EQ(stat((Autostart() / "TEST.desktop").c_str(), &st), 0);
  // The mask drops the file type bits. What remains lets the owner write and everyone read.
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // Written twice, the same file; nothing else is left in the folder.
  ASSERT_EQ(SetString(key, u"TEST", data), ERROR_SUCCESS);
  EXPECT_EQ(ReadFile(Autostart() / "TEST.desktop"), first);
  EXPECT_EQ(FolderNames(Autostart()), std::vector<std::string>{"TEST.desktop"});

  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is recognised as invalid, both when closed again and when used for a write.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetString(key, u"TEST", data), ERROR_INVALID_HANDLE);
}

TEST_F(RunKeyTest, RefusesValuesThatAreNoCommandLine) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key), ERROR_SUCCESS);
  const char16_t text[] = u"/opt/mc";
  const auto* bytes = reinterpret_cast<const BYTE*>(text);
  // Four bytes, a whole number of characters, so the missing terminator is the only thing wrong
  // with it.
  const char16_t noNul[] = {u'/', u'x'};
  // 0xD800 is the first half of a surrogate pair, and the x after it is no second half, so the
  // text has no UTF-8 form.
  const char16_t lone[] = {u'/', 0xD800, u'x', 0};
  struct Case {
    const char* what;
    const char16_t* name;
    DWORD type;
    const BYTE* data;
    DWORD size;
  };
  // Each row breaks one rule. Seven bytes are no whole number of 2-byte characters; the number
  // type comes with its proper four bytes, so the type alone is wrong; the blanks are terminated
  // correctly but hold no program to run.
  const Case cases[] = {
      {"odd size", u"TEST", REG_SZ, bytes, 7},
      {"no NUL", u"TEST", REG_SZ, reinterpret_cast<const BYTE*>(noNul), sizeof noNul},
      {"not a string", u"TEST", 4 /*REG_DWORD*/, bytes, 4},
      {"no data", u"TEST", REG_SZ, nullptr, 0},
      {"empty command", u"TEST", REG_SZ, bytes, 0},
      {"only blanks", u"TEST", REG_SZ, reinterpret_cast<const BYTE*>(u"  "), 6},
      {"unpaired surrogate", u"TEST", REG_SZ, reinterpret_cast<const BYTE*>(lone), sizeof lone},
      {"default value", u"", REG_SZ, bytes, sizeof text},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data, c.size), ERROR_INVALID_PARAMETER) << c.what;
  EXPECT_EQ(FolderNames(Autostart()), std::vector<std::string>{});
  // The third argument is reserved and must be 0; the rest of this call is valid.
  EXPECT_EQ(RegSetValueExW(key, u"TEST", 1, REG_SZ, bytes, sizeof text), ERROR_INVALID_PARAMETER);

  // A name that is no plain file name still names its own file.
  ASSERT_EQ(SetString(key, u"../evil", u"/opt/mc"), ERROR_SUCCESS);
  // The leading dot and the slash are encoded, so the name cannot lead out of the autostart
  // folder.
  EXPECT_EQ(FolderNames(Autostart()), std::vector<std::string>{"%2E.%2Fevil.desktop"});
  RegCloseKey(key);
}

TEST_F(RunKeyTest, FailedWriteLeavesNoFile) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // A folder in the entry's place cannot be replaced by a file.
  fs::create_directories(Autostart() / "TEST.desktop" / "inside");
  // The error may differ, so only success is ruled out. The listing after it also shows that no
  // half-written file stays beside the folder.
  EXPECT_NE(SetString(key, u"TEST", u"/opt/mc"), ERROR_SUCCESS);
  EXPECT_EQ(FolderNames(Autostart()), std::vector<std::string>{"TEST.desktop"});
  EXPECT_TRUE(fs::is_directory(Autostart() / "TEST.desktop"));
  RegCloseKey(key);
}

TEST_F(RunKeyTest, OtherKeysDoNotExist) {
  // Starts as a non-null value, so the null check below proves that a failed open resets the
  // handle.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
  // HKEY_CURRENT_USER
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x80000001), kRun, 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
  // A root that is no known key is a bad handle, while HKEY_CURRENT_USER above is known but has no
  // such key here.
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x1234), kRun, 0, KEY_ALL_ACCESS, &key), ERROR_INVALID_HANDLE);
  // All the opens above asked for full access, yet a failed one must not leave the folder behind.
  EXPECT_FALSE(fs::exists(Autostart()));
}

TEST_F(RunKeyTest, ReadOnlyKeyRefusesWrites) {
  HKEY key = nullptr;
  // Reading needs no right to write, and creates nothing.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  // The rights given at opening stay with the handle, so the write is refused even though the
  // folder could be created.
  EXPECT_EQ(SetString(key, u"TEST", u"/opt/mc"), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(fs::exists(Autostart()));
  RegCloseKey(key);
}

TEST(RunKey, OpenForWritingFailsWhereTheFolderCannotBeMade) {
  TempFolder folder;
  // A regular file where the configuration folder should be: nobody, not
  // even root, can make a folder inside it.
  std::ofstream(folder.path() + "/file") << "x";
  ScopedEnv dirs("XDG_CONFIG_DIRS", folder.path() + "/file");
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(key, nullptr);
  // Hides the first setting. Here the configuration folder itself is missing, and opening the key
  // does not build it.
  ScopedEnv missing("XDG_CONFIG_DIRS", folder.path() + "/missing/xdg");
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
}

TEST(RunKey, OpenForWritingFailsWithoutTheRightToWrite) {
  // Root may write everywhere; the case above covers it.
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  TempFolder folder;
  fs::create_directories(folder.path() + "/xdg/autostart");
  // Read and execute without write: the folders can be entered and listed, but nothing can be
  // created in them.
  fs::permissions(folder.path() + "/xdg/autostart", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(folder.path() + "/xdg", fs::perms::owner_read | fs::perms::owner_exec);
  ScopedEnv dirs("XDG_CONFIG_DIRS", folder.path() + "/xdg");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  // Write permission has to come back before the temporary folder goes, since entries cannot be
  // removed from a folder without it.
  fs::permissions(folder.path() + "/xdg", fs::perms::owner_all);
  fs::permissions(folder.path() + "/xdg/autostart", fs::perms::owner_all);
}

}  // namespace
