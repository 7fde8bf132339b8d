// dp_same_target: a row per pair of paths with the match it must give, both ways round;
// malformed input in either place; memory running out.
#include <errno.h>

#include <string>
#include <vector>

#include "include/devicepath/devicepath.h"
#include "tests/support/TestSupport.h"

namespace {

// The two GUIDs differ in their last digit alone, so a row that swaps one for the other changes
// the partition's signature and nothing else.
#define GUID1 "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"
#define GUID2 "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1"
// FULL ends in a slash, HD1 has none at either end and SHIM begins with one, so the literals join
// without a separator: FULL HD1 SHIM is a whole path, HD1 SHIM its short form from the hard drive
// node on.
#define FULL "PciRoot(0x0)/Pci(0x1,0x1)/Sata(0x0,0xFFFF,0x0)/"
#define HD1 "HD(1,GPT," GUID1 ",0x800,0x100000)"
#define SHIM "/\\EFI\\debian\\shimx64.efi"

// The bytes of a text, which must read.
std::vector<uint8_t> PathOf(const std::string& Text) {
  uint8_t* Bytes = nullptr;
  size_t Size = 0;
  dp_error Error;
  // A fatal ASSERT needs a void function, so a text that fails to read is recorded here and the
  // caller carries on.
  EXPECT_EQ(dp_from_text(Text.data(), Text.size(), 0, &Bytes, &Size, &Error), 0) << Text << ": " << Error.message;
  // Copied before dp_free releases the library's buffer; the caller then owns an ordinary vector.
  std::vector<uint8_t> Path(Bytes, Bytes + Size);
  dp_free(Bytes);
  return Path;
}

// A and B are texts that the test turns into bytes. Expected must hold in both orders, so no row
// may depend on which path comes first.
struct SameCase {
  const char* Name;
  const char* A;
  const char* B;
  int Expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name instead of the
// struct's raw bytes.
void PrintTo(const SameCase& Case, std::ostream* Out) { *Out << Case.Name; }

// In a short form the partition's number and GUID decide, not its extent: 0x1000,0x2000 still
// matches 0x800,0x100000, while number 2 against 1 does not. The short form must begin at the hard
// drive node; two paths with different hardware before the same node are different.
const SameCase SameCases[] = {
    {"SameBytes", FULL HD1 SHIM, FULL HD1 SHIM, DP_MATCH_EQUAL},
    {"ShortAgainstFull", HD1 SHIM, FULL HD1 SHIM, DP_MATCH_SHORT_FORM},
    {"ShortInOtherCase", HD1 "/\\efi\\DEBIAN\\ShimX64.EFI", FULL HD1 SHIM, DP_MATCH_SHORT_FORM},
    {"ShortWithOtherExtent", "HD(1,GPT," GUID1 ",0x1000,0x2000)" SHIM, FULL HD1 SHIM, DP_MATCH_SHORT_FORM},
    {"ShortMbr", "HD(2,MBR,0x12345678,0x800,0x1000)" SHIM, FULL "HD(2,MBR,0x12345678,0x800,0x1000)" SHIM,
     DP_MATCH_SHORT_FORM},
    {"OtherPartitionNumber", "HD(2,GPT," GUID1 ",0x800,0x100000)" SHIM, FULL HD1 SHIM, DP_MATCH_DIFFERENT},
    {"OtherPartitionGuid", "HD(1,GPT," GUID2 ",0x800,0x100000)" SHIM, FULL HD1 SHIM, DP_MATCH_DIFFERENT},
    {"OtherFile", HD1 "/\\EFI\\debian\\grubx64.efi", FULL HD1 SHIM, DP_MATCH_DIFFERENT},
    // Case counts outside a short form: two full paths are compared as bytes.
    {"FullInOtherCase", FULL HD1 "/\\EFI\\DEBIAN\\SHIMX64.EFI", FULL HD1 SHIM, DP_MATCH_DIFFERENT},
    {"OtherHardware", "PciRoot(0x0)/Pci(0x2,0x0)/" HD1 SHIM, FULL HD1 SHIM, DP_MATCH_DIFFERENT},
    {"NoHardDrive", "\\EFI\\A.EFI", "\\EFI\\a.efi", DP_MATCH_DIFFERENT},
};

class SameTarget : public PoolTest, public ::testing::WithParamInterface<SameCase> {};

TEST_P(SameTarget, GivesTheMatch) {
  const SameCase& Case = GetParam();
  std::vector<uint8_t> A = PathOf(Case.A);
  std::vector<uint8_t> B = PathOf(Case.B);
  dp_error Error;
  EXPECT_EQ(dp_same_target(A.data(), A.size(), B.data(), B.size(), &Error), Case.Expected);
  // The match is in the return value alone; the record's code stays 0 whichever match it is.
  EXPECT_EQ(Error.code, 0);
  EXPECT_EQ(Error.fault, DP_FAULT_NONE);
  EXPECT_EQ(dp_same_target(B.data(), B.size(), A.data(), A.size(), nullptr), Case.Expected) << "both ways round";
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Api, SameTarget, ::testing::ValuesIn(SameCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// An AcpiAdr node with bytes after its last whole address, which its text leaves out.
TEST_F(PoolTest, SameTargetInCanonicalForm) {
  std::vector<uint8_t> Tight = PathOf("PciRoot(0x0)/AcpiAdr(0x1,0x2)");
  // The second node's length is 0x0E, 14 bytes: 4 of header, two 4-byte addresses and the two EE
  // bytes. Its tight twin has 12, so the bytes differ while the text is the same, which makes the
  // match canonical and not equal.
  std::vector<uint8_t> Loose =
      HexBytes("02 01 0C 00 D0 41 03 0A 00 00 00 00  02 03 0E 00 01 00 00 00 02 00 00 00 EE EE  7F FF 04 00");
  EXPECT_EQ(dp_same_target(Loose.data(), Loose.size(), Tight.data(), Tight.size(), nullptr), DP_MATCH_CANONICAL);
  EXPECT_EQ(dp_same_target(Tight.data(), Tight.size(), Loose.data(), Loose.size(), nullptr), DP_MATCH_CANONICAL);
}

// Each path is read up to its end node: what follows (the next path of a list) is not its.
TEST_F(PoolTest, SameTargetReadsEachPathToItsEnd) {
  std::vector<uint8_t> Path = PathOf(HD1 SHIM);
  std::vector<uint8_t> List = Path;
  std::vector<uint8_t> Second = PathOf("\\initrd.img");
  List.insert(List.end(), Second.begin(), Second.end());
  EXPECT_EQ(dp_same_target(List.data(), List.size(), Path.data(), Path.size(), nullptr), DP_MATCH_EQUAL);
  // List begins with Path's bytes, so one byte less leaves three of the four-byte end node. The
  // missing byte still stands in the buffer, so the size given must be what stops the reading.
  EXPECT_EQ(dp_same_target(Path.data(), Path.size(), List.data(), Path.size() - 1, nullptr), -EBADMSG)
      << "a path cut before its end node";
}

// Offset counts from the start of the path at fault, not across the two.
struct BadCase {
  const char* Name;
  std::string A;  // hex
  std::string B;
  int Code;
  int Fault;
  size_t Offset;
  const char* MessageStart;
};

void PrintTo(const BadCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A file path node of 0x0A, 10 bytes (4 of header, then "\x" and its terminator in UTF-16), and
// the end node.
#define GOOD "04 04 0A 00 5C 00 78 00 00 00 7F FF 04 00"

// Offset 6 is where the six-byte first node ends. In SecondRunsPastTheEnd the node there claims
// 0x40, 64 bytes, with 8 left. When both paths are malformed, the first is the one reported.
const BadCase BadCases[] = {
    {"FirstLengthBelowFour", "04 04 02 00 7F FF 04 00", GOOD, -EBADMSG, DP_FAULT_LENGTH_BELOW_FOUR, 0,
     "the first path: "},
    {"SecondLengthBelowFour", GOOD, "01 01 06 00 02 1F 04 04 03 00 7F FF 04 00", -EBADMSG, DP_FAULT_LENGTH_BELOW_FOUR,
     6, "the second path: "},
    {"SecondRunsPastTheEnd", GOOD, "01 01 06 00 02 1F 04 04 40 00 7F FF 04 00", -EBADMSG, DP_FAULT_LENGTH_PAST_END, 6,
     "the second path: "},
    {"FirstWithoutEndNode", "01 01 06 00 02 1F", GOOD, -EBADMSG, DP_FAULT_NO_END_NODE, 6, "the first path: "},
    {"FirstEmpty", "", GOOD, -EBADMSG, DP_FAULT_NO_END_NODE, 0, "the first path: "},
    {"SecondEmpty", GOOD, "", -EBADMSG, DP_FAULT_NO_END_NODE, 0, "the second path: "},
    // The same malformed bytes twice are still no path.
    {"BothMalformed", "04 04 02 00 7F FF 04 00", "04 04 02 00 7F FF 04 00", -EBADMSG, DP_FAULT_LENGTH_BELOW_FOUR, 0,
     "the first path: "},
};

class SameTargetRefuses : public PoolTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SameTargetRefuses, NamesThePathAndItsFault) {
  const BadCase& Case = GetParam();
  std::vector<uint8_t> A = HexBytes(Case.A);
  std::vector<uint8_t> B = HexBytes(Case.B);
  uint8_t Spare = 0;  // a non-null pointer for zero bytes
  dp_error Error;
  // An empty vector's data() may be null, which would give -EINVAL in place of the missing end
  // node these rows expect.
  int Code = dp_same_target(A.empty() ? &Spare : A.data(), A.size(), B.empty() ? &Spare : B.data(), B.size(), &Error);
  EXPECT_EQ(Code, Case.Code);
  EXPECT_EQ(Error.code, Case.Code);
  EXPECT_EQ(Error.fault, Case.Fault);
  EXPECT_EQ(Error.offset, Case.Offset);
  ASSERT_NE(Error.message, nullptr);
  // rfind from position 0 can match only at the very start, so this tests the prefix and leaves
  // the rest of the message free.
  EXPECT_EQ(std::string(Error.message).rfind(Case.MessageStart, 0), 0u) << Error.message;
}

INSTANTIATE_TEST_SUITE_P(Api, SameTargetRefuses, ::testing::ValuesIn(BadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PoolTest, SameTargetRefusesNullPaths) {
  std::vector<uint8_t> Path = HexBytes(GOOD);
  dp_error Error;
  // A null path is an invalid argument even at length 0, unlike the empty but non-null path in the
  // rows above, which is -EBADMSG.
  EXPECT_EQ(dp_same_target(nullptr, 0, Path.data(), Path.size(), &Error), -EINVAL);
  EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
  EXPECT_EQ(dp_same_target(Path.data(), Path.size(), nullptr, Path.size(), &Error), -EINVAL);
  EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
}

// Every allocation of the match failing in turn: -ENOMEM, or the match itself, never
// another answer; the canonical forms are what the pool is asked for.
TEST(ApiAllocation, SameTargetGivesOutOfMemory) {
  std::vector<uint8_t> Loose =
      HexBytes("02 01 0C 00 D0 41 03 0A 00 00 00 00  02 03 0E 00 01 00 00 00 02 00 00 00 EE EE  7F FF 04 00");
  // The paths are built before the sweep, so the failing allocations fall on dp_same_target and
  // not on PathOf.
  const struct {
    std::vector<uint8_t> A;
    std::vector<uint8_t> B;
    int Expected;
  } Pairs[] = {{Loose, PathOf("PciRoot(0x0)/AcpiAdr(0x1,0x2)"), DP_MATCH_CANONICAL},
               {PathOf(HD1 SHIM), PathOf(FULL HD1 "/\\EFI\\DEBIAN\\SHIMX64.EFI"), DP_MATCH_SHORT_FORM},
               {PathOf(HD1 SHIM), PathOf(FULL "HD(2,GPT," GUID1 ",0x800,0x100000)" SHIM), DP_MATCH_DIFFERENT}};
  for (const auto& Pair : Pairs) {
    SweepAllocationFailures([&] {
      dp_error Error;
      int Code = dp_same_target(Pair.A.data(), Pair.A.size(), Pair.B.data(), Pair.B.size(), &Error);
      // -ENOMEM counts only if the pool did refuse a block. A run that was refused one may still
      // answer, but then with the right match.
      if (Code == -ENOMEM) {
        EXPECT_TRUE(HostPoolFailureHit());
        EXPECT_EQ(Error.fault, DP_FAULT_OUT_OF_MEMORY);
      } else {
        EXPECT_EQ(Code, Pair.Expected) << Error.message;
      }
    });
  }
}

}  // namespace
