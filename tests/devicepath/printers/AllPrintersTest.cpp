// A walk of the whole printer table: every row prints a well-formed node of its kind
// in that kind's own form, never the generic one.
#include <set>
#include <string>
#include <utility>

#include "tests/devicepath/parsers/KeywordParse.h"
#include "tests/devicepath/printers/NodePrintCases.h"

namespace {

using nodeprint::PrintPlaced;

// The expected pair and a sample node for one row of NodePrinterTable.
struct RowNode {
  uint8_t Type;
  uint8_t SubType;
  const char* Source;   // "Keyword(parameters)" to parse, or the node's hex when it has no keyword
  const char* Printed;  // how the printed text begins
};

// Paired with NodePrinterTable by index, so it needs one entry for each printer row, in the same
// order. A printer added in the middle of that table needs its entry at the same place here. The
// file path and end-of-instance rows are given as hex because they have no keyword to parse.
const RowNode RowNodes[] = {
    {1, 1, "Pci(0x1F,0x2)", "Pci("},
    {1, 2, "PcCard(0x5)", "PcCard("},
    {1, 3, "MemoryMapped(0xB,0x1000,0x1FFF)", "MemoryMapped("},
    {1, 4, "VenHw(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,01AB)", "VenHw("},
    {1, 5, "Ctrl(0x0)", "Ctrl("},
    {1, 6, "BMC(0x1,0x3F8)", "BMC("},
    {2, 1, "PciRoot(0x0)", "PciRoot("},
    {2, 2, "AcpiEx(PNP0501,PNP0502,0x2,ab,cd,ef)", "AcpiEx("},
    {2, 3, "AcpiAdr(0x1,0x2)", "AcpiAdr("},
    {3, 1, "Ata(Secondary,Slave,0x3)", "Ata("},
    {3, 2, "Scsi(0x1,0x0)", "Scsi("},
    {3, 3, "Fibre(0x102,0x0)", "Fibre("},
    {3, 21, "FibreEx(0x0000000000000102,0x0000000000000000)", "FibreEx("},
    {3, 22, "SasEx(0x0000000000000123,0x0,0x1,SAS,Internal,Direct,0)", "SasEx("},
    {3, 23, "NVMe(0x1,08-07-06-05-04-03-02-01)", "NVMe("},
    {3, 25, "UFS(0x1,0x2)", "UFS("},
    {3, 26, "SD(0x1)", "SD("},
    {3, 29, "eMMC(0x0)", "eMMC("},
    {3, 4, "I1394(41D0)", "I1394("},
    {3, 5, "USB(0x1,0x0)", "USB("},
    {3, 16, "UsbWwid(0x1,0x2,0x3,\"ABC\")", "UsbWwid("},
    {3, 17, "Unit(0x3)", "Unit("},
    {3, 15, "UsbMassStorage(0x1,0x2,0x6,0x50)", "UsbMassStorage("},
    {3, 18, "Sata(0x1,0xFFFF,0x2)", "Sata("},
    {3, 6, "I2O(0x5)", "I2O("},
    {3, 11, "MAC(AABBCCDDEEFF,0x1)", "MAC("},
    {3, 12, "IPv4(192.168.0.2,TCP,Static,192.168.0.1,192.168.0.254,255.255.255.0)", "IPv4("},
    {3, 13, "IPv6(FE80::1,UDP,StatelessAutoConfigure,::,0x40,FE80::FE)", "IPv6("},
    {3, 9, "Infiniband(0x1,7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,0x2,0x3,0x4)", "Infiniband("},
    {3, 14, "Uart(115200,8,N,1)", "Uart("},
    {3, 10, "VenMsg(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,AABB)", "VenMsg("},
    {3, 19, "iSCSI(iqn.2001-04.com.example:storage,0x1,0x10,CRC32C,CRC32C,CHAP_UNI,TCP)", "iSCSI("},
    {3, 20, "Vlan(100)", "Vlan("},
    {3, 31, "Dns(1.2.3.4,5.6.7.8)", "Dns("},
    {3, 24, "Uri(http://example.com/boot.efi)", "Uri("},
    {3, 27, "Bluetooth(001122334455)", "Bluetooth("},
    {3, 28, "Wi-Fi(HomeNetwork)", "Wi-Fi("},
    {3, 30, "BluetoothLE(001122334455,0x01)", "BluetoothLE("},
    {4, 1, "HD(1,GPT,7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,0x800,0x100000)", "HD("},
    {4, 2, "CDROM(0x0,0x0,0x0)", "CDROM("},
    {4, 3, "VenMedia(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B)", "VenMedia("},
    {4, 5, "Media(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B)", "Media("},
    {4, 4, "04 04 0E 00 5C 00 45 00 46 00 49 00 00 00", "\\EFI"},
    {4, 7, "Fv(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B)", "Fv("},
    {4, 6, "FvFile(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B)", "FvFile("},
    {4, 8, "Offset(0x200,0x3FF)", "Offset("},
    {4, 9, "VirtualCD(0x100,0x1FF,2)", "VirtualCD("},
    {5, 1, "BBS(Network,Boot,0x10)", "BBS("},
    {0x7F, 1, "7F 01 04 00", ","},
};

// A source without a parenthesis is taken as hex. Anything else is split into keyword and
// parameters and goes through the keyword parser, whose hex result is turned back into bytes.
std::vector<uint8_t> RowNodeBytes(const RowNode& Row) {
  std::string Source = Row.Source;
  size_t Open = Source.find('(');
  if (Open == std::string::npos) {
    return HexBytes(Source);
  }
  // The 2 taken off the size accounts for the two parentheses: "Pci(0x1F,0x2)" has 13 characters
  // and Open is 3, leaving the 8 of "0x1F,0x2".
  return HexBytes(
      ParseKeyword(Widen(Source.substr(0, Open)), Widen(Source.substr(Open + 1, Source.size() - Open - 2))));
}

class AllPrinters : public PoolTest {};

TEST_F(AllPrinters, TableHoldsEachKindOnceAndEndsWithTheTerminator) {
  std::set<std::pair<int, int>> Seen;
  for (int I = 0; I < NodePrinterCount; I++) {
    const NodePrinterRow& Row = NodePrinterTable[I];
    EXPECT_NE(Row.Printer, nullptr) << I;
    // insert reports false in its second member when the pair is already present, which is how a
    // duplicate row is caught.
    EXPECT_TRUE(Seen.insert({Row.Type, Row.SubType}).second) << "pair twice: row " << I;
    EXPECT_EQ(Row.Type, RowNodes[I].Type) << "row " << I;
    EXPECT_EQ(Row.SubType, RowNodes[I].SubType) << "row " << I;
  }
  // The terminator sits just after the counted rows, so indexing with NodePrinterCount is
  // deliberate. It has zeros for its pair and a null printer.
  const NodePrinterRow& End = NodePrinterTable[NodePrinterCount];
  EXPECT_EQ(End.Type, 0);
  EXPECT_EQ(End.SubType, 0);
  EXPECT_EQ(End.Printer, nullptr);
  EXPECT_EQ(Seen.count({0x7F, 0xFF}), 0u) << "the end of the entire path has no printer";
}

TEST_F(AllPrinters, EveryRowPrintsItsOwnForm) {
  for (int I = 0; I < NodePrinterCount; I++) {
    const NodePrinterRow& Row = NodePrinterTable[I];
    const RowNode& Case = RowNodes[I];
    SCOPED_TRACE(Case.Source);
    std::vector<uint8_t> Bytes = RowNodeBytes(Case);
    // Fatal checks: the bytes are indexed next, and a node of another kind would be handed to a
    // printer that does not belong to it, making the text comparisons meaningless.
    ASSERT_GE(Bytes.size(), 4u);
    ASSERT_EQ(Bytes[0], Row.Type);
    ASSERT_EQ(Bytes[1], Row.SubType);
    // The fallback text for the same bytes. A printer that finds its node too short produces
    // exactly this, so equality means the sample did not reach the printer's own form.
    std::string Generic = nodeprint::GenericText(Bytes);
    // All four flag combinations are tried, since the flags change what some printers write.
    for (uint8_t DisplayOnly : {0, 1}) {
      for (uint8_t Shortcuts : {0, 1}) {
        std::string Text = PrintPlaced(Row.Printer, Bytes, DisplayOnly, 1, Shortcuts);
        EXPECT_NE(Text, Generic) << "row " << I << " prints the generic form";
        // Only the beginning is compared because the remainder can depend on the flags: a CDROM
        // node prints its start and size just when DisplayOnly is 0.
        EXPECT_EQ(Text.substr(0, std::string(Case.Printed).size()), Case.Printed) << "row " << I << ": " << Text;
      }
    }
  }
}

}  // namespace
