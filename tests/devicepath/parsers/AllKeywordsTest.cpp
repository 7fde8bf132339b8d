// The whole keyword table: each of its 86 keywords builds a node of its Type and SubType.
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

// Walks NodeParserTable row by row beside a parallel table, Kinds, and calls each row's parser
// directly through its function pointer. The first test checks the keyword spelling, the Type and
// SubType of the node built and a minimum Length. The second ignores the node and compares the
// caller's text before and after parsing, as parsers cut parameters by writing NULs into it. The
// two tables are paired by index, so a keyword added, removed or moved in one must be changed at
// the same place in the other.
class AllKeywords : public PoolTest {};

struct KeywordKind {
  // Compared by content and case with the parser row at the same index, so a row out of order
  // fails by name and is not checked against another keyword's kind.
  const char16_t* Keyword;
  // Only "Path" takes both numbers from here, so "4,7,ff" gives Type 4 and SubType 7.
  // "HardwarePath" with "9" has its Type 1 fixed and takes only SubType 9.
  const char16_t* Text;  // generic keywords take their type or subtype from it
  uint8_t Type;
  uint8_t SubType;
};

const KeywordKind Kinds[] = {
    {u"Path", u"4,7,ff", 4, 7},
    {u"HardwarePath", u"9", 1, 9},
    {u"Pci", u"", 1, 1},
    {u"PcCard", u"", 1, 2},
    {u"MemoryMapped", u"", 1, 3},
    {u"VenHw", u"", 1, 4},
    {u"Ctrl", u"", 1, 5},
    {u"BMC", u"", 1, 6},
    {u"AcpiPath", u"9", 2, 9},
    {u"Acpi", u"", 2, 1},
    {u"PciRoot", u"", 2, 1},
    {u"PcieRoot", u"", 2, 1},
    {u"Floppy", u"", 2, 1},
    {u"Keyboard", u"", 2, 1},
    {u"Serial", u"", 2, 1},
    {u"ParallelPort", u"", 2, 1},
    {u"AcpiEx", u"", 2, 2},
    {u"AcpiExp", u"", 2, 2},
    {u"AcpiAdr", u"", 2, 3},
    {u"Msg", u"99", 3, 99},
    {u"Ata", u"", 3, 1},
    {u"Scsi", u"", 3, 2},
    {u"Fibre", u"", 3, 3},
    {u"FibreEx", u"", 3, 21},
    {u"I1394", u"", 3, 4},
    {u"USB", u"", 3, 5},
    {u"I2O", u"", 3, 6},
    {u"Infiniband", u"", 3, 9},
    {u"VenMsg", u"", 3, 10},
    {u"VenPcAnsi", u"", 3, 10},
    {u"VenVt100", u"", 3, 10},
    {u"VenVt100Plus", u"", 3, 10},
    {u"VenUtf8", u"", 3, 10},
    {u"UartFlowCtrl", u"", 3, 10},
    {u"SAS", u"", 3, 10},
    {u"SasEx", u"", 3, 22},
    {u"NVMe", u"", 3, 23},
    {u"UFS", u"", 3, 25},
    {u"SD", u"", 3, 26},
    {u"eMMC", u"", 3, 29},
    {u"DebugPort", u"", 3, 10},
    {u"MAC", u"", 3, 11},
    {u"IPv4", u"", 3, 12},
    {u"IPv6", u"", 3, 13},
    {u"Uart", u"", 3, 14},
    {u"UsbClass", u"", 3, 15},
    {u"UsbAudio", u"", 3, 15},
    {u"UsbCDCControl", u"", 3, 15},
    {u"UsbHID", u"", 3, 15},
    {u"UsbImage", u"", 3, 15},
    {u"UsbPrinter", u"", 3, 15},
    {u"UsbMassStorage", u"", 3, 15},
    {u"UsbHub", u"", 3, 15},
    {u"UsbCDCData", u"", 3, 15},
    {u"UsbSmartCard", u"", 3, 15},
    {u"UsbVideo", u"", 3, 15},
    {u"UsbDiagnostic", u"", 3, 15},
    {u"UsbWireless", u"", 3, 15},
    {u"UsbDeviceFirmwareUpdate", u"", 3, 15},
    {u"UsbIrdaBridge", u"", 3, 15},
    {u"UsbTestAndMeasurement", u"", 3, 15},
    {u"UsbWwid", u"", 3, 16},
    {u"Unit", u"", 3, 17},
    {u"iSCSI", u"", 3, 19},
    {u"Vlan", u"", 3, 20},
    {u"Dns", u"1.2.3.4", 3, 31},
    {u"Uri", u"", 3, 24},
    {u"Bluetooth", u"", 3, 27},
    {u"Wi-Fi", u"", 3, 28},
    {u"BluetoothLE", u"", 3, 30},
    {u"MediaPath", u"9", 4, 9},
    {u"HD", u"", 4, 1},
    {u"CDROM", u"", 4, 2},
    {u"VenMedia", u"", 4, 3},
    {u"Media", u"", 4, 5},
    {u"Fv", u"", 4, 7},
    {u"FvFile", u"", 4, 6},
    {u"Offset", u"", 4, 8},
    {u"RamDisk", u"", 4, 9},
    {u"VirtualDisk", u"", 4, 9},
    {u"VirtualCD", u"", 4, 9},
    {u"PersistentVirtualDisk", u"", 4, 9},
    {u"PersistentVirtualCD", u"", 4, 9},
    {u"BbsPath", u"9", 5, 9},
    {u"BBS", u"", 5, 1},
    {u"Sata", u"", 3, 18},
};
static_assert(sizeof(Kinds) / sizeof(Kinds[0]) == NodeParserCount, "one row per keyword");

TEST_F(AllKeywords, EachBuildsANodeOfItsKind) {
  for (int I = 0; I < NodeParserCount; I++) {
    const NodeParserRow& Row = NodeParserTable[I];
    const KeywordKind& Kind = Kinds[I];
    SCOPED_TRACE(Narrow(Kind.Keyword));
    // These are ASSERTs because a null keyword or parser would be used just below; the first
    // failure ends the whole loop.
    ASSERT_NE(Row.Keyword, nullptr);
    ASSERT_EQ(std::u16string(Row.Keyword), Kind.Keyword);
    ASSERT_NE(Row.Parser, nullptr);
    ExactText Text(Kind.Text);
    EFI_DEVICE_PATH_PROTOCOL* Node = Row.Parser(Text.get());
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->Type, Kind.Type);
    EXPECT_EQ(Node->SubType, Kind.SubType);
    // Type, SubType and the two-byte Length take 4 bytes, so a smaller Length could not even cover
    // the header.
    EXPECT_GE(NodeLength(Node), 4);
    PoolFree(Node);
  }
}

// Besides the commas a parser passes, only "UsbWwid" (a closing quotation mark),
// "Wi-Fi" (the 33rd character of its SSID) and "NVMe" (the "-" of its EUI-64) may
// put a NUL into the caller's text; none of these texts gives them cause to.
TEST_F(AllKeywords, CutTheCallersTextOnlyAtCommas) {
  // The second text leaves its quotation mark unclosed, and the first parameter of the third is
  // exactly 32 characters, so its 33rd is the comma that may be cut anyway.
  const std::u16string Texts[] = {
      u"1,2,3,4,5,6,7,8,9,10,11,12",
      u"x,y,00112233-4455-6677-8899-AABBCCDDEEFF,\"q,1.2.3.4,::1",
      u"abcdefghijklmnopqrstuvwxyz012345,PNP0A03,HD,MBR,GPT,DEFAULT",
  };
  for (int I = 0; I < NodeParserCount; I++) {
    const NodeParserRow& Row = NodeParserTable[I];
    SCOPED_TRACE(Narrow(Row.Keyword));
    for (const std::u16string& Before : Texts) {
      ExactText Text(Before);
      PoolFree(Row.Parser(Text.get()));
      // Units() copies by the stored size and does not stop at the first NUL, so After has as many
      // units as Before and K is valid in both.
      std::u16string After = Text.Units();
      for (size_t K = 0; K < Before.size(); K++) {
        // A comma may also survive, because a parser cuts only the parameters it reads: "Pci"
        // reads two, so later commas of the first text stay.
        EXPECT_TRUE(After[K] == Before[K] || (Before[K] == u',' && After[K] == 0))
            << "unit " << K << " of " << Narrow(Before);
      }
    }
  }
}

}  // namespace
