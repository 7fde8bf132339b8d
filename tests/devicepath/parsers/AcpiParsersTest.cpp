// The ACPI keywords and the EISA identifier reader, through the keyword table.
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

// Checks the ACPI device path nodes built from a keyword and its parameter text, byte by byte, and
// then the identifier reader on its own. Each row gives the keyword, its parameters and the whole
// expected node: type 02, subtype, a length stored low byte first, then the fields. Missing
// parameters read as zero or empty, so even an empty text gives a complete node. The table goes
// through one shared checker, while the allocation failure and the bare identifiers have their own
// tests.
const KeywordCase AcpiCases[] = {
    // Acpi: HID, UID.
    {u"Acpi", u"PNP0A03,1", "02 01 0C 00 D0 41 03 0A 01 00 00 00"},
    {u"Acpi", u"pnp0a03,0x10", "02 01 0C 00 D0 41 03 0A 10 00 00 00"},
    {u"Acpi", u"PNP0x0A03,0", "02 01 0C 00 D0 41 03 0A 00 00 00 00"},
    {u"Acpi", u"PNP12345,0", "02 01 0C 00 D0 41 45 23 00 00 00 00"},
    {u"Acpi", u"PNPFFFFFFFFFFFFFFFFF,0", "02 01 0C 00 D0 41 FF FF 00 00 00 00"},
    {u"Acpi", u"PNP0A03z,0", "02 01 0C 00 D0 41 03 0A 00 00 00 00"},
    {u"Acpi", u"ABC", "02 01 0C 00 43 04 00 00 00 00 00 00"},
    {u"Acpi", u"AB", "02 01 0C 00 40 04 00 00 00 00 00 00"},
    {u"Acpi", u"A", "02 01 0C 00 00 04 00 00 00 00 00 00"},
    {u"Acpi", u"", "02 01 0C 00 00 00 00 00 00 00 00 00"},
    {u"Acpi", u"A,", "02 01 0C 00 00 04 00 00 00 00 00 00"},
    // Fixed HIDs: product number over "PNP".
    {u"PciRoot", u"1", "02 01 0C 00 D0 41 03 0A 01 00 00 00"},
    {u"PcieRoot", u"0x20", "02 01 0C 00 D0 41 08 0A 20 00 00 00"},
    {u"Floppy", u"", "02 01 0C 00 D0 41 04 06 00 00 00 00"},
    {u"Keyboard", u"2", "02 01 0C 00 D0 41 01 03 02 00 00 00"},
    {u"Serial", u"0x100000003", "02 01 0C 00 D0 41 01 05 03 00 00 00"},
    {u"ParallelPort", u"4", "02 01 0C 00 D0 41 01 04 04 00 00 00"},
    // AcpiEx: HID, UID, CID, then the strings HID, UID, CID.
    {u"AcpiEx", u"PNP0A03,PNP0A08,2,ab,cd,ef",
     "02 02 19 00 D0 41 03 0A 02 00 00 00 D0 41 08 0A 61 62 00 65 66 00 63 64 00"},
    {u"AcpiEx", u"", "02 02 13 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {u"AcpiEx", u"PNP0A03,,0,,,\u0141b", "02 02 15 00 D0 41 03 0A 00 00 00 00 00 00 00 00 00 41 62 00 00"},
    // Unlike "AcpiExp", a CID of "0" is an EISA text like any other.
    {u"AcpiEx", u"PNP0A03,0,0,,c", "02 02 14 00 D0 41 03 0A 00 00 00 00 00 40 00 00 00 00 63 00"},
    // AcpiExp: HID, CID, UID string; no UID, empty HID and CID strings.
    {u"AcpiExp", u"PNP0A03,0,xy", "02 02 15 00 D0 41 03 0A 00 00 00 00 00 00 00 00 00 78 79 00 00"},
    {u"AcpiExp", u"PNP0A03,PNP0A08,u", "02 02 14 00 D0 41 03 0A 00 00 00 00 D0 41 08 0A 00 75 00 00"},
    {u"AcpiExp", u"PNP0A03,,u", "02 02 14 00 D0 41 03 0A 00 00 00 00 00 00 00 00 00 75 00 00"},
    {u"AcpiExp", u"PNP0A03,0PNP0A08,u", "02 02 14 00 D0 41 03 0A 00 00 00 00 00 00 00 00 00 75 00 00"},
    {u"AcpiExp", u"", "02 02 13 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    // AcpiAdr: values until the first empty parameter.
    {u"AcpiAdr", u"1,2,3", "02 03 10 00 01 00 00 00 02 00 00 00 03 00 00 00"},
    {u"AcpiAdr", u"1,,3", "02 03 08 00 01 00 00 00"},
    {u"AcpiAdr", u"0x80010100", "02 03 08 00 00 01 01 80"},
    {u"AcpiAdr", u"", "02 03 08 00 00 00 00 00"},
    {u"AcpiAdr", u",5", "02 03 08 00 00 00 00 00"},
};

class AcpiParsersTest : public PoolTest {};

// The "ab,cd,ef" row shows that strings are not stored in parameter order: the third goes before
// the second. Its length 0x19 is 25: 4 for the header, 12 for three numbers and 9 for the strings.
TEST_F(AcpiParsersTest, KeywordCases) { CheckKeywordCases(AcpiCases); }

// The values are counted before the node is made, so it is made once, at its length.
TEST_F(AcpiParsersTest, AcpiAdrNodeIsMadeOnce) {
  uint64_t Before = HostPoolAllocations();
  EXPECT_EQ(ParseKeyword(u"AcpiAdr", u"1,2,3,4"), "02 03 14 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00");
  EXPECT_EQ(HostPoolAllocations() - Before, 1u);
  HostPoolFailAt(1);
  EXPECT_EQ(ParseKeyword(u"AcpiAdr", u"1,2,3,4"), "(null)");
  EXPECT_TRUE(HostPoolFailureHit());
}

TEST(EisaIdTest, FromText) {
  // Three letters take 5 bits each and the product number goes in the upper 16 bits. "PNP" is 16,
  // 14, 16, which packs to 0x41D0; with 0A03 that gives 0x0A0341D0. A missing letter counts as 0,
  // so "AB" is 0x0440.
  struct {
    const char16_t* Text;
    uint32_t Id;
  } const Cases[] = {
      {u"PNP0A03", 0x0A0341D0},
      {u"PNP0501", 0x050141D0},
      {u"pnp0a03", 0x0A0341D0},
      {u"ABC", 0x0443},
      {u"AB", 0x0440},
      {u"A", 0x0400},
      {u"", 0},
      {u"XYZ 0x12", 0x0012633A},
  };
  for (const auto& Case : Cases) {
    ExactText Text(Case.Text);
    EXPECT_EQ(EisaIdFromText(Text.get()), Case.Id) << Narrow(Case.Text);
  }
}

}  // namespace
