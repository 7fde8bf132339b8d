// Matching paths by the boot target they mean: a row per pair, written as text and
// read by the strict reader, with the match it must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/reader/PathMatch.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

namespace {

#define GUID1 "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"
#define GUID2 "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1"
#define FULL "PciRoot(0x0)/Pci(0x1,0x1)/Sata(0x0,0xFFFF,0x0)/"
#define HD1 "HD(1,GPT," GUID1 ",0x800,0x100000)"
#define MBR1 "HD(1,MBR,0x12345678,0x800,0x100000)"

struct MatchCase {
  const char* Name;
  const char* A;
  const char* B;
  PathMatch Expected;
};

void PrintTo(const MatchCase& Case, std::ostream* Out) { *Out << Case.Name; }

const MatchCase MatchCases[] = {
    {"SameBytes", FULL HD1 "/\\EFI\\BOOT\\BOOTX64.EFI", FULL HD1 "/\\EFI\\BOOT\\BOOTX64.EFI", PathMatch::Equal},
    {"ShortAgainstFull", HD1 "/\\EFI\\debian\\shimx64.efi", FULL HD1 "/\\EFI\\debian\\shimx64.efi",
     PathMatch::ShortForm},
    {"FullAgainstShort", FULL HD1 "/\\EFI\\debian\\shimx64.efi", HD1 "/\\EFI\\debian\\shimx64.efi",
     PathMatch::ShortForm},
    {"ShortFileCase", HD1 "/\\efi\\DEBIAN\\ShimX64.EFI", FULL HD1 "/\\EFI\\debian\\shimx64.efi", PathMatch::ShortForm},
    {"ShortLatinCase", HD1 "/\\EFI\\\u00e9t\u00e9.efi", HD1 "/\\EFI\\\u00c9T\u00c9.EFI", PathMatch::ShortForm},
    {"ShortFileSplit", HD1 "/\\EFI\\debian/shimx64.efi", FULL HD1 "/\\EFI\\debian\\shimx64.efi", PathMatch::ShortForm},
    {"ShortDoubledSeparator", HD1 "/\\EFI\\\\debian\\shimx64.efi", HD1 "/\\EFI\\debian\\shimx64.efi",
     PathMatch::ShortForm},
    // The partition's start and size are not part of its identity.
    {"ShortOtherExtent", "HD(1,GPT," GUID1 ",0x1000,0x2000)/\\EFI\\A.EFI", FULL HD1 "/\\EFI\\A.EFI",
     PathMatch::ShortForm},
    {"ShortOtherFile", HD1 "/\\EFI\\debian\\grubx64.efi", FULL HD1 "/\\EFI\\debian\\shimx64.efi", PathMatch::Different},
    {"ShortOtherPartition", "HD(2,GPT," GUID1 ",0x800,0x100000)/\\EFI\\A.EFI", FULL HD1 "/\\EFI\\A.EFI",
     PathMatch::Different},
    {"ShortOtherSignature", "HD(1,GPT," GUID2 ",0x800,0x100000)/\\EFI\\A.EFI", FULL HD1 "/\\EFI\\A.EFI",
     PathMatch::Different},
    {"ShortMbrAgainstFull", MBR1 "/\\EFI\\A.EFI", FULL MBR1 "/\\EFI\\a.efi", PathMatch::ShortForm},
    {"ShortMbrOtherSignature", "HD(1,MBR,0x12345679,0x800,0x100000)/\\EFI\\A.EFI", FULL MBR1 "/\\EFI\\A.EFI",
     PathMatch::Different},
    // An MBR signature is not the first bytes of a GPT partition's GUID.
    {"ShortMbrAgainstGpt", "HD(1,MBR,0x3C2D1E0F,0x800,0x100000)/\\EFI\\A.EFI", FULL HD1 "/\\EFI\\A.EFI",
     PathMatch::Different},
    {"ShortFileMissing", HD1, FULL HD1 "/\\EFI\\A.EFI", PathMatch::Different},
    {"ShortExtraNode", HD1 "/\\EFI\\A.EFI/Offset(0x0,0x10)", FULL HD1 "/\\EFI\\A.EFI", PathMatch::Different},
    // Two full paths differ wherever their hardware differs, and a file's case counts
    // outside the short form.
    {"FullOtherPrefix", "PciRoot(0x0)/Pci(0x2,0x0)/" HD1 "/\\EFI\\A.EFI", FULL HD1 "/\\EFI\\A.EFI",
     PathMatch::Different},
    {"FullFileCase", FULL HD1 "/\\EFI\\a.efi", FULL HD1 "/\\EFI\\A.EFI", PathMatch::Different},
    {"NoHardDrive", "\\EFI\\A.EFI", "\\EFI\\a.efi", PathMatch::Different},
    {"NetworkOther", "MAC(525400123456,0x1)/IPv4(0.0.0.0)/Uri(http://a/b)", "MAC(525400123456,0x1)/IPv4(0.0.0.0)",
     PathMatch::Different},
};

// The bytes the strict reader gives for Text, which must read.
std::vector<uint8_t> PathOf(const std::string& Text) {
  TextOptions Options;
  Options.Lenient = true;  // the display-only IPv4 form too
  std::u16string Wide;
  size_t Bad = 0;
  EXPECT_TRUE(Utf8ToUtf16(Text, &Wide, &Bad)) << Text;
  TextReading Read = ReadPathText(Wide, Options);
  EXPECT_TRUE(Read.Ok) << Text << ": " << Read.Error;
  return Read.Bytes;
}

class MatchTest : public PoolTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchTest, GivesTheMatch) {
  const MatchCase& Case = GetParam();
  std::vector<uint8_t> A = PathOf(Case.A);
  std::vector<uint8_t> B = PathOf(Case.B);
  ASSERT_FALSE(A.empty());
  ASSERT_FALSE(B.empty());
  EXPECT_EQ((int)MatchPaths(A, B), (int)Case.Expected);
  EXPECT_EQ((int)MatchPaths(B, A), (int)Case.Expected) << "the match is symmetric";
}

INSTANTIATE_TEST_SUITE_P(Pairs, MatchTest, ::testing::ValuesIn(MatchCases),
                         [](const ::testing::TestParamInfo<MatchCase>& Info) { return std::string(Info.param.Name); });

class MatchBytes : public PoolTest {};

// Bytes that are not the canonical form of their text: an AcpiAdr node with bytes
// after its last whole address, which its text leaves out.
TEST_F(MatchBytes, CanonicalFormsMatch) {
  std::vector<uint8_t> Tight = PathOf("PciRoot(0x0)/AcpiAdr(0x1,0x2)");
  std::vector<uint8_t> Partial =
      HexBytes("02 01 0C 00 D0 41 03 0A 00 00 00 00  02 03 0E 00 01 00 00 00 02 00 00 00 EE EE  7F FF 04 00");
  EXPECT_EQ(CanonicalPathBytes(Partial), Tight);
  EXPECT_EQ(CanonicalPathBytes(Tight), Tight);
  EXPECT_EQ((int)MatchPaths(Partial, Tight), (int)PathMatch::Canonical);
  // Two file nodes are not one, whatever their names join to outside a short form.
  EXPECT_EQ((int)MatchPaths(PathOf("\\EFI/\\A.EFI"), PathOf("\\EFI\\A.EFI")), (int)PathMatch::Different);
}

TEST_F(MatchBytes, MalformedMatchesOnlyItsBytes) {
  std::vector<uint8_t> Bad = HexBytes("04 04 02 00 7F FF 04 00");  // Length 2
  std::vector<uint8_t> Good = PathOf("\\EFI\\A.EFI");
  EXPECT_EQ((int)MatchPaths(Bad, Bad), (int)PathMatch::Equal);
  EXPECT_EQ((int)MatchPaths(Bad, Good), (int)PathMatch::Different);
  EXPECT_TRUE(CanonicalPathBytes(Bad).empty());
  EXPECT_TRUE(MatchPaths({}, Good) == PathMatch::Different);
}

TEST_F(MatchBytes, FirstPathOfList) {
  std::vector<uint8_t> First = PathOf(HD1 "/\\EFI\\A.EFI");
  std::vector<uint8_t> Second = PathOf("\\initrd.img");
  std::vector<uint8_t> List = First;
  List.insert(List.end(), Second.begin(), Second.end());
  EXPECT_EQ(FirstPathOfList(List.data(), List.size()), First);
  EXPECT_TRUE(FirstPathOfList(List.data(), 6).empty()) << "a list cut inside its first path";
  EXPECT_EQ((int)MatchPaths(List, First), (int)PathMatch::Equal) << "bytes after the end node are not the path's";
}

}  // namespace
