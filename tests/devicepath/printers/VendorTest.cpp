// The vendor printer: generic form of the three types, the seven messaging
// shortcuts, the SAS form, and vendor nodes too short for what they claim.
#include "tests/devicepath/printers/PrintTestSupport.h"

namespace {

using printtest::Concat;
using printtest::GuidBytes;
using printtest::MakeNode;
using printtest::PrintBytes;

// GuidBytes turns these texts into node bytes, where the first three groups lie low byte first:
// E0C14753-F9BE-11D2 becomes 53 47 C1 E0 BE F9 D2 11, and the rest keeps its order.
const char PcAnsi[] = "E0C14753-F9BE-11D2-9A0C-0090273FC14D";
const char Vt100[] = "DFA66065-B419-11D3-9A2D-0090273FC14D";
const char Vt100Plus[] = "7BAEC70B-57E0-4C76-8E87-2F9E28088343";
const char VtUtf8[] = "AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88";
const char FlowControl[] = "37499A9D-542F-4C89-A026-35DA142094E4";
const char Sas[] = "D487DDB4-008B-11D9-AFDC-001083FFCA4D";
const char DebugPort[] = "EBA4E8D2-3858-41EC-A281-2647BA9660D0";
const char Other[] = "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B";

// Builds a whole vendor node. The subtype follows from the type: 10 for messaging (3), 3 for media
// (4) and 4 for anything else, which here is hardware (1). Header and GUID take 20 bytes, so empty
// DataHex gives the shortest complete node and "01 AB" one of 22.
std::vector<uint8_t> Vendor(uint8_t Type, const char* Guid, const std::string& DataHex = "") {
  return MakeNode(Type, Type == 3 ? 10 : Type == 4 ? 3 : 4, Concat(GuidBytes(Guid), HexBytes(DataHex)));
}

// Reserved, SAS address, LUN, topology, relative target port.
std::vector<uint8_t> SasNode(uint64_t Address, uint64_t Lun, uint16_t Port, uint16_t Topology, uint32_t Reserved) {
  // The payload is 16 + 4 + 8 + 8 + 2 + 2 = 40 bytes, so the node is 44 long with its header.
  // Every number goes in low byte first. Topology is stored before the port although the
  // parameters come the other way round.
  std::vector<uint8_t> P = GuidBytes(Sas);
  for (int I = 0; I < 4; I++) P.push_back((uint8_t)(Reserved >> (8 * I)));
  for (int I = 0; I < 8; I++) P.push_back((uint8_t)(Address >> (8 * I)));
  for (int I = 0; I < 8; I++) P.push_back((uint8_t)(Lun >> (8 * I)));
  P.push_back((uint8_t)Topology);
  P.push_back((uint8_t)(Topology >> 8));
  P.push_back((uint8_t)Port);
  P.push_back((uint8_t)(Port >> 8));
  return MakeNode(3, 10, P);
}

// The vendor data of a node as the generic form shows it.
std::string DataHex(const std::vector<uint8_t>& Node) {
  std::string Hex;
  char Digits[3];
  // The data starts at byte 20, after the 4-byte header and the 16-byte GUID. A node of 20 bytes
  // or fewer gives an empty string.
  for (size_t I = 20; I < Node.size(); I++) {
    std::snprintf(Digits, sizeof(Digits), "%02X", Node[I]);
    Hex += Digits;
  }
  return Hex;
}

struct VendorCase {
  const char* Name;
  std::vector<uint8_t> Node;
  uint8_t AllowShortcuts;
  std::string Expected;
};

class PrintVendorTest : public PoolTest {
 protected:
  // Prints every case twice, with the DisplayOnly argument 0 and then 1, and wants the same text
  // both times.
  void Check(const VendorCase* Cases, size_t Count) {
    for (size_t I = 0; I < Count; I++) {
      const VendorCase& C = Cases[I];
      SCOPED_TRACE(C.Name);
      EXPECT_EQ(PrintBytes(PrintVendor, C.Node, 0, C.AllowShortcuts), C.Expected);
      // DisplayOnly belongs to other printers.
      EXPECT_EQ(PrintBytes(PrintVendor, C.Node, 1, C.AllowShortcuts), C.Expected);
      printtest::ExpectEachGrowthFailureLosesText(PrintVendor, C.Node, 0, C.AllowShortcuts, C.Expected);
    }
  }
};

TEST_F(PrintVendorTest, GenericForm) {
  // The data follows the GUID after a comma, in upper-case hex, and the comma goes away when there
  // is none. The last three rows show that a shortcut needs both a nonzero flag and a messaging
  // node; the GUID alone is not enough.
  const VendorCase Cases[] = {
      {"HwNoData", Vendor(1, Other), 0, "VenHw(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B)"},
      {"HwData", Vendor(1, Other, "01 AB"), 0, "VenHw(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,01AB)"},
      {"MsgData", Vendor(3, Other, "00 ff 10"), 1, "VenMsg(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,00FF10)"},
      {"MediaData", Vendor(4, Other, "c3"), 0, "VenMedia(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,C3)"},
      {"ShortcutGuidWithoutShortcuts", Vendor(3, PcAnsi), 0, "VenMsg(E0C14753-F9BE-11D2-9A0C-0090273FC14D)"},
      {"ShortcutGuidOnMediaNode", Vendor(4, PcAnsi), 1, "VenMedia(E0C14753-F9BE-11D2-9A0C-0090273FC14D)"},
      {"ShortcutGuidOnHardwareNode", Vendor(1, DebugPort, "01"), 1, "VenHw(EBA4E8D2-3858-41EC-A281-2647BA9660D0,01)"},
  };
  Check(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

TEST_F(PrintVendorTest, Shortcuts) {
  // The flow-control map is read low byte first and only its two low bits count: FE FF FF FF is
  // 0xFFFFFFFE, whose low bits are 2, so it prints XonXoff. The 0x80 row shows that the shortcut
  // flag is tested for nonzero, not for the value 1.
  const VendorCase Cases[] = {
      {"PcAnsi", Vendor(3, PcAnsi), 1, "VenPcAnsi()"},
      {"Vt100", Vendor(3, Vt100), 1, "VenVt100()"},
      {"Vt100Plus", Vendor(3, Vt100Plus), 1, "VenVt100Plus()"},
      {"VtUtf8", Vendor(3, VtUtf8), 1, "VenUtf8()"},
      {"DebugPort", Vendor(3, DebugPort), 1, "DebugPort()"},
      {"TerminalShortcutDropsVendorData", Vendor(3, Vt100, "01 02"), 1, "VenVt100()"},
      {"AnyNonzeroFlag", Vendor(3, VtUtf8), 0x80, "VenUtf8()"},
      {"FlowNone", Vendor(3, FlowControl, "00 00 00 00"), 1, "UartFlowCtrl(None)"},
      {"FlowHardware", Vendor(3, FlowControl, "01 00 00 00"), 1, "UartFlowCtrl(Hardware)"},
      {"FlowXonXoff", Vendor(3, FlowControl, "02 00 00 00"), 1, "UartFlowCtrl(XonXoff)"},
      {"FlowHighBitsIgnored", Vendor(3, FlowControl, "FE FF FF FF"), 1, "UartFlowCtrl(XonXoff)"},
      // Both low bits: no word exists, so the node keeps its generic form instead of vanishing.
      {"FlowBothBitsPrintsGenericForm", Vendor(3, FlowControl, "03 00 00 00"), 1,
       "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,03000000)"},
      {"FlowWithoutShortcuts", Vendor(3, FlowControl, "02 00 00 00"), 0,
       "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,02000000)"},
  };
  Check(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

TEST_F(PrintVendorTest, SasForm) {
  // With bit 7 of the topology clear, a low nibble of 0 prints NoTopology and 1 or 2 the decoded
  // words, where bits 4, 5 and 6 choose SATA, External and Expanded. A nibble of 2 adds the bay,
  // the high byte plus one: 0x0372 gives 0x4, and 0xFF02 gives 0x100 without wrapping to a byte.
  // With bit 7 set the topology prints as a number, as 0x0083 does.
  const VendorCase Cases[] = {
      {"SasInternalDirect", SasNode(0x10, 0, 1, 0x0001, 0), 1, "SAS(0x10,0x0,0x1,SAS,Internal,Direct,0,0x0)"},
      {"SataExternalExpanded", SasNode(0x10, 0, 1, 0x0372, 0), 1, "SAS(0x10,0x0,0x1,SATA,External,Expanded,0x4,0x0)"},
      {"NumericTopology", SasNode(0x10, 0, 1, 0x0083, 0), 1, "SAS(0x10,0x0,0x1,0x83,0,0,0,0x0)"},
      {"HighBitTopology", SasNode(0x10, 0, 1, 0x0081, 0), 1, "SAS(0x10,0x0,0x1,0x81,0,0,0,0x0)"},
      {"NoTopology", SasNode(0x10, 0, 1, 0, 0), 1, "SAS(0x10,0x0,0x1,NoTopology,0,0,0,0x0)"},
      {"NoTopologyIgnoresBits4To6", SasNode(1, 2, 3, 0x7070, 4), 1, "SAS(0x1,0x2,0x3,NoTopology,0,0,0,0x4)"},
      {"BayCountTwoGivesBay", SasNode(1, 2, 3, 0x0512, 4), 1, "SAS(0x1,0x2,0x3,SATA,Internal,Direct,0x6,0x4)"},
      {"NoTopologyIgnoresHighByte", SasNode(1, 2, 3, 0x0510, 4), 1, "SAS(0x1,0x2,0x3,NoTopology,0,0,0,0x4)"},
      {"WideFields", SasNode(0x5000C50012345678, 0xFFFFFFFFFFFFFFFF, 0xFFFF, 0xFF02, 0xFFFFFFFF), 1,
       "SAS(0x5000C50012345678,0xFFFFFFFFFFFFFFFF,0xFFFF,SAS,Internal,Direct,0x100,0xFFFFFFFF)"},
      {"SasWithoutShortcuts", SasNode(0x10, 0, 1, 0x0001, 0), 0,
       "VenMsg(D487DDB4-008B-11D9-AFDC-001083FFCA4D," + DataHex(SasNode(0x10, 0, 1, 0x0001, 0)) + ")"},
  };
  Check(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// A vendor node needs 20 bytes; a shortcut that reads fields needs its whole layout.
TEST_F(PrintVendorTest, ShorterThanLayoutPrintsGenericForm) {
  std::vector<uint8_t> Short = Vendor(3, PcAnsi);
  // The node is cut and its length byte at offset 2 is set to match, so header and buffer agree.
  // At 19 bytes the GUID lacks its last byte, and the node prints as a plain Msg with the 15 bytes
  // left after the header.
  Short.resize(19);
  Short[2] = 19;
  std::vector<uint8_t> SasShort = SasNode(0x10, 0, 1, 0x0001, 0);
  SasShort.resize(43);
  SasShort[2] = 43;
  const VendorCase Cases[] = {
      {"MsgLength19", Short, 1, "Msg(10,5347C1E0BEF9D2119A0C0090273FC1)"},
      {"HwHeaderOnly", MakeNode(1, 4, ""), 0, "HardwarePath(4)"},
      {"MediaLength8", MakeNode(4, 3, "01 02 03 04"), 0, "MediaPath(3,01020304)"},
      {"FlowControlLength23", Vendor(3, FlowControl, "02 00 00"), 1,
       "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,020000)"},
      {"FlowControlLength20", Vendor(3, FlowControl), 1, "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4)"},
      {"SasLength43", SasShort, 1, "VenMsg(D487DDB4-008B-11D9-AFDC-001083FFCA4D," + DataHex(SasShort) + ")"},
  };
  Check(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// Long vendor data prints exactly as one "%02x" per byte would.
TEST_F(PrintVendorTest, LongDataMatchesOneAppendPerByte) {
  // 65515 data bytes and the 20 before them make 65535, the largest value the 16-bit node length
  // can hold.
  for (size_t Size : {511u, 512u, 513u, 1024u, 1500u, 65515u}) {
    SCOPED_TRACE(Size);
    std::string DataHex;
    std::string Expected = "VenHw(7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,";
    char Digits[3];
    for (size_t I = 0; I < Size; I++) {
      // 131 is odd, so the sequence 07, 8A, 0D and so on passes through all 256 byte values before
      // it repeats. A dropped or doubled byte inside the text therefore changes it.
      std::snprintf(Digits, sizeof(Digits), "%02X", (unsigned)((I * 131 + 7) & 0xFF));
      DataHex += Digits;
    }
    Expected += DataHex + ")";
    std::vector<uint8_t> Node = Vendor(1, Other, DataHex);
    EXPECT_EQ(PrintBytes(PrintVendor, Node), Expected);
    if (Size <= 1500) {
      printtest::ExpectEachGrowthFailureLosesText(PrintVendor, Node, 0, 0, Expected);
    }
  }
}

}  // namespace
