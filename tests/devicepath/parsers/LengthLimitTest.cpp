// Nodes that grow with their text: every one may reach a Length of 65535 and a text
// that would pass it gives no node, never a truncated Length.
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

#define GUID_TEXT u"12345678-9ABC-DEF0-1122-334455667788"

// The node itself, for checks beyond its bytes; the caller frees it.
EFI_DEVICE_PATH_PROTOCOL* ParseNode(const std::u16string& Keyword, const std::u16string& Text) {
  ExactText Writable(Text);
  return ParserOf(Keyword)(Writable.get());
}

class LengthLimitTest : public PoolTest {};

// 65531 data bytes fill a generic node to 65535; one more byte would overflow Length.
TEST_F(LengthLimitTest, GenericDataAtLengthLimit) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseNode(u"HardwarePath", u"1," + Repeat(u"a5", 65531));
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(NodeLength(Node), 65535);
  EXPECT_EQ(NodeBytes(Node)[65534], 0xA5);
  PoolFree(Node);
  Node = ParseNode(u"HardwarePath", u"1," + Repeat(u"a5", 65531) + u"b");
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(NodeLength(Node), 65535);
  PoolFree(Node);
}

TEST_F(LengthLimitTest, GenericDataPastLengthLimitGivesNoNode) {
  EXPECT_EQ(ParseKeyword(u"HardwarePath", u"1," + Repeat(u"a5", 65532)), "(null)");
  EXPECT_EQ(ParseKeyword(u"Path", u"1,1," + Repeat(u"a5", 70000)), "(null)");
  EXPECT_EQ(ParseKeyword(u"Msg", u"1," + Repeat(u"zz", 65532)), "(null)");
}

// 65515 vendor data bytes fill a vendor node to 65535.
TEST_F(LengthLimitTest, VendorDataAtLengthLimit) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseNode(u"VenHw", GUID_TEXT u"," + Repeat(u"5a", 65515));
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(NodeLength(Node), 65535);
  EXPECT_EQ(NodeBytes(Node)[65534], 0x5A);
  PoolFree(Node);
}

TEST_F(LengthLimitTest, VendorDataPastLengthLimitGivesNoNode) {
  EXPECT_EQ(ParseKeyword(u"VenHw", GUID_TEXT u"," + Repeat(u"5a", 65515) + u"5"), "(null)");
  EXPECT_EQ(ParseKeyword(u"VenMsg", GUID_TEXT u"," + Repeat(u"5a", 65516)), "(null)");
}

// The strings of "AcpiEx" may fill the node to 65535 bytes and no further.
TEST_F(LengthLimitTest, AcpiExStringsAtLengthLimit) {
  std::u16string Text = u"PNP0A03,0,0," + Repeat(u"h", 30000) + u"," + Repeat(u"c", 30000) + u"," + Repeat(u"u", 5516);
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseNode(u"AcpiEx", Text);
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(NodeLength(Node), 65535);
  const uint8_t* Bytes = NodeBytes(Node);
  EXPECT_EQ(Bytes[16], 'h');
  EXPECT_EQ(Bytes[16 + 30000], 0);
  EXPECT_EQ(Bytes[17 + 30000], 'u');
  EXPECT_EQ(Bytes[17 + 30000 + 5516], 0);
  EXPECT_EQ(Bytes[18 + 30000 + 5516], 'c');
  EXPECT_EQ(Bytes[65534], 0);
  PoolFree(Node);
}

TEST_F(LengthLimitTest, AcpiExStringsPastLengthLimitGiveNoNode) {
  EXPECT_EQ(ParseKeyword(u"AcpiEx", u"PNP0A03,0,0," + Repeat(u"h", 30000) + u"," + Repeat(u"c", 30000) + u"," +
                                        Repeat(u"u", 5517)),
            "(null)");
  EXPECT_EQ(ParseKeyword(u"AcpiEx", u"PNP0A03,0,0," + Repeat(u"h", 70000)), "(null)");
  EXPECT_EQ(ParseKeyword(u"AcpiEx", u"PNP0A03,0,0,,," + Repeat(u"u", 65517)), "(null)");
}

TEST_F(LengthLimitTest, AcpiExpUidStringLengthLimit) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseNode(u"AcpiExp", u"PNP0A03,0," + Repeat(u"u", 65516));
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(NodeLength(Node), 65535);
  EXPECT_EQ(NodeBytes(Node)[17 + 65515], 'u');
  EXPECT_EQ(NodeBytes(Node)[65534], 0);
  PoolFree(Node);
  EXPECT_EQ(ParseKeyword(u"AcpiExp", u"PNP0A03,0," + Repeat(u"u", 65517)), "(null)");
}

// 16382 values fill the node to 65532 bytes; the 16383rd would pass the 16-bit Length.
TEST_F(LengthLimitTest, AcpiAdrValueLimit) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseNode(u"AcpiAdr", Repeat(u"7,", 16381) + u"9");
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(NodeLength(Node), 65532);
  EXPECT_EQ(NodeBytes(Node)[65528], 9);
  PoolFree(Node);
  EXPECT_EQ(ParseKeyword(u"AcpiAdr", Repeat(u"7,", 16383)), "(null)");
}

}  // namespace
