// Parameters that a parser reads as it cuts them: the number, GUID or word must come
// out as if the parameter had been cut first and read after, whatever follows it
// before its comma, and the caller's text must be cut at the same commas, whether the
// node's allocation succeeds or fails.
#include "devicepath/core/Scanners.h"
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

#define GUID_TEXT u"7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B"
#define GUID_BYTES "B3 8F E8 7C D7 4B 79 46 87 A8 A8 D8 DE E5 0D 2B"

// The text with each "|" a NUL, as a parser leaves its text cut.
std::u16string Cut(std::u16string Text) {
  for (char16_t& C : Text) {
    if (C == u'|') {
      C = 0;
    }
  }
  return Text;
}

struct CutAndReadCase {
  const char16_t* Keyword;
  std::u16string Text;
  const char* Expected;  // node bytes as hex
  std::u16string After;  // the caller's text as the parser leaves it
};

const CutAndReadCase Cases[] = {
    // Text after a number and before its comma is ignored, and the comma is still cut.
    {u"Pci", u"0x1Fzz,2", "01 01 06 00 02 1F", Cut(u"0x1Fzz|2")},
    {u"Pci", u"  0x1F , 7", "01 01 06 00 07 1F", Cut(u"  0x1F | 7")},
    // A tab among the blanks hides the prefix (decimal, so 0); an "x" needs its "0".
    {u"Pci", u" \t0x1F,2", "01 01 06 00 02 00", Cut(u" \t0x1F|2")},
    {u"Pci", u"x1F,0x2", "01 01 06 00 02 00", Cut(u"x1F|0x2")},
    // Only the parameters the node reads are cut.
    {u"Pci", u"1,2,3", "01 01 06 00 02 01", Cut(u"1|2|3")},
    // Empty parameters of a USB class read as all ones, a blank one as a number.
    {u"UsbClass", u",, ,0x3,", "03 0F 0B 00 FF FF FF FF 00 03 FF", Cut(u"|| |0x3|")},
    // A GUID with text after it, and one cut short by a comma, which leaves it 0.
    {u"HD", u"1,GPT," GUID_TEXT u"zz,0x800,0x1",
     "04 01 2A 00 01 00 00 00 00 08 00 00 00 00 00 00 01 00 00 00 00 00 00 00 " GUID_BYTES " 02 02",
     Cut(u"1|GPT|" GUID_TEXT u"zz|0x800|0x1")},
    {u"HD", u"1,GPT,7CE88FB3-4BD7,0x800,0x1",
     "04 01 2A 00 01 00 00 00 00 08 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 02 02",
     Cut(u"1|GPT|7CE88FB3-4BD7|0x800|0x1")},
    {u"VenHw", GUID_TEXT u"zz,AB", "01 04 15 00 " GUID_BYTES " AB", Cut(GUID_TEXT u"zz|AB")},
    // Most significant byte first, and an empty parameter that reads as all ones.
    {u"FibreEx", u"0x0102030405060708,1", "03 15 18 00 00 00 00 00 01 02 03 04 05 06 07 08 00 00 00 00 00 00 00 01",
     Cut(u"0x0102030405060708|1")},
    {u"Sata", u"1,,2", "03 12 0A 00 01 00 FF FF 02 00", Cut(u"1||2")},
};

class CutAndRead : public PoolTest {};

TEST_F(CutAndRead, SameNodeAndCutsAsCuttingFirst) {
  for (const CutAndReadCase& Case : Cases) {
    SCOPED_TRACE(Narrow(Case.Keyword) + "(" + Narrow(Case.Text) + ")");
    std::u16string After;
    EXPECT_EQ(ParseKeyword(Case.Keyword, Case.Text, &After), ExpectedHex(Case.Expected));
    EXPECT_EQ(After, Case.After);
    // With the node's allocation failing, the text is left cut all the same.
    NodeParser Parser = ParserOf(Case.Keyword);
    ASSERT_NE(Parser, nullptr);
    ExactText Writable(Case.Text);
    HostPoolFailAt(1);
    EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Writable.get());
    const bool Hit = HostPoolFailureHit();
    HostPoolFailAt(0);
    EXPECT_TRUE(Hit);
    EXPECT_EQ(Node, nullptr);
    PoolFree(Node);
    // A USB class node is allocated before its text is cut, so its text stays whole.
    const bool AllocatesFirst = std::u16string(Case.Keyword) == u"UsbClass";
    EXPECT_EQ(Writable.Units(), AllocatesFirst ? Case.Text : Case.After);
  }
}

// A parameter longer than the readers take reads as 0, wherever its digits stop.
TEST_F(CutAndRead, NumberParameterLongerThanTheReadersTake) {
  const std::u16string Long = u"0x1" + std::u16string(MaxScannedText - 3, u'z');
  EXPECT_EQ(ParseKeyword(u"Pci", Long + u",2"), ExpectedHex("01 01 06 00 02 01"));
  EXPECT_EQ(ParseKeyword(u"Pci", Long + u"z,2"), ExpectedHex("01 01 06 00 02 00"));
  EXPECT_EQ(ParseKeyword(u"Pci", u"1," + Long + u"z"), ExpectedHex("01 01 06 00 00 01"));
}

// An address whose parameter runs past what the readers take leaves its field 0.
TEST_F(CutAndRead, AddressParameterLongerThanTheReadersTake) {
  const std::u16string Pad(MaxScannedText - 7, u'z');
  const std::string Fits = ParseKeyword(u"Dns", u"1.2.3.4" + Pad);
  EXPECT_NE(Fits.find("01 02 03 04"), std::string::npos) << Fits;
  const std::string TooLong = ParseKeyword(u"Dns", u"1.2.3.4" + Pad + u"z");
  EXPECT_EQ(TooLong.find("01 02 03 04"), std::string::npos) << TooLong;
}

}  // namespace
