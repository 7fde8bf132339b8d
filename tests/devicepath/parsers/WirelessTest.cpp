// Wireless keywords through the keyword table: "Bluetooth", "Wi-Fi", "BluetoothLE".
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

class WirelessParsers : public PoolTest {};

// The rest of the 32-byte name field after a three-character name: 3 + 29 = 32. With the 4-byte
// header that makes 36, the 24 00 length in the Wi-Fi rows.
const char Zero29[] = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST_F(WirelessParsers, Bluetooth) {
  // Expected bytes are type, subtype, little-endian length, then the address in the order typed.
  // In the BluetoothLE rows a ten-digit address is stored as zeros, yet the type after the comma
  // is still read; 0x102 keeps its low byte, 02.
  static const KeywordCase Cases[] = {
      {u"Bluetooth", u"001122AABBcc", "03 1B 0A 00  00 11 22 AA BB CC"},
      // Eleven digits leave the address 0; digits after the twelfth are ignored.
      {u"Bluetooth", u"00112233445", "03 1B 0A 00  00 00 00 00 00 00"},
      {u"Bluetooth", u"00112233445566", "03 1B 0A 00  00 11 22 33 44 55"},
      {u"Bluetooth", u"0011223344zz", "03 1B 0A 00  00 00 00 00 00 00"},
      {u"Bluetooth", u"", "03 1B 0A 00  00 00 00 00 00 00"},
      // address, address type
      {u"BluetoothLE", u"001122334455,1", "03 1E 0B 00  00 11 22 33 44 55  01"},
      {u"BluetoothLE", u"0011223344,0x102", "03 1E 0B 00  00 00 00 00 00 00  02"},
      {u"BluetoothLE", u"", "03 1E 0B 00  00 00 00 00 00 00  00"},
  };
  CheckKeywordCases(Cases);
}

TEST_F(WirelessParsers, Wifi) {
  // Static because the static Cases table holds pointers from c_str(); the strings have to live as
  // long as the table does.
  static const std::string Short = std::string("03 1C 24 00  61 62 63 ") + Zero29;
  // The name field takes one byte per character, so U+0141 is stored as its low byte, 41.
  static const std::string LowBits = std::string("03 1C 24 00  41 62 63 ") + Zero29;
  static const KeywordCase Cases[] = {
      {u"Wi-Fi", u"abc", Short.c_str()},
      {u"Wi-Fi", u"abc,def", Short.c_str()},
      {u"Wi-Fi", u"\u0141bc", LowBits.c_str()},
      {u"Wi-Fi", u"",
       "03 1C 24 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      // Thirty-two characters fill the field with no terminator.
      {u"Wi-Fi", u"0123456789ABCDEFGHIJKLMNOPQRSTUV",
       "03 1C 24 00  30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46"
       "  47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 56"},
      {u"Wi-Fi", u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd",
       "03 1C 24 00  30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46"
       "  47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 56"},
  };
  CheckKeywordCases(Cases);
}

// The parser writes NULs into the caller's text, at the comma and at index 32 of a longer name.
// With 33 characters and ",x" both happen: indexes 32 and 33 become NUL and the x stays. A name of
// exactly 32 is left alone.
TEST_F(WirelessParsers, WifiCutsALongSsidInTheCallersText) {
  struct {
    std::u16string Text;
    // Held as a full string, not a C string, so that the characters behind an embedded NUL are
    // compared too.
    std::u16string After;
  } const Cases[] = {
      {std::u16string(40, u's'), std::u16string(32, u's') + u'\0' + std::u16string(7, u's')},
      {std::u16string(33, u's') + u",x", std::u16string(32, u's') + u'\0' + u'\0' + u'x'},
      {std::u16string(32, u's'), std::u16string(32, u's')},
      {u"abc,x", std::u16string(u"abc\0x", 5)},
  };
  for (const auto& Case : Cases) {
    std::u16string After;
    ParseKeyword(u"Wi-Fi", Case.Text, &After);
    EXPECT_EQ(After, Case.After) << Narrow(Case.Text);
  }
}

}  // namespace
