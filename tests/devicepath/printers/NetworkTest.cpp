// The network messaging printers and the IPv6 address text: the forms that depend
// on Length, the protocol and origin words, bounded names and the URI's copy.
#include <string>

#include "devicepath/core/NodeLayouts.h"
#include "tests/devicepath/printers/NodePrintCases.h"

namespace {

using nodeprint::CheckPrintCase;
using nodeprint::Node;
using nodeprint::PrintCase;
using nodeprint::PrintPlaced;

constexpr uint8_t Msg = MessagingDevicePathType;

// local, remote, local port, remote port, protocol, static flag; then gateway, mask.
const std::string Ipv4Head = "00000000 C0A80001 0000 0000 0600 00";
// The ports are 1234 and 5678 rather than zero, so a printer that began to show them would fail
// the case.
const std::string Ipv4Set = "C0A80001 C0A80002 D204 2E16 1100 01";
const std::string Fe80One = "FE800000000000000000000000000001";
const std::string Fe80OneText = "FE80:0000:0000:0000:0000:0000:0000:0001";
// This string and Fe80One must stay defined above Ipv6Head, and all of them above the table:
// strings in one source file are constructed in order of definition.
const std::string DocOne = "20010DB8000000000000000000000001";
const std::string DocOneText = "2001:0DB8:0000:0000:0000:0000:0000:0001";
// local, remote, local port, remote port, protocol, origin; then prefix, gateway.
const std::string Ipv6Head = DocOne + Fe80One + "0000 0000 0600 00";
// Fills a 4-byte IPv4 address up to the 16-byte slot that a Dns node uses for either family.
const std::string Zero12 = std::string(24, '0');

// Printers are called directly, not looked up by subtype, so each row has to pair the right
// subtype with its printer by hand. The longer address form needs its exact Length: IPv4 nodes of
// 23 or 28 bytes print like the 19-byte one, not like the 27-byte one. iSCSI options are also low
// byte first: 0A10 is 0x100A, giving both digests and CHAP_UNI, while 0018 is 0x1800, where the
// bit for no authentication overrides the CHAP_UNI bit.
const PrintCase NetworkCases[] = {
    {"Ipv4FullLayout", PrintIpv4, Node(Msg, 12, Ipv4Head + "00000000 00000000"), 0,
     "IPv4(192.168.0.1,TCP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)"},
    {"Ipv4ShortLayout", PrintIpv4, Node(Msg, 12, Ipv4Head), 0, "IPv4(192.168.0.1,TCP,DHCP,0.0.0.0)"},
    {"Ipv4DisplayOnly", PrintIpv4, Node(Msg, 12, Ipv4Head + "00000000 00000000"), 1, "IPv4(192.168.0.1)"},
    {"Ipv4ShortDisplayOnly", PrintIpv4, Node(Msg, 12, Ipv4Head), 1, "IPv4(192.168.0.1)"},
    {"Ipv4EveryFieldPortsDropped", PrintIpv4, Node(Msg, 12, Ipv4Set + "C0A800FE FFFFFF00"), 0,
     "IPv4(192.168.0.2,UDP,Static,192.168.0.1,192.168.0.254,255.255.255.0)"},
    {"Ipv4NumericProtocol", PrintIpv4, Node(Msg, 12, "00000000 01020304 0000 0000 9900 02 00000000 00000000"), 0,
     "IPv4(1.2.3.4,0x99,Static,0.0.0.0,0.0.0.0,0.0.0.0)"},
    {"Ipv4NumericProtocolShort", PrintIpv4, Node(Msg, 12, "00000000 01020304 0000 0000 0000 00"), 0,
     "IPv4(1.2.3.4,0x0,DHCP,0.0.0.0)"},
    {"Ipv4PartialGatewayIsShortForm", PrintIpv4, Node(Msg, 12, Ipv4Head + "0A000001"), 0,
     "IPv4(192.168.0.1,TCP,DHCP,0.0.0.0)"},
    {"Ipv4LongerThanLayoutIsShortForm", PrintIpv4, Node(Msg, 12, Ipv4Head + "0A000001 FFFFFF00 00"), 0,
     "IPv4(192.168.0.1,TCP,DHCP,0.0.0.0)"},
    {"Ipv6DisplayOnly", PrintIpv6, Node(Msg, 13, Ipv6Head + "40" + Fe80One), 1, "IPv6(" + Fe80OneText + ")"},
    {"Ipv6ShortDisplayOnly", PrintIpv6, Node(Msg, 13, Ipv6Head), 1, "IPv6(" + Fe80OneText + ")"},
    {"Ipv6FullLayout", PrintIpv6, Node(Msg, 13, Ipv6Head + "40" + Fe80One), 0,
     "IPv6(" + Fe80OneText + ",TCP,Static," + DocOneText + ",0x40," + Fe80OneText + ")"},
    {"Ipv6ShortLayoutStateless", PrintIpv6, Node(Msg, 13, DocOne + Fe80One + "1234 5678 1100 01"), 0,
     "IPv6(" + Fe80OneText + ",UDP,StatelessAutoConfigure," + DocOneText + ")"},
    {"Ipv6OriginTwoStateful", PrintIpv6, Node(Msg, 13, DocOne + Fe80One + "0000 0000 0100 02"), 0,
     "IPv6(" + Fe80OneText + ",0x1,StatefulAutoConfigure," + DocOneText + ")"},
    {"Ipv6OtherOriginStateful", PrintIpv6, Node(Msg, 13, DocOne + Fe80One + "0000 0000 FFFF 09 00" + DocOne), 0,
     "IPv6(" + Fe80OneText + ",0xFFFF,StatefulAutoConfigure," + DocOneText + ",0x0," + DocOneText + ")"},
    {"Ipv6PrefixWithoutGatewayIsShortForm", PrintIpv6, Node(Msg, 13, Ipv6Head + "40"), 0,
     "IPv6(" + Fe80OneText + ",TCP,Static," + DocOneText + ")"},
    {"IscsiNoOptions", PrintIscsi, Node(Msg, 19, "0000 0000 0000000000000010 0100 7400"), 0,
     "iSCSI(t,0x1,0x0000000000000010,None,None,CHAP_BI,TCP)"},
    {"IscsiDigestsAndChapUni", PrintIscsi, Node(Msg, 19, "0000 0A10 0102030405060708 FFFF 7400"), 0,
     "iSCSI(t,0xFFFF,0x0102030405060708,CRC32C,CRC32C,CHAP_UNI,TCP)"},
    {"IscsiAuthNoneWins", PrintIscsi, Node(Msg, 19, "0100 0018 0000000000000000 0000 7400"), 0,
     "iSCSI(t,0x0,0x0000000000000000,None,None,None,reserved)"},
    {"IscsiNameStopsAtNul", PrintIscsi,
     Node(Msg, 19, "0000 0000 0000000000000000 0000 " + nodeprint::AsciiHex("iqn") + "00 41 42"), 0,
     "iSCSI(iqn,0x0,0x0000000000000000,None,None,CHAP_BI,TCP)"},
    {"IscsiNameWithoutNul", PrintIscsi, Node(Msg, 19, "0000 0000 0000000000000000 0000 " + nodeprint::AsciiHex("iqn")),
     0, "iSCSI(iqn,0x0,0x0000000000000000,None,None,CHAP_BI,TCP)"},
    {"IscsiNoNameByte", PrintIscsi, Node(Msg, 19, "0000 0000 0000000000000000 0000"), 0,
     "iSCSI(,0x0,0x0000000000000000,None,None,CHAP_BI,TCP)"},
    {"IscsiLongNameWithoutNul", PrintIscsi,
     Node(Msg, 19, "0000 0000 0000000000000000 0000 " + nodeprint::AsciiHex(std::string(300, 'n'))), 0,
     "iSCSI(" + std::string(300, 'n') + ",0x0,0x0000000000000000,None,None,CHAP_BI,TCP)"},
    {"VlanDecimal", PrintVlan, Node(Msg, 20, "6400"), 0, "Vlan(100)"},
    {"VlanLargest", PrintVlan, Node(Msg, 20, "FFFF"), 0, "Vlan(65535)"},
    {"DnsNoSlot", PrintDns, Node(Msg, 31, "00"), 0, "Dns()"},
    {"DnsTwoIpv4", PrintDns, Node(Msg, 31, "00 01020304" + Zero12 + "05060708" + Zero12), 0, "Dns(1.2.3.4,5.6.7.8)"},
    {"DnsIpv4IgnoresRestOfSlot", PrintDns, Node(Msg, 31, "00 01020304" + std::string(24, 'F')), 0, "Dns(1.2.3.4)"},
    {"DnsOneIpv6", PrintDns, Node(Msg, 31, "01" + Fe80One), 0, "Dns(" + Fe80OneText + ")"},
    {"DnsThreeIpv6", PrintDns, Node(Msg, 31, "07" + Fe80One + DocOne + Fe80One), 0,
     "Dns(" + Fe80OneText + "," + DocOneText + "," + Fe80OneText + ")"},
    {"DnsPartialSlotDropped", PrintDns, Node(Msg, 31, "00 01020304" + Zero12 + "0506070809"), 0, "Dns(1.2.3.4)"},
    {"DnsOnlyPartialSlot", PrintDns, Node(Msg, 31, "00 010203040506"), 0, "Dns()"},
    {"UriEmpty", PrintUri, Node(Msg, 24, ""), 0, "Uri()"},
    {"UriWhole", PrintUri, Node(Msg, 24, nodeprint::AsciiHex("http://a/b.efi")), 0, "Uri(http://a/b.efi)"},
    {"UriEndsAtInnerNul", PrintUri, Node(Msg, 24, "61 62 00 63"), 0, "Uri(ab)"},
};

// WithParamInterface adds only the parameter, so the fixture can keep PoolTest as its base;
// TestWithParam would bring in a second Test base. The tests without a table row use the plain
// fixture below.
class NetworkPrint : public PoolTest, public ::testing::WithParamInterface<PrintCase> {};
class NetworkPrinters : public PoolTest {};

TEST_P(NetworkPrint, PrintsExpectedText) { CheckPrintCase(GetParam()); }

// The row's Name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores, or gtest rejects the suite.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkPrint, ::testing::ValuesIn(NetworkCases), nodeprint::CaseName);

TEST_F(NetworkPrinters, Ipv6AddressKeepsEveryGroupAndLeadingZero) {
  const uint8_t Zero[16] = {};
  // Gives 0001:0AB0, four zero groups, then FFFF:1234: a run of zeros that "::" could shorten and
  // groups whose leading zeros could be dropped.
  const uint8_t Mixed[16] = {0x00, 0x01, 0x0A, 0xB0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x12, 0x34};
  TextBuffer Buffer = {nullptr, 0, 0};
  CHAR16* Text = AppendIpv6Address(&Buffer, Zero);
  EXPECT_EQ(Text, Buffer.Text);
  // Appends to the same buffer again; growth may move the text, so the returned pointer is
  // compared with Buffer.Text after each call.
  Text = AppendIpv6Address(&Buffer, Mixed);
  EXPECT_EQ(Text, Buffer.Text);
  ASSERT_NE(Buffer.Text, nullptr);
  // Two addresses of 32 digits and 7 colons give 78 characters with nothing between them, which
  // also shows that the second call appends instead of overwriting.
  EXPECT_EQ(Narrow(std::u16string(Buffer.Text, Buffer.Count)),
            "0000:0000:0000:0000:0000:0000:0000:0000"
            "0001:0AB0:0000:0000:0000:0000:FFFF:1234");
  PoolFree(Buffer.Text);
}

struct LayoutSize {
  const char* Name;
  NodePrinter Printer;
  uint8_t SubType;
  // Exclusive bound: the test tries each Length from 0 up to MinLength - 1.
  uint16_t MinLength;
};

// Below the shortest legitimate layout the generic form is printed; Dns below 5,
// Uri below 4 and iSCSI below 18 would otherwise wrap their counts.
TEST_F(NetworkPrinters, NetworkNodesShorterThanTheirLayoutPrintGeneric) {
  const LayoutSize Sizes[] = {
      {"IPv4", PrintIpv4, 12, Ipv4ShortLength},     {"IPv6", PrintIpv6, 13, Ipv6ShortLength},
      {"iSCSI", PrintIscsi, 19, sizeof(IscsiNode)}, {"Vlan", PrintVlan, 20, sizeof(VlanNode)},
      {"Dns", PrintDns, 31, sizeof(DnsNode)},       {"Uri", PrintUri, 24, sizeof(UriNode)},
  };
  for (const LayoutSize& S : Sizes) {
    SCOPED_TRACE(S.Name);
    for (uint16_t Length = 0; Length < S.MinLength; Length++) {
      // The header itself is always readable; Length says how much more is.
      std::vector<uint8_t> Bytes = Node(Msg, S.SubType, std::string(2 * (Length > 4 ? Length - 4 : 0), 'B'), Length);
      for (uint8_t DisplayOnly : {0, 1}) {
        // The low bit of Length picks the offset, so odd lengths are printed from an odd address.
        // The expected text does not depend on DisplayOnly, so the flag must not change the
        // generic form.
        EXPECT_EQ(PrintPlaced(S.Printer, Bytes, DisplayOnly, Length & 1), nodeprint::GenericText(Bytes)) << Length;
      }
    }
  }
}

TEST_F(NetworkPrinters, UriFailedCopyPrintsFromTheNode) {
  for (const std::string& Uri : {std::string(""), std::string("http://x/"), std::string(300, 'u')}) {
    std::vector<uint8_t> Bytes = Node(Msg, 24, nodeprint::AsciiHex(Uri));
    std::string Expected = "Uri(" + Uri + ")";
    uint64_t Before = HostPoolAllocations();
    EXPECT_EQ(PrintPlaced(PrintUri, Bytes, 0), Expected);
    // One allocation is the text buffer's, so at least two show that a copy was made, even for the
    // empty URI.
    EXPECT_GE(HostPoolAllocations() - Before, 2u) << "the URI was not copied";
    // Fails the first allocation after this call. Losing a buffer growth would give "(null)", so
    // getting the whole text shows that this allocation was the copy.
    HostPoolFailAt(1);
    EXPECT_EQ(PrintPlaced(PrintUri, Bytes, 0, 1), Expected);
    EXPECT_TRUE(HostPoolFailureHit());
    // Disarms the failure so that it cannot leak into the sweep or the next URI.
    HostPoolFailAt(0);
    // ExpectEachGrowthFailureLosesText does not fit here: it demands "(null)" after any failure,
    // whereas a failed copy still yields the whole text.
    SweepAllocationFailures([&] {
      std::string Text = PrintPlaced(PrintUri, Bytes, 0);
      EXPECT_TRUE(Text == Expected || (Text == "(null)" && HostPoolFailureHit())) << Text;
    });
  }
}

// The buffer after the Dns printer, against one append per slot from the same start:
// text, Count, Capacity, allocations and peak pool bytes.
struct BufferAfter {
  std::string Text;
  uint64_t Count, Capacity, Allocations, PeakBytes;
  bool operator==(const BufferAfter& O) const {
    return Text == O.Text && Count == O.Count && Capacity == O.Capacity && Allocations == O.Allocations &&
           PeakBytes == O.PeakBytes;
  }
};

template <typename Fill>
BufferAfter AfterFilling(const std::u16string& Before, Fill Append) {
  TextBuffer Buffer = {nullptr, 0, 0};
  // With no text before, the buffer stays null and Append has to make the first allocation itself.
  if (!Before.empty()) {
    AppendFormatted(&Buffer, u"%s", Before.c_str());
  }
  // The peak is reset and the counter read only after the prefix is in place, so the prefix's own
  // allocation is not counted as Append's.
  HostPoolResetPeak();
  uint64_t Allocations = HostPoolAllocations();
  Append(&Buffer);
  // Everything is captured before the text is released on the next line.
  BufferAfter After = {Buffer.Text == nullptr ? "(null)" : Narrow(Buffer.Text), Buffer.Count, Buffer.Capacity,
                       HostPoolAllocations() - Allocations, HostPoolPeakBytes()};
  PoolFree(Buffer.Text);
  return After;
}

TEST_F(NetworkPrinters, DnsGrowsTheBufferAsAnAppendPerSlotWould) {
  // Addresses of 7 to 15 characters, so that the slots' texts differ in length.
  for (uint8_t Ipv6 : {0, 1}) {
    for (uint32_t Slots : {1u, 2u, 3u, 7u, 33u, 64u, 65u, 200u}) {
      std::string Hex = Ipv6 ? "01" : "00";
      std::vector<std::string> Texts;
      for (uint32_t I = 0; I < Slots; I++) {
        // The casts wrap to a byte: for I = 7, A is 259 - 256 = 3 and B is 714 - 512 = 202, so the
        // slot prints as 3.202.201.7.
        uint8_t A = (uint8_t)(I * 37), B = (uint8_t)(I * 101 + 7);
        // Room for 32 hex digits, one 16-byte slot, and the NUL.
        char Slot[33];
        std::snprintf(Slot, sizeof(Slot), "%02X%02X%02X%02X000000000000000000000000", A, B, A ^ B, I & 0xFF);
        Hex += Slot;
        char Text[40];
        if (Ipv6) {
          // The expected text is formatted here rather than by AppendIpv6Address, so an error
          // there cannot hide in both sides.
          std::snprintf(Text, sizeof(Text), "%02X%02X:%02X%02X:0000:0000:0000:0000:0000:0000", A, B, A ^ B, I & 0xFF);
        } else {
          std::snprintf(Text, sizeof(Text), "%u.%u.%u.%u", A, B, A ^ B, I & 0xFF);
        }
        Texts.push_back(Text);
      }
      std::vector<uint8_t> Bytes = Node(Msg, 31, Hex);
      // Starting with 0, 1 or 41 characters shifts the points at which the buffer has to grow.
      for (const std::u16string& Before : {std::u16string(), std::u16string(u"x"), std::u16string(41, u'y')}) {
        SCOPED_TRACE(testing::Message() << "IPv6 " << (int)Ipv6 << ", " << Slots << " slots, " << Before.size()
                                        << " characters before");
        // Calls PrintDns directly because PrintPlaced starts from an empty buffer and frees it,
        // leaving no prefix and nothing to measure.
        BufferAfter Chunked = AfterFilling(
            Before, [&](TextBuffer* Buffer) { PrintDns(Buffer, (const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), 0, 0); });
        BufferAfter PerSlot = AfterFilling(Before, [&](TextBuffer* Buffer) {
          for (uint32_t I = 0; I < Slots; I++) {
            std::u16string Piece = Widen((I == 0 ? "Dns(" : ",") + Texts[I] + (I + 1 == Slots ? ")" : ""));
            AppendFormatted(Buffer, u"%s", Piece.c_str());
          }
        });
        // BufferAfter has no stream operator, so the texts are added to the message by hand.
        EXPECT_EQ(Chunked, PerSlot) << Chunked.Text << "\n" << PerSlot.Text;
      }
      // Needed once per node, as it starts from an empty buffer whatever Before was. The expected
      // text is printed before the sweep begins, while no allocation fails.
      printtest::ExpectEachGrowthFailureLosesText(PrintDns, Bytes, 0, 0, PrintPlaced(PrintDns, Bytes, 0));
    }
  }
}

}  // namespace
