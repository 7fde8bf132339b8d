// Format interpretation: directives, numbers, characters, strings, line ends,
// truncation and count-only results, each case in every mode and buffer size.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tests/print/FormatCheck.h"

namespace {

// Runs a printf-like formatter over tables of formats, 64-bit argument slots and expected texts.
// Each table has a TEST that passes its rows to a shared check, and FormatCountOnly walks the same
// tables again to compare a count-only call with a writing one. What a row cannot express, such as
// a cut at a given size, unaligned memory, natural argument widths or one argument list used
// twice, is tested by direct calls after the tables. A new row is picked up by both loops, but a
// new table must also be entered in FormatCountOnly.
constexpr uint64_t Minus(int64_t Value) { return (uint64_t)Value; }
// Sets all 64 bits: the largest unsigned value under %lu, sixteen F digits under %lx.
constexpr uint64_t Ones = ~(uint64_t)0;

// Without l or L only the low 32 bits of a slot count, so 0x1FFFFFFFF prints as -1 under %d. %X
// and %p fill a width with zeros by themselves, %x only with the 0 flag, and left alignment turns
// zero fill off. A precision does so too: %08.3d of 7 gives five spaces and 007. A dot without
// digits is no precision, hence "0" for %.d of 0 but nothing for %.0d. Later numbers replace
// earlier ones: %3.5.2d has width 3 and precision 2.
const FormatCase NumberCases[] = {
    {"%d", {42}, u"42"},
    {"%d", {0}, u"0"},
    {"%5d", {42}, u"   42"},
    {"%-5d", {42}, u"42   "},
    {"%5-d", {42}, u"42   "},
    {"%05d", {Minus(-42)}, u"-0042"},
    {"%5.3d", {Minus(-42)}, u" -042"},
    {"%+d", {42}, u"+42"},
    {"% d", {42}, u" 42"},
    {"%+ d", {42}, u"+42"},
    {"% +d", {42}, u"+42"},
    {"%+d", {Minus(-42)}, u"-42"},
    {"%+05d", {42}, u"+0042"},
    {"%u", {0xFFFFFFFF}, u"4294967295"},
    {"%+u", {5}, u"5"},
    {"% u", {5}, u" 5"},
    {"%d", {0xFFFFFFFF}, u"-1"},
    {"%d", {0x1FFFFFFFF}, u"-1"},
    {"%d", {0x80000000}, u"-2147483648"},
    {"%ld", {0x8000000000000000}, u"-9223372036854775808"},
    {"%lu", {Ones}, u"18446744073709551615"},
    {"%Ld", {Minus(-1)}, u"-1"},
    {"%x", {0xFFFFFFFF}, u"FFFFFFFF"},
    {"%x", {0x1000000FF}, u"FF"},
    {"%lx", {Ones}, u"FFFFFFFFFFFFFFFF"},
    {"%Lx", {0x123456789ABCDEF0}, u"123456789ABCDEF0"},
    {"%x", {255}, u"FF"},
    {"%08X", {255}, u"000000FF"},
    {"%X", {255}, u"FF"},
    {"%8X", {255}, u"000000FF"},
    {"%-8X|", {255}, u"FF      |"},
    {"%8x", {255}, u"      FF"},
    {"%08x", {0x1F}, u"0000001F"},
    {"%02x", {0xAB}, u"AB"},
    {"%02x", {0x5}, u"05"},
    {"%+x", {255}, u"+FF"},
    {"% x", {255}, u" FF"},
    {"%+08x", {255}, u"+00000FF"},
    {"%x", {Minus(-1)}, u"FFFFFFFF"},
    {"%p", {0x41D0}, u"41D0"},
    {"%016p", {0x41D0}, u"00000000000041D0"},
    {"%16p", {0x41D0}, u"00000000000041D0"},
    {"%-16p|", {0x41D0}, u"41D0            |"},
    {"%+ p", {1}, u"1"},
    {"%p", {0x123456789}, u"123456789"},
    {"%.0d", {0}, u""},
    {"%.0x", {0}, u""},
    {"%5.0d", {0}, u"     "},
    {"%+.0d", {0}, u"+"},
    {"%.d", {0}, u"0"},
    {"%.3d", {7}, u"007"},
    {"%.3d", {12345}, u"12345"},
    {"%08.3d", {7}, u"     007"},
    {"%-08d|", {7}, u"7       |"},
    {"%0d", {7}, u"7"},
    {"%2d", {12345}, u"12345"},
    {"%*d", {5, 42}, u"   42"},
    {"%-*d|", {5, 42}, u"42   |"},
    {"%.*d", {3, 7}, u"007"},
    {"%*.*d", {6, 3, 7}, u"   007"},
    {"%0*d", {4, 7}, u"0007"},
    {"%5-3d|", {7}, u"7  |"},
    {"%3.5.2d", {7}, u" 07"},
};

TEST(FormatNumbers, EveryModeAndSize) {
  for (const FormatCase& Case : NumberCases) {
    EXPECT_FORMAT_CASE(Case);
  }
}

// Commas go into decimal digits only; %,x prints as without the flag and keeps its zero fill. In
// decimal, grouping switches off zero fill and precision, and the commas count towards the width:
// 115,200 has 7 characters, so %,09d puts two spaces before it.
const FormatCase GroupingCases[] = {
    {"%,d", {1000000}, u"1,000,000"},
    {"%,d", {Minus(-115200)}, u"-115,200"},
    {"%,d", {123}, u"123"},
    {"%,d", {1234}, u"1,234"},
    {"%,d", {12345}, u"12,345"},
    {"%,d", {0}, u"0"},
    {"%,.0d", {0}, u"0"},
    {"%,.8d", {1234}, u"1,234"},
    {"%,09d", {115200}, u"  115,200"},
    {"%-,9d|", {115200}, u"115,200  |"},
    {"%+,d", {1000}, u"+1,000"},
    {"%,u", {0xFFFFFFFF}, u"4,294,967,295"},
    {"%,lu", {Ones}, u"18,446,744,073,709,551,615"},
    {"%,ld", {0x8000000000000000}, u"-9,223,372,036,854,775,808"},
    {"%,x", {0x123456}, u"123456"},
    {"%,08x", {0x1234}, u"00001234"},
};

TEST(FormatGrouping, CommasEveryThreeDigits) {
  for (const FormatCase& Case : GroupingCases) {
    EXPECT_FORMAT_CASE(Case);
  }
}

// A row carries a string as an address in a slot, so the text has to live as long as the table.
// Arrays at namespace scope and string literals both do.
const char16_t WideAbc[] = u"abc";
// The first character does not fit into 8 bits. The z ends the hex escape, which a letter from a
// to f would extend.
const char16_t WideHigh[] = u"\x41D0z";
const char Abcdef[] = "abcdef";
// As a signed char this byte is negative; the row expects 0xE9, not a sign-extended 0xFFE9.
const char HighByte[] = "\xE9";

// A NUL under %c prints as a space, and %c uses the low 16 bits of its slot, so 0x10041 is A. A
// null pointer prints as a 13-character text that obeys width and precision like any other. A
// precision above the string's length pads on the left before the width applies: %-6.4a of "ab"
// first becomes "  ab", then gets two spaces on the right. Zero fill and the plus sign have no
// effect on strings.
const FormatCase TextCases[] = {
    {"%c", {0x41}, u"A"},
    {"%c", {0}, u" "},
    {"%5c", {0x41}, u"    A"},
    {"%-3c|", {0x41}, u"A  |"},
    {"%3c", {0}, u"   "},
    {"%c", {0x10041}, u"A"},
    {"%c", {0x41D0}, u"\x41D0"},
    {"%.0c", {0x41}, u""},
    {"%a", {0}, u"<null string>"},
    {"%s", {0}, u"<null string>"},
    {"%S", {0}, u"<null string>"},
    {"%.3s", {0}, u"<nu"},
    {"%15a", {0}, u"  <null string>"},
    {"%a", {Slot(Abcdef)}, u"abcdef"},
    {"%.3a", {Slot(Abcdef)}, u"abc"},
    {"%.5a", {Slot("ab")}, u"   ab"},
    {"%.0a", {Slot(Abcdef)}, u""},
    {"%.*a", {2, Slot(Abcdef)}, u"ab"},
    {"%8.3a|", {Slot(Abcdef)}, u"     abc|"},
    {"%-8.3a|", {Slot(Abcdef)}, u"abc     |"},
    {"%-6.4a|", {Slot("ab")}, u"  ab  |"},
    {"%a", {Slot("")}, u""},
    {"%5a|", {Slot("")}, u"     |"},
    {"%s", {Slot(WideAbc)}, u"abc"},
    {"%S", {Slot(WideAbc)}, u"abc"},
    {"%5s", {Slot(u"ab")}, u"   ab"},
    {"%-5s|", {Slot(u"ab")}, u"ab   |"},
    {"%.1s", {Slot(WideAbc)}, u"a"},
    {"%.0s", {Slot(WideAbc)}, u""},
    {"%05s", {Slot(WideAbc)}, u"  abc"},
    {"%+s", {Slot(WideAbc)}, u"abc"},
    {"%s", {Slot(WideHigh)}, u"\x41D0z"},
    {"%a", {Slot(HighByte)}, u"\xE9"},
    {"%s(%d", {Slot(u"Msg"), 11}, u"Msg(11"},
};

TEST(FormatText, CharactersAndStrings) {
  for (const FormatCase& Case : TextCases) {
    EXPECT_FORMAT_CASE(Case);
  }
}

// An unknown conversion character prints itself and ends the directive, so the x of %#x is plain
// text. A format that ends inside a directive still pads to its width: abc%3 gives three spaces
// after abc. Each star takes a slot of its own before the value, as in 4, "ab", 3, "c" of the last
// row.
const FormatCase DirectiveCases[] = {
    {"%%", {}, u"%"},
    {"%5%", {}, u"    %"},
    {"%-3%|", {}, u"%  |"},
    {"%.0%", {}, u""},
    {"%q", {}, u"q"},
    {"%#x", {}, u"#x"},
    {"%ll%", {}, u"%"},
    {"abc%", {}, u"abc"},
    {"abc%3", {}, u"abc   "},
    {"%-3", {}, u"   "},
    {"%5.2", {}, u"     "},
    {"%l", {}, u""},
    {"%", {}, u""},
    {"\xE9", {}, u"\xE9"},
    {"%\xE9", {}, u"\xE9"},
    {"plain text", {}, u"plain text"},
    {"\x01\t\x1F!$&", {}, u"\x01\t\x1F!$&"},
    {"Pci(0x%x,0x%x)", {0x1F, 0x2}, u"Pci(0x1F,0x2)"},
    {"ab%5dcd", {7}, u"ab    7cd"},
    {"%d%s%c%x", {1, Slot(u"two"), 0x33, 0x4}, u"1two34"},
    {"[%*s][%-*a]", {4, Slot(u"ab"), 3, Slot("c")}, u"[  ab][c  ]"},
};

TEST(FormatDirectives, FlagsOrderEndsAndUnknownConversions) {
  for (const FormatCase& Case : DirectiveCases) {
    EXPECT_FORMAT_CASE(Case);
  }
}

// A line feed and a carriage return next to each other, in either order, make one CR LF, so \n\r\n
// is a pair and then a lone line feed: two line ends. A lone \r stays. After a '%' the pair counts
// as two characters of the directive: %5\n has three spaces before it, and %.1\n keeps the \r
// alone.
const FormatCase LineEndCases[] = {
    {"a\nb", {}, u"a\r\nb"},   {"a\r\nb", {}, u"a\r\nb"},   {"a\n\rb", {}, u"a\r\nb"}, {"a\rb", {}, u"a\rb"},
    {"\n\n", {}, u"\r\n\r\n"}, {"\n\r\n", {}, u"\r\n\r\n"}, {"\r\r", {}, u"\r\r"},     {"\n", {}, u"\r\n"},
    {"\r", {}, u"\r"},         {"%5\n", {}, u"   \r\n"},    {"%-4\r|", {}, u"\r   |"}, {"%\r\nx", {}, u"\r\nx"},
    {"%\n\rx", {}, u"\r\nx"},  {"%.1\n", {}, u"\r"},        {"%d\n", {5}, u"5\r\n"},
};

TEST(FormatLineEnds, LineFeedsBecomeCrLf) {
  for (const FormatCase& Case : LineEndCases) {
    EXPECT_FORMAT_CASE(Case);
  }
}

// The whole table, once more as one property: a count-only call returns exactly what
// a large enough writing call writes, in every format and output width.
TEST(FormatCountOnly, EqualsWritingResultOverEveryTable) {
  // The tables differ in length, so each is held as a pointer and a count.
  const std::vector<std::pair<const FormatCase*, size_t>> Tables = {
      {NumberCases, std::size(NumberCases)},   {GroupingCases, std::size(GroupingCases)},
      {TextCases, std::size(TextCases)},       {DirectiveCases, std::size(DirectiveCases)},
      {LineEndCases, std::size(LineEndCases)},
  };
  for (const auto& [Cases, Count] : Tables) {
    for (size_t I = 0; I < Count; I++) {
      const FormatCase& Case = Cases[I];
      const std::u16string WideFormat = WidenBytes(Case.Format);
      SCOPED_TRACE(Printable(WideFormat));
      // These are the four combinations of 0x40 and 0x100, so format width and output width vary
      // independently.
      for (uint64_t Mode : {0ull, 0x40ull, 0x100ull, 0x140ull}) {
        // The format goes in as a void pointer, so the pointer chosen here must agree with the
        // PF_WIDE_FORMAT bit.
        const void* Format = (Mode & PF_WIDE_FORMAT) ? (const void*)WideFormat.c_str() : (const void*)Case.Format;
        // The size is in characters, and the buffer suits both output widths. A row whose text
        // exceeds 255 characters would be cut here while the count is not, and the comparison
        // would fail.
        std::vector<char16_t> Big(256);
        uint64_t Written = CallFormat(Big.data(), Big.size(), Mode, Format, Case.Args);
        EXPECT_EQ(CallFormat(nullptr, 0, Mode | PF_COUNT_ONLY, Format, Case.Args), Written) << "flags " << Mode;
      }
    }
  }
}

// The examples that name a buffer size explicitly.
struct SizedCase {
  // In characters, the closing NUL included: size 4 holds "abc".
  uint64_t Size;
  const char* Format;
  std::vector<uint64_t> Args;
  const char* Expected;
  // Characters written, without the NUL.
  uint64_t Result;
};

// The cuts fall inside plain text, inside the padding before and after a number, and between the
// CR and LF made from one line feed: size 3 leaves "a\r" of "a\nb". Size 1 has room for the NUL
// alone.
const SizedCase SizedCases[] = {
    {10, "%d", {42}, "42", 2}, {4, "abcdef", {}, "abc", 3}, {6, "ab%5dcd", {7}, "ab   ", 5},
    {1, "abc", {}, "", 0},     {3, "a\nb", {}, "a\r", 2},   {5, "%-5d|", {7}, "7   ", 4},
};

TEST(FormatTruncation, StopsAtTheLastSlotAndAlwaysEndsWithNul) {
  for (const SizedCase& Case : SizedCases) {
    SCOPED_TRACE(Case.Format);
    for (uint64_t Mode : {0ull, 0x140ull}) {
      const std::u16string WideFormat = WidenBytes(Case.Format);
      const void* Format = Mode ? (const void*)WideFormat.c_str() : (const void*)Case.Format;
      GuardedOutput Out(Case.Size, Mode ? 2 : 1);
      EXPECT_EQ(CallFormat(Out.Start(), Case.Size, Mode, Format, Case.Args), Case.Result);
      Out.ExpectText(WidenBytes(Case.Expected));
    }
  }
}

TEST(FormatModes, Utf16FormatCharacterTo8BitOutputKeepsLowByte) {
  uint8_t Out[8] = {};
  // The character stands once as plain text and once after '%', where it is an unknown conversion
  // printing itself. Both routes must narrow it alike, and the three format characters give two.
  EXPECT_EQ(FormatWithArgs(Out, sizeof(Out), PF_WIDE_FORMAT, u"\x41D0%\x41D0"), 2u);
  EXPECT_EQ(Out[0], 0xD0);
  EXPECT_EQ(Out[1], 0xD0);
  EXPECT_EQ(Out[2], 0);
  CHAR16 Wide[8] = {};
  EXPECT_EQ(FormatWithArgs(Wide, 8, PF_WIDE_FORMAT | PF_WIDE_OUTPUT, u"\x41D0%\x41D0"), 2u);
  EXPECT_EQ(Wide[0], 0x41D0);
  EXPECT_EQ(Wide[1], 0x41D0);
}

// Strings and outputs inside node bytes need not be 2-byte aligned.
TEST(FormatModes, UnalignedUtf16StringAndOutput) {
  // The alignment makes sure that Name + 1 is odd. The zeros around 'o' and 'k' supply their high
  // bytes and the NUL.
  alignas(2) uint8_t Name[8] = {};
  Name[1] = 'o';
  Name[3] = 'k';
  alignas(2) uint8_t Out[16];
  for (uint8_t& B : Out) {
    B = 0xA5;
  }
  // The size is 5 characters, bytes 1 to 10 of Out; the text and its NUL take bytes 1 to 8.
  EXPECT_EQ(FormatWithArgs(Out + 1, 5, PF_WIDE_FORMAT | PF_WIDE_OUTPUT, u"%s!", Name + 1), 3u);
  // Byte 0 lies before the output and byte 9 after the NUL but within the given size; both must
  // keep their fill.
  const uint8_t Expected[] = {0xA5, 'o', 0, 'k', 0, '!', 0, 0, 0, 0xA5};
  for (size_t I = 0; I < sizeof(Expected); I++) {
    EXPECT_EQ(Out[I], Expected[I]) << "byte " << I;
  }
}

// Real callers pass 32-bit values for %d/%x/%c and 64-bit ones for %ld/%lx/%p.
TEST(FormatArguments, NaturalArgumentWidths) {
  CHAR16 Out[64];
  // FormatWide takes its size in bytes, unlike FormatWithArgs, which counts characters.
  EXPECT_EQ(FormatWide(Out, sizeof(Out), u"%d,%x,%c,%ld,%lx,%p,%a,%s", (uint32_t)-5, (uint32_t)0xBEEF, (uint32_t)'Z',
                       (uint64_t)-7, (uint64_t)0x1122334455667788, (uint64_t)0xABC, "n8", u"n16"),
            std::u16string(u"-5,BEEF,Z,-7,1122334455667788,ABC,n8,n16").size());
  EXPECT_EQ(std::u16string(Out), u"-5,BEEF,Z,-7,1122334455667788,ABC,n8,n16");
}

// The same list handed to a count-only call and then to a writing call, as the text
// accumulator does.
uint64_t CountThenWrite(CHAR16* Out, uint64_t Size, uint64_t* Counted, const CHAR16* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  *Counted = FormatToBuffer(nullptr, 0, PF_COUNT_ONLY | PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  // Args is neither restarted nor copied between the calls, so this one relies on the first having
  // left the caller's list at its first argument.
  uint64_t Written = FormatToBuffer(Out, Size, PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  va_end(Args);
  return Written;
}

TEST(FormatArguments, OneListServesCountThenWrite) {
  CHAR16 Out[96];
  uint64_t Counted = 0;
  EFI_GUID Guid = {0x7CE88FB3, 0x4BD7, 0x4679, {0x87, 0xA8, 0xA8, 0xD8, 0xDE, 0xE5, 0x0D, 0x2B}};
  // %*d takes two arguments, the width 2 and the value 5, which explains the two spaces before the
  // 5 in the expected text. %g takes the GUID by address.
  uint64_t Written = CountThenWrite(Out, 96, &Counted, u"%d %s %lx %c %*d %g %r|", (uint32_t)1, u"two", (uint64_t)3,
                                    (uint32_t)'4', (uint64_t)2, (uint32_t)5, &Guid, (uint64_t)0);
  const std::u16string Expected = u"1 two 3 4  5 7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B Success|";
  EXPECT_EQ(std::u16string(Out), Expected);
  EXPECT_EQ(Written, Expected.size());
  EXPECT_EQ(Counted, Written);
}

TEST(FormatWide, SizeInBytesIsHalvedDroppingAnOddByte) {
  // Seven bytes are three whole characters, so "ab" and its NUL fit and the seventh byte is not
  // used.
  GuardedOutput Out(3, 2);
  EXPECT_EQ(FormatWide((CHAR16*)Out.Start(), 7, u"abcdef"), 2u);
  Out.ExpectText(u"ab");
  GuardedOutput One(1, 2);
  EXPECT_EQ(FormatWide((CHAR16*)One.Start(), 3, u"abc"), 0u);
  One.ExpectText(u"");
  // One byte is no whole character, so not even a NUL may be written.
  GuardedOutput None(1, 2);
  EXPECT_EQ(FormatWide((CHAR16*)None.Start(), 1, u"abc"), 0u);
  None.ExpectUntouched();
}

}  // namespace

namespace {

// Digit counts come from the value's bit length; every power of ten and sixteen and
// its neighbours must still print in full.
TEST(FormatNumbers, DigitCountsAtEveryPowerBoundary) {
  std::vector<uint64_t> Values = {0, 1, ~(uint64_t)0};
  uint64_t Power = 1;
  // 10^19 is the largest power of ten below 2^64, so neither the product nor Power + 1 overflows.
  for (int I = 1; I <= 19; I++) {
    Power *= 10;
    Values.insert(Values.end(), {Power - 1, Power, Power + 1});
  }
  // Each step of 4 bits adds one hex digit; the last edge is 2^60, and the 2^64 end is covered by
  // the all-ones value.
  for (int Bits = 4; Bits < 64; Bits += 4) {
    const uint64_t Edge = (uint64_t)1 << Bits;
    Values.insert(Values.end(), {Edge - 1, Edge, Edge + 1});
  }
  for (uint64_t Value : Values) {
    char Decimal[32];
    char Hex[32];
    // The C library gives the reference text; %llX is used because the formatter's %lx prints
    // capital digits.
    std::snprintf(Decimal, sizeof(Decimal), "%llu", (unsigned long long)Value);
    std::snprintf(Hex, sizeof(Hex), "%llX", (unsigned long long)Value);
    char Out[32];
    EXPECT_EQ(FormatWithArgs(Out, sizeof(Out), 0, "%lu", Value), std::strlen(Decimal));
    EXPECT_STREQ(Out, Decimal);
    EXPECT_EQ(FormatWithArgs(nullptr, 0, PF_COUNT_ONLY, "%lu", Value), std::strlen(Decimal));
    EXPECT_EQ(FormatWithArgs(Out, sizeof(Out), 0, "%lx", Value), std::strlen(Hex));
    EXPECT_STREQ(Out, Hex);
    EXPECT_EQ(FormatWithArgs(nullptr, 0, PF_COUNT_ONLY, "%lx", Value), std::strlen(Hex));
  }
}

}  // namespace
