// The generic-node keywords and the vendor node builder, through the keyword table.
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

// Checks the exact bytes of generic and vendor nodes, each row running from keyword and text
// through the parser table to expected hex. The two kinds treat hex data differently: generic data
// drops an odd last digit, while vendor data gains a leading zero. The last test compares two
// parses with each other, not with fixed bytes.
#define GUID_TEXT u"12345678-9ABC-DEF0-1122-334455667788"
// The first three GUID fields are stored little-endian, so 12345678 becomes 78 56 34 12, and the
// last eight bytes keep their text order.
#define GUID_BYTES "78 56 34 12 BC 9A F0 DE 11 22 33 44 55 66 77 88"
#define NO_GUID "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"

// Numbers keep their low byte: 300 is 0x12C and gives 2C. Data takes one byte per full digit pair,
// so "123" gives only 12, and "0z12" still takes two bytes but both are 0.
const KeywordCase GenericCases[] = {
    // Type, subtype, Length, data.
    {u"Path", u"4,1,ff", "04 01 05 00 FF"},
    {u"Path", u"0x7f,0xff", "7F FF 04 00"},
    {u"Path", u"300,258,01", "2C 02 05 00 01"},
    {u"Path", u"", "00 00 04 00"},
    {u"HardwarePath", u"2,0102ab", "01 02 07 00 01 02 AB"},
    {u"HardwarePath", u"2,123", "01 02 05 00 12"},
    {u"HardwarePath", u"2,12z", "01 02 05 00 12"},
    {u"HardwarePath", u"2,zz", "01 02 05 00 00"},
    {u"HardwarePath", u"2,0z12", "01 02 06 00 00 00"},
    {u"HardwarePath", u"2,01,02", "01 02 05 00 01"},
    {u"HardwarePath", u"", "01 00 04 00"},
    {u"AcpiPath", u"3,abCD", "02 03 06 00 AB CD"},
    {u"Msg", u"0x1F,00", "03 1F 05 00 00"},
    {u"MediaPath", u"5,FF00", "04 05 06 00 FF 00"},
    {u"BbsPath", u"1,", "05 01 04 00"},
};

// Data size follows the digit count even when a digit is bad: "12g" rounds up to two bytes, both
// 0. An unreadable GUID is left 0 without stopping the data after it.
const KeywordCase VendorCases[] = {
    // Header, GUID, data.
    {u"VenHw", GUID_TEXT, "01 04 14 00" GUID_BYTES},
    {u"VenHw", u"12345678-9abc-def0-1122-334455667788,0102", "01 04 16 00" GUID_BYTES "01 02"},
    {u"VenHw", u"not-a-guid,0102", "01 04 16 00" NO_GUID "01 02"},
    {u"VenHw", u"{12345678-9ABC-DEF0-1122-334455667788}", "01 04 14 00" NO_GUID},
    {u"VenHw", u"12345678-9ABC-DEF0-1122-33445566778", "01 04 14 00" NO_GUID},
    {u"VenHw", u"1234", "01 04 14 00" NO_GUID},
    {u"VenHw", u"12345678-", "01 04 14 00" NO_GUID},
    {u"VenHw", GUID_TEXT u"00,ab", "01 04 15 00" GUID_BYTES "AB"},
    {u"VenHw", u"", "01 04 14 00" NO_GUID},
    // An odd digit count is padded on the left.
    {u"VenHw", GUID_TEXT u",123", "01 04 16 00" GUID_BYTES "01 23"},
    {u"VenHw", GUID_TEXT u",f", "01 04 15 00" GUID_BYTES "0F"},
    {u"VenHw", GUID_TEXT u",12g", "01 04 16 00" GUID_BYTES "00 00"},
    {u"VenHw", GUID_TEXT u",g12", "01 04 16 00" GUID_BYTES "00 00"},
    {u"VenHw", GUID_TEXT u",01 2", "01 04 16 00" GUID_BYTES "00 00"},
    {u"VenMsg", GUID_TEXT u",aBcD", "03 0A 16 00" GUID_BYTES "AB CD"},
};

class GenericParsersTest : public PoolTest {};

TEST_F(GenericParsersTest, GenericKeywordCases) { CheckKeywordCases(GenericCases); }

TEST_F(GenericParsersTest, VendorKeywordCases) { CheckKeywordCases(VendorCases); }

// The printed form of vendor data parses back to the same bytes, an odd count included.
TEST_F(GenericParsersTest, OddVendorDataKeepsEveryDigit) {
  // Five digits are padded to six, so both texts stand for 00 01 23.
  EXPECT_EQ(ParseKeyword(u"VenHw", GUID_TEXT u",00123"), ParseKeyword(u"VenHw", GUID_TEXT u",000123"));
}

}  // namespace
