// Round trips of the messaging, network, media and BIOS-boot node kinds: text to
// node to text gives the text back and node to text to node the node back; the
// forms that lose information come from the lossy table.
#include <string>

#include "tests/devicepath/parsers/KeywordParse.h"
#include "tests/devicepath/printers/NodePrintCases.h"
#include "tests/devicepath/printers/OneNodeLossyForms.h"

namespace {

using nodeprint::GuidHex;
using nodeprint::Node;
using nodeprint::PrintPlaced;

// Pushes node kinds through both halves of the device path text code and compares the ends. A text
// is cut at its parenthesis and handed to the keyword's parser, which gives the node as hex; the
// bytes then go to the printer that their own type and subtype select, so the lookup table is
// exercised too. One list starts from texts and another from hand-written node bytes, and both run
// until text or hex can be compared with where they began. A bad lookup or text is recorded as a
// test failure and the helper returns a marker string, so the caller still has something to
// compare.
NodePrinter PrinterOf(const std::vector<uint8_t>& Bytes) {
  const NodePrinterRow* Row = FindNodePrinter(Bytes[0], Bytes[1]);
  return Row == nullptr ? nullptr : Row->Printer;
}

// Bytes must hold at least the two type bytes, since the lookup and the failure message read them
// without a size check. The null test matters because calling a null printer would end the whole
// run instead of failing one node.
std::string PrintNode(const std::vector<uint8_t>& Bytes, uint8_t DisplayOnly = 0) {
  NodePrinter Printer = PrinterOf(Bytes);
  if (Printer == nullptr) {
    ADD_FAILURE() << "no printer for " << HexText(Bytes.data(), 2);
    return "(no printer)";
  }
  return PrintPlaced(Printer, Bytes, DisplayOnly);
}

// "Keyword(parameters)" through the keyword's parser, as node hex.
std::string ParseNodeText(const std::string& Text) {
  // The first parenthesis ends the keyword, so later ones stay in the parameters. For an empty
  // text find gives npos, and the short-circuit then keeps back() from being called on an empty
  // string.
  size_t Open = Text.find('(');
  if (Open == std::string::npos || Text.back() != ')') {
    ADD_FAILURE() << "not a node text: " << Text;
    return "(bad text)";
  }
  // The count leaves out the keyword and the two parentheses. Vlan(100) has size 9 and Open 4, so
  // the parameters are 9 - 4 - 2 = 3 characters from index 5; Uri() gives a count of 0 and an
  // empty parameter string.
  return ParseKeyword(Widen(Text.substr(0, Open)), Widen(Text.substr(Open + 1, Text.size() - Open - 2)));
}

// The spelling has to match the hex that ParseKeyword returns, since the two are compared as
// strings.
std::string Hex(const std::vector<uint8_t>& Bytes) { return HexText(Bytes.data(), Bytes.size()); }

// These strings stand above the table because namespace-scope objects in one source file are
// constructed in order of definition, and CanonicalTexts concatenates them while it is being
// built.
const std::string SomeGuid = "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B";
// Addresses are written with eight full groups and no :: shortening, because the printed text must
// equal the input exactly.
const std::string Fe80 = "FE80:0000:0000:0000:0000:0000:0000:0001";
const std::string Doc = "2001:0DB8:0000:0000:0000:0000:0000:0001";

// Texts that print back exactly as written, one or more per node kind.
const std::string CanonicalTexts[] = {
    "Ata(Secondary,Slave,0x3)",
    "Ata(Primary,Master,0x0)",
    "Scsi(0x1,0xFFFF)",
    "Fibre(0x102,0xFFFFFFFFFFFFFFFF)",
    "FibreEx(0x0000000000000102,0xA1B2C3D4E5F60718)",
    "SasEx(0x0000000000000123,0x0000000000000000,0x1,NoTopology,0,0,0)",
    "SasEx(0x0000000000000001,0x0000000000000002,0x0,SATA,External,Direct,0x3)",
    "SasEx(0x0000000000000001,0x0000000000000002,0xFFFF,SAS,Internal,Expanded,0)",
    "SasEx(0x0000000000000001,0x0000000000000002,0x0,0x5,0,0,0)",
    "NVMe(0x1,08-07-06-05-04-03-02-01)",
    "UFS(0x1,0x2)",
    "SD(0x3)",
    "eMMC(0xFF)",
    "I1394(00000000000041D0)",
    "USB(0x1,0x2)",
    "UsbWwid(0x2,0x3,0x1,\"AB\")",
    "UsbWwid(0x2,0x3,0x1,\"\")",
    "Unit(0x5)",
    "UsbClass(0x1,0x2,0x0,0x5,0x6)",
    "UsbClass(0xFFFF,0xFFFF,0xFF,0xFF,0xFF)",
    "UsbClass(0x1,0x2,0xFE,0x4,0x3)",
    "UsbAudio(0x1,0x2,0x3,0x4)",
    "UsbCDCControl(0x1,0x2,0x3,0x4)",
    "UsbHID(0x10,0x20,0x1,0x2)",
    "UsbImage(0x1,0x2,0x3,0x4)",
    "UsbPrinter(0x1,0x2,0x3,0x4)",
    "UsbMassStorage(0x1,0x2,0x6,0x50)",
    "UsbHub(0x1,0x2,0x3,0x4)",
    "UsbCDCData(0x1,0x2,0x3,0x4)",
    "UsbSmartCard(0x1,0x2,0x3,0x4)",
    "UsbVideo(0x1,0x2,0x3,0x4)",
    "UsbDiagnostic(0x1,0x2,0x3,0x4)",
    "UsbWireless(0x1,0x2,0x3,0x4)",
    "UsbDeviceFirmwareUpdate(0x1,0x2,0x3)",
    "UsbIrdaBridge(0x1,0x2,0x3)",
    "UsbTestAndMeasurement(0x1,0x2,0x3)",
    "Sata(0x1,0xFFFF,0x2)",
    "I2O(0x12345678)",
    "MAC(AABBCCDDEEFF,0x1)",
    "MAC(000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F,0x6)",
    "Infiniband(0x1," + SomeGuid + ",0x2,0x3,0x4)",
    "Uart(115200,8,N,1)",
    "Uart(9600,7,E,1.5)",
    "Uart(1,5,O,2)",
    "Uart(115200,8,M,D)",
    "Uart(115200,8,S,1)",
    "IPv4(192.168.0.2,TCP,Static,192.168.0.1,192.168.0.254,255.255.255.0)",
    "IPv4(1.2.3.4,UDP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
    "IPv4(1.2.3.4,0x99,DHCP,5.6.7.8,0.0.0.0,0.0.0.0)",
    "IPv6(" + Fe80 + ",UDP,StatelessAutoConfigure," + Doc + ",0x40," + Fe80 + ")",
    "IPv6(" + Fe80 + ",TCP,Static," + Doc + ",0x0,0000:0000:0000:0000:0000:0000:0000:0000)",
    "IPv6(" + Fe80 + ",0x1,StatefulAutoConfigure," + Doc + ",0x80," + Doc + ")",
    "iSCSI(iqn.2001-04.com.example:storage,0x1,0x0000000000000010,CRC32C,CRC32C,CHAP_UNI,TCP)",
    "iSCSI(t,0xFFFF,0x0102030405060708,None,None,CHAP_BI,TCP)",
    "iSCSI(t,0x0,0x0000000000000000,None,CRC32C,None,reserved)",
    "Vlan(100)",
    "Dns(1.2.3.4,5.6.7.8)",
    "Dns(" + Fe80 + "," + Doc + ")",
    "Uri(http://example.com/boot.efi)",
    "Uri()",
    "Bluetooth(001122AABBCC)",
    "BluetoothLE(001122AABBCC,0x01)",
    "Wi-Fi(HomeNetwork)",
    "Wi-Fi(" + std::string(32, 'S') + ")",
    "HD(1,MBR,0x00000001,0x800,0x200)",
    "HD(1,GPT," + SomeGuid + ",0x800,0x100000)",
    "HD(3,5,0,0x1,0x2)",
    "HD(1,0,0,0x800,0x200)",
    "CDROM(0x1,0x10,0x20)",
    "Media(" + SomeGuid + ")",
    "Fv(" + SomeGuid + ")",
    "FvFile(" + SomeGuid + ")",
    "Offset(0x200,0x3FF)",
    "RamDisk(0x100,0x1FF,0," + SomeGuid + ")",
    "VirtualDisk(0x100,0x1FF,0)",
    "VirtualCD(0x100,0x1FF,2)",
    "PersistentVirtualDisk(0x100,0x1FF,65535)",
    "PersistentVirtualCD(0x100,0x1FF,0)",
    "BBS(Network,Boot,0x10)",
    "BBS(0x80,Disk,0x0)",
    "BBS(HD,,0x0)",
};

class MessagingMediaRoundTrip : public PoolTest {};

TEST_F(MessagingMediaRoundTrip, TextToNodeToTextAndNodeToTextToNode) {
  for (const std::string& Text : CanonicalTexts) {
    SCOPED_TRACE(Text);
    std::string NodeHexText = ParseNodeText(Text);
    // A null parse result has no bytes to print. ASSERT leaves the whole test, so the texts after
    // a failing one are not tried.
    ASSERT_NE(NodeHexText, "(null)");
    std::vector<uint8_t> Bytes = HexBytes(NodeHexText);
    std::string Printed = PrintNode(Bytes);
    EXPECT_EQ(Printed, Text);
    // When the expectation above holds, this repeats the first parse; when it fails, this tells
    // whether the changed text still means the same node.
    EXPECT_EQ(ParseNodeText(Printed), NodeHexText);
  }
}

// A node of each kind that no text built, with every field set, comes back whole.
TEST_F(MessagingMediaRoundTrip, NodesWithEveryFieldSetComeBackWhole) {
  // Fields the text has no place for are zero here, or they could not come back: the IPv4 and IPv6
  // ports, the twelve bytes after an IPv4 address in a DNS slot, and those after a four-byte MBR
  // signature. The UART row ends in FF 05 03 and prints Uart(1,255,S,2); an unknown parity would
  // print x and lose its number. Numbers are little-endian, so FF0F is Vlan(4095).
  const std::vector<uint8_t> Nodes[] = {
      Node(3, 1, "01 01 34 12"),
      Node(3, 2, "FEFF 0100"),
      Node(3, 3, "00000000 0807060504030201 F1F2F3F4F5F6F7F8"),
      Node(3, 21, "00000000 0102030405060708 F1F2F3F4F5F6F7F8"),
      Node(3, 22, "0102030405060708 1112131415161718 7205 FEFF"),
      Node(3, 23, "FFFFFFFF 0A0B0C0D0E0F1011"),
      Node(3, 4, "00000000 0123456789ABCDEF"),
      Node(3, 16, "FFFF 3412 7856 7A00 2100 4100"),
      Node(3, 15, "3412 7856 E0 FF 01"),
      Node(3, 18, "FFFF FEFF 0100"),
      Node(3, 11, "0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20 FF"),
      Node(3, 9, "FFFFFFFF" + GuidHex(SomeGuid) + "0100000000000080 0200000000000000 FFFFFFFFFFFFFFFF"),
      Node(3, 14, "00000000 0100000000000000 FF 05 03"),
      Node(3, 12, "0A000001 0A000002 0000 0000 FFFF 01 0A0000FE FFFF0000"),
      Node(3, 13, std::string(32, 'F') + std::string(32, '1') + "0000 0000 0600 01 FF" + std::string(32, 'A')),
      Node(3, 19, "0100 0A10 FFFFFFFFFFFFFFFF FFFF 6E616D6500"),
      Node(3, 20, "FF0F"),
      Node(3, 31, "00 FFFFFFFF" + std::string(24, '0') + "00000000" + std::string(24, '0')),
      Node(3, 31, "01" + std::string(32, 'E')),
      Node(3, 24, "66 74 70 3A 2F 2F 78"),
      Node(3, 27, "FFEEDDCCBBAA"),
      Node(3, 30, "FFEEDDCCBBAA FF"),
      Node(3, 28, std::string(64, '7')),
      Node(4, 1, "FFFFFF7F FFFFFFFFFFFFFFFF 0100000000000000" + GuidHex(SomeGuid) + "02 02"),
      Node(4, 1, "02000000 0000000000000000 0000000000000000 EFBEADDE" + std::string(24, '0') + "01 01"),
      Node(4, 2, "FFFFFFFF FFFFFFFFFFFFFFFF 0100000000000000"),
      Node(4, 5, GuidHex(SomeGuid)),
      Node(4, 6, std::string(32, '0')),
      Node(4, 7, GuidHex(SomeGuid)),
      Node(4, 8, "00000000 FFFFFFFFFFFFFFFF 0000000000000000"),
      Node(4, 9, "0000000001000000 FFFFFFFF02000000" + GuidHex("08018188-42CD-BB48-100F-5387D53DED3D") + "0700"),
      Node(5, 1, "0700 FFFF 78797A00"),
  };
  for (const std::vector<uint8_t>& Bytes : Nodes) {
    SCOPED_TRACE(Hex(Bytes));
    std::string Printed = PrintNode(Bytes);
    // No expected text is given for these nodes, only the bytes are compared; the printed text
    // goes into the message so that a failure shows which half changed the value.
    EXPECT_EQ(ParseNodeText(Printed), Hex(Bytes)) << Printed;
  }
}

// The messaging, media and BIOS-boot forms of the lossy table that one node shows.
class MessagingMediaLossyForm : public PoolTest, public ::testing::WithParamInterface<LossyForm> {};

// The check itself lives in onenode, so this suite only chooses which forms reach it, one test per
// form.
TEST_P(MessagingMediaLossyForm, LosesWhatItSays) { onenode::CheckOneNodeForm(GetParam()); }

// GoogleTest evaluates the generator during InitGoogleTest. The names FormName returns must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(LossyTable, MessagingMediaLossyForm, ::testing::ValuesIn(onenode::OneNodeForms(false)),
                         onenode::FormName);

// The file path and end-of-instance texts have no keyword: no parser reads them
// back, and a file path node is built through the generic media form.
TEST_F(MessagingMediaRoundTrip, KindsWithoutKeywordPrintOnly) {
  // Subtype 4 with its payload spelled as UTF-16 bytes: 5C00, 4500, 4600 and 4900 are the four
  // characters of the printed path. The doubled backslash in the expected literal is a single
  // character.
  std::string PathHex = ParseNodeText("MediaPath(4,5C0045004600490000)");
  EXPECT_EQ(PrintNode(HexBytes(PathHex)), "\\EFI");
  // This node is a bare header without payload, and its text is the comma that separates path
  // instances.
  EXPECT_EQ(PrintNode(Node(0x7F, 1, "")), ",");
}

}  // namespace
