// FindResourceW and friends over the compiled-in table and a test table.
#include <gtest/gtest.h>

#include <string>

#include "platform/resources.h"
#include "platform/win32.h"

namespace {

const unsigned char kXml[] = "<microClient/>";
const unsigned char kZip[] = "PK";
// Starts with a zero byte, so any check that treats the data as a C string would see it as empty.
const unsigned char kIcon[] = {0, 0, 1, 0};
const unsigned char kNamed[] = "named";

// Type and name are each given either as a string or, where the string is null, as the number
// beside it. The sizes of the string literals leave out the terminating NUL; kIcon is a plain byte
// array and counts in full.
const platform::ResourceEntry kEntries[] = {
    {u"xml", 0, nullptr, 104, 2052, kXml, sizeof(kXml) - 1},
    {u"ZIPRES", 0, nullptr, 101, 2052, kZip, sizeof(kZip) - 1},
    {nullptr, 14, nullptr, 103, 2052, kIcon, sizeof(kIcon)},
    {u"PNG", 0, u"Logo", 0, 2052, kNamed, sizeof(kNamed) - 1},
    {u"Été", 0, nullptr, 1, 2052, kNamed, sizeof(kNamed) - 1},
};
const platform::ResourceTable kTable{kEntries, std::size(kEntries)};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::OverrideResources(&kTable); }
  // Puts the linked table back, so tests outside this fixture don't search kTable.
  void TearDown() override { platform::OverrideResources(nullptr); }
};

// Takes the length from SizeofResource, not from a terminator, so the four bytes of kIcon come
// back whole. The handle must be a found one: callers assert that first.
std::string Bytes(HRSRC resource) {
  HMODULE module = GetModuleHandleW(nullptr);
  const void* data = LockResource(LoadResource(module, resource));
  return std::string(static_cast<const char*>(data), SizeofResource(module, resource));
}

// Each case gives the bytes expected or the error expected. The error tells which step failed: 105
// with "xml" has a known type but no such name, while "xm" matches no type at all.
TEST_F(ResourcesTest, LookupByNumberAndName) {
  HMODULE module = GetModuleHandleW(nullptr);
  struct Case {
    LPCWSTR name;
    LPCWSTR type;
    std::string bytes;
    DWORD error;  // not found when not 0
  } cases[] = {
      {MAKEINTRESOURCEW(104), u"xml", "<microClient/>", 0},
      {MAKEINTRESOURCEW(104), u"XML", "<microClient/>", 0},
      {MAKEINTRESOURCEW(101), u"zipres", "PK", 0},
      {u"#104", u"Xml", "<microClient/>", 0},
      {MAKEINTRESOURCEW(103), RT_GROUP_ICON, std::string("\0\0\1\0", 4), 0},
      {u"#103", u"#14", std::string("\0\0\1\0", 4), 0},
      {u"LOGO", u"png", "named", 0},
      {u"logo", u"PNG", "named", 0},
      {MAKEINTRESOURCEW(1), u"Été", "named", 0},
      // Only ASCII letters fold; "É" and "é" differ.
      {MAKEINTRESOURCEW(1), u"éTé", "", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {MAKEINTRESOURCEW(105), u"xml", "", ERROR_RESOURCE_NAME_NOT_FOUND},
      {u"Logo2", u"PNG", "", ERROR_RESOURCE_NAME_NOT_FOUND},
      {MAKEINTRESOURCEW(104), u"xm", "", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {MAKEINTRESOURCEW(104), MAKEINTRESOURCEW(23), "", ERROR_RESOURCE_TYPE_NOT_FOUND},
      // A number does not match a string of its digits.
      {u"104", u"xml", "", ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // A null module stands for the executable itself, so both handles must give the same result.
    for (HMODULE m : {module, static_cast<HMODULE>(nullptr)}) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << (m ? " module" : " null module"));
      // Clears the code left by the previous lookup, which could otherwise satisfy the error check
      // below.
      SetLastError(0);
      HRSRC found = FindResourceW(m, c.name, c.type);
      if (c.error != 0) {
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        continue;
      }
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(Bytes(found), c.bytes);
    }
  }
}

TEST_F(ResourcesTest, OtherModulesHaveNone) {
  EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(0x1234), MAKEINTRESOURCEW(104), u"xml"), nullptr);
  // A handle that is known to be good, so the null from the next load can only come from the
  // foreign module.
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(104), u"xml");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(LoadResource(reinterpret_cast<HMODULE>(0x1234), found), nullptr);
  EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(0x10)), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(0x10)), 0u);
}

// The test executable links a generated table; it is what FindResourceW reads
// once the override is gone.
TEST(LinkedResources, GeneratedTableIsUsed) {
  // Repeated here so the test holds whatever ran before it.
  platform::OverrideResources(nullptr);
  EXPECT_GT(platform::LinkedResources().count, 0u);
  HRSRC config = FindResourceW(nullptr, MAKEINTRESOURCEW(104), u"XML");
  ASSERT_NE(config, nullptr);
  EXPECT_GT(SizeofResource(nullptr, config), 0u);
}

}  // namespace
