// The ACPI printers: named and numeric Acpi forms, the AcpiEx root, AcpiExp, display
// and full forms, AcpiAdr lists, and nodes whose Length cannot hold their layout.
#include "devicepath/core/Bytes.h"
#include "tests/devicepath/printers/PrintTestSupport.h"

namespace {

using printtest::MakeNode;
using printtest::PrintBytes;

// One row: the node's raw bytes, the DisplayOnly flag to print it with, and the exact text that
// must come out. Name is used to trace a failure to its row.
struct AcpiCase {
  const char* Name;
  std::vector<uint8_t> Node;
  uint8_t DisplayOnly;
  std::string Expected;
};

// Least significant byte first, as the node fields are stored: 0x0A0341D0 becomes D0 41 03 0A.
std::vector<uint8_t> U32(uint32_t V) { return {(uint8_t)V, (uint8_t)(V >> 8), (uint8_t)(V >> 16), (uint8_t)(V >> 24)}; }

// In a HID the low half is the vendor code and the high half the product, so 0x0A0341D0 is vendor
// 0x41D0 (PNP) with product 0x0A03.
std::vector<uint8_t> AcpiNode(uint32_t Hid, uint32_t Uid) {
  return MakeNode(2, 1, printtest::Concat(U32(Hid), U32(Uid)));
}

// HID, UID, CID, then the strings in stored order: HID, UID, CID.
std::vector<uint8_t> AcpiExNode(uint32_t Hid, uint32_t Uid, uint32_t Cid, const std::string& HidString,
                                const std::string& UidString, const std::string& CidString) {
  std::vector<uint8_t> P = printtest::Concat(printtest::Concat(U32(Hid), U32(Uid)), U32(Cid));
  for (const std::string* S : {&HidString, &UidString, &CidString}) {
    for (char C : *S) {
      P.push_back((uint8_t)C);
    }
    // An empty string still contributes its NUL, so three empty strings add three bytes. The
    // printer finds where one string ends and the next begins by these NULs alone.
    P.push_back(0);
  }
  return MakeNode(2, 2, P);
}

std::vector<uint8_t> AcpiAdrNode(const std::vector<uint32_t>& Adrs, size_t ExtraBytes = 0) {
  std::vector<uint8_t> P;
  for (uint32_t A : Adrs) {
    P = printtest::Concat(P, U32(A));
  }
  // Filler that does not amount to a whole entry: {1, 2} with 3 extra bytes gives a payload of 11,
  // of which the printer shows two entries and ignores the rest.
  P.resize(P.size() + ExtraBytes, 0xEE);
  return MakeNode(2, 3, P);
}

// The node with Extra bytes of 0xEE after its fields, its Length covering them.
std::vector<uint8_t> Extended(std::vector<uint8_t> Node, size_t Extra) {
  Node.resize(Node.size() + Extra, 0xEE);
  // Bytes 2 and 3 are the Length, low byte first. Without this update the added bytes would lie
  // outside the node and the case would not test a longer one.
  Node[2] = (uint8_t)Node.size();
  Node[3] = (uint8_t)(Node.size() >> 8);
  return Node;
}

// Each row must give the same text with AllowShortcuts off and on, and is then put through the
// growth-failure helper with shortcuts off.
void Check(NodePrinter Printer, const AcpiCase* Cases, size_t Count) {
  for (size_t I = 0; I < Count; I++) {
    const AcpiCase& C = Cases[I];
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(PrintBytes(Printer, C.Node, C.DisplayOnly, 0), C.Expected);
    // AllowShortcuts belongs to the vendor printer.
    EXPECT_EQ(PrintBytes(Printer, C.Node, C.DisplayOnly, 1), C.Expected);
    printtest::ExpectEachGrowthFailureLosesText(Printer, C.Node, C.DisplayOnly, 0, C.Expected);
  }
}

class PrintAcpiTest : public PoolTest {};

TEST_F(PrintAcpiTest, AcpiForms) {
  // Low half 0x41D0 selects the PNP forms: six products have a keyword of their own, others print
  // as PNP plus four hex digits, and a different low half prints the whole HID as a number. The
  // layout needs 12 bytes, so the 11-byte node falls back to the generic form, while a 13-byte one
  // prints normally.
  const AcpiCase Cases[] = {
      {"PciRoot", AcpiNode(0x0A0341D0, 0), 0, "PciRoot(0x0)"},
      {"PcieRoot", AcpiNode(0x0A0841D0, 1), 0, "PcieRoot(0x1)"},
      {"Floppy", AcpiNode(0x060441D0, 0), 0, "Floppy(0x0)"},
      {"Keyboard", AcpiNode(0x030141D0, 2), 0, "Keyboard(0x2)"},
      {"Serial", AcpiNode(0x050141D0, 1), 0, "Serial(0x1)"},
      {"ParallelPort", AcpiNode(0x040141D0, 0), 0, "ParallelPort(0x0)"},
      {"PnpOther", AcpiNode(0x0C0941D0, 0xABCDEF01), 0, "Acpi(PNP0C09,0xABCDEF01)"},
      {"PnpProductZero", AcpiNode(0x000041D0, 0), 0, "Acpi(PNP0000,0x0)"},
      {"NotPnp", AcpiNode(0x00000A03, 1), 0, "Acpi(0x00000A03,0x1)"},
      // Bit 15 set: no longer the PNP vendor code.
      {"PnpWithBit15", AcpiNode(0x0A03C1D0, 0), 0, "Acpi(0x0A03C1D0,0x0)"},
      {"DisplayOnlyChangesNothing", AcpiNode(0x0A0341D0, 5), 1, "PciRoot(0x5)"},
      {"LongerThanLayout", MakeNode(2, 1, "D0 41 03 0A 07 00 00 00 FF"), 0, "PciRoot(0x7)"},
      {"ShorterThanLayout", MakeNode(2, 1, "D0 41 03 0A 07 00 00"), 0, "AcpiPath(1,D041030A070000)"},
      {"HeaderOnly", MakeNode(2, 1, ""), 0, "AcpiPath(1)"},
  };
  Check(PrintAcpi, Cases, sizeof(Cases) / sizeof(Cases[0]));
}

TEST_F(PrintAcpiTest, AcpiExForms) {
  // EISA text takes three 5-bit letters from the low half, each added to 0x40, and then the high
  // half as hex. For 0x060441D0 the low half 0x41D0 splits into 0x10, 0x0E, 0x10, giving P, N, P,
  // and the result is PNP0604. A zero id therefore reads @@@0000 in the full form, whereas AcpiExp
  // writes a zero CID as 0. For display roots PCIe wins when HID and CID disagree, and a UID
  // string, if any string is set, replaces the number.
  const AcpiCase Cases[] = {
      // Root forms when display only: high halves of HID and CID decide.
      {"DisplayPcieRoot", AcpiExNode(0x0A0841D0, 3, 0, "", "", ""), 1, "PcieRoot(0x3)"},
      {"DisplayPciRootAnyVendorHalf", AcpiExNode(0x0A031234, 1, 0, "", "", ""), 1, "PciRoot(0x1)"},
      {"DisplayPciRootByCid", AcpiExNode(0x12345678, 4, 0x0A0341D0, "", "", ""), 1, "PciRoot(0x4)"},
      {"DisplayCidPciRootWithHidPcieRoot", AcpiExNode(0x0A0841D0, 2, 0x0A0341D0, "", "", ""), 1, "PcieRoot(0x2)"},
      {"DisplayPcieRootByCid", AcpiExNode(0, 2, 0x0A0841D0, "", "", ""), 1, "PcieRoot(0x2)"},
      {"DisplayRootByUidString", AcpiExNode(0x0A0341D0, 0, 0, "", "ABC", ""), 1, "PciRoot(ABC)"},
      {"DisplayRootEmptyUidString", AcpiExNode(0x0A0841D0, 0, 0, "x", "", "y"), 1, "PcieRoot()"},
      // AcpiExp: HID and CID strings empty, UID string not.
      {"Exp", AcpiExNode(0x0A0341D0, 0, 0, "", "ABC", ""), 0, "AcpiExp(PNP0A03,0,ABC)"},
      {"ExpWithCid", AcpiExNode(0x0A0341D0, 0, 0x0A0841D0, "", "xy", ""), 0, "AcpiExp(PNP0A03,PNP0A08,xy)"},
      {"ExpWhenDisplayButNotRoot", AcpiExNode(0x060441D0, 0, 0, "", "ABC", ""), 1, "AcpiExp(PNP0604,0,ABC)"},
      {"ExpDropsNumericUid", AcpiExNode(0x060441D0, 9, 0, "", "u", ""), 0, "AcpiExp(PNP0604,0,u)"},
      // Full form: HID, CID, UID and then the strings in the order HID, CID, UID.
      {"FullEmptyStrings", AcpiExNode(0x060441D0, 0, 0x030141D0, "", "", ""), 0, "AcpiEx(PNP0604,PNP0301,0x0,,,)"},
      {"FullStringsReordered", AcpiExNode(0x0A0341D0, 2, 0x0A0841D0, "ab", "ef", "cd"), 0,
       "AcpiEx(PNP0A03,PNP0A08,0x2,ab,cd,ef)"},
      {"FullRootIsNotDisplay", AcpiExNode(0x0A0841D0, 3, 0, "", "", ""), 0, "AcpiEx(PNP0A08,@@@0000,0x3,,,)"},
      {"FullZeroIds", AcpiExNode(0, 0, 0, "h", "u", "c"), 0, "AcpiEx(@@@0000,@@@0000,0x0,h,c,u)"},
      // EISA text: letters from 0x40 up to 0x5F, bit 15 ignored, product always four digits.
      {"FullEisaLetterRange", AcpiExNode(0x00FFFFFF, 1, 0x0001003F, "", "", ""), 0, "AcpiEx(___00FF,@A_0001,0x1,,,)"},
      {"FullEisaBit15Ignored", AcpiExNode(0xBEEF8601, 0, 0x1234, "", "", ""), 0, "AcpiEx(APABEEF,DQT0000,0x0,,,)"},
      // Display form, not a root: each id as its text when nonzero, else its string.
      {"DisplayAllNumeric", AcpiExNode(0x060441D0, 0, 0x030141D0, "", "", ""), 1, "AcpiEx(PNP0604,PNP0301,)"},
      {"DisplayAllNumericWithUid", AcpiExNode(0x060441D0, 7, 0x030141D0, "h", "u", "c"), 1,
       "AcpiEx(PNP0604,PNP0301,0x7)"},
      {"DisplayAllStrings", AcpiExNode(0, 0, 0, "h", "u", "c"), 1, "AcpiEx(h,c,u)"},
      {"DisplayHidStringCidText", AcpiExNode(0, 1, 0x030141D0, "HID1", "", ""), 1, "AcpiEx(HID1,PNP0301,0x1)"},
      {"DisplayHidTextCidString", AcpiExNode(0x030141D0, 0, 0, "", "U", "CID"), 1, "AcpiEx(PNP0301,CID,U)"},
      {"LongerThanStrings", Extended(AcpiExNode(0x060441D0, 1, 0, "a", "b", "c"), 5), 0,
       "AcpiEx(PNP0604,@@@0000,0x1,a,c,b)"},
  };
  Check(PrintAcpiEx, Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// The strings must end inside the node: otherwise, or when the fixed part does not
// fit, the node prints in the generic form from its own bytes.
TEST_F(PrintAcpiTest, AcpiExWhoseStringsDoNotEndInsideItPrintsGenericForm) {
  // 16 bytes of header and fixed part, then three strings of 3 bytes with their NULs: 25 in all.
  // They end at 19, 22 and 25.
  std::vector<uint8_t> Whole = AcpiExNode(0x0A0341D0, 0, 0, "ab", "cd", "ef");
  // Truncates the node and stores the new size. Writing the low Length byte is enough because the
  // sizes here stay below 256.
  auto Cut = [&](size_t Length) {
    std::vector<uint8_t> N(Whole.begin(), Whole.begin() + (long)Length);
    N[2] = (uint8_t)Length;
    return N;
  };
  // 18, 21 and 24 each stop one byte before a string's NUL, so the HID, UID and CID strings in
  // turn lack their end.
  const AcpiCase Cases[] = {
      {"FixedPartOnly", Cut(16), 0, "AcpiPath(2,D041030A0000000000000000)"},
      {"FixedPartShort", Cut(12), 1, "AcpiPath(2,D041030A00000000)"},
      {"HidStringUnterminated", Cut(18), 0, "AcpiPath(2,D041030A00000000000000006162)"},
      {"UidStringUnterminated", Cut(21), 1, "AcpiPath(2,D041030A00000000000000006162006364)"},
      {"CidStringUnterminated", Cut(24), 0, "AcpiPath(2,D041030A00000000000000006162006364006566)"},
      {"NoNulAnywhere", MakeNode(2, 2, "D0 41 03 0A 00 00 00 00 00 00 00 00 41 41 41"), 1,
       "AcpiPath(2,D041030A0000000000000000414141)"},
  };
  Check(PrintAcpiEx, Cases, sizeof(Cases) / sizeof(Cases[0]));
  // The uncut node prints normally, which shows that at 24 bytes the missing last NUL alone causes
  // the fallback. Stored order ab, cd, ef comes out as ab, ef, cd.
  EXPECT_EQ(PrintBytes(PrintAcpiEx, Cut(25)), "AcpiEx(PNP0A03,@@@0000,0x0,ab,ef,cd)");
}

TEST_F(PrintAcpiTest, AcpiAdrForms) {
  // The number of entries is the payload divided by four, rounded down: Length 9 holds 5 payload
  // bytes and prints one entry. Below Length 8 there is no whole entry and the generic form is
  // used.
  const AcpiCase Cases[] = {
      {"One", AcpiAdrNode({0x80010100}), 0, "AcpiAdr(0x80010100)"},
      {"Two", AcpiAdrNode({0, 0xFFFFFFFF}), 0, "AcpiAdr(0x0,0xFFFFFFFF)"},
      {"Three", AcpiAdrNode({1, 2, 3}), 0, "AcpiAdr(0x1,0x2,0x3)"},
      {"Five", AcpiAdrNode({1, 2, 3, 4, 5}), 0, "AcpiAdr(0x1,0x2,0x3,0x4,0x5)"},
      {"Six", AcpiAdrNode({1, 2, 3, 4, 5, 6}), 0, "AcpiAdr(0x1,0x2,0x3,0x4,0x5,0x6)"},
      {"Nine", AcpiAdrNode({1, 2, 3, 4, 5, 6, 7, 8, 9}), 0, "AcpiAdr(0x1,0x2,0x3,0x4,0x5,0x6,0x7,0x8,0x9)"},
      {"PartialAdrNotPrinted", AcpiAdrNode({1, 2}, 3), 0, "AcpiAdr(0x1,0x2)"},
      {"LengthNine", AcpiAdrNode({0xA}, 1), 0, "AcpiAdr(0xA)"},
      {"LengthBelowEight", MakeNode(2, 3, "01 02 03"), 0, "AcpiPath(3,010203)"},
      {"HeaderOnly", MakeNode(2, 3, ""), 0, "AcpiPath(3)"},
  };
  Check(PrintAcpiAdr, Cases, sizeof(Cases) / sizeof(Cases[0]));
}

TEST_F(PrintAcpiTest, AcpiAdrWithManyAdrs) {
  // 16382 is the most entries a 16-bit Length can cover: 4 + 4 * 16382 = 65532. The 3 filler bytes
  // added below bring the node to 65535, the largest Length possible.
  for (uint32_t Count : {63u, 64u, 65u, 128u, 16382u}) {
    SCOPED_TRACE(Count);
    std::vector<uint32_t> Adrs;
    std::string Expected = "AcpiAdr(";
    // The longest item, a comma with 0xFFFFFFFF, takes 11 characters and a NUL.
    char Item[16];
    for (uint32_t I = 0; I < Count; I++) {
      // The unsigned product wraps modulo 2^32, giving 0x0, 0x9E3779B1, 0x3C6EF362 and so on.
      // Neighbouring entries differ widely, so a skipped or repeated one shows in the text.
      Adrs.push_back(I * 2654435761u);
      std::snprintf(Item, sizeof(Item), I == 0 ? "0x%X" : ",0x%X", Adrs.back());
      Expected += Item;
    }
    Expected += ")";
    std::vector<uint8_t> Node = AcpiAdrNode(Adrs, Count == 16382 ? 3 : 0);
    EXPECT_EQ(PrintBytes(PrintAcpiAdr, Node), Expected);
    // The largest node is checked for its text only; the growth-failure helper runs on the shorter
    // lists.
    if (Count <= 128) {
      printtest::ExpectEachGrowthFailureLosesText(PrintAcpiAdr, Node, 0, 0, Expected);
    }
  }
}

}  // namespace
