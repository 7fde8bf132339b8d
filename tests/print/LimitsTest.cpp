// Refusals, unbounded widths and precisions, reads that must stop at a NUL or a
// precision, and FillChars.
#include <memory>
#include <string>

#include "tests/print/FormatCheck.h"

namespace {

// Checks the formatter at its limits and the FillChars helper directly. The first tests find the
// sizes and format lengths at which a call is refused, trying the limit itself and one above it.
// The huge-width table compares a cut 16-character output with the full count from CountOnly, and
// the read tests use heap blocks of the exact size, so that a string read too far leaves its
// block. FillRows describes fills over eight marked bytes.
constexpr uint64_t Huge = (uint64_t)1 << 63;
// The largest count there is. Totals that would pass it are expected to stay at it instead of
// wrapping: 2^63 + 2^63 must give this value, not 0.
constexpr uint64_t Ones = ~(uint64_t)0;
// The largest accepted output size in characters and, separately, the longest accepted format.
constexpr uint64_t MaxSize = 1000000;

// Counts in the 8-bit and the UTF-16 form, requires both to agree and returns the 8-bit result.
uint64_t CountOnly(const char* Format, const std::vector<uint64_t>& Args) {
  const std::u16string Wide = WidenBytes(Format);
  uint64_t Narrow = CallFormat(nullptr, 0, PF_COUNT_ONLY, Format, Args);
  EXPECT_EQ(CallFormat(nullptr, 0, PF_COUNT_ONLY | PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Wide.c_str(), Args), Narrow);
  return Narrow;
}

TEST(FormatRefusals, ReturnZeroAndWriteNothing) {
  const char16_t* Format = u"abc";
  GuardedOutput Out(8, 2);
  EXPECT_EQ(FormatWithArgs(Out.Start(), 0, 0x140, Format), 0u);
  EXPECT_EQ(FormatWithArgs(nullptr, 8, 0x140, Format), 0u);
  EXPECT_EQ(FormatWithArgs(Out.Start(), 8, 0x140, nullptr), 0u);
  // Counting does without a buffer, but not without a format.
  EXPECT_EQ(FormatWithArgs(nullptr, 0, 0x2140, nullptr), 0u);
  // Out has only 8 slots, so the size must be refused before anything is written.
  EXPECT_EQ(FormatWithArgs(Out.Start(), MaxSize + 1, 0x140, Format), 0u);
  // The size limit holds for a count-only call too, although it has no buffer.
  EXPECT_EQ(FormatWithArgs(nullptr, MaxSize + 1, 0x2140, Format), 0u);
  Out.ExpectUntouched();
}

TEST(FormatRefusals, FormatLongerThanTheScanLimit) {
  std::string Narrow(MaxSize + 1, 'a');
  std::u16string Wide(MaxSize + 1, u'a');
  char Out[4];
  // Three characters would fill Out, yet the call is refused: the whole format's length matters,
  // not the part that gets printed.
  EXPECT_EQ(FormatWithArgs(Out, sizeof(Out), 0, Narrow.c_str()), 0u);
  EXPECT_EQ(FormatWithArgs(nullptr, 0, 0x2140, Wide.c_str()), 0u);
  EXPECT_EQ(FormatWithArgs(nullptr, 0, PF_COUNT_ONLY, Narrow.c_str()), 0u);
  // Exactly MaxSize characters are left, the longest length that is accepted.
  Narrow.pop_back();
  Wide.pop_back();
  EXPECT_EQ(FormatWithArgs(Out, sizeof(Out), 0, Narrow.c_str()), 3u);
  EXPECT_EQ(FormatWithArgs(nullptr, 0, 0x2140, Wide.c_str()), MaxSize);
  EXPECT_EQ(FormatWithArgs(nullptr, 0, PF_COUNT_ONLY, Narrow.c_str()), MaxSize);
  // Counting measures the format as it goes: the limit falls inside a run of
  // directives, or on a directive that takes an argument.
  std::string Directives;
  // 500001 pairs are 1000002 format characters but only 500001 printed ones, so this tells a limit
  // on the format from a limit on the result.
  for (int I = 0; I < 500001; I++) {
    Directives += "%%";
  }
  EXPECT_EQ(FormatWithArgs(nullptr, 0, PF_COUNT_ONLY, Directives.c_str()), 0u);
  EXPECT_EQ(FormatWithArgs(Out, sizeof(Out), 0, Directives.c_str()), 0u);
  Directives.resize(MaxSize);
  EXPECT_EQ(FormatWithArgs(nullptr, 0, PF_COUNT_ONLY, Directives.c_str()), MaxSize / 2);
  // MaxSize - 1 letters and the two characters of %d are one character too many, and the d is the
  // one past the limit.
  std::string Number(MaxSize - 1, 'a');
  Number += "%d";
  EXPECT_EQ(FormatWithArgs(nullptr, 0, PF_COUNT_ONLY, Number.c_str(), 7), 0u);
  // Now the format has MaxSize characters: MaxSize - 2 letters and %d, for which 77 prints two
  // digits.
  Number.erase(0, 1);
  EXPECT_EQ(FormatWithArgs(nullptr, 0, PF_COUNT_ONLY, Number.c_str(), 77), MaxSize);
}

TEST(FormatRefusals, LargestOutputSizeIsAccepted) {
  std::vector<char16_t> Out(MaxSize);
  // The padding alone fills the buffer, so the number is not reached and a space stands before the
  // NUL.
  EXPECT_EQ(FormatWithArgs(Out.data(), MaxSize, 0x140, u"%*d", Huge, 1), MaxSize - 1);
  EXPECT_EQ(Out[MaxSize - 2], u' ');
  EXPECT_EQ(Out[MaxSize - 1], 0);
}

TEST(FormatModes, OnlyTheModeBitsOfTheCallerCount) {
  CHAR16 Out[16];
  // These bits are formatter state that directives set. If the caller's were kept, 1000 would
  // print as +1,000.
  EXPECT_EQ(
      FormatWithArgs(Out, 16, 0x140 | PF_LEFT_ALIGN | PF_ZERO_FILL | PF_PLUS_SIGN | PF_GROUP_DIGITS, u"%3d", 1000), 4u);
  EXPECT_EQ(std::u16string(Out), u"1000");
  // With the hex bit kept, 10 would print as A.
  EXPECT_EQ(FormatWithArgs(Out, 16, 0x140 | PF_HEX | PF_ARG_64 | PF_PRECISION_GIVEN, u"%d|%4d", 10, 5), 7u);
  EXPECT_EQ(std::u16string(Out), u"10|   5");
}

TEST(FormatModes, CountOnlyIgnoresTheBufferExceptOneSlot) {
  char Out[4] = {'x', 'x', 'x', 'x'};
  // A size of 4 does not cap the count at 3; only a size of 1 gives 0.
  EXPECT_EQ(FormatWithArgs(Out, 4, PF_COUNT_ONLY, "abcdef"), 6u);
  EXPECT_EQ(FormatWithArgs(Out, 1, PF_COUNT_ONLY, "abcdef"), 0u);
  EXPECT_EQ(std::string(Out, 4), "xxxx");
}

// A width of 2^63 must neither loop 2^63 times nor wrap the count.
TEST(FormatHugeWidth, WritingStopsAtTheLimitAndCountOnlyIsComputed) {
  struct Row {
    const char* Format;
    std::vector<uint64_t> Args;
    // Always 15 characters, since the sixteenth slot holds the NUL.
    const char* Written;  // into 16 characters
    uint64_t Count;
  };
  // These strings must outlive Rows, which keeps their c_str() pointers.
  const std::string W = std::to_string(Huge);
  const std::string WidthDigits = "%" + W + "d";
  const std::string PrecisionDigits = "%." + W + "d";
  // The sign comes on top of 2^64 - 1 digits, so a plain sum would wrap to 0; the row expects the
  // count to stay at Ones.
  const std::string MaxPrecision = "%+." + std::to_string(Ones) + "d";
  const Row Rows[] = {
      {"%*d", {Huge, 42}, "               ", Huge},
      {"%-*d|", {Huge, 42}, "42             ", Huge + 1},
      {WidthDigits.c_str(), {42}, "               ", Huge},
      {"%0*d", {Huge, 42}, "000000000000000", Huge},
      {"%.*d", {Huge, 42}, "000000000000000", Huge},
      {PrecisionDigits.c_str(), {42}, "000000000000000", Huge},
      {"%+.*d", {Ones, 1}, "+00000000000000", Ones},
      {MaxPrecision.c_str(), {1}, "+00000000000000", Ones},
      {"%*d%*d", {Huge, 1, Huge, 2}, "               ", Ones},
      {"%*d%d", {Ones, 1, 7}, "               ", Ones},
      {"%.*a", {Huge, Slot("ab")}, "               ", Huge},
      {"%-*s|", {Huge, Slot(u"ab")}, "ab             ", Huge + 1},
      {"%*c", {Huge, 'A'}, "               ", Huge},
      {"%*g", {Huge, 0}, "               ", Huge},
      {"%*", {Huge}, "               ", Huge},
      {"ab%*%cd", {Huge}, "ab             ", Huge + 4},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Format);
    EXPECT_EQ(CountOnly(R.Format, R.Args), R.Count);
    for (uint64_t Mode : {0ull, 0x140ull}) {
      const std::u16string WideFormat = WidenBytes(R.Format);
      const void* Format = Mode ? (const void*)WideFormat.c_str() : (const void*)R.Format;
      GuardedOutput Out(16, Mode ? 2 : 1);
      EXPECT_EQ(CallFormat(Out.Start(), 16, Mode, Format, R.Args), 15u);
      Out.ExpectText(WidenBytes(R.Written));
    }
  }
}

// Strings are read up to their NUL or their precision, never further: these texts
// sit at the very end of their heap blocks, without a NUL.
TEST(FormatReads, PrecisionBoundsTheReadOfAnUnterminatedString) {
  // Exactly three characters and no NUL, so reading a fourth would leave the block.
  std::unique_ptr<char[]> Narrow(new char[3]{'a', 'b', 'c'});
  std::unique_ptr<char16_t[]> Wide(new char16_t[3]{u'x', u'y', u'z'});
  char Out[16];
  // The last argument points just past the block. That is allowed only because precision 0 reads
  // no character.
  EXPECT_EQ(FormatWithArgs(Out, sizeof(Out), 0, "%.3a|%.2s|%.0a", Narrow.get(), Wide.get(), Narrow.get() + 3), 7u);
  EXPECT_STREQ(Out, "abc|xy|");
  EXPECT_EQ(FormatWithArgs(nullptr, 0, PF_COUNT_ONLY, "%.3a%.3s%.*a", Narrow.get(), Wide.get(), (uint64_t)1,
                           Narrow.get() + 2),
            7u);
}

TEST(FormatReads, TextStopsAtItsNulWhateverThePrecision) {
  std::unique_ptr<char[]> Narrow(new char[2]{'a', 0});
  std::unique_ptr<char16_t[]> Wide(new char16_t[2]{u'b', 0});
  char Out[16];
  // Precision 9 pads "a" with eight spaces and 5 pads "b" with four: 9 + 1 + 5 characters, which
  // with the NUL fill Out exactly.
  EXPECT_EQ(FormatWithArgs(Out, sizeof(Out), 0, "%.9a|%.5s", Narrow.get(), Wide.get()), 15u);
  EXPECT_STREQ(Out, "        a|    b");
}

struct FillRow {
  // Signed: zero and negative counts write nothing.
  int64_t Count;
  // With CharSize 1 only the low byte is written, so 0x4142 gives B.
  uint16_t Char;
  uint64_t CharSize;
  uint64_t LimitOffset;  // bytes from the start
  const char* Bytes;     // what the eight bytes hold afterwards, "." for untouched
  uint64_t End;          // returned position, bytes from the start
};

// Two-byte characters are stored low byte first, so 0x4142 appears as BA. Where Count asks for
// more than fits, the limit ends the fill: five 'x' with a limit of 2 give two bytes and End 2.
const FillRow FillRows[] = {
    {0, 'A', 1, 8, "........", 0},         {-3, 'A', 1, 8, "........", 0},        {3, 0x4142, 1, 8, "BBB.....", 3},
    {2, 0x4142, 2, 8, "BABA....", 4},      {5, 'x', 1, 2, "xx......", 2},         {5, 'x', 2, 4, "x0x0....", 4},
    {INT64_MAX, 'z', 1, 8, "zzzzzzzz", 8}, {INT64_MAX, 'z', 2, 6, "z0z0z0..", 6}, {4, 'q', 1, 0, "........", 0},
};

TEST(FillChars, WritesWhileBelowTheLimit) {
  for (const FillRow& R : FillRows) {
    SCOPED_TRACE(::testing::Message() << "count " << R.Count << " size " << R.CharSize << " limit " << R.LimitOffset);
    uint8_t Buffer[8];
    for (uint8_t& B : Buffer) {
      B = '.';
    }
    uint8_t* End = FillChars(Buffer, Buffer + R.LimitOffset, R.Count, R.Char, R.CharSize);
    EXPECT_EQ((uint64_t)(End - Buffer), R.End);
    std::string Got;
    for (uint8_t B : Buffer) {
      // A zero byte is shown as '0', because a real NUL would end the expected C string.
      Got += B == 0 ? '0' : (char)B;
    }
    EXPECT_EQ(Got, R.Bytes);
  }
}

}  // namespace
