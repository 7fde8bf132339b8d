// Network keywords through the keyword table: "IPv4", "IPv6", "iSCSI", "Vlan", "Uri", "Dns".
#include "platform/HostBootServices.h"
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

// Turns parameter texts into device path nodes and compares the results as hex bytes. The table
// tests pair a keyword and its parameters with the expected node: type, subtype, a 16-bit total
// length stored low byte first, then the fields, set apart by double spaces. The remaining tests
// call the parsing code directly for what such a table shows badly: sizes at the edge of the
// 16-bit length, pool allocations, and the text as the parser leaves it. When data outgrows the
// length, Uri cuts it, while iSCSI and Dns give no node, which reads as "(null)".
class NetworkParsers : public PoolTest {};

const char Zero12[] = "00 00 00 00 00 00 00 00 00 00 00 00";

TEST_F(NetworkParsers, Ipv4) {
  static const KeywordCase Cases[] = {
      // local, remote, local port, remote port, protocol, static, gateway, mask
      {u"IPv4", u"192.168.0.2,TCP,Static,192.168.0.1,192.168.0.254,255.255.255.0",
       "03 0C 1B 00  C0 A8 00 01  C0 A8 00 02  00 00  00 00  06 00  01  C0 A8 00 FE  FF FF FF 00"},
      {u"IPv4", u"10.0.0.1",
       "03 0C 1B 00  00 00 00 00  0A 00 00 01  00 00  00 00  00 00  00  00 00 00 00  00 00 00 00"},
      // A gateway without a mask sets neither.
      {u"IPv4", u"1.2.3.4,UDP,DHCP,5.6.7.8,9.9.9.9",
       "03 0C 1B 00  05 06 07 08  01 02 03 04  00 00  00 00  11 00  00  00 00 00 00  00 00 00 00"},
      {u"IPv4", u"1.2.3.4,UDP,DHCP,5.6.7.8,,255.0.0.0",
       "03 0C 1B 00  05 06 07 08  01 02 03 04  00 00  00 00  11 00  00  00 00 00 00  00 00 00 00"},
      {u"IPv4", u",17,static",
       "03 0C 1B 00  00 00 00 00  00 00 00 00  00 00  00 00  11 00  00  00 00 00 00  00 00 00 00"},
      {u"IPv4", u",0x11,Other",
       "03 0C 1B 00  00 00 00 00  00 00 00 00  00 00  00 00  11 00  00  00 00 00 00  00 00 00 00"},
      {u"IPv4", u",udp", "03 0C 1B 00  00 00 00 00  00 00 00 00  00 00  00 00  00 00  00  00 00 00 00  00 00 00 00"},
      // A protocol number keeps its low 16 bits; an overflow reads as all ones.
      {u"IPv4", u",0x10006",
       "03 0C 1B 00  00 00 00 00  00 00 00 00  00 00  00 00  06 00  00  00 00 00 00  00 00 00 00"},
      {u"IPv4", u",99999999999999999999",
       "03 0C 1B 00  00 00 00 00  00 00 00 00  00 00  00 00  FF FF  00  00 00 00 00  00 00 00 00"},
      // Malformed addresses stay 0; the rest still parses.
      {u"IPv4", u"1.2.3,TCP,Static,256.1.1.1,x,y",
       "03 0C 1B 00  00 00 00 00  00 00 00 00  00 00  00 00  06 00  01  00 00 00 00  00 00 00 00"},
      {u"IPv4", u"", "03 0C 1B 00  00 00 00 00  00 00 00 00  00 00  00 00  00 00  00  00 00 00 00  00 00 00 00"},
  };
  CheckKeywordCases(Cases);
}

// An absent or unknown origin word gives 2, the value of StatefulAutoConfigure, so lower-case
// "static" yields 2 and not the 0 of "Static"; the IPv4 flag falls back to 0 instead. Prefix and
// gateway depend on both texts being present, not on the gateway being well formed: "0x180,1:2:3"
// still stores prefix 0x80.
TEST_F(NetworkParsers, Ipv6) {
  static const KeywordCase Cases[] = {
      // local, remote, local port, remote port, protocol, origin, prefix, gateway
      {u"IPv6", u"fe80::1,UDP,StatelessAutoConfigure,::1,64,fe80::ff",
       "03 0D 3C 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"
       "  FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01  00 00  00 00  11 00  01  40"
       "  FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 FF"},
      {u"IPv6", u"::1,TCP,Static",
       "03 0D 3C 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01  00 00  00 00  06 00  00  00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {u"IPv6", u",,StatefulAutoConfigure",
       "03 0D 3C 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00  00 00  00 00  02  00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {u"IPv6", u"",
       "03 0D 3C 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00  00 00  00 00  02  00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      // A gateway without a prefix length, or a prefix without a gateway, sets neither.
      {u"IPv6", u",,static,,,fe80::1",
       "03 0D 3C 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00  00 00  00 00  02  00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {u"IPv6", u",,,,64",
       "03 0D 3C 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00  00 00  00 00  02  00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      // Prefix length keeps its low 8 bits; a malformed gateway stays 0.
      {u"IPv6", u"1::,0x11,,2::,0x180,1:2:3",
       "03 0D 3C 00  00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00  00 00  11 00  02  80"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  CheckKeywordCases(Cases);
}

// Calls the protocol reader without a node around it, so the value is seen before it is narrowed:
// 0x10011 comes back whole, and a 16-bit field would keep 0x0011 of it. "UDP" and "TCP" must match
// exactly; "udp" and "UDP " are taken as numbers and read as 0.
TEST_F(NetworkParsers, ProtocolWords) {
  struct {
    const char16_t* Text;
    uint64_t Protocol;
  } const Cases[] = {
      {u"UDP", 17}, {u"TCP", 6}, {u"17", 17}, {u"0x11", 17}, {u"udp", 0}, {u"", 0}, {u"UDP ", 0}, {u"0x10011", 0x10011},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ProtocolFromText(Case.Text), Case.Protocol) << Narrow(Case.Text);
  }
}

// The login options add up from three parameters: CRC32C as header digest gives 0x0002, CRC32C as
// data digest 0x0008, and the authentication word "None" 0x0800 or "CHAP_UNI" 0x1000. The first
// row is therefore 0x100A, stored as 0A 10. "CHAP_BI", an empty word and lower-case "chap_uni" add
// nothing. For the protocol, "TCP" or no text gives 0, while "UDP" and even "tcp" give 1.
TEST_F(NetworkParsers, Iscsi) {
  static const KeywordCase Cases[] = {
      // protocol, login options, LUN (most significant byte first), portal group tag, name
      {u"iSCSI", u"t,1,0x10,CRC32C,CRC32C,CHAP_UNI,TCP",
       "03 13 14 00  00 00  0A 10  00 00 00 00 00 00 00 10  01 00  74 00"},
      {u"iSCSI", u"iqn.x,0x1234,1,None,None,None,UDP",
       "03 13 18 00  01 00  00 08  00 00 00 00 00 00 00 01  34 12  69 71 6E 2E 78 00"},
      {u"iSCSI", u"t,,0x102,,CRC32C,CHAP_BI", "03 13 14 00  00 00  08 00  00 00 00 00 00 00 01 02  00 00  74 00"},
      {u"iSCSI", u"t,,0x0102030405060708,CRC32C,,chap_uni,tcp",
       "03 13 14 00  01 00  02 00  01 02 03 04 05 06 07 08  00 00  74 00"},
      {u"iSCSI", u"t,,99999999999999999999", "03 13 14 00  00 00  00 00  FF FF FF FF FF FF FF FF  00 00  74 00"},
      {u"iSCSI", u"", "03 13 13 00  00 00  00 00  00 00 00 00 00 00 00 00  00 00  00"},
      // The name keeps the low 8 bits of each code unit.
      {u"iSCSI", u"\u0141\u00E9", "03 13 15 00  00 00  00 00  00 00 00 00 00 00 00 00  00 00  41 E9 00"},
  };
  CheckKeywordCases(Cases);
}

// The fixed part takes 18 bytes and the name's terminator 1, so 65516 characters make 65535, the
// largest value the 16-bit length can hold.
TEST_F(NetworkParsers, IscsiTargetNameUpToTheLargestLength) {
  std::string Hex = ParseKeyword(u"iSCSI", std::u16string(65516, u'n') + u",5");
  // Each byte prints as two digits and a separating space, with no space after the last, hence
  // times 3 minus 1. This has to be an ASSERT: on a short result such as "(null)" the substr calls
  // below would start past the end and throw.
  ASSERT_EQ(Hex.size(), 65535u * 3 - 1);
  EXPECT_EQ(Hex.substr(0, 12), "03 13 FF FF ");
  // Byte 16 is where the portal group tag starts, after header 4, protocol 2, options 2 and LUN 8.
  // Finding 5 there shows that the parameter after the huge name is still read.
  EXPECT_EQ(Hex.substr(16 * 3, 5), "05 00");
  EXPECT_EQ(Hex.substr(Hex.size() - 5), "6E 00");
}

// One character more makes 18 + 65517 + 1 = 65536, which would wrap to 0 in the length field. The
// keyword refuses the whole node and does not shorten the name.
TEST_F(NetworkParsers, IscsiTargetNameTooLongForLength) {
  EXPECT_EQ(ParseKeyword(u"iSCSI", std::u16string(65517, u'n')), "(null)");
  EXPECT_EQ(ParseKeyword(u"iSCSI", std::u16string(200000, u'n') + u",1,2"), "(null)");
}

// The number is cut to 16 bits but not checked against a smaller VLAN range, so 0xFFFF stays as it
// is and 0x10001 becomes 1. A second parameter is ignored.
TEST_F(NetworkParsers, Vlan) {
  static const KeywordCase Cases[] = {
      {u"Vlan", u"100", "03 14 06 00  64 00"},
      {u"Vlan", u"0xFFFF,7", "03 14 06 00  FF FF"},
      {u"Vlan", u"0x10001", "03 14 06 00  01 00"},
      {u"Vlan", u"", "03 14 06 00  00 00"},
  };
  CheckKeywordCases(Cases);
}

// The URI ends at the first comma, so "a,b" keeps just "a". Characters are stored as their low 8
// bits without a terminator, which makes an empty URI a bare 4-byte header.
TEST_F(NetworkParsers, Uri) {
  static const KeywordCase Cases[] = {
      {u"Uri", u"a,b", "03 18 05 00  61"},
      {u"Uri", u"http://h/x", "03 18 0E 00  68 74 74 70 3A 2F 2F 68 2F 78"},
      {u"Uri", u"\u0141", "03 18 05 00  41"},
      {u"Uri", u"", "03 18 04 00"},
  };
  CheckKeywordCases(Cases);
}

// The sizes lie around 65531, the most characters that fit beside the 4-byte header (4 + 65531 =
// 65535). 65530 is kept whole with length 65534; 65532 and 70000 are both cut to 65531.
TEST_F(NetworkParsers, UriCutToTheLargestLength) {
  for (size_t Size : {65530u, 65531u, 65532u, 70000u}) {
    SCOPED_TRACE(Size);
    std::string Hex = ParseKeyword(u"Uri", std::u16string(Size, u'u'));
    size_t Kept = Size < 65531 ? Size : 65531;
    uint16_t Length = (uint16_t)(4 + Kept);
    ASSERT_EQ(Hex.size(), Length * 3u - 1);
    EXPECT_EQ(Hex.substr(6, 5), HexText(&Length, 2));
    EXPECT_EQ(Hex.substr(Hex.size() - 2), "75");
  }
}

// The length is 5 + 16 per address: 0x15 for one, 0x25 for two, 0x35 for three. The byte after the
// header is 0 for IPv4 and 1 for IPv6. An IPv4 address fills the first 4 bytes of its slot and the
// rest stay 0. An entry that is empty, malformed or of the other kind still takes a slot of zeros,
// and a malformed first entry such as "x" makes the list IPv4.
TEST_F(NetworkParsers, Dns) {
  // Static because the static case table below keeps the pointer from c_str(), which must stay
  // valid as long as the table does.
  static const std::string Ipv4Slots =
      std::string("03 1F 25 00  00  01 02 03 04 ") + Zero12 + "  05 06 07 08 " + Zero12;
  static const KeywordCase Cases[] = {
      {u"Dns", u"1.2.3.4,5.6.7.8", Ipv4Slots.c_str()},
      // The first address decides the kind of all of them.
      {u"Dns", u"fe80::1,1.2.3.4",
       "03 1F 25 00  01  FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {u"Dns", u"x,1.2.3.4,::1",
       "03 1F 35 00  00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  01 02 03 04 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {u"Dns", u"a,,b",
       "03 1F 35 00  00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      // A trailing comma adds no address, a leading one does.
      {u"Dns", u"1.2.3.4,", "03 1F 15 00  00  01 02 03 04 00 00 00 00 00 00 00 00 00 00 00 00"},
      {u"Dns", u",1.2.3.4",
       "03 1F 25 00  00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       "  01 02 03 04 00 00 00 00 00 00 00 00 00 00 00 00"},
      {u"Dns", u",", "03 1F 15 00  00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {u"Dns", u"", nullptr},
  };
  CheckKeywordCases(Cases);
}

// Three addresses still cost two allocations, so the node has to be sized for the whole list up
// front and not grown per address.
TEST_F(NetworkParsers, DnsAllocatesOnlyItsCopyAndTheNode) {
  uint64_t Before = HostPoolAllocations();
  EXPECT_NE(ParseKeyword(u"Dns", u"1.2.3.4,5.6.7.8,9.9.9.9"), "(null)");
  EXPECT_EQ(HostPoolAllocations() - Before, 2u);
}

TEST_F(NetworkParsers, DnsLeavesTheTextCutOnlyAtItsCommas) {
  std::u16string After;
  ParseKeyword(u"Dns", u"1.2.3.4,::1", &After);
  // The length 11 is spelled out (7 + 1 + 3) because the text holds a null where the comma was,
  // and a string built from the literal alone would stop there.
  EXPECT_EQ(After, std::u16string(u"1.2.3.4\0::1", 11));
}

TEST_F(NetworkParsers, DnsUpToTheLargestList) {
  // 4094 repeats plus the last address make 4095, the longest list that fits: 5 + 16 * 4095 =
  // 65525 = 0xFFF5, stored as F5 FF.
  std::u16string Text = Repeat(u"1.2.3.4,", 4094) + u"5.6.7.8";
  std::string Hex = ParseKeyword(u"Dns", Text);
  ASSERT_EQ(Hex.size(), (5u + 16u * 4095u) * 3 - 1);
  EXPECT_EQ(Hex.substr(0, 15), "03 1F F5 FF 00 ");
  // The last slot prints as 16 * 3 - 1 = 47 characters, so it starts at size - 48 + 1.
  EXPECT_EQ(Hex.substr(Hex.size() - 16 * 3 + 1, 11), "05 06 07 08");
}

// 4096 addresses would need 5 + 65536 = 65541 bytes, more than the length can hold. The trailing
// comma of the repeated texts adds no address, so "::1," 4096 times is also exactly one address
// too many.
TEST_F(NetworkParsers, DnsListTooLongForLength) {
  EXPECT_EQ(ParseKeyword(u"Dns", Repeat(u"1.2.3.4,", 4095) + u"5.6.7.8"), "(null)");
  EXPECT_EQ(ParseKeyword(u"Dns", Repeat(u",", 100000)), "(null)");
  SweepAllocationFailures([] { EXPECT_EQ(ParseKeyword(u"Dns", Repeat(u"::1,", 4096)), "(null)"); });
}

}  // namespace
