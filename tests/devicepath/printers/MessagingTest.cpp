// The storage, bus, USB, serial and wireless messaging printers: texts for each
// field value that picks a form, nodes too short for their layout, and the USB
// serial number's temporary copy.
#include <string>

#include "devicepath/core/NodeLayouts.h"
#include "tests/devicepath/printers/NodePrintCases.h"

namespace {

using nodeprint::CheckPrintCase;
using nodeprint::Node;
using nodeprint::PrintCase;
using nodeprint::PrintPlaced;

// Calls messaging printers directly on hand-built nodes and compares the text, so the lookup by
// type bytes plays no part. Table rows become one test each through CheckPrintCase. Separate tests
// loop over USB class codes and over node lengths from a bare header up to the layout size, below
// which a printer must give way to the generic form. The last two use the host pool's allocation
// counter and failure injection; both are shared state, so counts are taken as differences and an
// armed failure is disarmed before the next pass.
constexpr uint8_t Msg = MessagingDevicePathType;
// Fifty-two digits are 26 bytes, which together with six address bytes fill the 32-byte MAC field.
// The string is defined ahead of the table because the table reads it while being constructed.
const std::string Zero26 = std::string(52, '0');

// A row holds the test name, printer, node, DisplayOnly flag and expected text. Payload numbers
// are little-endian, so 34 12 prints as 0x1234. In the SasEx rows the low byte of the packed word
// picks the form: its low nibble is 0 for NoTopology, 1 or 2 for a described topology, and 5
// prints as a plain number. The word 3202 has low byte 0x32, where 0x30 gives SATA and External,
// and high byte 2, printed as bay 0x3 because bays are stored from zero. MAC types 0 and 1 print
// just six bytes.
const PrintCase MessagingCases[] = {
    {"AtaDisplayOnly", PrintAta, Node(Msg, 1, "00 01 00 00"), 1, "Ata(0x0)"},
    {"AtaPrimarySlave", PrintAta, Node(Msg, 1, "00 01 00 00"), 0, "Ata(Primary,Slave,0x0)"},
    {"AtaChannelTwoIsPrimary", PrintAta, Node(Msg, 1, "02 02 00 00"), 0, "Ata(Primary,Master,0x0)"},
    {"AtaSecondary", PrintAta, Node(Msg, 1, "01 00 34 12"), 0, "Ata(Secondary,Master,0x1234)"},
    {"AtaDisplayOnlyLun", PrintAta, Node(Msg, 1, "01 01 34 12"), 1, "Ata(0x1234)"},
    {"Scsi", PrintScsi, Node(Msg, 2, "01 00 FF FF"), 0, "Scsi(0x1,0xFFFF)"},
    {"Fibre", PrintFibre, Node(Msg, 3, "00000000 0201000000000000 FFFFFFFFFFFFFFFF"), 0,
     "Fibre(0x102,0xFFFFFFFFFFFFFFFF)"},
    {"FibreExStoredOrder", PrintFibreEx, Node(Msg, 21, "00000000 0000000000000102 A1B2C3D4E5F60718"), 0,
     "FibreEx(0x0000000000000102,0xA1B2C3D4E5F60718)"},
    {"SasExNoTopology", PrintSasEx, Node(Msg, 22, "0000000000000123 0000000000000000 0000 0100"), 0,
     "SasEx(0x0000000000000123,0x0000000000000000,0x1,NoTopology,0,0,0)"},
    {"SasExNoTopologyIgnoresHighByte", PrintSasEx, Node(Msg, 22, "0000000000000000 0000000000000000 0001 0000"), 0,
     "SasEx(0x0000000000000000,0x0000000000000000,0x0,NoTopology,0,0,0)"},
    {"SasExSataExternalBay3", PrintSasEx, Node(Msg, 22, "0000000000000001 0000000000000002 3202 0000"), 0,
     "SasEx(0x0000000000000001,0x0000000000000002,0x0,SATA,External,Direct,0x3)"},
    {"SasExSasExpandedOneBay", PrintSasEx, Node(Msg, 22, "0000000000000001 0000000000000002 4100 0000"), 0,
     "SasEx(0x0000000000000001,0x0000000000000002,0x0,SAS,Internal,Expanded,0)"},
    {"SasExTwoBaysFirst", PrintSasEx, Node(Msg, 22, "0000000000000001 0000000000000002 0200 0000"), 0,
     "SasEx(0x0000000000000001,0x0000000000000002,0x0,SAS,Internal,Direct,0x1)"},
    {"SasExReservedBayCount", PrintSasEx, Node(Msg, 22, "0000000000000001 0000000000000002 0500 0000"), 0,
     "SasEx(0x0000000000000001,0x0000000000000002,0x0,0x5,0,0,0)"},
    {"SasExReservedBit7", PrintSasEx, Node(Msg, 22, "0000000000000001 0000000000000002 8100 FFFF"), 0,
     "SasEx(0x0000000000000001,0x0000000000000002,0xFFFF,0x81,0,0,0)"},
    {"NvmeEuiReversed", PrintNvme, Node(Msg, 23, "01000000 0102030405060708"), 0, "NVMe(0x1,08-07-06-05-04-03-02-01)"},
    {"Ufs", PrintUfs, Node(Msg, 25, "01 02"), 0, "UFS(0x1,0x2)"},
    {"Sd", PrintSd, Node(Msg, 26, "03"), 0, "SD(0x3)"},
    {"Emmc", PrintEmmc, Node(Msg, 29, "FF"), 0, "eMMC(0xFF)"},
    {"I1394SixteenDigits", PrintI1394, Node(Msg, 4, "00000000 D041000000000000"), 0, "I1394(00000000000041D0)"},
    {"Usb", PrintUsb, Node(Msg, 5, "01 02"), 0, "USB(0x1,0x2)"},
    {"UsbWwidEmptySerial", PrintUsbWwid, Node(Msg, 16, "0100 0200 0300"), 0, "UsbWwid(0x2,0x3,0x1,\"\")"},
    {"UsbWwidSerialWithoutNul", PrintUsbWwid, Node(Msg, 16, "0100 0200 0300 4100 4200"), 0,
     "UsbWwid(0x2,0x3,0x1,\"AB\")"},
    {"UsbWwidSerialWithNul", PrintUsbWwid, Node(Msg, 16, "0100 0200 0300 4100 4200 0000"), 0,
     "UsbWwid(0x2,0x3,0x1,\"AB\")"},
    {"UsbWwidSerialEndsAtInnerNul", PrintUsbWwid, Node(Msg, 16, "0100 0200 0300 4100 0000 4200"), 0,
     "UsbWwid(0x2,0x3,0x1,\"A\")"},
    {"UsbWwidOddLengthDropsHalfCharacter", PrintUsbWwid, Node(Msg, 16, "0100 0200 0300 4100 4200 43"), 0,
     "UsbWwid(0x2,0x3,0x1,\"AB\")"},
    {"UsbWwidSerialOfOneNul", PrintUsbWwid, Node(Msg, 16, "0100 0200 0300 0000"), 0, "UsbWwid(0x2,0x3,0x1,\"\")"},
    {"Unit", PrintUnit, Node(Msg, 17, "05"), 0, "Unit(0x5)"},
    {"UsbClassHid", PrintUsbClass, Node(Msg, 15, "3412 7856 03 01 02"), 0, "UsbHID(0x1234,0x5678,0x1,0x2)"},
    {"UsbClassFirmwareUpdate", PrintUsbClass, Node(Msg, 15, "FFFF FFFF FE 01 FF"), 0,
     "UsbDeviceFirmwareUpdate(0xFFFF,0xFFFF,0xFF)"},
    {"UsbClassIrdaBridge", PrintUsbClass, Node(Msg, 15, "0100 0200 FE 02 03"), 0, "UsbIrdaBridge(0x1,0x2,0x3)"},
    {"UsbClassTestAndMeasurement", PrintUsbClass, Node(Msg, 15, "0100 0200 FE 03 03"), 0,
     "UsbTestAndMeasurement(0x1,0x2,0x3)"},
    {"UsbClassApplicationOtherSubclass", PrintUsbClass, Node(Msg, 15, "0100 0200 FE 04 03"), 0,
     "UsbClass(0x1,0x2,0xFE,0x4,0x3)"},
    {"UsbClassZero", PrintUsbClass, Node(Msg, 15, "0100 0200 00 05 06"), 0, "UsbClass(0x1,0x2,0x0,0x5,0x6)"},
    {"Sata", PrintSata, Node(Msg, 18, "0100 FFFF 0000"), 0, "Sata(0x1,0xFFFF,0x0)"},
    {"I2o", PrintI2o, Node(Msg, 6, "78563412"), 0, "I2O(0x12345678)"},
    {"MacType1SixBytes", PrintMac, Node(Msg, 11, "AABBCCDDEEFF" + Zero26 + "01"), 0, "MAC(AABBCCDDEEFF,0x1)"},
    {"MacType0SixBytes", PrintMac, Node(Msg, 11, "000102030405" + std::string(52, 'F') + "00"), 0,
     "MAC(000102030405,0x0)"},
    {"MacType6AllBytes", PrintMac, Node(Msg, 11, "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F 06"),
     0, "MAC(000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F,0x6)"},
    {"Infiniband", PrintInfiniband,
     Node(Msg, 9,
          "01000000" + nodeprint::GuidHex("7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B") +
              "0200000000000000 0300000000000000 0400000000000080"),
     0, "Infiniband(0x1,7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,0x2,0x3,0x8000000000000004)"},
    {"UartAllDefault", PrintUart, Node(Msg, 14, "00000000 0000000000000000 00 00 00"), 0, "Uart(DEFAULT,DEFAULT,D,D)"},
    {"Uart115200", PrintUart, Node(Msg, 14, "00000000 00C2010000000000 08 01 01"), 0, "Uart(115200,8,N,1)"},
    {"UartUnknownParityAndStopBits", PrintUart, Node(Msg, 14, "00000000 00C2010000000000 08 09 07"), 0,
     "Uart(115200,8,x,x)"},
    {"UartDefaultBaudOnly", PrintUart, Node(Msg, 14, "00000000 0000000000000000 07 02 02"), 0, "Uart(DEFAULT,7,E,1.5)"},
    {"UartDefaultDataBitsOnly", PrintUart, Node(Msg, 14, "00000000 8025000000000000 00 03 03"), 0,
     "Uart(9600,DEFAULT,O,2)"},
    {"UartMarkParity", PrintUart, Node(Msg, 14, "00000000 FFFFFFFFFFFFFFFF FF 04 04"), 0, "Uart(-1,255,M,x)"},
    {"UartSpaceParity", PrintUart, Node(Msg, 14, "00000000 0100000000000000 05 05 00"), 0, "Uart(1,5,S,D)"},
    {"UartParitySixIsUnknown", PrintUart, Node(Msg, 14, "00000000 0100000000000000 05 06 00"), 0, "Uart(1,5,x,D)"},
    {"Bluetooth", PrintBluetooth, Node(Msg, 27, "001122AABBCC"), 0, "Bluetooth(001122AABBCC)"},
    {"BluetoothLe", PrintBluetoothLe, Node(Msg, 30, "001122AABBCC 01"), 0, "BluetoothLE(001122AABBCC,0x01)"},
    {"WifiShortSsid", PrintWifi, Node(Msg, 28, nodeprint::AsciiHex("abc") + std::string(58, '0')), 0, "Wi-Fi(abc)"},
    {"WifiFullSsid", PrintWifi, Node(Msg, 28, nodeprint::AsciiHex(std::string(32, 'S'))), 0,
     "Wi-Fi(" + std::string(32, 'S') + ")"},
};

// Carries one table row as its parameter on top of PoolTest, so a row fails, and can be run, on
// its own.
class MessagingPrint : public PoolTest, public ::testing::WithParamInterface<PrintCase> {};
// Serves the tests that loop or drive the pool themselves and so take no parameter.
class MessagingPrinters : public PoolTest {};

TEST_P(MessagingPrint, PrintsExpectedText) { CheckPrintCase(GetParam()); }

// CaseName turns a row into a test name, which GoogleTest requires to be unique in the suite and
// limited to letters, digits and underscores; a new row therefore needs a fresh name.
INSTANTIATE_TEST_SUITE_P(Cases, MessagingPrint, ::testing::ValuesIn(MessagingCases), nodeprint::CaseName);

// Pairs a USB class code with the word its text starts with.
struct ClassKeyword {
  uint8_t Class;
  const char* Keyword;
};

// Every class with a keyword of its own prints it with four numbers.
TEST_F(MessagingPrinters, UsbClassKeywordsForEachNamedClass) {
  const ClassKeyword Classes[] = {
      {1, "UsbAudio"},      {2, "UsbCDCControl"},  {3, "UsbHID"},          {6, "UsbImage"},
      {7, "UsbPrinter"},    {8, "UsbMassStorage"}, {9, "UsbHub"},          {10, "UsbCDCData"},
      {11, "UsbSmartCard"}, {14, "UsbVideo"},      {220, "UsbDiagnostic"}, {224, "UsbWireless"},
  };
  for (const ClassKeyword& C : Classes) {
    std::vector<uint8_t> Bytes = Node(Msg, 15, "0100 0200 00 03 04");
    // Offset 8 is the class byte: four header bytes, then two each for vendor and product. The 00
    // in the payload is overwritten here, while subclass 3 and protocol 4 stay and give the last
    // two numbers.
    Bytes[8] = C.Class;
    EXPECT_EQ(PrintPlaced(PrintUsbClass, Bytes, 0), std::string(C.Keyword) + "(0x1,0x2,0x3,0x4)");
  }
  // These are neighbours of the named codes plus both ends of the range. Code 254 does not belong
  // in the list: its subclass picks the word, and with the subclass 3 used here it prints as
  // UsbTestAndMeasurement. The loop variable is an int so that a failure message shows a number
  // and not a character.
  for (int Class : {0, 4, 5, 12, 13, 15, 219, 221, 223, 225, 255}) {
    std::vector<uint8_t> Bytes = Node(Msg, 15, "0100 0200 00 03 04");
    Bytes[8] = (uint8_t)Class;
    // Nine characters cover the word with its parenthesis; the numbers after it change with the
    // class.
    EXPECT_EQ(PrintPlaced(PrintUsbClass, Bytes, 0).substr(0, 9), "UsbClass(") << Class;
  }
}

// Joins a printer with the smallest Length at which it may use its own form. SubType only fills
// the node header, since the printer is called through the pointer and not looked up.
struct LayoutSize {
  const char* Name;
  NodePrinter Printer;
  uint8_t SubType;
  uint16_t MinLength;
};

// A node shorter than its layout prints in the generic form: no field past Length
// is read (the block ends at Length) and no count wraps below zero.
TEST_F(MessagingPrinters, MessagingNodesShorterThanTheirLayoutPrintGeneric) {
  // Taking sizeof from the printers' layout structs keeps the limits in step with them. FibreEx
  // uses the same layout as Fibre, and SD the same as eMMC.
  const LayoutSize Sizes[] = {
      {"Ata", PrintAta, 1, sizeof(AtaNode)},        {"Scsi", PrintScsi, 2, sizeof(ScsiNode)},
      {"Fibre", PrintFibre, 3, sizeof(FibreNode)},  {"FibreEx", PrintFibreEx, 21, sizeof(FibreNode)},
      {"SasEx", PrintSasEx, 22, sizeof(SasExNode)}, {"NVMe", PrintNvme, 23, sizeof(NvmeNode)},
      {"UFS", PrintUfs, 25, sizeof(UfsNode)},       {"SD", PrintSd, 26, sizeof(SlotNode)},
      {"eMMC", PrintEmmc, 29, sizeof(SlotNode)},    {"I1394", PrintI1394, 4, sizeof(I1394Node)},
      {"USB", PrintUsb, 5, sizeof(UsbNode)},        {"UsbWwid", PrintUsbWwid, 16, sizeof(UsbWwidNode)},
      {"Unit", PrintUnit, 17, sizeof(UnitNode)},    {"UsbClass", PrintUsbClass, 15, sizeof(UsbClassNode)},
      {"Sata", PrintSata, 18, sizeof(SataNode)},    {"I2O", PrintI2o, 6, sizeof(I2oNode)},
      {"MAC", PrintMac, 11, sizeof(MacNode)},       {"Infiniband", PrintInfiniband, 9, sizeof(InfinibandNode)},
      {"Uart", PrintUart, 14, sizeof(UartNode)},    {"Bluetooth", PrintBluetooth, 27, sizeof(BluetoothNode)},
      {"Wi-Fi", PrintWifi, 28, sizeof(WifiNode)},   {"BluetoothLE", PrintBluetoothLe, 30, sizeof(BluetoothLeNode)},
  };
  for (const LayoutSize& S : Sizes) {
    SCOPED_TRACE(S.Name);
    // The loop starts at 4, a bare header, because the payload size is Length - 4 and a negative
    // value would turn into a huge string size.
    for (uint16_t Length = 4; Length < S.MinLength; Length++) {
      // Two hex digits make one byte, so Length 6 gives the payload AAAA, two bytes of AA.
      std::vector<uint8_t> Bytes = Node(Msg, S.SubType, std::string(2 * (Length - 4), 'A'));
      // The last argument is the misalignment: odd lengths are placed one byte off, which covers
      // unaligned nodes without a further loop.
      EXPECT_EQ(PrintPlaced(S.Printer, Bytes, 0, Length & 1), nodeprint::GenericText(Bytes)) << Length;
      // DisplayOnly selects a shorter text in printers such as PrintAta, and the length check has
      // to hold on that path as well.
      EXPECT_EQ(PrintPlaced(S.Printer, Bytes, 1), nodeprint::GenericText(Bytes)) << Length;
    }
    // At the layout's own size the printer's form appears.
    std::vector<uint8_t> Bytes = Node(Msg, S.SubType, std::string(2 * (S.MinLength - 4), '0'));
    // A printer whose limit is one too high would still give the generic text here, which the loop
    // above cannot notice. Only the start is compared because the rest differs by printer.
    EXPECT_NE(PrintPlaced(S.Printer, Bytes, 0).substr(0, 4), "Msg(");
  }
}

// A long serial without its NUL goes through a pool copy that is released; the
// fixture's leak check sees that nothing stays behind.
TEST_F(MessagingPrinters, UsbWwidLongSerialCopyIsReleased) {
  // No terminator follows the 300 characters, so reading them as a plain string would run past the
  // end of the node.
  std::u16string Serial(300, u'Z');
  std::vector<uint8_t> Bytes = Node(Msg, 16, "0100 0200 0300 " + nodeprint::WideHex(Serial));
  // The counter keeps running across prints, so the test uses a difference and not an absolute
  // value.
  uint64_t Before = HostPoolAllocations();
  EXPECT_EQ(PrintPlaced(PrintUsbWwid, Bytes, 0), "UsbWwid(0x2,0x3,0x1,\"" + Narrow(Serial) + "\")");
  // One allocation is for the copy and at least one for the text buffer. It is a lower bound
  // because the buffer may grow more than once for a text this long.
  EXPECT_GE(HostPoolAllocations() - Before, 2u) << "the serial was not copied";
}

// With the copy refused the serial is printed from the node, within Length; the
// buffer's own growth failing afterwards only loses the text.
TEST_F(MessagingPrinters, UsbWwidFailedCopyPrintsFromTheNode) {
  // The serials are a short one, a long one and one with an inner NUL. The last needs its explicit
  // length 3, because construction from a bare literal would stop at the NUL. The fallback must
  // stop there too and print just the A.
  for (const std::u16string& Serial : {std::u16string(u"AB"), std::u16string(200, u'q'), std::u16string(u"A\0B", 3)}) {
    std::vector<uint8_t> Bytes = Node(Msg, 16, "0100 0200 0300 " + nodeprint::WideHex(Serial));
    // Printed while allocations still work, this is the text of the copying path, so the fallback
    // is held to the same output.
    std::string Expected = PrintPlaced(PrintUsbWwid, Bytes, 0);
    for (size_t Misalign : {0, 1}) {
      // The first allocation of the print is the serial's copy. Refusing that one leaves the text
      // buffer able to grow, which is why the full text is still expected.
      HostPoolFailAt(1);
      EXPECT_EQ(PrintPlaced(PrintUsbWwid, Bytes, 0, Misalign), Expected);
      // Without this check the test would also pass if no allocation had been attempted.
      EXPECT_TRUE(HostPoolFailureHit());
      // Zero disarms the injection, so the prints that follow start with a working pool.
      HostPoolFailAt(0);
    }
    SweepAllocationFailures([&] {
      std::string Text = PrintPlaced(PrintUsbWwid, Bytes, 0, 1);
      // Two outcomes are allowed: the whole text, or no text at all, and the second only if a
      // refused allocation was really met. A text cut short matches neither.
      EXPECT_TRUE(Text == Expected || (Text == "(null)" && HostPoolFailureHit())) << Text;
    });
  }
}

}  // namespace
