/*
 * Checks the reading of skin archives and the packing of skin folders against each other. The
 * package tests build ZIP archives in memory with ZipWriter, some with false claims or altered
 * bytes, open them with CSkinPackage and look at what it finds, reads or refuses. Names are looked
 * up as wide strings and lead to a member index, or -1; content comes back through ReadFile, or
 * through ReadLayout with its stricter rules. The packer tests write a folder and an order list to
 * disk, run PackSkin and open the result with the same CSkinPackage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/SkinPacker.h"
#include "tools/ZipWriter.h"
#include "ui/SkinPackage.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Reads a little-endian value byte by byte, so the offset needs no alignment: 78 56 34 12 gives
// 0x12345678. The top byte is widened to unsigned before the shift, because it could reach the
// sign bit of an int.
std::uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Offset of the central directory record of member index in an archive
// without a comment, as ZipWriter lays it out.
size_t CentralRecord(const Bytes& zip, int index) {
  // Without a comment the end record is the last 22 bytes of the archive, and its field at offset
  // 16 holds the start of the central directory.
  size_t at = Get32(zip, zip.size() - 22 + 16);
  // A record is 46 fixed bytes followed by the name, whose length is stored at offsets 28 and 29.
  // For "login.xml" that is 46 + 9 = 55 bytes. Extra fields and member comments are not counted,
  // so the records must have none.
  for (int i = 0; i < index; ++i) at += 46 + (zip[at + 28] | (zip[at + 29] << 8));
  return at;
}

// Members keep the order of the list, so a position in the list is the index that Find is expected
// to return.
Bytes Archive(const std::vector<std::pair<std::string, std::string>>& members) {
  ZipWriter zip;
  for (const auto& [name, content] : members) EXPECT_TRUE(zip.Add(name, ToBytes(content)));
  return zip.Finish();
}

TEST(SkinPackageTest, FindsNamesInAnyLetterCaseAndWithBackslashes) {
  CSkinPackage package;
  ASSERT_TRUE(package.Open(Archive({{"kefu.png", "k"},
                                    {"PlayGameBg.png", "bg"},
                                    {"a/b", "ab"},
                                    {"q?.png", "q"},
                                    {"x[1]@.png", "x"}})));
  struct Case {
    const WCHAR* name;
    int index;
  };
  const Case cases[] = {
      {_T("PlayGameBg.png"), 1},
      {_T("PLAYGAMEBG.PNG"), 1},
      {_T("playgamebg.png"), 1},
      {_T("a\\b"), 2},
      {_T("A/B"), 2},
      {_T("q?.png"), 3},
      // Only letters fold: "[" and "@" differ from "{" and "`" by the case bit.
      {_T("X[1]@.PNG"), 4},
      {_T("x{1}@.png"), -1},
      {_T("x[1]`.png"), -1},
      // No folder is put in front of a name, and a near name is no match.
      {_T(".\\PlayGameBg.png"), -1},
      {_T("PlayGameBg.pn"), -1},
      {_T("PlayGameBg.png "), -1},
      {_T(""), -1},
      // A character outside ASCII is not found, not even where "?" stands.
      {_T("q\u00e9.png"), -1},
      {_T("q\u4e2d.png"), -1},
  };
  for (const Case& c : cases) {
    // Narrowed only to make the failure message printable; the lookup itself uses the wide name.
    const WString name(c.name);
    EXPECT_EQ(package.Find(c.name), c.index) << std::string(name.begin(), name.end());
  }
  // A null name is answered like an unknown one.
  EXPECT_EQ(package.Find(nullptr), -1);
}

TEST(SkinPackageTest, NamesOf256CharactersOrMoreAreNeverFound) {
  // The two names lie on either side of the limit: 255 characters can still be found, even in the
  // other letter case, while 256 cannot, although the spelling is exact.
  const std::string name255(255, 'n');
  const std::string name256(256, 'm');
  CSkinPackage package;
  ASSERT_TRUE(package.Open(Archive({{name255, "a"}, {name256, "b"}})));
  EXPECT_EQ(package.Find(WString(255, _T('N')).c_str()), 0);
  EXPECT_EQ(package.Find(WString(256, _T('m')).c_str()), -1);
  // The long name does not make the archive invalid. Its member stays in the directory and keeps
  // its index.
  EXPECT_EQ(package.GetName(1), name256);
}

TEST(SkinPackageTest, FirstMatchingMemberWins) {
  CSkinPackage package;
  ASSERT_TRUE(package.Open(Archive({{"other.xml", "o"}, {"Dup.png", "first"}, {"DUP.PNG", "second"}})));
  EXPECT_EQ(package.Find(_T("dup.png")), 1);
  // The exact spelling of the second member still leads to the first, so order decides and not the
  // better match. Reading by name below follows the same rule.
  EXPECT_EQ(package.Find(_T("DUP.PNG")), 1);
  Bytes out;
  ASSERT_TRUE(package.ReadFile(_T("DUP.PNG"), out));
  EXPECT_EQ(ToString(out), "first");
}

TEST(SkinPackageTest, ReadsStoredAndDeflatedMembers) {
  const std::string text = "<Window size=\"637,523\"></Window>\r\n";
  ZipWriter zip;
  ASSERT_TRUE(zip.Add("stored.xml", ToBytes(text), ZipWriter::kStored));
  ASSERT_TRUE(zip.Add("deflated.xml", ToBytes(text), ZipWriter::kDeflate));
  // A member of no bytes at all, for the difference between ReadFile and ReadLayout checked below.
  ASSERT_TRUE(zip.Add("empty.png", {}, ZipWriter::kStored));
  // Deflate packs long runs about a thousand to one, close to its limit.
  const Bytes zeros(1 << 20, 0);
  // One MiB of zeros shrinks to roughly a thousand bytes. A check that refuses sizes too large for
  // their packed data must still let this honest member through.
  ASSERT_TRUE(zip.Add("zeros.bmp", zeros));
  CSkinPackage package;
  ASSERT_TRUE(package.Open(zip.Finish()));
  ASSERT_EQ(package.GetCount(), 4);
  Bytes out;
  ASSERT_TRUE(package.ReadLayout(_T("stored.xml"), out));
  EXPECT_EQ(ToString(out), text);
  ASSERT_TRUE(package.ReadLayout(_T("DEFLATED.XML"), out));
  EXPECT_EQ(ToString(out), text);
  // An empty image member reads as nothing; only layouts must have content.
  out = ToBytes("stale");
  EXPECT_TRUE(package.ReadFile(_T("empty.png"), out));
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(package.ReadFile(_T("zeros.bmp"), out));
  EXPECT_EQ(out, zeros);
}

TEST(SkinPackageTest, LayoutsThatCannotBeReadAreRefused) {
  // These are the parts for the members below: nine bytes of valid layout with their checksum and
  // packed form, the same text with one byte more, and layouts exactly at and one byte over the
  // size limit.
  const Bytes good = ToBytes("<Window/>");
  const std::uint32_t goodCrc = ZipWriter::Crc32(good);
  const Bytes packed = ZipWriter::Deflate(good);
  Bytes longer = good;
  longer.push_back('!');
  const Bytes atLimit(CSkinPackage::kMaxLayoutSize, ' ');
  const Bytes overLimit(CSkinPackage::kMaxLayoutSize + 1, ' ');
  const Bytes garbage = ToBytes("\xff\xff\xff\xff this is not deflate data");

  ZipWriter zip;
  ASSERT_TRUE(zip.Add("good.xml", good));
  ASSERT_TRUE(zip.Add("empty.xml", {}));
  ASSERT_TRUE(zip.Add("atlimit.xml", atLimit));
  ASSERT_TRUE(zip.Add("overlimit.xml", overLimit));
  // AddRaw takes the method, the packed bytes, the checksum and the unpacked size separately,
  // which lets an archive state things that are not true of its data.
  ASSERT_TRUE(zip.AddRaw("corrupt.xml", ZipWriter::kDeflate, garbage, goodCrc, static_cast<std::uint32_t>(good.size())));
  // The data unpacks properly to the right size, so only the comparison of checksums can reveal
  // this member.
  ASSERT_TRUE(zip.AddRaw("badcrc.xml", ZipWriter::kDeflate, packed, goodCrc ^ 1, static_cast<std::uint32_t>(good.size())));
  // Claims 10 bytes where the data unpacks to 9, so the output ends too early.
  ASSERT_TRUE(zip.AddRaw("claimsmore.xml", ZipWriter::kDeflate, packed, goodCrc, static_cast<std::uint32_t>(good.size() + 1)));
  // The data unpacks to 10 bytes but claims 9, with the checksum of the first 9. A reader that
  // stopped at the claimed size would find the checksum correct, so it must also notice that the
  // stream goes on.
  ASSERT_TRUE(zip.AddRaw("claimsless.xml", ZipWriter::kDeflate, ZipWriter::Deflate(longer), goodCrc,
                         static_cast<std::uint32_t>(good.size())));
  // Dropping the last byte leaves a deflate stream without its proper end.
  const Bytes cut(packed.begin(), packed.end() - 1);
  ASSERT_TRUE(zip.AddRaw("cut.xml", ZipWriter::kDeflate, cut, goodCrc, static_cast<std::uint32_t>(good.size())));
  // A stored member is not packed, so its two sizes must agree; here they are 9 and 10.
  ASSERT_TRUE(zip.AddRaw("storedsize.xml", ZipWriter::kStored, good, goodCrc, static_cast<std::uint32_t>(good.size() + 1)));
  // Methods 0 (stored) and 8 (deflate) are the ones read. Good deflate data under another method
  // number is still refused.
  ASSERT_TRUE(zip.AddRaw("method12.xml", 12, packed, goodCrc, static_cast<std::uint32_t>(good.size())));
  // A few bytes that claim to inflate to 60 MiB cannot, and are refused
  // before anything near that size is allocated.
  ASSERT_TRUE(zip.AddRaw("bomb.png", ZipWriter::kDeflate, packed, goodCrc, 60u * 1024 * 1024));
  CSkinPackage package;
  ASSERT_TRUE(package.Open(zip.Finish()));

  // The two flags are the expected results of ReadLayout and ReadFile. They differ for the empty
  // and the oversized member, which are sound as files but not allowed as layouts.
  struct Case {
    const WCHAR* name;
    bool layout;
    bool file;
  };
  const Case cases[] = {
      {_T("good.xml"), true, true},          {_T("missing.xml"), false, false},   {_T("empty.xml"), false, true},
      {_T("atlimit.xml"), true, true},       {_T("overlimit.xml"), false, true},  {_T("corrupt.xml"), false, false},
      {_T("badcrc.xml"), false, false},      {_T("claimsmore.xml"), false, false}, {_T("claimsless.xml"), false, false},
      {_T("cut.xml"), false, false},         {_T("storedsize.xml"), false, false}, {_T("method12.xml"), false, false},
      {_T("bomb.png"), false, false},
  };
  for (const Case& c : cases) {
    const WString name(c.name);
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    // Filled beforehand, so that the check for emptiness proves that a refused layout clears the
    // caller's buffer.
    Bytes out = ToBytes("stale");
    EXPECT_EQ(package.ReadLayout(c.name, out), c.layout);
    if (!c.layout) {
      EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(package.ReadFile(c.name, out), c.file);
  }
  Bytes out;
  ASSERT_TRUE(package.ReadLayout(_T("atlimit.xml"), out));
  EXPECT_EQ(out, atLimit);
  ASSERT_TRUE(package.ReadFile(_T("overlimit.xml"), out));
  EXPECT_EQ(out.size(), overLimit.size());
}

TEST(SkinPackageTest, EncryptedMembersAreRefused) {
  Bytes zip = Archive({{"login.xml", "<Window/>"}});
  // Bit 0 of the flags at offset 8 of a central record marks an encrypted member. The archive
  // still opens, and the refusal comes when the member is read.
  zip[CentralRecord(zip, 0) + 8] |= 1;
  CSkinPackage package;
  ASSERT_TRUE(package.Open(zip));
  Bytes out;
  EXPECT_FALSE(package.ReadLayout(_T("login.xml"), out));
}

TEST(SkinPackageTest, FindsTheEndRecordBehindAComment) {
  ZipWriter zip;
  ASSERT_TRUE(zip.Add("login.xml", ToBytes("<Window/>")));
  // The comment holds an end record signature of its own, which must not be
  // taken for the real one.
  std::string comment = "skin PK\x05\x06 comment";
  // Puts 48 bytes behind the false signature, 8 from " comment" and these 40. An end record needs
  // only 18 more bytes after its signature, so lack of room cannot rule the false one out; its
  // contents have to.
  comment += std::string(40, 'c');
  CSkinPackage package;
  ASSERT_TRUE(package.Open(zip.Finish(comment)));
  Bytes out;
  ASSERT_TRUE(package.ReadLayout(_T("login.xml"), out));
  EXPECT_EQ(ToString(out), "<Window/>");
}

TEST(SkinPackageTest, OpenCopiesTheBytesAndAFailedOpenLeavesItClosed) {
  Bytes zip = Archive({{"login.xml", "<Window/>"}});
  CSkinPackage package;
  ASSERT_TRUE(package.Open(zip.data(), zip.size()));
  // Wipes the caller's buffer. The read below can succeed only from a copy that the package made
  // when it was opened.
  std::fill(zip.begin(), zip.end(), 0);
  Bytes out;
  ASSERT_TRUE(package.ReadLayout(_T("login.xml"), out));
  EXPECT_EQ(ToString(out), "<Window/>");

  // The buffer now holds only zeros. The failed call also drops the archive that was open before,
  // so the old member can no longer be found or read.
  EXPECT_FALSE(package.Open(zip));
  EXPECT_FALSE(package.IsOpen());
  EXPECT_EQ(package.Find(_T("login.xml")), -1);
  EXPECT_FALSE(package.ReadLayout(_T("login.xml"), out));
  EXPECT_FALSE(package.Open(nullptr, 10));
  EXPECT_FALSE(package.Open(nullptr, 0));
}

// The program's own skin is read where the executable holds it: no copy.
TEST(SkinPackageTest, OpenInPlaceReadsTheLentBytes) {
  Bytes zip = Archive({{"login.xml", "<Window/>"}});
  CSkinPackage package;
  // Here the package keeps using the caller's memory, so that memory must stay valid and unchanged
  // for as long as the package reads from it.
  ASSERT_TRUE(package.OpenInPlace(zip.data(), zip.size()));
  Bytes out;
  ASSERT_TRUE(package.ReadLayout(_T("login.xml"), out));
  EXPECT_EQ(ToString(out), "<Window/>");
  std::fill(zip.begin(), zip.end(), 0);
  EXPECT_FALSE(package.ReadLayout(_T("login.xml"), out)) << "read from the lent bytes, now gone";

  // As with Open, a failure closes the package instead of leaving it on the earlier bytes.
  EXPECT_FALSE(package.OpenInPlace(zip.data(), zip.size()));
  EXPECT_FALSE(package.IsOpen());
  EXPECT_FALSE(package.OpenInPlace(nullptr, 10));
}

TEST(SkinPackageTest, TruncatedAndGarbageArchivesAreRefused) {
  const Bytes zip = Archive({{"login.xml", "<Window/>"}, {"PlayGameBg.png", std::string(300, 'p')}});
  CSkinPackage package;
  // Tries each shorter length, from empty to one byte short. The end record stands last in the
  // archive, so every cut damages it or removes it.
  for (size_t length = 0; length < zip.size(); ++length)
    EXPECT_FALSE(package.Open(Bytes(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(length)))) << length;

  // The fixed seed produces the same noise on each run, so a failure can be repeated. The lengths
  // run from 0 to 199 bytes.
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    Bytes noise(random() % 200);
    for (auto& b : noise) b = static_cast<unsigned char>(random());
    EXPECT_FALSE(package.Open(noise));
  }

  // An end record whose directory lies outside the archive, or holds fewer
  // records than it claims.
  Bytes outside(22, 0);
  std::memcpy(outside.data(), "PK\x05\x06", 4);
  // Offsets 8 and 10 hold the two member counts, and offset 12 the directory size. The record
  // claims one member in 46 bytes from offset 0, but the whole archive is 22 bytes long.
  outside[10] = outside[8] = 1;
  outside[12] = 46;
  EXPECT_FALSE(package.Open(outside));
  Bytes fewer = zip;
  // Both counts are raised to 3 while the directory holds two records. They are changed together
  // so that they still agree with each other.
  fewer[fewer.size() - 22 + 8] = fewer[fewer.size() - 22 + 10] = 3;
  EXPECT_FALSE(package.Open(fewer));

  // The end record alone is a valid archive without members.
  Bytes empty(22, 0);
  std::memcpy(empty.data(), "PK\x05\x06", 4);
  ASSERT_TRUE(package.Open(empty));
  // With all counts and sizes zero there is nothing to look up, yet the package counts as open.
  EXPECT_EQ(package.GetCount(), 0);
  EXPECT_EQ(package.Find(_T("login.xml")), -1);
}

// Whatever single byte of an archive is damaged, a member that still reads
// under its name reads with its true content: damage is refused, never passed
// off as content.
TEST(SkinPackageTest, DamagedBytesNeverReadAsContent) {
  const std::vector<std::pair<std::string, std::string>> members = {
      {"login.xml", "<Window size=\"637,523\"/>"},
      {"setWnd.xml", "<Window mininfo=\"58,54\"/>"},
      {"bg.bmp", std::string(200, 'b') + "BM"},
  };
  // The middle member is stored and the others use the default method, so damage falls on more
  // than one kind of content.
  ZipWriter writer;
  ASSERT_TRUE(writer.Add(members[0].first, ToBytes(members[0].second)));
  ASSERT_TRUE(writer.Add(members[1].first, ToBytes(members[1].second), ZipWriter::kStored));
  ASSERT_TRUE(writer.Add(members[2].first, ToBytes(members[2].second)));
  const Bytes zip = writer.Finish();
  for (size_t at = 0; at < zip.size(); ++at) {
    Bytes damaged = zip;
    // Flipping all eight bits guarantees that the byte really changes, whatever it was.
    damaged[at] ^= 0xFF;
    CSkinPackage package;
    // Refusing the whole archive is a correct answer to damage. So is a failed read below, for
    // instance when the damaged byte belongs to the name; only wrong content is an error.
    if (!package.Open(damaged)) continue;
    for (const auto& [name, content] : members) {
      const WString wide(name.begin(), name.end());
      Bytes out;
      if (package.ReadFile(wide.c_str(), out)) {
        EXPECT_EQ(ToString(out), content) << name << " damaged at " << at;
      }
    }
  }
}

// Gives each test a folder with the skin files in "skin" and the order list beside it. The list
// has to stay outside, or it would itself be a file that is not listed.
class SkinPackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The random number and the test's name keep test processes that run at the same time out of
    // each other's folders.
    root_ = std::filesystem::temp_directory_path() /
            ("skin_packer_test_" + std::to_string(std::random_device()()) + "_" + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "skin");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Write(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  void AddSkinFile(const std::string& name, const std::string& content) { Write(root_ / "skin" / name, content); }
  // Writes the order list anew on each call, so a test can pack the same files with different
  // lists.
  bool Pack(const std::string& order, Bytes& archive, std::string& error) {
    Write(root_ / "skin.order", order);
    return PackSkin(root_ / "skin", root_ / "skin.order", archive, error);
  }

  std::filesystem::path root_;
};

TEST_F(SkinPackerTest, PacksEveryFileDeflatedInTheListedOrder) {
  AddSkinFile("login.xml", "<Window bktrans=\"true\"/>");
  AddSkinFile("PlayGameBg.png", std::string(500, '\x89'));
  AddSkinFile("bg.bmp", "");
  Bytes archive;
  std::string error;
  // The list mixes both line endings and ends with an empty line; neither may become part of a
  // name or count as a member.
  ASSERT_TRUE(Pack("PlayGameBg.png\r\nlogin.xml\nbg.bmp\n\n", archive, error)) << error;

  CSkinPackage package;
  ASSERT_TRUE(package.Open(archive));
  ASSERT_EQ(package.GetCount(), 3);
  EXPECT_EQ(package.GetName(0), "PlayGameBg.png");
  EXPECT_EQ(package.GetName(1), "login.xml");
  EXPECT_EQ(package.GetName(2), "bg.bmp");
  // The method stands at offset 10 of a central record, and 8 means deflate. The empty bg.bmp is
  // included, so the packer makes no exception for it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(archive[CentralRecord(archive, i) + 10], 8) << "member " << i << " deflated";
  Bytes out;
  ASSERT_TRUE(package.ReadLayout(_T("LOGIN.XML"), out));
  EXPECT_EQ(ToString(out), "<Window bktrans=\"true\"/>");
  ASSERT_TRUE(package.ReadFile(_T("playgamebg.png"), out));
  EXPECT_EQ(out.size(), 500u);
  // No archive comment.
  EXPECT_EQ(archive[archive.size() - 2], 0);
  // The last two bytes of the end record are the length of the comment. Zero here also confirms
  // what CentralRecord relies on.
  EXPECT_EQ(archive[archive.size() - 1], 0);

  // The same folder packs to the same bytes.
  Bytes again;
  // Comparing whole archives would reveal anything that varies between two runs over the same
  // input.
  ASSERT_TRUE(Pack("PlayGameBg.png\r\nlogin.xml\nbg.bmp\n\n", again, error)) << error;
  EXPECT_EQ(again, archive);
}

TEST_F(SkinPackerTest, RefusesAnOrderThatDoesNotMatchTheFolder) {
  AddSkinFile("login.xml", "<Window/>");
  AddSkinFile("kefu.png", "k");
  struct Case {
    const char* order;
    const char* complaint;
  };
  // The list must name each file once and spell it as on disk. LOGIN.XML counts as a repetition
  // because lookup ignores letter case and could never reach a second one, while Kefu.png does not
  // count as kefu.png.
  const Case cases[] = {
      {"login.xml\n", "kefu.png is not listed"},
      {"login.xml\nkefu.png\nshezhi.png\n", "lists shezhi.png"},
      {"login.xml\nkefu.png\nLOGIN.XML\n", "listed twice"},
      {"login.xml\nkefu.png\nskin/login.xml\n", "not a plain ASCII file name"},
      {"login.xml\nKefu.png\n", "lists Kefu.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Bytes archive = ToBytes("stale");
    std::string error;
    EXPECT_FALSE(Pack(c.order, archive, error));
    EXPECT_NE(error.find(c.complaint), std::string::npos) << error;
    // A refusal must not leave the earlier contents in the archive buffer, where they could pass
    // for a result.
    EXPECT_TRUE(archive.empty());
  }

  // Made only after the loop, so that the cases above fail for their own reasons. The list now
  // matches the files exactly, which leaves the subfolder as the cause of the refusal.
  std::filesystem::create_directory(root_ / "skin" / "sub");
  Bytes archive;
  std::string error;
  EXPECT_FALSE(Pack("login.xml\nkefu.png\n", archive, error));
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
}

}  // namespace
