// The keyword table: its 86 keywords in order, the terminator, and a parser on every
// row of the generic, hardware, ACPI and messaging keywords.
#include <set>

#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

const char16_t* const TableOrder[NodeParserCount] = {
    u"Path", u"HardwarePath", u"Pci", u"PcCard", u"MemoryMapped", u"VenHw", u"Ctrl", u"BMC", u"AcpiPath",
    u"Acpi", u"PciRoot", u"PcieRoot", u"Floppy", u"Keyboard", u"Serial", u"ParallelPort", u"AcpiEx",
    u"AcpiExp", u"AcpiAdr",
    // 20 to 42
    u"Msg", u"Ata", u"Scsi", u"Fibre", u"FibreEx", u"I1394", u"USB", u"I2O", u"Infiniband", u"VenMsg",
    u"VenPcAnsi", u"VenVt100", u"VenVt100Plus", u"VenUtf8", u"UartFlowCtrl", u"SAS", u"SasEx", u"NVMe", u"UFS",
    u"SD", u"eMMC", u"DebugPort", u"MAC",
    // 43 to 70
    u"IPv4", u"IPv6", u"Uart", u"UsbClass", u"UsbAudio", u"UsbCDCControl", u"UsbHID", u"UsbImage",
    u"UsbPrinter", u"UsbMassStorage", u"UsbHub", u"UsbCDCData", u"UsbSmartCard", u"UsbVideo", u"UsbDiagnostic",
    u"UsbWireless", u"UsbDeviceFirmwareUpdate", u"UsbIrdaBridge", u"UsbTestAndMeasurement", u"UsbWwid", u"Unit",
    u"iSCSI", u"Vlan", u"Dns", u"Uri", u"Bluetooth", u"Wi-Fi", u"BluetoothLE",
    // 71 to 86
    u"MediaPath", u"HD", u"CDROM", u"VenMedia", u"Media", u"Fv", u"FvFile", u"Offset", u"RamDisk",
    u"VirtualDisk", u"VirtualCD", u"PersistentVirtualDisk", u"PersistentVirtualCD", u"BbsPath", u"BBS", u"Sata",
};

TEST(ParserTableTest, KeywordsInTableOrder) {
  for (int I = 0; I < NodeParserCount; I++) {
    ASSERT_NE(NodeParserTable[I].Keyword, nullptr) << "row " << I + 1;
    EXPECT_EQ(std::u16string(NodeParserTable[I].Keyword), std::u16string(TableOrder[I])) << "row " << I + 1;
  }
}

TEST(ParserTableTest, EndsWithNullRow) {
  EXPECT_EQ(NodeParserTable[NodeParserCount].Keyword, nullptr);
  EXPECT_EQ(NodeParserTable[NodeParserCount].Parser, nullptr);
}

TEST(ParserTableTest, EveryKeywordOnce) {
  std::set<std::u16string> Seen;
  for (int I = 0; I < NodeParserCount; I++) {
    EXPECT_TRUE(Seen.insert(NodeParserTable[I].Keyword).second) << Narrow(NodeParserTable[I].Keyword);
  }
}

TEST(ParserTableTest, GenericHardwareAcpiAndMessagingRowsHaveParsers) {
  for (int I = 0; I < 42; I++) {
    EXPECT_NE(NodeParserTable[I].Parser, nullptr) << Narrow(NodeParserTable[I].Keyword);
  }
}

// The node-type name table of the printers shares these texts with the keyword table.
TEST(ParserTableTest, SharedTypeKeywords) {
  auto KeywordOf = [](const std::u16string& Keyword) -> const CHAR16* {
    for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
      if (Keyword == Row->Keyword) {
        return Row->Keyword;
      }
    }
    return nullptr;
  };
  EXPECT_EQ(KeywordOf(u"HardwarePath"), KeywordHardwarePath);
  EXPECT_EQ(KeywordOf(u"AcpiPath"), KeywordAcpiPath);
  EXPECT_EQ(KeywordOf(u"Msg"), KeywordMsg);
  EXPECT_EQ(KeywordOf(u"MediaPath"), KeywordMediaPath);
  EXPECT_EQ(KeywordOf(u"BbsPath"), KeywordBbsPath);
}

}  // namespace
