// The hardware keywords, through the keyword table.
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

// Lists texts for the hardware keywords with the whole node each must build, which the single test
// below runs through the parser table. Fields are little-endian and keep the low bits of a number
// too wide for them, so 256 gives 0 in a byte, while a number past 64 bits reads as all ones.
// Empty text still builds a full-size node of zeros.
const KeywordCase HardwareCases[] = {
    // Pci: function, device.
    {u"Pci", u"0x1F,7", "01 01 06 00 07 1F"},
    {u"Pci", u"0x1F,0x2", "01 01 06 00 02 1F"},
    {u"Pci", u"256,257", "01 01 06 00 01 00"},
    {u"Pci", u"", "01 01 06 00 00 00"},
    {u"PcCard", u"3", "01 02 05 00 03"},
    // MemoryMapped: type, start, end.
    {u"MemoryMapped", u"11,0x1000,0x1FFF", "01 03 18 00 0B 00 00 00 00 10 00 00 00 00 00 00 FF 1F 00 00 00 00 00 00"},
    {u"MemoryMapped", u"0x100000001,0xFFFFFFFFFFFFFFFF,18446744073709551616",
     "01 03 18 00 01 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
    {u"MemoryMapped", u"", "01 03 18 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {u"Ctrl", u"0x12345678", "01 05 08 00 78 56 34 12"},
    {u"Ctrl", u"", "01 05 08 00 00 00 00 00"},
    // BMC: interface type, base address always hex.
    {u"BMC", u"1,3F8", "01 06 0D 00 01 F8 03 00 00 00 00 00 00"},
    {u"BMC", u"1,0x3F8", "01 06 0D 00 01 F8 03 00 00 00 00 00 00"},
    {u"BMC", u"2,10", "01 06 0D 00 02 10 00 00 00 00 00 00 00"},
    {u"BMC", u"", "01 06 0D 00 00 00 00 00 00 00 00 00 00"},
};

class HardwareParsersTest : public PoolTest {};

// The array size is deduced, so a new row is also run with allocations failing.
TEST_F(HardwareParsersTest, KeywordCases) { CheckKeywordCases(HardwareCases); }

}  // namespace
