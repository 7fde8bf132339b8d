// Structural errors with their offsets, malformed nodes in generic form, memory
// failures, and the cost of long paths.
#include <thread>

#include "devicepath/core/Node.h"
#include "tests/path/PathTestSupport.h"

namespace {

// Feeds malformed, oversized and very long paths to the text and binary calls and checks status,
// fault and offset, then makes allocations fail and counts them. Offsets count characters in text
// and bytes in binary, from the start of the whole path. Tables of cases drive the error and
// malformed-node suites, while single tests cover limits, order of errors, instances, threads and
// cost. Texts and paths come back in pool blocks that the caller frees, and a failed call is
// expected to leave a null result.
struct TextErrorCase {
  const char16_t* Text;
  EFI_STATUS Status;
  PathFault Fault;
  uint64_t Offset;
};
void PrintTo(const TextErrorCase& Case, std::ostream* Out) { *Out << Narrow(Case.Text); }

// PciRoot(0x0) has 12 characters and its separator one, so a second node starts at 13. Unknown
// keywords and refused nodes are reported at the node's start and an empty node where a node
// should have begun. Parenthesis faults point at the parenthesis: in PciRoot(0x0)/Pci(0x1,(0x0)
// the outer one stays open, at 13 + 3 = 16.
const TextErrorCase TextErrorCases[] = {
    {u"Foo(1)", EFI_NOT_FOUND, PathFaultUnknownKeyword, 0},
    {u"PciRoot(0x0)/pci(0x1,0x0)", EFI_NOT_FOUND, PathFaultUnknownKeyword, 13},
    {u"PciRoot(0x0),PCI(0x1,0x0)", EFI_NOT_FOUND, PathFaultUnknownKeyword, 13},
    {u"(1)", EFI_NOT_FOUND, PathFaultUnknownKeyword, 0},
    {u"Pci (0x1,0x0)", EFI_NOT_FOUND, PathFaultUnknownKeyword, 0},
    {u"Pci(0x0,0x0", EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 3},
    {u"Pci(0x0,0x0))", EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 12},
    {u"PciRoot(0x0)/Pci(0x1,(0x0)", EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 16},
    {u"PciRoot(0x0)/Uri(a(b)/c", EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 16},
    {u"\\EFI)\\x", EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 4},
    {u"Pci(0x0,0x0)x", EFI_INVALID_PARAMETER, PathFaultTextAfterNode, 12},
    {u"Pci(0x0)(0x1)", EFI_INVALID_PARAMETER, PathFaultTextAfterNode, 8},
    {u"Pci(0x0,0x0) /Pci(0x1,0x0)", EFI_INVALID_PARAMETER, PathFaultTextAfterNode, 12},
    {u"PciRoot(0x0)//Pci(0x1,0x0)", EFI_INVALID_PARAMETER, PathFaultEmptyNode, 13},
    {u"PciRoot(0x0)/", EFI_INVALID_PARAMETER, PathFaultEmptyNode, 13},
    {u"PciRoot(0x0)/,Pci(0x1,0x0)", EFI_INVALID_PARAMETER, PathFaultEmptyNode, 13},
    {u"PciRoot(0x0),/Pci(0x1,0x0)", EFI_INVALID_PARAMETER, PathFaultEmptyNode, 13},
    {u"/", EFI_INVALID_PARAMETER, PathFaultEmptyNode, 1},
    {u"//Pci(0x0,0x0)", EFI_INVALID_PARAMETER, PathFaultEmptyNode, 1},
    {u"PciRoot(0x0)/Dns()", EFI_INVALID_PARAMETER, PathFaultNodeRefused, 13},
    {u"Pci(0x0,0x0)/Path(127,255)", EFI_INVALID_PARAMETER, PathFaultEndNodeInText, 13},
};

class TextError : public PoolTest, public ::testing::WithParamInterface<TextErrorCase> {};

TEST_P(TextError, ReportedWithItsOffset) {
  const TextErrorCase& Case = GetParam();
  // Path and Size start with values that no failed call should leave behind, so the checks below
  // show that both were really cleared.
  EFI_DEVICE_PATH_PROTOCOL* Path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(1);
  uint64_t Size = 99;
  PathReport Report = {};
  EXPECT_EQ(DevicePathFromText(Case.Text, &Path, &Size, &Report), Case.Status);
  EXPECT_EQ(Path, nullptr);
  EXPECT_EQ(Size, 0u);
  EXPECT_EQ(Report.Status, Case.Status);
  EXPECT_EQ(Report.Fault, Case.Fault);
  EXPECT_EQ(Report.Offset, Case.Offset);
}

INSTANTIATE_TEST_SUITE_P(Structure, TextError, ::testing::ValuesIn(TextErrorCases),
                         [](const ::testing::TestParamInfo<TextErrorCase>& Info) {
                           // The index goes along with the text because test names must be unique
                           // and many of these texts differ only in punctuation.
                           return TextCaseName(Info.param.Text, Info.index);
                         });

TEST_F(PoolTest, FileNameLongerThanANodeIsRefused) {
  // A file name takes two bytes a character plus a terminating NUL and the four-byte header: 4 + 2
  // * (32764 + 1) = 65534. One more character makes 65536, which the 16-bit Length cannot hold.
  std::u16string Longest(32764, u'a');
  ParsedText Fits = ParseText(u"Pci(0x0,0x0)/" + Longest);
  ASSERT_EQ(Fits.Status, EFI_SUCCESS);
  EXPECT_EQ(Fits.Bytes.size(), 6u + 65534u + 4u);
  ParsedText TooLong = ParseText(u"Pci(0x0,0x0)/" + Longest + u"a");
  // A file name that is too long has a status and fault of its own, unlike the overlong parameters
  // in the next test.
  EXPECT_EQ(TooLong.Status, EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(TooLong.Report.Fault, PathFaultNodeTooLong);
  EXPECT_EQ(TooLong.Report.Offset, 13u);
}

TEST_F(PoolTest, ParametersTooLongForOneNode) {
  // The parsers refuse these; the refusal is reported at the node.
  for (const char16_t* Keyword : {u"HardwarePath(1,", u"BBS(HD,", u"iSCSI("}) {
    SCOPED_TRACE(Narrow(Keyword));
    // 140000 characters are too many for each of the three: as hex digits they make 70000 bytes,
    // as one-byte characters 140000, and a node's Length ends at 65535.
    ParsedText Parsed = ParseText(u"Pci(0x0,0x0)/" + std::u16string(Keyword) + std::u16string(140000, u'A') + u")");
    EXPECT_EQ(Parsed.Status, EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(Parsed.Report.Fault, PathFaultNodeNotBuilt);
    EXPECT_EQ(Parsed.Report.Offset, 13u);
    EXPECT_TRUE(Parsed.Bytes.empty());
  }
}

// A path of Count "Pci(0x0,0x0)" nodes (13 characters each with its '/'), some replaced.
std::u16string PciPath(size_t Count, const std::vector<std::pair<size_t, std::u16string>>& Replaced = {}) {
  std::u16string Text;
  for (size_t I = 0; I < Count; I++) {
    std::u16string Node = u"Pci(0x0,0x0)";
    // Replaced is searched in full for each node, so a later pair for the same index wins, and a
    // pair whose index is Count or more has no effect.
    for (const auto& [At, With] : Replaced) {
      if (At == I) {
        Node = With;
      }
    }
    Text += (I == 0 ? u"" : u"/") + Node;
  }
  return Text;
}

TEST_F(PoolTest, ErrorsDeepInALongPathKeepTheirPlaceAndOrder) {
  // The first error in the text is the one reported, whether the text's shape or a
  // node's parameters are at fault, however far in it lies.
  struct Case {
    const char16_t* Bad;
    EFI_STATUS Status;
    PathFault Fault;
    // Counted from the start of the bad node; the test adds the node's own place in the path.
    uint64_t Within;
  };
  const Case Cases[] = {
      {u"Foo(1)", EFI_NOT_FOUND, PathFaultUnknownKeyword, 0},
      {u"Pci(0x0,0x0)x", EFI_INVALID_PARAMETER, PathFaultTextAfterNode, 12},
      {u"Dns()", EFI_INVALID_PARAMETER, PathFaultNodeRefused, 0},
      {u"Pci(0x0,0x0", EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 3},
  };
  // The places cluster around 32 and 64 and include both ends of the path, so an error is tried
  // just before, on and just after those counts.
  for (size_t At : {0, 1, 30, 31, 32, 33, 63, 64, 65, 99}) {
    for (const Case& First : Cases) {
      // Every pairing is tried, so a fault in parameters such as Dns() must win over an unclosed
      // parenthesis three nodes later. A reader that checked the shape of the whole text first
      // would report the later one.
      for (const Case& Later : Cases) {
        SCOPED_TRACE(std::to_string(At) + " " + Narrow(First.Bad) + " then " + Narrow(Later.Bad));
        // With At at 99 the second fault would be node 102 of a path of 100, so PciPath drops it
        // and the first stands alone.
        ParsedText Parsed = ParseText(PciPath(100, {{At, First.Bad}, {At + 3, Later.Bad}}));
        EXPECT_EQ(Parsed.Status, First.Status);
        EXPECT_EQ(Parsed.Report.Fault, First.Fault);
        // With At 32 and Pci(0x0,0x0)x the fault lies at 13 * 32 + 12 = 428. The nodes before At
        // are unreplaced, which keeps the factor of 13 exact.
        EXPECT_EQ(Parsed.Report.Offset, 13 * At + First.Within);
        EXPECT_TRUE(Parsed.Bytes.empty());
      }
    }
  }
}

TEST_F(PoolTest, LongPathsWithInstancesBuildEveryNode) {
  for (size_t Count : {31, 32, 33, 64, 65, 200}) {
    SCOPED_TRACE(Count);
    std::u16string Text = PciPath(Count);
    // An instance ends after node 31 where there is one: "/Pci(" there becomes ",Pci(".
    if (Count > 32) {
      // Node 31 fills characters 403 to 414, so 415 is the separator after it. With 32 nodes or
      // fewer nothing follows node 31 and there is no separator to replace.
      Text[13 * 32 - 1] = u',';
    }
    ParsedText Parsed = ParseText(Text);
    ASSERT_EQ(Parsed.Status, EFI_SUCCESS);
    std::string Hex;
    for (size_t I = 0; I < Count; I++) {
      // The comma turns into an end-of-instance node of its own, which stands in front of node 32
      // and adds four bytes.
      Hex += (I == 32 ? "7F 01 04 00 " : "") + std::string("01 01 06 00 00 00 ");
    }
    EXPECT_EQ(Parsed.Hex, Hex + "7F FF 04 00");
  }
}

TEST_F(PoolTest, ParametersReachTheParserAsAWritableCopy) {
  // The parsers cut their text in place; the caller's text must stay as it was.
  std::u16string Text = u"Pci(0x1F,0x2)/Ata(Primary,Master,0x0)";
  const std::u16string Before = Text;
  ParsedText Parsed = ParseText(Text);
  EXPECT_EQ(Parsed.Status, EFI_SUCCESS);
  EXPECT_EQ(Text, Before);
}

// There is no status field because the test expects EFI_INVALID_PARAMETER for each row.
struct BinaryErrorCase {
  const char* Name;
  const char* Hex;
  PathFault Fault;
  uint64_t Offset;
};
void PrintTo(const BinaryErrorCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A bad node is reported at the byte where its header starts; a missing end node is reported at
// the size of the block. LengthPastTheEnd claims 0x20 bytes at offset 6 where only 8 are left, and
// HeaderCutOff has 3 bytes left where a header needs 4.
const BinaryErrorCase BinaryErrorCases[] = {
    {"Empty", "", PathFaultNoEndNode, 0},
    {"NoEndNode", "01 01 06 00 02 1F", PathFaultNoEndNode, 6},
    {"EndOfInstanceIsNoEnd", "01 01 06 00 02 1F 7F 01 04 00", PathFaultNoEndNode, 10},
    {"LengthZero", "01 01 00 00 02 1F 7F FF 04 00", PathFaultLengthBelowFour, 0},
    {"LengthThree", "01 01 06 00 02 1F 01 01 03 00 7F FF 04 00", PathFaultLengthBelowFour, 6},
    {"EndNodeLengthThree", "01 01 06 00 02 1F 7F FF 03 00", PathFaultLengthBelowFour, 6},
    {"LengthPastTheEnd", "01 01 06 00 02 1F 04 04 20 00 41 00 00 00", PathFaultLengthPastEnd, 6},
    {"HeaderCutOff", "01 01 06 00 02 1F 7F FF 04", PathFaultLengthPastEnd, 6},
    {"OneByte", "7F", PathFaultLengthPastEnd, 0},
};

class BinaryError : public PoolTest, public ::testing::WithParamInterface<BinaryErrorCase> {};

TEST_P(BinaryError, ReportedWithItsOffset) {
  const BinaryErrorCase& Case = GetParam();
  PrintedPath Printed = PrintHex(Case.Hex);
  EXPECT_EQ(Printed.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ(Printed.Report.Fault, Case.Fault);
  EXPECT_EQ(Printed.Report.Offset, Case.Offset);
  EXPECT_TRUE(Printed.Text.empty());

  // The same bytes go to DevicePathSize directly, which must name the same fault and offset as the
  // printer. For the Empty row data() may be null, and a missing end node at 0 is still the answer
  // expected.
  std::vector<uint8_t> Bytes = HexBytes(Case.Hex);
  uint64_t PathSize = 7;
  PathReport Report = {};
  EXPECT_EQ(DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), Bytes.size(), &PathSize, &Report),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Report.Fault, Case.Fault);
  EXPECT_EQ(Report.Offset, Case.Offset);
}

INSTANTIATE_TEST_SUITE_P(Structure, BinaryError, ::testing::ValuesIn(BinaryErrorCases),
                         [](const ::testing::TestParamInfo<BinaryErrorCase>& Info) { return Info.param.Name; });

TEST_F(PoolTest, WalkStopsAtTheEndNodeAndIgnoresWhatFollows) {
  // The bytes after the end node have Length 0 and would be a fault if the walk went on to them.
  PrintedPath Printed = PrintHex("03 05 06 00 01 02 7F FF 04 00 01 01 00 00 FF FF");
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  EXPECT_EQ(Printed.Text, u"USB(0x1,0x2)");
  std::vector<uint8_t> Bytes = HexBytes("01 01 06 00 02 1F 7F FF 04 00 01 01 00 00 FF FF");
  uint64_t PathSize = 0;
  EXPECT_EQ(DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), Bytes.size(), &PathSize, nullptr),
            EFI_SUCCESS);
  // Six bytes of Pci and four of the end node. The size counts the end node but not the six bytes
  // behind it.
  EXPECT_EQ(PathSize, 10u);
}

// Nodes too short, or with strings not ending inside them, print in generic form
// (their printers would read past them), and that form reads back byte for byte.
struct MalformedNodeCase {
  const char* Name;
  const char* Hex;
  // Each row sets this to 1, which shows that a malformed node falls back to the generic form even
  // where a short form is allowed.
  uint8_t AllowShortcuts;
  const char16_t* Printed;
};
void PrintTo(const MalformedNodeCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The generic form names the type, gives the subtype in decimal and the bytes after the header as
// hex. 01 01 05 00 02 is type 1, subtype 1 with one byte left and prints as HardwarePath(1,02).
// With nothing after the header the comma goes too, as in Msg(31). Each row's Length must match
// its byte count.
const MalformedNodeCase MalformedNodeCases[] = {
    {"PciLengthFive", "01 01 05 00 02", 1, u"HardwarePath(1,02)"},
    {"MemoryMappedLengthTwenty", "01 03 14 00 0B 00 00 00 00 10 00 00 00 00 00 00 FF 1F 00 00", 1,
     u"HardwarePath(3,0B0000000010000000000000FF1F0000)"},
    {"VendorLengthNineteen", "01 04 13 00 78 56 34 12 BC 9A F0 DE 11 22 33 44 55 66 77", 1,
     u"HardwarePath(4,78563412BC9AF0DE11223344556677)"},
    {"AcpiLengthEight", "02 01 08 00 D0 41 03 0A", 1, u"AcpiPath(1,D041030A)"},
    {"AcpiExStringsNotEnded", "02 02 13 00 D0 41 03 0A 00 00 00 00 00 00 00 00 41 00 42", 1,
     u"AcpiPath(2,D041030A0000000000000000410042)"},
    {"AcpiAdrLengthBelowEight", "02 03 07 00 01 00 00", 1, u"AcpiPath(3,010000)"},
    {"UartFlowCtrlWithoutItsMap", "03 0A 14 00 9D 9A 49 37 2F 54 89 4C A0 26 35 DA 14 20 94 E4", 1,
     u"Msg(10,9D9A49372F54894CA02635DA142094E4)"},
    {"SasWithoutItsFields", "03 0A 18 00 B4 DD 87 D4 8B 00 D9 11 AF DC 00 10 83 FF CA 4D 00 00 00 00", 1,
     u"Msg(10,B4DD87D48B00D911AFDC001083FFCA4D00000000)"},
    {"IscsiNameNotEnded", "03 13 14 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 74 74", 1,
     u"Msg(19,00000000000000000000000001007474)"},
    {"Ipv4LengthEighteen", "03 0C 12 00 C0 A8 00 01 C0 A8 00 02 00 00 00 00 06 00", 1,
     u"Msg(12,C0A80001C0A80002000000000600)"},
    {"DnsLengthFour", "03 1F 04 00", 1, u"Msg(31)"},
    {"UsbWwidLengthNine", "03 10 09 00 01 00 02 00 03", 1, u"Msg(16,0100020003)"},
    {"WifiLengthTen", "03 1C 0A 00 68 6F 6D 65 00 00", 1, u"Msg(28,686F6D650000)"},
    {"FilePathWithoutNul", "04 04 08 00 41 00 42 00", 1, u"MediaPath(4,41004200)"},
    {"FilePathOddLength", "04 04 07 00 41 00 00", 1, u"MediaPath(4,410000)"},
    {"FilePathNulInside", "04 04 0A 00 41 00 00 00 42 00", 1, u"MediaPath(4,410000004200)"},
    {"FilePathEmptyName", "04 04 06 00 00 00", 1, u"MediaPath(4,0000)"},
    {"FilePathHeaderOnly", "04 04 04 00", 1, u"MediaPath(4)"},
    {"HardDriveLengthForty",
     "04 01 28 00 01 00 00 00 00 08 00 00 00 00 00 00 00 00 10 00 00 00 00 00 "
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
     1, u"MediaPath(1,010000000008000000000000000010000000000000000000000000000000000000000000)"},
    {"BbsDescriptionNotEnded", "05 01 0A 00 02 00 00 00 44 69", 1, u"BbsPath(1,020000004469)"},
    {"EndOfInstanceLengthFive", "7F 01 05 00 00", 1, u"Path(127,1,00)"},
};

class MalformedNode : public PoolTest, public ::testing::WithParamInterface<MalformedNodeCase> {};

// Runs the node through the path calls, placed between two good nodes, and then alone through the
// single-node call. Both must give the same generic text.
TEST_P(MalformedNode, PrintsInGenericFormAndReadsBack) {
  const MalformedNodeCase& Case = GetParam();
  std::vector<uint8_t> Node = HexBytes(Case.Hex);
  ASSERT_EQ(Node.size(), (size_t)(Node[2] | Node[3] << 8)) << "Length and bytes disagree";
  std::u16string Expected = Case.Printed;
  // Between two nodes, and as the last node of its block.
  std::vector<uint8_t> Bytes =
      HexBytes(std::string("03 05 06 00 00 00 ") + Case.Hex + " 03 05 06 00 01 00 7F FF 04 00");
  PrintedPath Printed = PrintBytes(Bytes, 0, Case.AllowShortcuts);
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  // The neighbours must print normally, which shows that the walk stepped over the malformed node
  // by its Length and found the next header.
  EXPECT_EQ(Narrow(Printed.Text), Narrow(u"USB(0x0,0x0)/" + Expected + u"/USB(0x1,0x0)"));
  ParsedText Back = ParseText(Printed.Text);
  ASSERT_EQ(Back.Status, EFI_SUCCESS);
  EXPECT_EQ(Back.Bytes, Bytes);

  // DevicePathNodeToText takes exactly one node without an end node. The text it returns is a pool
  // block that belongs to the caller, hence the PoolFree below.
  CHAR16* Alone = nullptr;
  ASSERT_EQ(DevicePathNodeToText((const EFI_DEVICE_PATH_PROTOCOL*)Node.data(), Node.size(), 0, Case.AllowShortcuts,
                                 &Alone, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Alone), Expected);
  PoolFree(Alone);
}

INSTANTIATE_TEST_SUITE_P(Structure, MalformedNode, ::testing::ValuesIn(MalformedNodeCases),
                         [](const ::testing::TestParamInfo<MalformedNodeCase>& Info) { return Info.param.Name; });

TEST_F(PoolTest, FlowControlMapWithBothBitsLeavesNoEmptyNode) {
  // The shortcut has no word for this map: the node keeps its vendor form, which
  // reads back byte for byte.
  const char* Node = "03 0A 18 00 9D 9A 49 37 2F 54 89 4C A0 26 35 DA 14 20 94 E4 03 00 00 00";
  std::vector<uint8_t> Bytes = HexBytes(std::string("03 05 06 00 00 00 ") + Node + " 7F FF 04 00");
  PrintedPath Printed = PrintBytes(Bytes);
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  // The first three GUID fields are stored little-endian, so 9D 9A 49 37 prints as 37499A9D and 2F
  // 54 as 542F, while the last eight bytes keep their order. The map follows as raw bytes,
  // 03000000.
  EXPECT_EQ(Narrow(Printed.Text), "USB(0x0,0x0)/VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,03000000)");
  ParsedText Back = ParseText(Printed.Text);
  ASSERT_EQ(Back.Status, EFI_SUCCESS);
  EXPECT_EQ(Back.Bytes, Bytes);
}

TEST_F(PoolTest, ShortcutsAndDisplayOnlyReachThePrinters) {
  const char* PcAnsi = "03 0A 14 00 53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D 7F FF 04 00";
  PrintedPath Short = PrintHex(PcAnsi, 0, 1);
  PrintedPath Long = PrintHex(PcAnsi, 0, 0);
  // The same bytes have two spellings, and only the shortcut argument decides between them.
  EXPECT_EQ(Narrow(Short.Text), "VenPcAnsi()");
  EXPECT_EQ(Narrow(Long.Text), "VenMsg(E0C14753-F9BE-11D2-9A0C-0090273FC14D)");
  // Here the display flag is set and the text keeps only the last field. Printed in full, the
  // node's 01 01 03 00 would be Ata(Secondary,Slave,0x3).
  EXPECT_EQ(Narrow(PrintHex("03 01 08 00 01 01 03 00 7F FF 04 00", 1).Text), "Ata(0x3)");
}

TEST_F(PoolTest, OneNodeEachWay) {
  const char16_t Text[] = u"Pci(0x1F,0x2)";
  EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
  PathReport Report = {};
  // 13 is the length of the whole text. The length is passed in, so the call does not depend on a
  // terminating NUL.
  ASSERT_EQ(DevicePathNodeFromText(Text, 13, &Node, &Report), EFI_SUCCESS);
  EXPECT_EQ(NodeHex(Node), "01 01 06 00 02 1F");
  PoolFree(Node);
  // A length short of the whole text reads only that much.
  ASSERT_EQ(DevicePathNodeFromText(u"\\EFI\\BOOT", 4, &Node, &Report), EFI_SUCCESS);
  // Four characters give \EFI, so the node holds five two-byte units with the NUL and its Length
  // is 4 + 10 = 0x0E.
  EXPECT_EQ(NodeHex(Node), "04 04 0E 00 5C 00 45 00 46 00 49 00 00 00");
  PoolFree(Node);
  // The single-node call takes no path: the separator at 12 counts as text after the node, though
  // both halves are valid nodes.
  EXPECT_EQ(DevicePathNodeFromText(u"Pci(0x0,0x0)/Pci(0x1,0x0)", 25, &Node, &Report), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Report.Fault, PathFaultTextAfterNode);
  EXPECT_EQ(Report.Offset, 12u);
  // Node still held the block freed above, so null here shows that the failed call overwrote it.
  EXPECT_EQ(Node, nullptr);
  EXPECT_EQ(DevicePathNodeFromText(u"", 0, &Node, &Report), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Report.Fault, PathFaultEmptyNode);
  // File( is the tool's business: here it is an unknown keyword.
  EXPECT_EQ(DevicePathNodeFromText(u"File(\\x)", 8, &Node, &Report), EFI_NOT_FOUND);

  std::vector<uint8_t> Bytes = HexBytes("01 01 06 00 02 1F 7F FF 04 00");
  CHAR16* Printed = nullptr;
  // The block holds a 6-byte node and an end node. This call accepts one node only, so the rest is
  // reported at 6, where it starts.
  EXPECT_EQ(DevicePathNodeToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), Bytes.size(), 0, 1, &Printed, &Report),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Report.Fault, PathFaultTrailingBytes);
  EXPECT_EQ(Report.Offset, 6u);
  EXPECT_EQ(Printed, nullptr);
  // Three bytes cannot hold a node header, so the fault is the same as for a node that runs past
  // its block.
  EXPECT_EQ(DevicePathNodeToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), 3, 0, 1, &Printed, &Report),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Report.Fault, PathFaultLengthPastEnd);
  // Alone, an end node is a node like any other and prints in generic form, though as text inside
  // a path it is refused with PathFaultEndNodeInText.
  ASSERT_EQ(DevicePathNodeToText((const EFI_DEVICE_PATH_PROTOCOL*)(Bytes.data() + 6), 4, 0, 1, &Printed, &Report),
            EFI_SUCCESS);
  EXPECT_EQ(std::u16string(Printed), u"Path(127,255)");
  PoolFree(Printed);
}

TEST_F(PoolTest, TextElementsOneByOne) {
  const char16_t Text[] = u"/A(1,(2))/\\B,,C";
  PathTextCursor Cursor = {Text, 0, 0, 0, 0};
  PathTextElement Element;
  struct Expected {
    uint64_t Offset;
    uint64_t Length;
    uint8_t EndsInstance;
  };
  // The leading separator is skipped, so the first element is A(1,(2)) at 1 with 8 characters; its
  // inner comma does not split it. Each comma outside parentheses is an element of its own, of
  // length 1 with EndsInstance set, so the two in a row give 12 and 13 with nothing between them.
  const Expected Elements[] = {{1, 8, 0}, {10, 2, 0}, {12, 1, 1}, {13, 1, 1}, {14, 1, 0}};
  for (const Expected& E : Elements) {
    ASSERT_EQ(NextPathTextElement(&Cursor, &Element, nullptr), EFI_SUCCESS);
    EXPECT_EQ(Element.Offset, E.Offset);
    EXPECT_EQ(Element.Length, E.Length);
    EXPECT_EQ(Element.EndsInstance, E.EndsInstance);
  }
  EXPECT_EQ(NextPathTextElement(&Cursor, &Element, nullptr), EFI_NOT_FOUND);
  // Asked again after the end, the cursor must give the same answer, so a caller may repeat the
  // call.
  EXPECT_EQ(NextPathTextElement(&Cursor, &Element, nullptr), EFI_NOT_FOUND);
}

TEST_F(PoolTest, NullArgumentsAreRefused) {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  CHAR16* Text = nullptr;
  EXPECT_EQ(DevicePathFromText(nullptr, &Path, &Size, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(DevicePathFromText(u"Pci(0x0,0x0)", nullptr, &Size, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(DevicePathFromText(u"Pci(0x0,0x0)", &Path, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(DevicePathToText(nullptr, 4, 0, 1, &Text, nullptr), EFI_INVALID_PARAMETER);
  // A null path is refused even with size 0, where there would be nothing to read.
  EXPECT_EQ(DevicePathToText(nullptr, 0, 0, 1, &Text, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(DevicePathNodeFromText(nullptr, 3, &Path, nullptr), EFI_INVALID_PARAMETER);
}

// Mixes address lists, a quoted string, an instance break, a bare file name and a generic node, so
// that several kinds of parser and printer run in the allocation sweeps. The thread test reads it
// as well.
const char16_t SweptText[] =
    u"PciRoot(0x0)/Pci(0x1F,0x2)/Dns(1.2.3.4,5.6.7.8)/UsbWwid(0x1,0x2,0x3,\"AB\")/Uri(http://x/y),"
    u"HD(1,GPT,12345678-9ABC-DEF0-1122-334455667788,0x800,0x100000)/\\EFI\\BOOT\\BOOTX64.EFI/HardwarePath(99,AB)";

TEST(PathAllocationFailure, TextToBinaryFailsCleanly) {
  // These tests use no fixture, so they install the boot services themselves before the first call
  // that needs the pool.
  HostInstallBootServices();
  ParsedText Good = ParseText(SweptText);
  ASSERT_EQ(Good.Status, EFI_SUCCESS);
  SweepAllocationFailures([&] {
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    PathReport Report = {};
    EFI_STATUS Status = DevicePathFromText(SweptText, &Path, &Size, &Report);
    // HostPoolFailureHit tells the runs in which an allocation was refused from those in which
    // none was. When reading text, any refusal must fail the whole call.
    if (HostPoolFailureHit()) {
      EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
      // The refusal can strike the path's own block or a node's parser, and the two are reported
      // as different faults.
      EXPECT_TRUE(Report.Fault == PathFaultOutOfResources || Report.Fault == PathFaultNodeNotBuilt);
      EXPECT_EQ(Path, nullptr);
    } else {
      ASSERT_EQ(Status, EFI_SUCCESS);
      EXPECT_EQ(HexText(Path, Size), Good.Hex);
    }
    PoolFree(Path);
  });
}

TEST(PathAllocationFailure, BinaryToTextFailsCleanly) {
  HostInstallBootServices();
  ParsedText Good = ParseText(SweptText);
  ASSERT_EQ(Good.Status, EFI_SUCCESS);
  PrintedPath Expected = PrintBytes(Good.Bytes);
  ASSERT_EQ(Expected.Status, EFI_SUCCESS);
  SweepAllocationFailures([&] {
    CHAR16* Text = nullptr;
    PathReport Report = {};
    EFI_STATUS Status =
        DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Good.Bytes.data(), Good.Bytes.size(), 0, 1, &Text, &Report);
    // Branches on the status and not on HostPoolFailureHit, because printing may succeed in spite
    // of a refused allocation. An error is accepted only if a refusal did happen.
    if (EFI_ERROR(Status)) {
      EXPECT_TRUE(HostPoolFailureHit());
      EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
      EXPECT_EQ(Text, nullptr);
    } else {
      // A refused copy of a node's string is printed from the node: the same text.
      ASSERT_NE(Text, nullptr);
      EXPECT_EQ(std::u16string(Text), Expected.Text);
    }
    PoolFree(Text);
  });
}

// The ',' comes from the end-of-instance node itself, wherever it stands: first, twice
// in a row, last before the end; one that its printer cannot read is a node like others.
TEST_F(PoolTest, InstancesAreJoinedByTheEndOfInstanceNode) {
  // The comma replaces the slash on both sides: two end-of-instance nodes between USB nodes give
  // two commas and no slash. In the last row the nodes of Length 5 print as Path(127,1,00), and
  // only the one of Length 4 between them joins.
  const struct {
    const char* Hex;
    const char16_t* Printed;
  } Cases[] = {
      {"7F 01 04 00 03 05 06 00 00 00 7F FF 04 00", u",USB(0x0,0x0)"},
      {"03 05 06 00 00 00 7F 01 04 00 7F 01 04 00 03 05 06 00 01 00 7F FF 04 00", u"USB(0x0,0x0),,USB(0x1,0x0)"},
      {"03 05 06 00 00 00 7F 01 04 00 7F FF 04 00", u"USB(0x0,0x0),"},
      {"7F 01 05 00 00 7F 01 04 00 7F 01 05 00 00 7F FF 04 00", u"Path(127,1,00),Path(127,1,00)"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Hex);
    uint64_t Before = HostPoolAllocations();
    PrintedPath Printed = PrintHex(Case.Hex);
    // Short paths must fit the block that is allocated first, with the commas counted in.
    EXPECT_EQ(HostPoolAllocations() - Before, 1u);
    ASSERT_EQ(Printed.Status, EFI_SUCCESS);
    EXPECT_EQ(Narrow(Printed.Text), Narrow(Case.Printed));
  }
}

// One block for a whole path's text, grown by half ahead of a node when the text runs
// denser than its bytes foretold (four characters a byte here), never node by node.
TEST_F(PoolTest, DenseTextGrowsItsBlockAFewTimes) {
  std::string Hex;
  std::u16string Expected;
  for (int I = 0; I < 10000; I++) {
    // Each node has four bytes and prints as 16 characters, plus a separator from the second on.
    // The subtype 0x55 appears as 85.
    Hex += "01 55 04 00 ";
    Expected += I == 0 ? u"HardwarePath(85)" : u"/HardwarePath(85)";
  }
  Hex += "7F FF 04 00";
  uint64_t Before = HostPoolAllocations();
  PrintedPath Printed = PrintHex(Hex);
  uint64_t Allocations = HostPoolAllocations() - Before;
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  // More than one allocation proves that the text really outgrew its first block, so the upper
  // bound below tests the growth. Growing node by node would take thousands.
  EXPECT_GT(Allocations, 1u);
  EXPECT_LE(Allocations, 3u);
  EXPECT_EQ(Printed.Text, Expected);
}

// Each thread reads its paths into blocks of its own: the block a reader builds its
// nodes in is the thread's, so readers on other threads never build into it.
TEST_F(PoolTest, ReadersOnSeveralThreadsBuildTheirOwnPaths) {
  const char16_t* Texts[] = {SweptText, u"PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/AcpiAdr(1,2,3,4,5)",
                             u"\\EFI\\BOOT\\BOOTX64.EFI,Uri(http://a/b)/MAC(001122334455,0x1)"};
  // The expected bytes are built before any thread starts, so they do not depend on what is being
  // tested.
  std::string Expected[3];
  for (int I = 0; I < 3; I++) {
    ParsedText Parsed = ParseText(Texts[I]);
    ASSERT_EQ(Parsed.Status, EFI_SUCCESS);
    Expected[I] = Parsed.Hex;
  }
  // Each thread writes only its own element, and the main thread reads them after the joins, so no
  // lock is needed.
  bool Same[8] = {};
  std::vector<std::thread> Threads;
  for (int T = 0; T < 8; T++) {
    // T is captured by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined before the test ends.
    Threads.emplace_back([&, T] {
      bool All = true;
      for (int Round = 0; Round < 300; Round++) {
        // Adding T to the round makes neighbouring threads work on different texts in the same
        // round, so a shared block would show up as foreign bytes. After a mismatch the thread
        // stops parsing.
        All = All && ParseText(Texts[(T + Round) % 3]).Hex == Expected[(T + Round) % 3];
      }
      Same[T] = All;
    });
  }
  for (std::thread& Thread : Threads) {
    Thread.join();
  }
  for (int T = 0; T < 8; T++) {
    EXPECT_TRUE(Same[T]) << "thread " << T;
  }
}

// Long paths cost O(n): the output is sized from the path's bytes, so printing makes
// one block, and parsing stays near one pool allocation per node.
TEST_F(PoolTest, HundredThousandNodesBothWays) {
  const int Nodes = 100000;
  std::u16string Text;
  for (int I = 0; I < Nodes; I++) {
    Text += I % 2 == 0 ? u"USB(0x1,0x2)/" : u"\\f/";
  }
  // The last node goes without a separator, since a trailing slash would be refused as an empty
  // node. It makes the count Nodes + 1.
  Text += u"USB(0x1,0x2)";

  uint64_t Before = HostPoolAllocations();
  ParsedText Parsed = ParseText(Text);
  uint64_t ParseAllocations = HostPoolAllocations() - Before;
  ASSERT_EQ(Parsed.Status, EFI_SUCCESS);
  // USB nodes take 6 bytes; \f takes 4 + 2 * 3 = 10 with its NUL. That is 50001 * 6 + 50000 * 10 +
  // 4 = 800010 bytes.
  EXPECT_EQ(Parsed.Bytes.size(), (Nodes / 2 + 1) * 6u + (Nodes / 2) * 10u + 4u);
  // One allocation for each of the 100001 nodes, with 64 to spare for the path's own blocks. A
  // second allocation per node would go far past this.
  EXPECT_LT(ParseAllocations, (uint64_t)Nodes + 1 + 64);

  Before = HostPoolAllocations();
  PrintedPath Printed = PrintBytes(Parsed.Bytes);
  uint64_t PrintAllocations = HostPoolAllocations() - Before;
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  EXPECT_EQ(PrintAllocations, 1u);
  // The text was written in canonical form, so it must come back character for character.
  EXPECT_EQ(Printed.Text, Text);
}

}  // namespace
