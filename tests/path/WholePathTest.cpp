// Whole paths both ways: every node kind, instances, file paths and generic forms.
#include <set>
#include <utility>

#include "devicepath/printers/Printers.h"
#include "tests/path/PathTestSupport.h"
#include "tests/support/LossyForms.h"

namespace {

// The GUID 12345678-9ABC-DEF0-1122-334455667788 as stored.
#define G "78 56 34 12 BC 9A F0 DE 11 22 33 44 55 66 77 88"
// The text form of G. The first three groups are stored low byte first, so 12345678 becomes 78 56
// 34 12 and 9ABC becomes BC 9A, while the last eight bytes keep the order of the text. The u
// prefix lets it join with the char16_t literals around it.
#define GT u"12345678-9ABC-DEF0-1122-334455667788"
// It has no trailing space because it comes last in a path; the path rows put the space before it
// themselves.
#define END "7F FF 04 00"

// A row is checked from text to bytes and from bytes to text, so Text must be exactly what the
// printer writes, including the case of hex digits and the number of leading zeros. A text that is
// read but printed differently belongs in PathCases, which has a field for the printed form.
struct NodeCase {
  const char16_t* Text;  // canonical: it prints back exactly
  // Length, in the third and fourth bytes, has to match the number of bytes written here;
  // EveryPrintableKindHasACase checks that it does.
  const char* Hex;       // the node, without the end node
};
// GoogleTest finds this overload through the namespace of NodeCase, so it must stay beside the
// type. Without it a failing row would be shown as raw bytes of the struct.
void PrintTo(const NodeCase& Case, std::ostream* Out) { *Out << Narrow(Case.Text); }

// Text order and stored order often differ. Pci(0x1F,0x2) stores 02 before 1F, and IPv4 and IPv6
// print the remote address first but store the local one first. Byte order differs between kinds
// too: 0x102 is 02 01 00 and so on in Fibre, but ends in 01 02 in FibreEx. Some keywords fix a
// field that others spell out: UsbHID implies class 03, where UsbClass stores the class it is
// given. Several rows may therefore share one type and subtype.
const NodeCase NodeCases[] = {
    // Hardware.
    {u"Pci(0x1F,0x2)", "01 01 06 00  02 1F"},
    {u"PcCard(0x5)", "01 02 05 00  05"},
    {u"MemoryMapped(0xB,0x1000,0x1FFF)", "01 03 18 00  0B 00 00 00  00 10 00 00 00 00 00 00  FF 1F 00 00 00 00 00 00"},
    {u"VenHw(" GT u")", "01 04 14 00 " G},
    {u"VenHw(" GT u",01AB)", "01 04 16 00 " G " 01 AB"},
    {u"Ctrl(0x3)", "01 05 08 00  03 00 00 00"},
    {u"BMC(0x1,0x3F8)", "01 06 0D 00  01  F8 03 00 00 00 00 00 00"},
    // ACPI.
    {u"PciRoot(0x0)", "02 01 0C 00  D0 41 03 0A  00 00 00 00"},
    {u"PcieRoot(0x1)", "02 01 0C 00  D0 41 08 0A  01 00 00 00"},
    {u"Floppy(0x0)", "02 01 0C 00  D0 41 04 06  00 00 00 00"},
    {u"Keyboard(0x0)", "02 01 0C 00  D0 41 01 03  00 00 00 00"},
    {u"Serial(0x1)", "02 01 0C 00  D0 41 01 05  01 00 00 00"},
    {u"ParallelPort(0x0)", "02 01 0C 00  D0 41 01 04  00 00 00 00"},
    {u"Acpi(PNP0C09,0x0)", "02 01 0C 00  D0 41 09 0C  00 00 00 00"},
    // HID, UID, CID, then the HID, UID and CID strings.
    {u"AcpiEx(PNP0A03,PNP0A08,0x2,ab,cd,ef)",
     "02 02 19 00  D0 41 03 0A  02 00 00 00  D0 41 08 0A  61 62 00  65 66 00  63 64 00"},
    {u"AcpiExp(PNP0A03,0,xy)", "02 02 15 00  D0 41 03 0A  00 00 00 00  00 00 00 00  00  78 79 00  00"},
    {u"AcpiAdr(0x1,0x2,0x3)", "02 03 10 00  01 00 00 00  02 00 00 00  03 00 00 00"},
    // Messaging.
    {u"Ata(Secondary,Slave,0x3)", "03 01 08 00  01 01 03 00"},
    {u"Scsi(0x1,0x2)", "03 02 08 00  01 00 02 00"},
    {u"Fibre(0x102,0x0)", "03 03 18 00  00 00 00 00  02 01 00 00 00 00 00 00  00 00 00 00 00 00 00 00"},
    {u"FibreEx(0x0000000000000102,0x0000000000000000)",
     "03 15 18 00  00 00 00 00  00 00 00 00 00 00 01 02  00 00 00 00 00 00 00 00"},
    {u"SasEx(0x0000000000000123,0x0000000000000000,0x1,SAS,Internal,Direct,0)",
     "03 16 18 00  00 00 00 00 00 00 01 23  00 00 00 00 00 00 00 00  01 00  01 00"},
    {u"NVMe(0x1,01-02-03-04-05-06-07-08)", "03 17 10 00  01 00 00 00  08 07 06 05 04 03 02 01"},
    {u"UFS(0x1,0x2)", "03 19 06 00  01 02"},
    {u"SD(0x3)", "03 1A 05 00  03"},
    {u"eMMC(0x4)", "03 1D 05 00  04"},
    {u"I1394(00000000000041D0)", "03 04 10 00  00 00 00 00  D0 41 00 00 00 00 00 00"},
    {u"USB(0x1,0x2)", "03 05 06 00  01 02"},
    // Interface, vendor, product, then the serial's UTF-16 code units.
    {u"UsbWwid(0x1,0x2,0x3,\"AB\")", "03 10 0E 00  03 00  01 00  02 00  41 00 42 00"},
    {u"Unit(0x5)", "03 11 05 00  05"},
    {u"UsbHID(0x10,0x20,0x1,0x2)", "03 0F 0B 00  10 00  20 00  03  01  02"},
    {u"UsbClass(0x1,0x2,0x0,0x4,0x5)", "03 0F 0B 00  01 00  02 00  00  04  05"},
    {u"UsbDeviceFirmwareUpdate(0x1,0x2,0x3)", "03 0F 0B 00  01 00  02 00  FE  01  03"},
    {u"Sata(0x0,0xFFFF,0x0)", "03 12 0A 00  00 00  FF FF  00 00"},
    {u"I2O(0x7)", "03 06 08 00  07 00 00 00"},
    {u"MAC(525400123456,0x1)",
     "03 0B 25 00  52 54 00 12 34 56  00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00 00 00 00 00  01"},
    // Local, remote, ports, protocol, static flag, gateway, mask.
    {u"IPv4(192.168.0.2,TCP,Static,192.168.0.1,192.168.0.254,255.255.255.0)",
     "03 0C 1B 00  C0 A8 00 01  C0 A8 00 02  00 00  00 00  06 00  01  C0 A8 00 FE  FF FF FF 00"},
    // Local, remote, ports, protocol, origin, prefix, gateway.
    {u"IPv6(FE80:0000:0000:0000:0000:0000:0000:0001,UDP,StatelessAutoConfigure,"
     u"FE80:0000:0000:0000:0000:0000:0000:0002,0x40,FE80:0000:0000:0000:0000:0000:0000:00FE)",
     "03 0D 3C 00  FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 02  FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01 "
     " 00 00  00 00  11 00  01  40  FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 FE"},
    {u"Infiniband(0x1," GT u",0x2,0x3,0x4)",
     "03 09 30 00  01 00 00 00 " G " 02 00 00 00 00 00 00 00  03 00 00 00 00 00 00 00  04 00 00 00 00 00 00 00"},
    {u"Uart(115200,8,N,1)", "03 0E 13 00  00 00 00 00  00 C2 01 00 00 00 00 00  08  01  01"},
    {u"VenMsg(" GT u",0102)", "03 0A 16 00 " G " 01 02"},
    {u"VenPcAnsi()", "03 0A 14 00  53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D"},
    {u"VenVt100()", "03 0A 14 00  65 60 A6 DF 19 B4 D3 11 9A 2D 00 90 27 3F C1 4D"},
    {u"VenVt100Plus()", "03 0A 14 00  0B C7 AE 7B E0 57 76 4C 8E 87 2F 9E 28 08 83 43"},
    {u"VenUtf8()", "03 0A 14 00  D6 A0 15 AD EC 8B CF 4A A0 73 D0 1D E7 7E 2D 88"},
    {u"UartFlowCtrl(XonXoff)", "03 0A 18 00  9D 9A 49 37 2F 54 89 4C A0 26 35 DA 14 20 94 E4  02 00 00 00"},
    {u"DebugPort()", "03 0A 14 00  D2 E8 A4 EB 58 38 EC 41 A2 81 26 47 BA 96 60 D0"},
    // Vendor GUID, reserved, address, LUN, topology, relative target port.
    {u"SAS(0x10,0x0,0x1,SAS,Internal,Direct,0,0x0)",
     "03 0A 2C 00  B4 DD 87 D4 8B 00 D9 11 AF DC 00 10 83 FF CA 4D  00 00 00 00  10 00 00 00 00 00 00 00 "
     " 00 00 00 00 00 00 00 00  01 00  01 00"},
    // Protocol, login options, LUN (most significant byte first), tag, name.
    {u"iSCSI(iqn.2001-04.com.example:disk,0x1,0x0000000000000010,CRC32C,CRC32C,CHAP_UNI,TCP)",
     "03 13 2F 00  00 00  0A 10  00 00 00 00 00 00 00 10  01 00 "
     " 69 71 6E 2E 32 30 30 31 2D 30 34 2E 63 6F 6D 2E 65 78 61 6D 70 6C 65 3A 64 69 73 6B 00"},
    {u"Vlan(100)", "03 14 06 00  64 00"},
    {u"Dns(1.2.3.4,5.6.7.8)",
     "03 1F 25 00  00  01 02 03 04 00 00 00 00 00 00 00 00 00 00 00 00  05 06 07 08 00 00 00 00 00 00 00 00 00 00 00 "
     "00"},
    {u"Uri(http://a/b(c))", "03 18 11 00  68 74 74 70 3A 2F 2F 61 2F 62 28 63 29"},
    {u"Bluetooth(0123456789AB)", "03 1B 0A 00  01 23 45 67 89 AB"},
    {u"Wi-Fi(home)",
     "03 1C 24 00  68 6F 6D 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {u"BluetoothLE(0123456789AB,0x01)", "03 1E 0B 00  01 23 45 67 89 AB  01"},
    // Media. Number, start, size, signature, format, signature type.
    {u"HD(1,GPT," GT u",0x800,0x100000)",
     "04 01 2A 00  01 00 00 00  00 08 00 00 00 00 00 00  00 00 10 00 00 00 00 00 " G " 02  02"},
    {u"HD(1,MBR,0x00000ABC,0x22,0x100)",
     "04 01 2A 00  01 00 00 00  22 00 00 00 00 00 00 00  00 01 00 00 00 00 00 00 "
     " BC 0A 00 00 00 00 00 00 00 00 00 00 00 00 00 00  01  01"},
    {u"CDROM(0x1,0x10,0x20)", "04 02 18 00  01 00 00 00  10 00 00 00 00 00 00 00  20 00 00 00 00 00 00 00"},
    {u"VenMedia(" GT u")", "04 03 14 00 " G},
    {u"\\EFI\\BOOT\\BOOTX64.EFI",
     "04 04 30 00  5C 00 45 00 46 00 49 00 5C 00 42 00 4F 00 4F 00 54 00 5C 00 42 00 4F 00 4F 00 54 00 58 00 36 00 "
     "34 00 2E 00 45 00 46 00 49 00 00 00"},
    {u"Media(" GT u")", "04 05 14 00 " G},
    {u"Fv(" GT u")", "04 07 14 00 " G},
    {u"FvFile(" GT u")", "04 06 14 00 " G},
    {u"Offset(0x200,0x3FF)", "04 08 18 00  00 00 00 00  00 02 00 00 00 00 00 00  FF 03 00 00 00 00 00 00"},
    // Start, end, disk type, instance.
    {u"VirtualDisk(0x100,0x1FF,0)",
     "04 09 26 00  00 01 00 00 00 00 00 00  FF 01 00 00 00 00 00 00  5A 53 AB 77 FC 45 4B 62 55 60 F7 B2 81 D1 F9 6E "
     " 00 00"},
    {u"VirtualCD(0x100,0x1FF,1)",
     "04 09 26 00  00 01 00 00 00 00 00 00  FF 01 00 00 00 00 00 00  30 BD 5A 3D 75 41 CE 87 6D 64 D2 AD E5 23 C4 BB "
     " 01 00"},
    {u"PersistentVirtualDisk(0x100,0x1FF,2)",
     "04 09 26 00  00 01 00 00 00 00 00 00  FF 01 00 00 00 00 00 00  C9 02 EA 5C 07 4D D3 69 26 9F 44 96 FB E0 96 F9 "
     " 02 00"},
    {u"PersistentVirtualCD(0x100,0x1FF,3)",
     "04 09 26 00  00 01 00 00 00 00 00 00  FF 01 00 00 00 00 00 00  88 81 01 08 CD 42 48 BB 10 0F 53 87 D5 3D ED 3D "
     " 03 00"},
    {u"RamDisk(0x100,0x1FF,2," GT u")", "04 09 26 00  00 01 00 00 00 00 00 00  FF 01 00 00 00 00 00 00 " G " 02 00"},
    // BIOS boot: device type, status, description.
    {u"BBS(HD,Disk,0x0)", "05 01 0D 00  02 00  00 00  44 69 73 6B 00"},
    {u"BBS(0x80,Disk,0x1)", "05 01 0D 00  80 00  01 00  44 69 73 6B 00"},
    // No printer: generic forms.
    {u"HardwarePath(99,AB)", "01 63 05 00  AB"},
    {u"AcpiPath(9)", "02 09 04 00"},
    {u"Msg(200,0102)", "03 C8 06 00  01 02"},
    {u"MediaPath(77,FF)", "04 4D 05 00  FF"},
    {u"BbsPath(2,00)", "05 02 05 00  00"},
    {u"Path(16,3,0102)", "10 03 06 00  01 02"},
    {u"Path(127,2)", "7F 02 04 00"},
};

// PoolTest supplies the fixture and WithParamInterface the row, so each row runs as a test of its
// own and one failing kind does not hide the others.
class WholePath : public PoolTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(WholePath, NodeTextToBinaryAndBack) {
  const NodeCase& Case = GetParam();
  // The two HexBytes calls give equal temporaries, and both live until the whole expression ends,
  // so the pointer from the first is still good while HexText runs. Going through bytes also
  // removes the uneven spacing of the rows.
  std::string Hex = HexText(HexBytes(std::string(Case.Hex) + END).data(), HexBytes(std::string(Case.Hex) + END).size());
  ParsedText Parsed = ParseText(Case.Text);
  // This is an assertion because the parsed bytes mean nothing after a failure; the offset in the
  // message shows where in the text the parser stopped.
  ASSERT_EQ(Parsed.Status, EFI_SUCCESS) << "offset " << Parsed.Report.Offset;
  EXPECT_EQ(Parsed.Hex, Hex);
  // The printer is given the row's bytes and not the parser's result, so matching mistakes in the
  // two directions cannot cancel out.
  PrintedPath Printed = PrintHex(Hex);
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  EXPECT_EQ(Narrow(Printed.Text), Narrow(Case.Text));
  std::vector<uint8_t> Node = HexBytes(Case.Hex);
  // The end node is left out, since the check is for a single node. A node that has just come
  // through both directions unchanged loses nothing, so the list of lossy forms must not claim it.
  EXPECT_FALSE(IsLossyNode(Node.data(), (uint16_t)Node.size(), 0)) << "a lossy form matches a node that reads back";
}

INSTANTIATE_TEST_SUITE_P(EveryNodeKind, WholePath, ::testing::ValuesIn(NodeCases),
                         [](const ::testing::TestParamInfo<NodeCase>& Info) {
                           // GoogleTest wants test names that are unique and made of letters,
                           // digits and underscores, so a text such as Pci(0x1F,0x2) cannot be a
                           // name as it stands. The index is passed along with the text.
                           return TextCaseName(Info.param.Text, Info.index);
                         });

// Ties the rows to the printer table: a printer added without a row in NodeCases fails here. It
// works in one direction only, so rows for kinds without a printer, such as type 01 subtype 63,
// are allowed.
TEST(WholePathCases, EveryPrintableKindHasACase) {
  std::set<std::pair<int, int>> Covered;
  for (const NodeCase& Case : NodeCases) {
    std::vector<uint8_t> Bytes = HexBytes(Case.Hex);
    // Length is read low byte first: 18 00 is 24, which for MemoryMapped is the 4-byte header, a
    // 4-byte field and two 8-byte ones. The shift binds tighter than the bitwise or, so the
    // expression needs no inner parentheses.
    EXPECT_EQ(Bytes.size(), (size_t)(Bytes[2] | Bytes[3] << 8)) << Narrow(Case.Text) << ": Length and bytes disagree";
    // The set holds pairs of type and subtype, so the three rows with type 03 and subtype 0F count
    // once. The check therefore cannot tell that one of several keywords for the same pair has no
    // row.
    Covered.insert({Bytes[0], Bytes[1]});
  }
  Covered.insert({0x7F, 0x01});  // the end-of-instance node: the instance cases below
  // The table has no count: a row with a null Printer ends it, and its type and subtype are not
  // looked at.
  for (const NodePrinterRow* Row = NodePrinterTable; Row->Printer != nullptr; Row++) {
    EXPECT_TRUE(Covered.count({Row->Type, Row->SubType}))
        << "no case for type " << (int)Row->Type << " subtype " << (int)Row->SubType;
  }
}

// Unlike a NodeCase, Hex here holds the complete path with its end node, and the text may differ
// from what is printed back.
struct PathCase {
  const char16_t* Text;
  const char* Hex;
  // Set for texts the parser accepts in more than one spelling; the bytes must then print as this
  // form and not as the text that was read.
  const char16_t* Printed;  // null when the text prints back as written
};
// A separate overload is needed because GoogleTest selects it by the row's type.
void PrintTo(const PathCase& Case, std::ostream* Out) { *Out << Narrow(Case.Text); }

// The empty text is the end node alone, and a comma becomes one separator, so a lone comma is two
// empty instances. A '/' splits file texts: \EFI takes 4 + (4 + 1) * 2 = 14 bytes, 0E, and
// BOOT.EFI takes 4 + (8 + 1) * 2 = 22, hex 16. Path(127,1) has the 4-byte separator's bytes and
// prints as a comma, without the slashes around it; with one data byte it stays generic. Data
// 41000000 prints as A, but 410000, three bytes, is no whole number of UTF-16 units and stays
// generic.
const PathCase PathCases[] = {
    {u"", END, nullptr},
    {u"PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/HD(1,GPT," GT u",0x800,0x100000)/\\EFI\\BOOT\\BOOTX64.EFI",
     "02 01 0C 00 D0 41 03 0A 00 00 00 00  01 01 06 00 02 1F  03 12 0A 00 00 00 FF FF 00 00 "
     " 04 01 2A 00 01 00 00 00 00 08 00 00 00 00 00 00 00 00 10 00 00 00 00 00 " G " 02 02 "
     " 04 04 30 00 5C 00 45 00 46 00 49 00 5C 00 42 00 4F 00 4F 00 54 00 5C 00 42 00 4F 00 4F 00 54 00 58 00 36 00 "
     " 34 00 2E 00 45 00 46 00 49 00 00 00 " END,
     nullptr},
    // Instances: an end-of-instance node for each ',', empty instances included.
    {u"PciRoot(0x0)/Pci(0x1,0x0),PciRoot(0x1)/Pci(0x2,0x0)",
     "02 01 0C 00 D0 41 03 0A 00 00 00 00  01 01 06 00 00 01  7F 01 04 00 "
     " 02 01 0C 00 D0 41 03 0A 01 00 00 00  01 01 06 00 00 02 " END,
     nullptr},
    {u",", "7F 01 04 00 " END, nullptr},
    {u"Pci(0x0,0x0),", "01 01 06 00 00 00  7F 01 04 00 " END, nullptr},
    {u",Pci(0x0,0x0)", "7F 01 04 00  01 01 06 00 00 00 " END, nullptr},
    {u"Pci(0x0,0x0),,Pci(0x1,0x0)", "01 01 06 00 00 00  7F 01 04 00  7F 01 04 00  01 01 06 00 00 01 " END, nullptr},
    // A leading '/' is read and not printed.
    {u"/Pci(0x0,0x0)/Pci(0x1,0x0)", "01 01 06 00 00 00  01 01 06 00 00 01 " END, u"Pci(0x0,0x0)/Pci(0x1,0x0)"},
    // File paths: each text without parentheses is one node, backslashes kept.
    {u"\\EFI/BOOT.EFI",
     "04 04 0E 00 5C 00 45 00 46 00 49 00 00 00  04 04 16 00 42 00 4F 00 4F 00 54 00 2E 00 45 00 46 00 49 00 00 "
     "00 " END,
     nullptr},
    {u"\\Caf\u00e9 Dir\\x", "04 04 1C 00 5C 00 43 00 61 00 66 00 E9 00 20 00 44 00 69 00 72 00 5C 00 78 00 00 00 " END,
     nullptr},
    {u"HD(1,MBR,0x00000ABC,0x22,0x100)/\\vmlinuz,Uri(http://x/y)",
     "04 01 2A 00 01 00 00 00 22 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 "
     " BC 0A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 "
     " 04 04 16 00 5C 00 76 00 6D 00 6C 00 69 00 6E 00 75 00 7A 00 00 00  7F 01 04 00 "
     " 03 18 0E 00 68 74 74 70 3A 2F 2F 78 2F 79 " END,
     nullptr},
    // Generic keywords build any node; known kinds print under their own keyword.
    {u"HardwarePath(1,021F)/Msg(5,0102)/MediaPath(4,410000)",
     "01 01 06 00 02 1F  03 05 06 00 01 02  04 04 07 00 41 00 00 " END,
     u"Pci(0x1F,0x2)/USB(0x1,0x2)/MediaPath(4,410000)"},
    {u"Path(1,1,021F)/Path(127,1)/Path(4,4,41000000)", "01 01 06 00 02 1F  7F 01 04 00  04 04 08 00 41 00 00 00 " END,
     u"Pci(0x1F,0x2),A"},
    // An end-of-instance node of another length is no separator: generic form.
    {u"Pci(0x0,0x0)/Path(127,1,00)/Pci(0x1,0x0)", "01 01 06 00 00 00  7F 01 05 00 00  01 01 06 00 00 01 " END, nullptr},
};

// A second fixture class is needed because the parameter type belongs to the class: WholePath
// takes a NodeCase, this one a PathCase.
class WholePathText : public PoolTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(WholePathText, BothWays) {
  const PathCase& Case = GetParam();
  // Most rows leave Printed null, and the text itself is then the expected output.
  std::u16string Printed = Case.Printed != nullptr ? Case.Printed : Case.Text;
  std::vector<uint8_t> Bytes = HexBytes(Case.Hex);
  ParsedText Parsed = ParseText(Case.Text);
  ASSERT_EQ(Parsed.Status, EFI_SUCCESS) << "offset " << Parsed.Report.Offset;
  // The row's hex is turned into bytes and back so that its grouping and double spaces do not
  // count as a difference.
  EXPECT_EQ(Parsed.Hex, HexText(Bytes.data(), Bytes.size()));
  // As in the node test, the bytes printed are those of the row, so this half of the test does not
  // depend on what the parser produced.
  PrintedPath Back = PrintBytes(Bytes);
  ASSERT_EQ(Back.Status, EFI_SUCCESS);
  EXPECT_EQ(Narrow(Back.Text), Narrow(Printed));
  // The narrowed comparison above gives a readable failure message. This one compares the UTF-16
  // units themselves, so a character outside ASCII, such as the one stored as E9 00, is checked
  // whatever Narrow makes of it.
  EXPECT_EQ(Back.Text, Printed);
}

INSTANTIATE_TEST_SUITE_P(Paths, WholePathText, ::testing::ValuesIn(PathCases),
                         [](const ::testing::TestParamInfo<PathCase>& Info) {
                           // The index matters here too, as the texts consist largely of
                           // characters that a test name may not contain, and one of them is
                           // empty.
                           return TextCaseName(Info.param.Text, Info.index);
                         });

}  // namespace
