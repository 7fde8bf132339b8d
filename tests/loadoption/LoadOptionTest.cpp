// The load-option codec: the bytes it writes, the layout it reads back, and where it
// stops on a load option cut short or with a list that does not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loadoption/LoadOption.h"
#include "tests/support/TestSupport.h"

namespace {

// Attributes 1, "Ab", File(\A) and the end node, optional data 41 42.
const char Sample[] = "01000000 0E00 41006200 0000 04040A005C0041000000 7FFF0400 4142";
// The file node and end node of Sample on their own: 10 + 4 = 14 bytes, which is the 0E00 that
// Sample stores as its list length.
const char SampleList[] = "04040A005C0041000000 7FFF0400";

// Drops the spaces before HexBytes reads the digits, so the samples can be grouped by field, with
// several bytes to a group.
std::vector<uint8_t> Hex(std::string Text) {
  std::string Digits;
  for (char C : Text) {
    if (C != ' ') {
      Digits += C;
    }
  }
  return HexBytes(Digits);
}

TEST(LoadOptionWrite, GivesTheFieldsInOrder) {
  std::vector<uint8_t> List = Hex(SampleList);
  // 4 bytes of attributes, 2 of list length, (2 + 1) * 2 of description with its NUL, 14 of list
  // and 2 of optional data make 28.
  uint64_t Size = LoadOptionSize(2, List.size(), 2);
  // The 0xEE fill occurs nowhere in Sample, so a byte the writer skips shows up in the comparison.
  std::vector<uint8_t> Out(Size, 0xEE);
  WriteLoadOption(Out.data(), LoadOptionActive, u"Ab", 2, List.data(), (uint16_t)List.size(), (const uint8_t*)"AB", 2);
  EXPECT_EQ(Out, Hex(Sample));
}

TEST(LoadOptionWrite, EmptyDescriptionAndNoOptionalData) {
  std::vector<uint8_t> List = Hex(SampleList);
  // 6 + 2 + 14 = 22 bytes: an empty description still takes the two bytes of its NUL.
  std::vector<uint8_t> Out(LoadOptionSize(0, List.size(), 0));
  // 0x109 fills two bytes of the attributes, so a wrong byte order would show: it must be stored
  // as 09 01 00 00.
  WriteLoadOption(Out.data(), 0x109, u"", 0, List.data(), (uint16_t)List.size(), nullptr, 0);
  EXPECT_EQ(Out, Hex("09010000 0E00 0000 04040A005C0041000000 7FFF0400"));
}

TEST(LoadOptionSize, RefusesWhatFilePathListLengthCannotHold) {
  // 0xFFFF is the most a 16-bit list length can hold; one more must give 0, the size that means
  // refusal.
  EXPECT_EQ(LoadOptionSize(0, 0xFFFF, 0), 6u + 2 + 0xFFFF);
  EXPECT_EQ(LoadOptionSize(0, 0x10000, 0), 0u);
  // The other fields take 6 + 4 + 4 = 14 bytes, so adding UINT64_MAX - 8 would wrap past 64 bits.
  EXPECT_EQ(LoadOptionSize(1, 4, UINT64_MAX - 8), 0u);
  // Here the description alone wraps: with its NUL it has 2^63 units, and doubling that for bytes
  // gives 2^64.
  EXPECT_EQ(LoadOptionSize(UINT64_MAX / 2, 4, 0), 0u);
}

TEST(LoadOptionRead, GivesTheLayout) {
  std::vector<uint8_t> Data = Hex(Sample);
  LoadOptionLayout Layout;
  ASSERT_EQ(ReadLoadOption(Data.data(), Data.size(), &Layout), LoadOptionFault::None);
  EXPECT_EQ(Layout.Attributes, 1u);
  EXPECT_EQ(Layout.FilePathListLength, 14u);
  EXPECT_EQ(Layout.DescriptionUnits, 2u);
  EXPECT_EQ(LoadOptionDescriptionUnit(Data.data(), 0), u'A');
  EXPECT_EQ(LoadOptionDescriptionUnit(Data.data(), 1), u'b');
  // 6 + (2 + 1) * 2 = 12; the 14 bytes of list then lead to 26, and 2 of the 28 bytes remain as
  // optional data.
  EXPECT_EQ(Layout.FilePathListOffset, 12u);
  EXPECT_EQ(Layout.OptionalDataOffset, 26u);
  EXPECT_EQ(Layout.OptionalDataSize, 2u);
}

// Each fault, and what the layout holds when it is reported.
struct FaultCase {
  const char* What;
  const char* Hex;
  LoadOptionFault Fault;
  // Whole units counted before the reader stopped, without the NUL; checked for the failing cases
  // too.
  uint64_t DescriptionUnits;
};

// The hex is cut to land just beside a limit. In the list past the end, the list starts at 10 and
// claims 15 bytes, so it needs 25 where 24 exist. In the split NUL, 4100 is one whole unit and the
// single 00 left over does not count as a terminator.
const FaultCase FaultCases[] = {
    {"empty", "", LoadOptionFault::Truncated, 0},
    {"five bytes", "0100000000", LoadOptionFault::Truncated, 0},
    {"no description", "010000000000", LoadOptionFault::DescriptionUnterminated, 0},
    {"an odd byte for the NUL", "01000000000000", LoadOptionFault::DescriptionUnterminated, 0},
    {"a description without its NUL", "01000000 0000 41004200", LoadOptionFault::DescriptionUnterminated, 2},
    {"a NUL split by the end", "01000000 0000 410000", LoadOptionFault::DescriptionUnterminated, 1},
    {"a list past the end", "01000000 0F00 4100 0000 04040A005C0041000000 7FFF0400", LoadOptionFault::PathListPastEnd,
     1},
    {"a list of none", "01000000 0000 4100 0000 4142", LoadOptionFault::PathListEmpty, 1},
    {"a list that ends the bytes", "01000000 0400 0000 7FFF0400", LoadOptionFault::None, 0},
};

TEST(LoadOptionRead, StopsAtEachFault) {
  for (const FaultCase& Case : FaultCases) {
    SCOPED_TRACE(Case.What);
    std::vector<uint8_t> Data = Hex(Case.Hex);
    LoadOptionLayout Layout;
    EXPECT_EQ(ReadLoadOption(Data.data(), Data.size(), &Layout), Case.Fault);
    EXPECT_EQ(Layout.DescriptionUnits, Case.DescriptionUnits);
    // Below six bytes the fixed fields are incomplete, so nothing is asked of Attributes; the
    // other cases all start with 01000000.
    if (Case.Fault != LoadOptionFault::Truncated) {
      EXPECT_EQ(Layout.Attributes, 1u);
    }
    // An empty list is a fault, yet the layout must be complete: in that case the list and the
    // optional data both start at 10, and the data's 2 bytes reach the end at 12.
    if (Case.Fault == LoadOptionFault::None || Case.Fault == LoadOptionFault::PathListEmpty) {
      EXPECT_EQ(Layout.OptionalDataOffset + Layout.OptionalDataSize, Data.size());
      EXPECT_EQ(Layout.FilePathListOffset + Layout.FilePathListLength, Layout.OptionalDataOffset);
    }
  }
}

TEST(LoadOption, WrittenIsReadBack) {
  std::vector<uint8_t> List = Hex(SampleList);
  // The last character lies outside the 16-bit range and takes two units, so Units is 6 + 1 + 2 =
  // 9: lengths are in UTF-16 units, not characters.
  const char16_t Description[] = u"Linux \u00e9\U0001F600";
  uint64_t Units = std::char_traits<char16_t>::length(Description);
  std::vector<uint8_t> Optional(300, 0x5A);
  std::vector<uint8_t> Out(LoadOptionSize(Units, List.size(), Optional.size()));
  WriteLoadOption(Out.data(), 0xFFFFFFFF, Description, Units, List.data(), (uint16_t)List.size(), Optional.data(),
                  Optional.size());
  LoadOptionLayout Layout;
  ASSERT_EQ(ReadLoadOption(Out.data(), Out.size(), &Layout), LoadOptionFault::None);
  EXPECT_EQ(Layout.Attributes, 0xFFFFFFFFu);
  // The loop below reads Units units out of the bytes, so a wrong count must stop the test here.
  ASSERT_EQ(Layout.DescriptionUnits, Units);
  for (uint64_t I = 0; I < Units; I++) {
    EXPECT_EQ(LoadOptionDescriptionUnit(Out.data(), I), Description[I]);
  }
  EXPECT_EQ(std::vector<uint8_t>(Out.begin() + Layout.FilePathListOffset, Out.begin() + Layout.OptionalDataOffset),
            List);
  EXPECT_EQ(std::vector<uint8_t>(Out.begin() + Layout.OptionalDataOffset, Out.end()), Optional);
}

}  // namespace
