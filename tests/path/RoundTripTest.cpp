// The round trip through the whole-path layer for every keyword of the table, and,
// in one place, the forms that lose information on the way.
#include <set>

#include "devicepath/parsers/Parsers.h"
#include "tests/path/PathTestSupport.h"

namespace {

#define GT u"12345678-9ABC-DEF0-1122-334455667788"

struct KeywordCase {
  const char16_t* Written;
  const char16_t* Canonical;  // null when the written text is canonical
};

// Every keyword at least once, in the order of the keyword table.
const KeywordCase KeywordCases[] = {
    {u"Path(1,1,021F)", u"Pci(0x1F,0x2)"},
    {u"HardwarePath(5,03000000)", u"Ctrl(0x3)"},
    {u"Pci(0x1F,0x2)", nullptr},
    {u"PcCard(0x5)", nullptr},
    {u"MemoryMapped(0xB,0x1000,0x1FFF)", nullptr},
    {u"VenHw(" GT u",01AB)", nullptr},
    {u"Ctrl(0x3)", nullptr},
    {u"BMC(0x1,0x3F8)", nullptr},
    {u"AcpiPath(3,01000000)", u"AcpiAdr(0x1)"},
    {u"Acpi(PNP0C09,0x0)", nullptr},
    {u"Acpi(PNP0A03,0x0)", u"PciRoot(0x0)"},
    {u"PciRoot(0x0)", nullptr},
    {u"PcieRoot(0x1)", nullptr},
    {u"Floppy(0x0)", nullptr},
    {u"Keyboard(0x0)", nullptr},
    {u"Serial(0x1)", nullptr},
    {u"ParallelPort(0x0)", nullptr},
    {u"AcpiEx(PNP0A03,PNP0A08,0x2,ab,cd,ef)", nullptr},
    {u"AcpiEx(PNP0604,PNP0301,0x0,,,)", nullptr},
    {u"AcpiExp(PNP0A03,0,xy)", nullptr},
    {u"AcpiExp(PNP0A03,PNP0A08,xy)", nullptr},
    {u"AcpiAdr(0x1,0x2,0x3)", nullptr},
    {u"Msg(5,0102)", u"USB(0x1,0x2)"},
    {u"Ata(Secondary,Slave,0x3)", nullptr},
    {u"Ata(Primary,Master,0x0)", nullptr},
    {u"Scsi(0x1,0x2)", nullptr},
    {u"Fibre(0x102,0x0)", nullptr},
    {u"FibreEx(0x0000000000000102,0x0000000000000000)", nullptr},
    {u"I1394(00000000000041D0)", nullptr},
    {u"USB(0x1,0x2)", nullptr},
    {u"I2O(0x7)", nullptr},
    {u"Infiniband(0x1," GT u",0x2,0x3,0x4)", nullptr},
    {u"VenMsg(" GT u",0102)", nullptr},
    {u"VenPcAnsi()", nullptr},
    {u"VenVt100()", nullptr},
    {u"VenVt100Plus()", nullptr},
    {u"VenUtf8()", nullptr},
    {u"UartFlowCtrl(XonXoff)", nullptr},
    {u"UartFlowCtrl(Hardware)", nullptr},
    {u"UartFlowCtrl(None)", nullptr},
    {u"SAS(0x10,0x0,0x1,SAS,Internal,Direct,0,0x0)", nullptr},
    {u"SAS(0x10,0x0,0x1,SATA,External,Expanded,0x4,0x0)", nullptr},
    {u"SAS(0x10,0x0,0x1,NoTopology,0,0,0,0x0)", nullptr},
    {u"SasEx(0x0000000000000123,0x0000000000000000,0x1,SAS,Internal,Direct,0)", nullptr},
    {u"SasEx(0x0000000000000123,0x0000000000000000,0x1,0x83,0,0,0)", nullptr},
    {u"NVMe(0x1,01-02-03-04-05-06-07-08)", nullptr},
    {u"UFS(0x1,0x2)", nullptr},
    {u"SD(0x3)", nullptr},
    {u"eMMC(0x4)", nullptr},
    {u"DebugPort()", nullptr},
    {u"MAC(525400123456,0x1)", nullptr},
    {u"IPv4(192.168.0.2,TCP,Static,192.168.0.1,192.168.0.254,255.255.255.0)", nullptr},
    {u"IPv4(10.0.0.1,UDP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)", nullptr},
    {u"IPv6(FE80:0000:0000:0000:0000:0000:0000:0001,UDP,StatelessAutoConfigure,"
     u"FE80:0000:0000:0000:0000:0000:0000:0002,0x40,FE80:0000:0000:0000:0000:0000:0000:00FE)",
     nullptr},
    {u"IPv6(::1,TCP,Static,::2,0,::)",
     u"IPv6(0000:0000:0000:0000:0000:0000:0000:0001,TCP,Static,0000:0000:0000:0000:0000:0000:0000:0002,0x0,"
     u"0000:0000:0000:0000:0000:0000:0000:0000)"},
    {u"Uart(115200,8,N,1)", nullptr},
    {u"Uart(9600,7,E,1.5)", nullptr},
    {u"UsbClass(0x1,0x2,0x0,0x4,0x5)", nullptr},
    {u"UsbAudio(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbCDCControl(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbHID(0x10,0x20,0x1,0x2)", nullptr},
    {u"UsbImage(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbPrinter(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbMassStorage(0x1,0x2,0x6,0x50)", nullptr},
    {u"UsbHub(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbCDCData(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbSmartCard(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbVideo(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbDiagnostic(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbWireless(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbDeviceFirmwareUpdate(0x1,0x2,0x3)", nullptr},
    {u"UsbIrdaBridge(0x1,0x2,0x3)", nullptr},
    {u"UsbTestAndMeasurement(0x1,0x2,0x3)", nullptr},
    {u"UsbClass(0xFFFF,0xFFFF,0xFE,0x4,0xFF)", nullptr},
    {u"UsbWwid(0x1,0x2,0x3,\"AB\")", nullptr},
    {u"Unit(0x5)", nullptr},
    {u"iSCSI(iqn.2001-04.com.example:disk,0x1,0x0000000000000010,CRC32C,CRC32C,CHAP_UNI,TCP)", nullptr},
    {u"iSCSI(t,0x0,0x0000000000000000,None,None,None,TCP)", nullptr},
    {u"iSCSI(t,0x0,0x0000000000000000,None,None,CHAP_BI,reserved)", nullptr},
    {u"Vlan(100)", nullptr},
    {u"Dns(1.2.3.4,5.6.7.8)", nullptr},
    {u"Dns(FE80:0000:0000:0000:0000:0000:0000:0001)", nullptr},
    {u"Uri(http://boot.example/x.efi)", nullptr},
    {u"Uri()", nullptr},
    {u"Bluetooth(0123456789AB)", nullptr},
    {u"Wi-Fi(home)", nullptr},
    {u"BluetoothLE(0123456789AB,0x01)", nullptr},
    {u"MediaPath(8,000000000002000000000000FF03000000000000)", u"Offset(0x200,0x3FF)"},
    {u"HD(1,GPT," GT u",0x800,0x100000)", nullptr},
    {u"HD(1,MBR,0x00000ABC,0x22,0x100)", nullptr},
    {u"HD(3,0,0,0x1,0x2)", nullptr},
    {u"CDROM(0x1,0x10,0x20)", nullptr},
    {u"VenMedia(" GT u")", nullptr},
    {u"Media(" GT u")", nullptr},
    {u"Fv(" GT u")", nullptr},
    {u"FvFile(" GT u")", nullptr},
    {u"Offset(0x200,0x3FF)", nullptr},
    {u"RamDisk(0x100,0x1FF,2," GT u")", nullptr},
    {u"VirtualDisk(0x100,0x1FF,0)", nullptr},
    {u"VirtualCD(0x100,0x1FF,1)", nullptr},
    {u"PersistentVirtualDisk(0x100,0x1FF,2)", nullptr},
    {u"PersistentVirtualCD(0x100,0x1FF,3)", nullptr},
    {u"BbsPath(1,0200000044697300)", u"BBS(HD,Dis,0x0)"},
    {u"BBS(HD,Disk,0x0)", nullptr},
    {u"BBS(Network,Boot,0x10)", nullptr},
    {u"Sata(0x0,0xFFFF,0x0)", nullptr},
    {u"\\EFI\\BOOT\\BOOTX64.EFI", nullptr},
};

class KeywordRoundTrip : public PoolTest, public ::testing::WithParamInterface<KeywordCase> {};

// text -> binary -> text is the canonical text, and binary -> text -> binary gives the
// same bytes; so text -> binary -> text -> binary gives the same bytes the second time.
TEST_P(KeywordRoundTrip, ThroughTheWholePathLayer) {
  const KeywordCase& Case = GetParam();
  std::u16string Canonical = Case.Canonical != nullptr ? Case.Canonical : Case.Written;
  // Placed between two other nodes, so that the joins are part of the trip.
  std::u16string Written = u"USB(0x0,0x0)/" + std::u16string(Case.Written) + u"/USB(0x1,0x0)";
  std::u16string Expected = u"USB(0x0,0x0)/" + Canonical + u"/USB(0x1,0x0)";
  ParsedText First = ParseText(Written);
  ASSERT_EQ(First.Status, EFI_SUCCESS) << "offset " << First.Report.Offset;
  PrintedPath Text = PrintBytes(First.Bytes);
  ASSERT_EQ(Text.Status, EFI_SUCCESS);
  EXPECT_EQ(Narrow(Text.Text), Narrow(Expected));
  ParsedText Second = ParseText(Text.Text);
  ASSERT_EQ(Second.Status, EFI_SUCCESS) << "offset " << Second.Report.Offset;
  EXPECT_EQ(Second.Hex, First.Hex);
}

INSTANTIATE_TEST_SUITE_P(EveryKeyword, KeywordRoundTrip, ::testing::ValuesIn(KeywordCases));

TEST(KeywordRoundTripCases, EveryKeywordHasACase) {
  std::set<std::u16string> Written;
  for (const KeywordCase& Case : KeywordCases) {
    std::u16string Text = Case.Written;
    Written.insert(Text.substr(0, Text.find(u'(')));
  }
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    EXPECT_TRUE(Written.count(Row->Keyword)) << "no round-trip case for " << Narrow(Row->Keyword);
  }
}

// The forms that lose information: the node's text, read back, gives other bytes
// (or nothing). Everything not listed here comes back byte for byte.
struct LossyCase {
  const char* What;
  const char* Hex;  // one node
  uint8_t DisplayOnly;
  const char16_t* Printed;
  const char* ReadBack;  // the node the text gives; null when the text is refused
};

const LossyCase LossyCases[] = {
    {"display-only Ata keeps the logical unit alone", "03 01 08 00 01 01 03 00", 1, u"Ata(0x3)",
     "03 01 08 00 03 00 00 00"},
    {"display-only IPv4 keeps the remote address alone",
     "03 0C 1B 00 C0 A8 00 01 C0 A8 00 02 00 00 00 00 06 00 01 C0 A8 00 FE FF FF FF 00", 1, u"IPv4(192.168.0.2)",
     "03 0C 1B 00 00 00 00 00 C0 A8 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"IPv4 ports are never printed",
     "03 0C 1B 00 C0 A8 00 01 C0 A8 00 02 90 1F 50 00 06 00 00 00 00 00 00 00 00 00 00", 0,
     u"IPv4(192.168.0.2,TCP,DHCP,192.168.0.1,0.0.0.0,0.0.0.0)",
     "03 0C 1B 00 C0 A8 00 01 C0 A8 00 02 00 00 00 00 06 00 00 00 00 00 00 00 00 00 00"},
    {"the short IPv4 layout reads back as the long one",
     "03 0C 13 00 C0 A8 00 01 C0 A8 00 02 00 00 00 00 06 00 00", 0, u"IPv4(192.168.0.2,TCP,DHCP,192.168.0.1)",
     "03 0C 1B 00 C0 A8 00 01 C0 A8 00 02 00 00 00 00 06 00 00 00 00 00 00 00 00 00 00"},
    {"IPv6 ports are never printed, display-only keeps the remote address",
     "03 0D 3C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 "
     "22 00 33 00 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
     1, u"IPv6(0000:0000:0000:0000:0000:0000:0000:0001)",
     "03 0D 3C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 "
     "00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"Uart DEFAULT reads back as 115200 baud and 8 data bits",
     "03 0E 13 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 0, u"Uart(DEFAULT,DEFAULT,D,D)",
     "03 0E 13 00 00 00 00 00 00 C2 01 00 00 00 00 00 08 00 00"},
    {"Uart parity and stop bits without a letter print as x", "03 0E 13 00 00 00 00 00 00 4B 00 00 00 00 00 00 08 09 07",
     0, u"Uart(19200,8,x,x)", "03 0E 13 00 00 00 00 00 00 4B 00 00 00 00 00 00 08 00 00"},
    {"Acpi with a HID outside PNP reads its hex text as an EISA identifier",
     "02 01 0C 00 03 0A 00 00 01 00 00 00", 0, u"Acpi(0x00000A03,0x1)", "02 01 0C 00 10 43 03 0A 01 00 00 00"},
    {"display-only AcpiEx of a root bridge reads back as an Acpi node",
     "02 02 13 00 D0 41 03 0A 02 00 00 00 00 00 00 00 00 00 00", 1, u"PciRoot(0x2)",
     "02 01 0C 00 D0 41 03 0A 02 00 00 00"},
    {"display-only CDROM keeps the boot entry alone",
     "04 02 18 00 01 00 00 00 10 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00", 1, u"CDROM(0x1)",
     "04 02 18 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"display-only BBS drops the status flag", "05 01 0D 00 02 00 10 00 44 69 73 6B 00", 1, u"BBS(HD,Disk)",
     "05 01 0D 00 02 00 00 00 44 69 73 6B 00"},
    {"terminal shortcuts print no vendor data",
     "03 0A 16 00 53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D 01 02", 0, u"VenPcAnsi()",
     "03 0A 14 00 53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D"},
    {"a node longer than its layout loses the extra bytes", "01 01 08 00 02 1F AA BB", 0, u"Pci(0x1F,0x2)",
     "01 01 06 00 02 1F"},
    {"a MAC of interface type 1 prints six address bytes",
     "03 0B 25 00 52 54 00 12 34 56 77 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01", 0,
     u"MAC(525400123456,0x1)",
     "03 0B 25 00 52 54 00 12 34 56 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"},
    {"a file name holding '/' reads back as two file-path nodes", "04 04 0C 00 61 00 2F 00 62 00 00 00", 0, u"a/b",
     "04 04 08 00 61 00 00 00 04 04 08 00 62 00 00 00"},
    {"a file name holding ',' reads back as two instances", "04 04 0C 00 61 00 2C 00 62 00 00 00", 0, u"a,b",
     "04 04 08 00 61 00 00 00 7F 01 04 00 04 04 08 00 62 00 00 00"},
    {"a file name holding parentheses reads as a keyword and is refused", "04 04 0E 00 61 00 28 00 62 00 29 00 00 00", 0,
     u"a(b)", nullptr},
    {"a Dns node without addresses prints Dns(), which builds no node", "03 1F 05 00 00", 0, u"Dns()", nullptr},
};

class LossyForm : public PoolTest, public ::testing::WithParamInterface<LossyCase> {};

TEST_P(LossyForm, LosesWhatItSays) {
  const LossyCase& Case = GetParam();
  std::vector<uint8_t> Bytes = HexBytes(std::string(Case.Hex) + " 7F FF 04 00");
  ASSERT_EQ(Bytes.size() - 4, (size_t)(Bytes[2] | Bytes[3] << 8)) << Case.What << ": Length and bytes disagree";
  PrintedPath Printed = PrintBytes(Bytes, Case.DisplayOnly, 1);
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  EXPECT_EQ(Narrow(Printed.Text), Narrow(Case.Printed)) << Case.What;
  ParsedText Back = ParseText(Printed.Text);
  if (Case.ReadBack == nullptr) {
    EXPECT_TRUE(EFI_ERROR(Back.Status)) << Case.What;
    return;
  }
  ASSERT_EQ(Back.Status, EFI_SUCCESS) << Case.What;
  std::vector<uint8_t> Expected = HexBytes(std::string(Case.ReadBack) + " 7F FF 04 00");
  EXPECT_EQ(Back.Hex, HexText(Expected.data(), Expected.size())) << Case.What;
  EXPECT_NE(Back.Bytes, Bytes) << Case.What << ": not lossy after all";
}

INSTANTIATE_TEST_SUITE_P(Listed, LossyForm, ::testing::ValuesIn(LossyCases));

}  // namespace
