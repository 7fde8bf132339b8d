// The text readers: numbers, hex bytes, GUIDs, IP addresses and parameter splitting.
// Every text sits at the very end of its own heap block, so a read past its NUL is
// caught by AddressSanitizer.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicepath/core/Scanners.h"
#include "tests/support/TestSupport.h"

namespace {

// 18446744073709551615, the largest 64-bit value. It is also what the number readers give for a
// number that does not fit.
constexpr uint64_t AllOnes = ~(uint64_t)0;

// A text in a block of exactly its length plus the NUL (or without the NUL).
class TightText {
 public:
  // Without the NUL the block ends at the last character, which lets a test prove that a length
  // limit alone stops the reading.
  explicit TightText(const std::u16string& Text, bool WithNul = true)
      : Size(Text.size() + (WithNul ? 1 : 0)), Data(new CHAR16[Size]) {
    for (size_t I = 0; I < Text.size(); I++) {
      Data[I] = Text[I];
    }
    if (WithNul) {
      Data[Text.size()] = 0;
    }
  }
  // Gives writable characters although the object is const, because NextParam changes the text it
  // splits. The block stays owned by this object.
  CHAR16* get() const { return Data.get(); }

 private:
  // Must stay declared before Data: members are initialized in this order, and Data's allocation
  // uses Size.
  size_t Size;
  std::unique_ptr<CHAR16[]> Data;
};

std::u16string Repeat(char16_t C, size_t N) { return std::u16string(N, C); }

std::string Show(const std::u16string& Text) { return "\"" + Narrow(Text) + "\""; }

TEST(HexCharValue, EveryDigit) {
  const std::u16string Digits = u"0123456789ABCDEFabcdef";
  // In step with Digits: the last six values repeat 10 to 15 for the lower-case letters.
  const uint8_t Values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  for (size_t I = 0; I < Digits.size(); I++) {
    EXPECT_EQ(HexCharValue(Digits[I]), Values[I]) << (char)Digits[I];
    EXPECT_TRUE(IsHexDigit(Digits[I]));
  }
  // Mostly the neighbours of the three digit ranges, such as "/" and ":" around 0 to 9. U+0130 has
  // the low byte 0x30, which is "0", so cutting the character to eight bits would accept it. The
  // loop also visits the literal's closing NUL.
  for (char16_t C : u"/:@G`gxX -\x0100\x0130") {
    EXPECT_FALSE(IsHexDigit(C)) << (unsigned)C;
  }
  EXPECT_FALSE(IsDecimalDigit(u'/'));
  EXPECT_FALSE(IsDecimalDigit(u':'));
  EXPECT_FALSE(IsDecimalDigit(u'a'));
}

TEST(BoundedTextLength, Cases) {
  struct {
    std::u16string Text;
    uint64_t Maximum;
    // The smaller of the text's length and Maximum.
    uint64_t Length;
  } Cases[] = {{u"", 5, 0},    {u"abc", 2, 2}, {u"abc", 3, 3}, {u"abc", 4, 3},
               {u"abc", 1, 1}, {u"a", 1, 1},   {u"a", 33, 1},  {u"abcd", 65531, 4}};
  for (const auto& C : Cases) {
    TightText T(C.Text);
    EXPECT_EQ(BoundedTextLength(T.get(), C.Maximum), C.Length) << Show(C.Text) << " max " << C.Maximum;
  }
  // Null counts as an empty text.
  EXPECT_EQ(BoundedTextLength(nullptr, 33), 0u);
  // No NUL at all: exactly Maximum characters may be read.
  TightText NoNul(u"abcd", false);
  EXPECT_EQ(BoundedTextLength(NoNul.get(), 4), 4u);
}

TEST(AsciiTextLength, Cases) {
  EXPECT_EQ(AsciiTextLength(nullptr), 0u);
  // The last length is the longest text that is still measured exactly.
  for (size_t Length : {(size_t)0, (size_t)3, (size_t)1000000}) {
    std::unique_ptr<char[]> Text(new char[Length + 1]);
    std::memset(Text.get(), 'a', Length);
    Text[Length] = 0;
    EXPECT_EQ(AsciiTextLength(Text.get()), Length);
  }
  // 1000001 bytes without a NUL: the cap, read no further.
  std::unique_ptr<char[]> Long(new char[1000001]);
  std::memset(Long.get(), 'a', 1000001);
  // One more than the longest text the number readers accept, so a caller can tell a text that is
  // too long from one that just fits.
  EXPECT_EQ(AsciiTextLength(Long.get()), 1000001u);
}

// One text with the status, value and stopping place that a number reader must give for it.
struct ReaderCase {
  std::u16string Text;
  EFI_STATUS Status;
  uint64_t Value;
  size_t End;  // offset of the end out
};

// Both number readers share this signature, so one check serves both. It runs each text twice,
// with and without the end out, and the status and value must be the same.
void CheckReader(EFI_STATUS (*Reader)(const CHAR16*, const CHAR16**, uint64_t*), const ReaderCase& C) {
  SCOPED_TRACE(Show(C.Text));
  TightText T(C.Text);
  const CHAR16* End = nullptr;
  // A value that none of the cases expects, so a reader that fails to store its result is noticed.
  uint64_t Value = 0x5A5A;
  EXPECT_EQ(Reader(T.get(), &End, &Value), C.Status);
  EXPECT_EQ(Value, C.Value);
  EXPECT_EQ(End - T.get(), (ptrdiff_t)C.End);
  // The end out is optional and changes nothing else.
  Value = 0x5A5A;
  EXPECT_EQ(Reader(T.get(), nullptr, &Value), C.Status);
  EXPECT_EQ(Value, C.Value);
}

TEST(DecTextToUintn, Cases) {
  // On overflow the end is the digit that no longer fits. In 18446744073709551616 the first 19
  // digits fit and the last does not, so the end is 19. In 184467440737095516150 the first 20
  // digits make the largest value and the end is 20. Leading zeros do not count towards overflow.
  // A sign is not read: the value is 0 and the end stays at the start.
  const ReaderCase Cases[] = {
      {u"", EFI_SUCCESS, 0, 0},
      {u"0", EFI_SUCCESS, 0, 1},
      {u"  ", EFI_SUCCESS, 0, 2},
      {u"  007x", EFI_SUCCESS, 7, 5},
      {u"\t 12", EFI_SUCCESS, 12, 4},
      {u"12ab", EFI_SUCCESS, 12, 2},
      {u"0 1", EFI_SUCCESS, 0, 1},
      {u"-1", EFI_SUCCESS, 0, 0},
      {u"+1", EFI_SUCCESS, 0, 0},
      {u"x12", EFI_SUCCESS, 0, 0},
      {u"0x12", EFI_SUCCESS, 0, 1},
      {u"18446744073709551615", EFI_SUCCESS, AllOnes, 20},
      {u"000000000000000000000018446744073709551615", EFI_SUCCESS, AllOnes, 42},
      {u"18446744073709551616", EFI_UNSUPPORTED, AllOnes, 19},
      {u"18446744073709551620", EFI_UNSUPPORTED, AllOnes, 19},
      {u"99999999999999999999", EFI_UNSUPPORTED, AllOnes, 19},
      {u"184467440737095516150", EFI_UNSUPPORTED, AllOnes, 20},
      {u"1844674407370955161", EFI_SUCCESS, 1844674407370955161u, 19},
  };
  for (const auto& C : Cases) {
    CheckReader(DecTextToUintn, C);
  }
}

TEST(HexTextToUintn, Cases) {
  // The "x" counts as a prefix only straight after a leading zero: "00x12" is 0x12, while "1x2"
  // stops at the "x" with 1 and "0 x1" stops at the blank with 0. If an "x" comes first, the end
  // is the start of the text, even in " x12" where a blank precedes it. Sixteen digits fit, and a
  // seventeenth overflows unless the leading ones are zeros.
  const ReaderCase Cases[] = {
      {u"", EFI_SUCCESS, 0, 0},
      {u"1f", EFI_SUCCESS, 0x1F, 2},
      {u"0x1F", EFI_SUCCESS, 0x1F, 4},
      {u"0X1f", EFI_SUCCESS, 0x1F, 4},
      {u"00x12", EFI_SUCCESS, 0x12, 5},
      {u" 0x12", EFI_SUCCESS, 0x12, 5},
      {u"\t0x12", EFI_SUCCESS, 0x12, 5},
      {u" x12", EFI_SUCCESS, 0, 0},
      {u"x12", EFI_SUCCESS, 0, 0},
      {u"X12", EFI_SUCCESS, 0, 0},
      {u"0x", EFI_SUCCESS, 0, 2},
      {u"0xg", EFI_SUCCESS, 0, 2},
      {u"0xx1", EFI_SUCCESS, 0, 2},
      {u"0 x1", EFI_SUCCESS, 0, 1},
      {u"1x2", EFI_SUCCESS, 1, 1},
      {u"12xy", EFI_SUCCESS, 0x12, 2},
      {u"0x0000000000000000000001", EFI_SUCCESS, 1, 24},
      {u"FFFFFFFFFFFFFFFF", EFI_SUCCESS, AllOnes, 16},
      {u"0xffffffffffffffff", EFI_SUCCESS, AllOnes, 18},
      {u"FFFFFFFFFFFFFFFFF", EFI_UNSUPPORTED, AllOnes, 16},
      {u"10000000000000000", EFI_UNSUPPORTED, AllOnes, 16},
      {u"0x10000000000000000", EFI_UNSUPPORTED, AllOnes, 18},
  };
  for (const auto& C : Cases) {
    CheckReader(HexTextToUintn, C);
  }
}

TEST(TextReaders, NullArgumentsAndOverlongTextsAreRefused) {
  // The two readers must refuse alike, so the same checks run for each.
  for (auto Reader : {DecTextToUintn, HexTextToUintn}) {
    TightText T(u"12");
    // A place in the middle of the text where neither reader would stop for "12", so a write to
    // the end out on refusal shows.
    const CHAR16* End = T.get() + 1;
    uint64_t Value = 0x5A5A;
    EXPECT_EQ(Reader(nullptr, &End, &Value), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Reader(T.get(), &End, nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ(End, T.get() + 1) << "end out written on refusal";

    // One character over the limit of 1000000. The text is refused as a whole, with neither out
    // written, although its first digits could be read.
    TightText Long(Repeat(u'1', 1000001));
    EXPECT_EQ(Reader(Long.get(), &End, &Value), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Value, 0x5A5Au) << "value written on refusal";
    EXPECT_EQ(End, T.get() + 1) << "end out written on refusal";

    // Exactly the longest text accepted.
    TightText Longest(Repeat(u'0', 999999) + u"7");
    EXPECT_EQ(Reader(Longest.get(), &End, &Value), EFI_SUCCESS);
    EXPECT_EQ(Value, 7u);
    EXPECT_EQ(End, Longest.get() + 1000000);

    // The text after the number counts too: a short number ahead of a long rest, the
    // number cut short by an "x" or by overflow, and the longest such text accepted.
    const bool Hex = Reader == HexTextToUintn;
    // "12," and 999998 more characters make 1000001, which is refused; one fewer is accepted and
    // gives 12 or 0x12. The row of nines that is short enough overflows instead: 19 nines still
    // fit in 64 bits in decimal, and 16 digits fit in hex.
    const struct {
      std::u16string Text;
      EFI_STATUS Status;
      uint64_t Value;  // read in the reader's base
      uint64_t End;
    } Rests[] = {
        {u"12," + Repeat(u'z', 999998), EFI_INVALID_PARAMETER, 0, 0},
        {u"12," + Repeat(u'z', 999997), EFI_SUCCESS, Hex ? 0x12u : 12u, 2},
        {u" x" + Repeat(u'1', 999999), EFI_INVALID_PARAMETER, 0, 0},
        {u"99999999999999999999999" + Repeat(u'1', 999978), EFI_INVALID_PARAMETER, 0, 0},
        {u"99999999999999999999999" + Repeat(u'z', 999977), EFI_UNSUPPORTED, AllOnes, Hex ? 16u : 19u},
    };
    for (const auto& R : Rests) {
      // The length is traced instead of the text, which has about a million characters.
      SCOPED_TRACE(R.Text.size());
      TightText Rest(R.Text);
      // Both outs are set again for each row, since an accepted row has written them.
      Value = 0x5A5A;
      End = T.get() + 1;
      EXPECT_EQ(Reader(Rest.get(), &End, &Value), R.Status);
      if (R.Status == EFI_INVALID_PARAMETER) {
        EXPECT_EQ(Value, 0x5A5Au) << "value written on refusal";
        EXPECT_EQ(End, T.get() + 1) << "end out written on refusal";
      } else {
        EXPECT_EQ(Value, R.Value);
        EXPECT_EQ(End, Rest.get() + R.End);
      }
    }
  }
}

TEST(HexTextToU64, Cases) {
  // This reader returns no status, so failures show only in the value: a number that is too large
  // gives the largest value, and a null or overlong text gives 0. A 0 can therefore also mean that
  // nothing was read.
  struct {
    std::u16string Text;
    uint64_t Value;
  } Cases[] = {{u"", 0},
               {u"1F", 0x1F},
               {u"0x1f", 0x1F},
               {u" \t0X1f", 0x1F},
               {u"x1f", 0},
               {u" x1f", 0},
               {u"0x", 0},
               {u"00x10", 0x10},
               {u"FFFFFFFFFFFFFFFF", AllOnes},
               {u"FFFFFFFFFFFFFFFFF", AllOnes},
               {u"123456789abcdef0", 0x123456789ABCDEF0u},
               {Repeat(u'1', 1000001), 0},
               {u"0x" + Repeat(u'0', 999997) + u"5", 5}};
  for (const auto& C : Cases) {
    TightText T(C.Text);
    // Shows the first 40 characters only, as two of the texts are about a million long.
    EXPECT_EQ(HexTextToU64(T.get()), C.Value) << Show(C.Text.substr(0, 40));
  }
  EXPECT_EQ(HexTextToU64(nullptr), 0u);
}

// NumberFromText and Number64FromText read every text alike.
TEST(NumberFromText, Cases) {
  // The base is chosen from the text: hex if an "x" follows leading blanks and zeros, decimal
  // otherwise. So "1f" is 1, read as decimal up to the "f", and "0x1f" is 31. Overflow gives the
  // largest value in either base, and a text over 1000000 characters gives 0, its prefix included
  // in the count.
  struct {
    std::u16string Text;
    uint64_t Value;
  } Cases[] = {
      {u"", 0},
      {u"  42", 42},
      {u"\t42", 42},
      {u"007", 7},
      {u"12abc", 12},
      {u"1f", 1},
      {u"0x1f", 31},
      {u"0X1F", 31},
      {u"  0x1f", 31},
      {u"00x1f", 31},
      {u"  00X1f", 31},
      {u"x1f", 0},
      {u" x1f", 0},
      {u"\t0x10", 0},  // a tab hides the prefix from the pre-scan: read as decimal
      {u"0x", 0},
      {u"18446744073709551615", AllOnes},
      {u"18446744073709551616", AllOnes},
      {u"99999999999999999999999", AllOnes},
      {u"0xFFFFFFFFFFFFFFFF", AllOnes},
      {u"0x10000000000000000", AllOnes},
      {Repeat(u'1', 1000001), 0},
      {u"0x" + Repeat(u'1', 999999), 0},
      {Repeat(u'0', 999999) + u"9", 9},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(Show(C.Text.substr(0, 40)));
    TightText T(C.Text);
    EXPECT_EQ(NumberFromText(T.get()), C.Value);
    // Number64FromText writes through a pointer, so the odd start value proves that it stores a
    // result even when that result is 0.
    uint64_t Value = 0x5A5A;
    Number64FromText(T.get(), &Value);
    EXPECT_EQ(Value, C.Value);
  }
}

TEST(HexTextToBytes, Cases) {
  // Count is the number of characters to read and Size the room in bytes. The rows fix the order
  // of the checks: an odd count is refused even with no room, lack of room is reported before bad
  // characters ("zz" with size 0), and every character is checked before the first byte is written
  // ("0a1g" leaves EE EE). A "0x" prefix is not accepted.
  struct {
    std::u16string Text;
    uint64_t Count;
    uint64_t Size;
    EFI_STATUS Status;
    const char* Buffer;  // the whole buffer afterwards; it starts as EE bytes
  } Cases[] = {
      {u"0a1B", 4, 2, EFI_SUCCESS, "0A 1B"},
      {u"0a1B", 4, 4, EFI_SUCCESS, "0A 1B EE EE"},
      {u"0a1B", 2, 2, EFI_SUCCESS, "0A EE"},
      {u"0a1B", 0, 2, EFI_SUCCESS, "EE EE"},
      {u"", 0, 0, EFI_SUCCESS, ""},
      {u"0a1Bzz", 4, 2, EFI_SUCCESS, "0A 1B"},
      {u"fFaA09", 6, 3, EFI_SUCCESS, "FF AA 09"},
      {u"0a1B", 3, 2, EFI_INVALID_PARAMETER, "EE EE"},
      {u"0a1B", 3, 0, EFI_INVALID_PARAMETER, ""},
      {u"0a1B", 4, 1, EFI_BUFFER_TOO_SMALL, "EE"},
      {u"zz", 2, 0, EFI_BUFFER_TOO_SMALL, ""},
      {u"0a1g", 4, 2, EFI_UNSUPPORTED, "EE EE"},
      {u"0a", 4, 2, EFI_UNSUPPORTED, "EE EE"},  // the NUL lies inside the range
      {u"", 2, 1, EFI_UNSUPPORTED, "EE"},
      {u" 0a1", 4, 2, EFI_UNSUPPORTED, "EE EE"},
      {u"0x1B", 4, 2, EFI_UNSUPPORTED, "EE EE"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(Show(C.Text) + " count " + std::to_string(C.Count) + " size " + std::to_string(C.Size));
    TightText T(C.Text);
    // The extra byte stands guard behind the size given to the call. It also keeps the buffer
    // pointer from being null when the size is 0.
    std::vector<uint8_t> Buffer(C.Size + 1, 0xEE);
    EXPECT_EQ(HexTextToBytes(T.get(), C.Count, Buffer.data(), C.Size), C.Status);
    EXPECT_EQ(HexText(Buffer.data(), C.Size), C.Buffer);
    EXPECT_EQ(Buffer[C.Size], 0xEE) << "written past the size";
  }
}

TEST(HexTextToBytes, RefusedArguments) {
  TightText T(u"0a1B");
  uint8_t Buffer[2] = {0xEE, 0xEE};
  EXPECT_EQ(HexTextToBytes(nullptr, 4, Buffer, 2), EFI_INVALID_PARAMETER);
  EXPECT_EQ(HexTextToBytes(T.get(), 4, nullptr, 2), EFI_INVALID_PARAMETER);
  // The count limit is checked before the size and before any character.
  EXPECT_EQ(HexTextToBytes(T.get(), 1000002, Buffer, AllOnes), EFI_INVALID_PARAMETER);
  // This count is within the limit, so the next check decides: it needs 500000 bytes and there are
  // 2. The four-character text is not read that far.
  EXPECT_EQ(HexTextToBytes(T.get(), 1000000, Buffer, 2), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(HexText(Buffer, 2), "EE EE");
}

TEST(TextToGuid, Cases) {
  // The first three groups are stored as little-endian numbers, so 00112233 becomes 33 22 11 00.
  // The last two groups keep the order of the text.
  const char* Parsed = "33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF";
  const char* Untouched = "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE";
  // Exactly 36 characters are read and what follows is ignored, which lets a GUID be read in front
  // of a ")". Nothing may come before it, neither a brace nor a blank. A failure at any point,
  // even at the last digit, leaves the output as it was.
  struct {
    std::u16string Text;
    EFI_STATUS Status;
    const char* Guid;
  } Cases[] = {
      {u"00112233-4455-6677-8899-AABBCCDDEEFF", EFI_SUCCESS, Parsed},
      {u"00112233-4455-6677-8899-aabbccddeeff", EFI_SUCCESS, Parsed},
      {u"00112233-4455-6677-8899-AaBbCcDdEeFf", EFI_SUCCESS, Parsed},
      {u"00112233-4455-6677-8899-AABBCCDDEEFF)xyz", EFI_SUCCESS, Parsed},
      {u"00112233-4455-6677-8899-AABBCCDDEEFF0", EFI_SUCCESS, Parsed},
      {u"{00112233-4455-6677-8899-AABBCCDDEEFF}", EFI_UNSUPPORTED, Untouched},
      {u" 00112233-4455-6677-8899-AABBCCDDEEFF", EFI_UNSUPPORTED, Untouched},
      {u"00112233-4455-6677-8899-AABBCCDDEEFG", EFI_UNSUPPORTED, Untouched},
      {u"00112233_4455-6677-8899-AABBCCDDEEFF", EFI_UNSUPPORTED, Untouched},
      {u"00112233-4455-6677-8899_AABBCCDDEEFF", EFI_UNSUPPORTED, Untouched},
      {u"0011223-34455-6677-8899-AABBCCDDEEFF", EFI_UNSUPPORTED, Untouched},
      {u"00112233-4455-6677-8899AABBCCDDEEFF", EFI_UNSUPPORTED, Untouched},
      // Short texts end inside a group or where a "-" should be.
      {u"", EFI_UNSUPPORTED, Untouched},
      {u"0011", EFI_UNSUPPORTED, Untouched},
      {u"00112233", EFI_UNSUPPORTED, Untouched},
      {u"00112233-", EFI_UNSUPPORTED, Untouched},
      {u"00112233-4455-6677-8899", EFI_UNSUPPORTED, Untouched},
      {u"00112233-4455-6677-8899-AABBCCDDEEF", EFI_UNSUPPORTED, Untouched},
  };
  for (const auto& C : Cases) {
    TightText T(C.Text);
    EFI_GUID Guid;
    // Filled with EE so that a partly written GUID shows after a failure.
    std::memset(&Guid, 0xEE, sizeof(Guid));
    EXPECT_EQ(TextToGuid(T.get(), &Guid), C.Status) << Show(C.Text);
    EXPECT_EQ(HexText(&Guid, 16), C.Guid) << Show(C.Text);
  }
  EFI_GUID Guid;
  TightText T(u"00112233-4455-6677-8899-AABBCCDDEEFF");
  EXPECT_EQ(TextToGuid(nullptr, &Guid), EFI_INVALID_PARAMETER);
  EXPECT_EQ(TextToGuid(T.get(), nullptr), EFI_INVALID_PARAMETER);
}

TEST(TextToIpv4, Cases) {
  const char* Untouched = "EE EE EE EE";
  struct {
    std::u16string Text;
    EFI_STATUS Status;
    const char* Address;
  } Cases[] = {
      {u"192.168.0.1", EFI_SUCCESS, "C0 A8 00 01"},
      {u"255.255.255.255", EFI_SUCCESS, "FF FF FF FF"},
      {u"01.002.3.4", EFI_SUCCESS, "01 02 03 04"},
      {u"0000000000000000000001.2.3.4", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4.5", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4 rest", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/24", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/0", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/32", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/0032", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/x", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/ 40", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/24/16", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/24/", EFI_SUCCESS, "01 02 03 04"},
      {u"1.2.3.4/33", EFI_UNSUPPORTED, Untouched},
      {u"1.2.3.4/4294967300", EFI_UNSUPPORTED, Untouched},  // 2^32 + 4: no narrowing before the check
      {u"1.2.3.4/24/33", EFI_UNSUPPORTED, Untouched},
      {u"1.2.3.4/24/16/99", EFI_SUCCESS, "01 02 03 04"},  // only two prefix lengths are read
      {u"1.2.3.4/18446744073709551616", EFI_UNSUPPORTED, Untouched},
      {u"1.2.3", EFI_UNSUPPORTED, Untouched},
      {u"1.2.3.", EFI_UNSUPPORTED, Untouched},
      {u"1.2.3.256", EFI_UNSUPPORTED, Untouched},
      {u"1.2.3.257", EFI_UNSUPPORTED, Untouched},
      {u"1.2.3.4294967297", EFI_UNSUPPORTED, Untouched},
      {u"1.2.3.18446744073709551616", EFI_UNSUPPORTED, Untouched},
      {u"1..3.4", EFI_UNSUPPORTED, Untouched},
      {u"1.2.3.-4", EFI_UNSUPPORTED, Untouched},
      {u"1,2.3.4", EFI_UNSUPPORTED, Untouched},
      {u" 1.2.3.4", EFI_UNSUPPORTED, Untouched},
      {u"1. 2.3.4", EFI_UNSUPPORTED, Untouched},
      {u"\t1.2.3.4", EFI_UNSUPPORTED, Untouched},
      {u"", EFI_UNSUPPORTED, Untouched},
  };
  for (const auto& C : Cases) {
    TightText T(C.Text);
    // Reset for each case, so bytes from an earlier success cannot hide a missing write or look
    // like a partial one.
    uint8_t Address[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(TextToIpv4(T.get(), Address), C.Status) << Show(C.Text);
    EXPECT_EQ(HexText(Address, 4), C.Address) << Show(C.Text);
  }
  uint8_t Address[4];
  TightText T(u"1.2.3.4");
  EXPECT_EQ(TextToIpv4(nullptr, Address), EFI_INVALID_PARAMETER);
  EXPECT_EQ(TextToIpv4(T.get(), nullptr), EFI_INVALID_PARAMETER);
}

TEST(TextToIpv6, Cases) {
  const char* Untouched = "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE";
  const char* Zero = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  const char* One = "00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  const char* Eight = "00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08";
  // A "::" fills up to eight groups and must stand for at least one. In 2001:db8::8a2e:370:7334
  // five groups are given, so it stands for three, or six zero bytes. Once eight groups are read
  // the address is complete and a further ":" is ignored. A group has at most four characters,
  // leading zeros included. Unlike the IPv4 reader, this one requires a digit after "/", and the
  // prefix length may be up to 128.
  struct {
    std::u16string Text;
    EFI_STATUS Status;
    const char* Address;
  } Cases[] = {
      {u"::", EFI_SUCCESS, Zero},
      {u"::1", EFI_SUCCESS, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"},
      {u"1::", EFI_SUCCESS, One},
      {u"1:2:3:4:5:6:7:8", EFI_SUCCESS, Eight},
      {u"1:2:3:4:5:6:7:8:9", EFI_SUCCESS, Eight},  // 16 bytes end the address
      {u"1:2:3:4:5:6:7:8::", EFI_SUCCESS, Eight},
      {u"1:2:3:4:5:6::7", EFI_SUCCESS, "00 01 00 02 00 03 00 04 00 05 00 06 00 00 00 07"},
      {u"1:2:3:4:5:6:7::", EFI_SUCCESS, "00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 00"},
      {u"::2:3:4:5:6:7:8", EFI_SUCCESS, "00 00 00 02 00 03 00 04 00 05 00 06 00 07 00 08"},
      {u"2001:db8::8a2e:370:7334", EFI_SUCCESS, "20 01 0D B8 00 00 00 00 00 00 8A 2E 03 70 73 34"},
      {u"fe80::1%eth0", EFI_SUCCESS, "FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01"},
      {u"FfFf::", EFI_SUCCESS, "FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {u"0001::", EFI_SUCCESS, One},
      {u"1::)", EFI_SUCCESS, One},
      {u"1::/64", EFI_SUCCESS, One},
      {u"1::/0", EFI_SUCCESS, One},
      {u"1::/128", EFI_SUCCESS, One},
      {u"1::/064", EFI_SUCCESS, One},
      {u"::/64", EFI_SUCCESS, Zero},
      {u"1:2:3:4:5:6:7:8/64", EFI_SUCCESS, Eight},
      // Double colon rules.
      {u"1::2:3:4:5:6:7:8", EFI_UNSUPPORTED, Untouched},  // would stand for no group
      {u"::1:2:3:4:5:6:7:8", EFI_UNSUPPORTED, Untouched},
      {u"1:2:3:4::5:6:7:8", EFI_UNSUPPORTED, Untouched},
      {u"1::2::3", EFI_UNSUPPORTED, Untouched},
      {u"1:2:3:4:5:6:7", EFI_UNSUPPORTED, Untouched},
      {u":1::", EFI_UNSUPPORTED, Untouched},
      {u":", EFI_UNSUPPORTED, Untouched},
      {u"1", EFI_UNSUPPORTED, Untouched},
      // Groups of more than four characters.
      {u"12345::", EFI_UNSUPPORTED, Untouched},
      {u"00001::", EFI_UNSUPPORTED, Untouched},
      {u"10000000000000000::", EFI_UNSUPPORTED, Untouched},
      // Prefix rules.
      {u"1::/129", EFI_UNSUPPORTED, Untouched},
      {u"1::/", EFI_UNSUPPORTED, Untouched},
      {u"1::/x", EFI_UNSUPPORTED, Untouched},
      {u"1::/a", EFI_UNSUPPORTED, Untouched},
      {u"1::/18446744073709551616", EFI_UNSUPPORTED, Untouched},
      {u"1/64", EFI_UNSUPPORTED, Untouched},
      {u"1::/64:1", EFI_SUCCESS, One},
      // Truncated texts stop at their NUL.
      {u"", EFI_UNSUPPORTED, Untouched},
      {u"1:", EFI_UNSUPPORTED, Untouched},
      {u"1:2:", EFI_UNSUPPORTED, Untouched},
      {u"1::2:", EFI_UNSUPPORTED, Untouched},
      {u"1:2:3:4:5:6:7:", EFI_UNSUPPORTED, Untouched},
      {u" ::1", EFI_UNSUPPORTED, Untouched},
  };
  for (const auto& C : Cases) {
    TightText T(C.Text);
    uint8_t Address[16];
    // An EE fill separates a failed call from one that stored the all-zero address "::".
    std::memset(Address, 0xEE, sizeof(Address));
    EXPECT_EQ(TextToIpv6(T.get(), Address), C.Status) << Show(C.Text);
    EXPECT_EQ(HexText(Address, 16), C.Address) << Show(C.Text);
  }
  uint8_t Address[16];
  TightText T(u"::");
  EXPECT_EQ(TextToIpv6(nullptr, Address), EFI_INVALID_PARAMETER);
  EXPECT_EQ(TextToIpv6(T.get(), nullptr), EFI_INVALID_PARAMETER);
}

TEST(NextParam, Splits) {
  // The split is made at every comma; parentheses and quotes do not protect one, and blanks are
  // kept. A comma at the end gives no sign of its own: "x," yields "x" and then the same empty
  // texts that follow any finished list.
  struct {
    std::u16string Text;
    std::vector<std::u16string> Params;  // then empty texts for ever
  } Cases[] = {
      {u"", {}},
      {u"1,,3", {u"1", u"", u"3"}},
      {u",x", {u"", u"x"}},
      {u"x,", {u"x"}},
      {u"0x1F,0x2", {u"0x1F", u"0x2"}},
      {u" a , b", {u" a ", u" b"}},
      {u"a(b,c)", {u"a(b", u"c)"}},
      {u"\"a,b\"", {u"\"a", u"b\""}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(Show(C.Text));
    TightText T(C.Text);
    // Worked out before the splitting starts, because the calls put NULs in place of the commas
    // and the text's length could no longer be measured.
    CHAR16* const End = T.get() + C.Text.size();
    CHAR16* Position = T.get();
    for (const auto& Expected : C.Params) {
      CHAR16* Param = NextParam(&Position);
      ASSERT_GE(Param, T.get());
      ASSERT_LE(Param, End);
      // Reads up to the first NUL, so it matches only if the comma behind this parameter has been
      // replaced by one.
      EXPECT_EQ(std::u16string(Param), Expected);
      EXPECT_LE(Position, End);
    }
    // Asking for more parameters than there are is allowed: each further call gives an empty text,
    // never null, and does not move past the end.
    for (int I = 0; I < 3; I++) {
      CHAR16* Param = NextParam(&Position);
      ASSERT_NE(Param, nullptr);
      EXPECT_EQ(Param[0], 0);
      EXPECT_EQ(Position, End) << "the position rests on the text's NUL";
    }
  }
}

TEST(NextParam, EmptyTextLeavesPositionAlone) {
  TightText T(u"");
  CHAR16* Position = T.get();
  // Returns the text's own NUL as the empty parameter, so no separate empty string is involved.
  EXPECT_EQ(NextParam(&Position), T.get());
  EXPECT_EQ(Position, T.get());
}

TEST(TextEquals, Cases) {
  // Includes a text that is the beginning of the other, in both orders, so neither a match up to
  // the shorter end nor a difference in case counts as equal.
  struct {
    const char16_t* A;
    const char16_t* B;
    bool Equal;
  } Cases[] = {{u"", u"", true},        {u"a", u"", false},     {u"", u"a", false},    {u"Pci", u"Pci", true},
               {u"Pci", u"PCI", false}, {u"Pc", u"Pci", false}, {u"Pci", u"Pc", false}};
  for (const auto& C : Cases) {
    // Each side is copied to a block of its own size, so a comparison that runs on past the
    // shorter text's NUL leaves its block.
    TightText A(C.A);
    TightText B(C.B);
    EXPECT_EQ(TextEquals(A.get(), B.get()), C.Equal) << Show(C.A) << " " << Show(C.B);
  }
}

}  // namespace
