// Serial, USB and storage keywords through the keyword table: "Uart", the USB class
// keywords, "UsbWwid", "Unit" and "Sata".
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

// Feeds parameter texts to the serial, USB and storage keywords and compares the resulting nodes
// as hex bytes. Most cases sit in tables of keyword, parameters and expected node, which a shared
// checker walks through. The others work on a computed node, a class template passed straight to
// the USB class parser, the text left behind after parsing, and serial numbers at the edge of the
// 16-bit node length. What an empty parameter means differs by keyword and field: 0 for Uart and
// Unit, all ones for the USB class fields and the Sata port multiplier port.
class SerialUsbParsers : public PoolTest {};

// "DEFAULT" gives 115200 (0x1C200) as baud rate and 8 as data bits, but needs an exact match:
// "DEFAULT " reads as 0, and an empty parameter is 0, not the default. Parity goes by its first
// letter, so "N" and "None" both give 1. Stop bits map "1", "1.5" and "2" to 1, 2 and 3; other
// text is read as a number, so "1.50" stops at the dot and gives 1, and "3" gives the same byte as
// "2".
TEST_F(SerialUsbParsers, Uart) {
  static const KeywordCase Cases[] = {
      // reserved, baud rate, data bits, parity, stop bits
      {u"Uart", u"DEFAULT,DEFAULT,N,1", "03 0E 13 00  00 00 00 00  00 C2 01 00 00 00 00 00  08  01  01"},
      {u"Uart", u"", "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  00  00  00"},
      {u"Uart", u"9600,7,Even,1.5", "03 0E 13 00  00 00 00 00  80 25 00 00 00 00 00 00  07  02  02"},
      // Only upper-case parity letters count; anything else is read as a number.
      {u"Uart", u",,e,3", "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  00  00  03"},
      {u"Uart", u",,7,2", "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  00  07  03"},
      {u"Uart", u",,D,D", "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  00  00  00"},
      {u"Uart", u",,None,1.50", "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  00  01  01"},
      {u"Uart", u",,Odd,0x105", "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  00  03  05"},
      {u"Uart", u",,Mark,d", "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  00  04  00"},
      {u"Uart", u",,Space", "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  00  05  00"},
      // The baud rate is 64 bits wide; data bits keep the low 8.
      {u"Uart", u"0x123456789,0x108,default", "03 0E 13 00  00 00 00 00  89 67 45 23 01 00 00 00  08  00  00"},
      {u"Uart", u"99999999999999999999,DEFAULT ,N", "03 0E 13 00  00 00 00 00  FF FF FF FF FF FF FF FF  00  01  00"},
  };
  CheckKeywordCases(Cases);
}

// UsbClass takes all five fields from the text. UsbHID fixes the class, so its third parameter is
// the subclass; UsbIrdaBridge fixes the subclass too, so its third is the protocol. Wide numbers
// keep their low bits: 0x12345 is stored as 0x2345.
TEST_F(SerialUsbParsers, UsbClass) {
  static const KeywordCase Cases[] = {
      // vendor, product, class, subclass, protocol
      {u"UsbClass", u"", "03 0F 0B 00  FF FF  FF FF  FF  FF  FF"},
      {u"UsbClass", u"1,2,3,4,5,6", "03 0F 0B 00  01 00  02 00  03  04  05"},
      {u"UsbClass", u"0x12345,,0x1FF", "03 0F 0B 00  45 23  FF FF  FF  FF  FF"},
      // Only an empty parameter reads as all ones; blanks read as 0.
      {u"UsbClass", u" , , , , ", "03 0F 0B 00  00 00  00 00  00  00  00"},
      {u"UsbHID", u"0x10,0x20,1,2", "03 0F 0B 00  10 00  20 00  03  01  02"},
      {u"UsbHID", u"", "03 0F 0B 00  FF FF  FF FF  03  FF  FF"},
      {u"UsbIrdaBridge", u"1,2,3", "03 0F 0B 00  01 00  02 00  FE  02  03"},
      {u"UsbIrdaBridge", u"1,2", "03 0F 0B 00  01 00  02 00  FE  02  FF"},
  };
  CheckKeywordCases(Cases);
}

// Each parameter has a value of its own, so a byte in the node tells which parameter it came from.
// The fifth, 0x55, must not show up in any row.
TEST_F(SerialUsbParsers, EveryUsbClassKeywordFixesItsClass) {
  struct {
    const char16_t* Keyword;
    uint8_t Class;
    int SubClass;  // -1: from parameter 3
  } const Keywords[] = {
      {u"UsbAudio", 0x01, -1},
      {u"UsbCDCControl", 0x02, -1},
      {u"UsbHID", 0x03, -1},
      {u"UsbImage", 0x06, -1},
      {u"UsbPrinter", 0x07, -1},
      {u"UsbMassStorage", 0x08, -1},
      {u"UsbHub", 0x09, -1},
      {u"UsbCDCData", 0x0A, -1},
      {u"UsbSmartCard", 0x0B, -1},
      {u"UsbVideo", 0x0E, -1},
      {u"UsbDiagnostic", 0xDC, -1},
      {u"UsbWireless", 0xE0, -1},
      {u"UsbDeviceFirmwareUpdate", 0xFE, 0x01},
      {u"UsbIrdaBridge", 0xFE, 0x02},
      {u"UsbTestAndMeasurement", 0xFE, 0x03},
  };
  for (const auto& Row : Keywords) {
    SCOPED_TRACE(Narrow(Row.Keyword));
    // Vendor 0x11 and product 0x22 are the same in each row. The last two bytes are placeholders
    // for subclass and protocol, which depend on whether the row fixes its subclass.
    uint8_t Node[11] = {0x03, 0x0F, 0x0B, 0x00, 0x11, 0x00, 0x22, 0x00, Row.Class, 0, 0};
    // A fixed subclass takes no parameter, so the protocol is the third.
    Node[9] = Row.SubClass < 0 ? 0x33 : (uint8_t)Row.SubClass;
    // With the subclass read from parameter 3 (0x33), the protocol moves on to parameter 4 (0x44).
    Node[10] = Row.SubClass < 0 ? 0x44 : 0x33;
    EXPECT_EQ(ParseKeyword(Row.Keyword, u"0x11,0x22,0x33,0x44,0x55"), HexText(Node, sizeof(Node)));
  }
}

// Bypasses the keyword table and uses a class and subclass that none of the keywords above has.
// 0x42 and 0x24 reach the node from the template, so the text's third parameter, 3, becomes the
// protocol.
TEST_F(SerialUsbParsers, UsbClassNodeFromATemplate) {
  const UsbClassTemplate Template = {0, 0x42, 0, 0x24};
  ExactText Text(u"1,2,3");
  EXPECT_EQ(TakeNodeHex(ParseUsbClassNode(Text.get(), &Template)), "03 0F 0B 00 01 00 02 00 42 24 03");
}

// The interface is the third parameter but the first field, so "1,2,3" is stored as 3, 1, 2. The
// serial follows as 16-bit units without a terminator, giving a length of 10 + 2 per unit: "ABC"
// makes 16 = 0x10. Quotation marks are dropped only as a pair around the serial.
TEST_F(SerialUsbParsers, UsbWwid) {
  static const KeywordCase Cases[] = {
      // interface, vendor, product, serial as UTF-16
      {u"UsbWwid", u"1,2,3,\"ABC\"", "03 10 10 00  03 00  01 00  02 00  41 00 42 00 43 00"},
      {u"UsbWwid", u"1,2,3,", "03 10 0A 00  03 00  01 00  02 00"},
      {u"UsbWwid", u"", "03 10 0A 00  00 00  00 00  00 00"},
      {u"UsbWwid", u"1,2,3,\"\"", "03 10 0A 00  03 00  01 00  02 00"},
      // A lone mark, or a mark at one end only, is part of the serial.
      {u"UsbWwid", u"1,2,3,\"", "03 10 0C 00  03 00  01 00  02 00  22 00"},
      {u"UsbWwid", u"1,2,3,ab\"", "03 10 10 00  03 00  01 00  02 00  61 00 62 00 22 00"},
      {u"UsbWwid", u"1,2,3,\"ab", "03 10 10 00  03 00  01 00  02 00  22 00 61 00 62 00"},
      // Quotation marks do not protect a comma.
      {u"UsbWwid", u"1,2,3,\"a,b\"", "03 10 0E 00  03 00  01 00  02 00  22 00 61 00"},
      {u"UsbWwid", u"0x10001,0x20002,0x30003,\u263A\u00E9", "03 10 0E 00  03 00  01 00  02 00  3A 26 E9 00"},
  };
  CheckKeywordCases(Cases);
}

// Checks the text after parsing: commas become nulls, and so does the closing mark of a quoted
// serial, while the opening mark stays and is merely skipped. A mark without its partner is left
// alone.
TEST_F(SerialUsbParsers, UsbWwidCutsOnlyTheClosingQuotationMark) {
  struct {
    const char16_t* Text;
    // Holds embedded nulls, so the strings below are built with explicit lengths. Their literals
    // are split after \0 because a digit directly behind it would be read as part of the octal
    // escape.
    std::u16string After;
  } const Cases[] = {
      {u"1,2,3,\"ABC\",x", std::u16string(u"1\0"
                                          u"2\0"
                                          u"3\0\"ABC\0\0x",
                                          13)},
      {u"1,2,3,\"\"", std::u16string(u"1\0"
                                     u"2\0"
                                     u"3\0\"\0",
                                     8)},
      {u"1,2,3,\"", std::u16string(u"1\0"
                                   u"2\0"
                                   u"3\0\"",
                                   7)},
      {u"1,2,3,ab\"", std::u16string(u"1\0"
                                     u"2\0"
                                     u"3\0ab\"",
                                     9)},
  };
  for (const auto& Case : Cases) {
    std::u16string After;
    ParseKeyword(u"UsbWwid", Case.Text, &After);
    EXPECT_EQ(After, Case.After) << Narrow(Case.Text);
  }
}

TEST_F(SerialUsbParsers, UsbWwidSerialUpToTheLargestLength) {
  // 10 + 2 * 32762 = 65534 = 0xFFFE is the largest even length that fits. The quoted form must
  // give the same node, since its two marks do not count towards the size.
  for (const std::u16string& Serial : {std::u16string(32762, u'S'), u"\"" + std::u16string(32762, u'S') + u"\""}) {
    std::string Hex = ParseKeyword(u"UsbWwid", u"1,2,3," + Serial);
    ASSERT_EQ(Hex.size(), 65534u * 3 - 1);
    EXPECT_EQ(Hex.substr(0, 12), "03 10 FE FF ");
    // Character 30 is byte 10, the first unit of the serial; 53 00 there shows that the opening
    // mark was not stored.
    EXPECT_EQ(Hex.substr(30, 5), "53 00");
    EXPECT_EQ(Hex.substr(Hex.size() - 5), "53 00");
  }
}

// 32763 units need 10 + 65526 = 65536 bytes, one more than the length field holds, and the serial
// is refused, not cut. In the third case the lone opening mark counts as a character, making 32764
// units.
TEST_F(SerialUsbParsers, UsbWwidSerialTooLongForLength) {
  EXPECT_EQ(ParseKeyword(u"UsbWwid", u"1,2,3," + std::u16string(32763, u'S')), "(null)");
  EXPECT_EQ(ParseKeyword(u"UsbWwid", u"1,2,3,\"" + std::u16string(32763, u'S') + u"\""), "(null)");
  EXPECT_EQ(ParseKeyword(u"UsbWwid", u"1,2,3,\"" + std::u16string(32763, u'S')), "(null)");
  EXPECT_EQ(ParseKeyword(u"UsbWwid", u"1,2,3," + std::u16string(100000, u'S')), "(null)");
}

// Unit keeps the low 8 bits of its number and Sata the low 16 bits of each of its three. An empty
// port multiplier port becomes 0xFFFF, but a written 0 or a blank stays 0; the other two Sata
// fields are 0 when empty.
TEST_F(SerialUsbParsers, UnitAndSata) {
  static const KeywordCase Cases[] = {
      {u"Unit", u"5", "03 11 05 00  05"},
      {u"Unit", u"0x1FF", "03 11 05 00  FF"},
      {u"Unit", u"", "03 11 05 00  00"},
      // HBA port, port multiplier port, logical unit
      {u"Sata", u"1,,2", "03 12 0A 00  01 00  FF FF  02 00"},
      {u"Sata", u"1,0,2", "03 12 0A 00  01 00  00 00  02 00"},
      {u"Sata", u"", "03 12 0A 00  00 00  FF FF  00 00"},
      {u"Sata", u"0x10002, ,0x30004", "03 12 0A 00  02 00  00 00  04 00"},
  };
  CheckKeywordCases(Cases);
}

}  // namespace
