// The hardware printers: Pci, PcCard, MemoryMapped, Ctrl and BMC, whole and short.
#include "tests/devicepath/printers/PrintTestSupport.h"

namespace {

using printtest::MakeNode;
using printtest::PrintBytes;

// The printer is part of the row, which lets one table serve several node kinds.
struct HardwareCase {
  const char* Name;
  NodePrinter Printer;
  std::vector<uint8_t> Node;
  std::string Expected;
};

class PrintHardware : public PoolTest {};

TEST_F(PrintHardware, Forms) {
  // Numbers are stored low byte first. Pci stores function before device but prints the device
  // first, so 02 1F gives Pci(0x1F,0x2). Bytes beyond the layout are ignored: 07 03 AA BB prints
  // as Pci(0x3,0x7).
  const HardwareCase Cases[] = {
      // function, device
      {"Pci", PrintPci, MakeNode(1, 1, "02 1F"), "Pci(0x1F,0x2)"},
      {"PciZero", PrintPci, MakeNode(1, 1, "00 00"), "Pci(0x0,0x0)"},
      {"PciMax", PrintPci, MakeNode(1, 1, "FF FF"), "Pci(0xFF,0xFF)"},
      {"PciLongerThanLayout", PrintPci, MakeNode(1, 1, "07 03 AA BB"), "Pci(0x3,0x7)"},
      {"PcCard", PrintPcCard, MakeNode(1, 2, "05"), "PcCard(0x5)"},
      // memory type, start, end
      {"MemoryMapped", PrintMemoryMapped,
       MakeNode(1, 3, "0B 00 00 00  00 00 0E 00 00 00 00 00  FF FF 0F 00 01 00 00 00"),
       "MemoryMapped(0xB,0xE0000,0x1000FFFFF)"},
      {"MemoryMappedAllOnes", PrintMemoryMapped,
       MakeNode(1, 3, "FF FF FF FF  FF FF FF FF FF FF FF FF  FF FF FF FF FF FF FF FF"),
       "MemoryMapped(0xFFFFFFFF,0xFFFFFFFFFFFFFFFF,0xFFFFFFFFFFFFFFFF)"},
      {"Ctrl", PrintCtrl, MakeNode(1, 5, "78 56 34 12"), "Ctrl(0x12345678)"},
      // interface type, base address
      {"Bmc", PrintBmc, MakeNode(1, 6, "01  F8 03 00 00 00 00 00 00"), "BMC(0x1,0x3F8)"},
      {"BmcHighAddress", PrintBmc, MakeNode(1, 6, "03  00 00 00 00 00 00 00 80"), "BMC(0x3,0x8000000000000000)"},
  };
  for (const HardwareCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(PrintBytes(C.Printer, C.Node), C.Expected);
    // The flags belong to other printers.
    EXPECT_EQ(PrintBytes(C.Printer, C.Node, 1, 1), C.Expected);
    // Run once per row, with both flags off, since the two checks above require the same text for
    // either setting.
    printtest::ExpectEachGrowthFailureLosesText(C.Printer, C.Node, 0, 0, C.Expected);
  }
}

// A node shorter than its kind's layout prints in the generic form, from its own bytes only.
TEST_F(PrintHardware, ShorterThanLayoutPrintsGenericForm) {
  // The MemoryMapped, Ctrl, BMC and first Pci rows are one byte short of the layout: Pci needs 6
  // bytes, MemoryMapped 4 + 4 + 8 + 8 = 24, Ctrl 8 and BMC 4 + 1 + 8 = 13. The generic text is the
  // subtype in decimal followed by the payload in hex, and a bare header prints the subtype alone.
  const HardwareCase Cases[] = {
      {"PciLengthFive", PrintPci, MakeNode(1, 1, "1F"), "HardwarePath(1,1F)"},
      {"PciHeaderOnly", PrintPci, MakeNode(1, 1, ""), "HardwarePath(1)"},
      {"PcCardHeaderOnly", PrintPcCard, MakeNode(1, 2, ""), "HardwarePath(2)"},
      {"MemoryMappedLength23", PrintMemoryMapped,
       MakeNode(1, 3, "0B 00 00 00  00 00 0E 00 00 00 00 00  FF FF 0F 00 01 00 00"),
       "HardwarePath(3,0B00000000000E0000000000FFFF0F00010000)"},
      {"CtrlLength7", PrintCtrl, MakeNode(1, 5, "01 02 03"), "HardwarePath(5,010203)"},
      {"BmcLength12", PrintBmc, MakeNode(1, 6, "01 F8 03 00 00 00 00 00"), "HardwarePath(6,01F8030000000000)"},
  };
  for (const HardwareCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The expected text holds exactly the payload bytes given, so a printer that read on to
    // complete its layout would fail here.
    EXPECT_EQ(PrintBytes(C.Printer, C.Node), C.Expected);
  }
}

}  // namespace
