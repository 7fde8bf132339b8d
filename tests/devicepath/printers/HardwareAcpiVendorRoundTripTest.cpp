// Round trips of the hardware, ACPI and vendor node kinds: a canonical text parses
// (through the keyword table) to a node that prints (through the printer table) back
// to the same text, and that text parses back to the same bytes. The forms that lose
// information come from the lossy table.
#include "devicepath/core/Node.h"
#include "tests/devicepath/parsers/KeywordParse.h"
#include "tests/devicepath/printers/OneNodeLossyForms.h"
#include "tests/devicepath/printers/PrintTestSupport.h"

namespace {

NodePrinter PrinterOf(const std::vector<uint8_t>& Node) {
  const NodePrinterRow* Row = FindNodePrinter(Node[0], Node[1]);
  return Row == nullptr ? nullptr : Row->Printer;
}

// "Keyword(params)" through the keyword table; empty when it does not parse.
std::vector<uint8_t> ParseText(const std::string& Text) {
  size_t Open = Text.find('(');
  if (Open == std::string::npos || Text.back() != ')') {
    ADD_FAILURE() << "not a node text: " << Text;
    return {};
  }
  NodeParser Parser = ParserOf(Widen(Text.substr(0, Open)));
  if (Parser == nullptr) {
    ADD_FAILURE() << "no keyword for " << Text;
    return {};
  }
  ExactText Params(Widen(Text.substr(Open + 1, Text.size() - Open - 2)));
  EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Params.get());
  if (Node == nullptr) {
    ADD_FAILURE() << "parser gave null for " << Text;
    return {};
  }
  std::vector<uint8_t> Bytes(NodeBytes(Node), NodeBytes(Node) + NodeLength(Node));
  PoolFree(Node);
  return Bytes;
}

// The node's text through the printer table, or the generic form for a pair without a row.
std::string PrintNode(const std::vector<uint8_t>& Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  NodePrinter Printer = PrinterOf(Node);
  if (Printer == nullptr) {
    Printer = [](TextBuffer* B, const EFI_DEVICE_PATH_PROTOCOL* N, uint8_t, uint8_t) { PrintGenericNode(B, N); };
  }
  return printtest::PrintBytes(Printer, Node, DisplayOnly, AllowShortcuts);
}

struct RoundTripCase {
  const char* Text;
  uint8_t DisplayOnly;
  uint8_t AllowShortcuts;
};

class RoundTrip : public PoolTest {
 protected:
  void Check(const RoundTripCase* Cases, size_t Count) {
    for (size_t I = 0; I < Count; I++) {
      const RoundTripCase& C = Cases[I];
      SCOPED_TRACE(C.Text);
      std::vector<uint8_t> Node = ParseText(C.Text);
      ASSERT_FALSE(Node.empty());
      std::string Printed = PrintNode(Node, C.DisplayOnly, C.AllowShortcuts);
      EXPECT_EQ(Printed, C.Text);
      std::vector<uint8_t> Again = ParseText(Printed);
      EXPECT_EQ(HexText(Again.data(), Again.size()), HexText(Node.data(), Node.size()));
    }
  }
};

const char Guid[] = "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B";

TEST_F(RoundTrip, HardwareNodes) {
  const std::string VenHw = std::string("VenHw(") + Guid;
  const std::string VenHwData = VenHw + ",01AB)";
  const std::string VenHwNoData = VenHw + ")";
  const RoundTripCase Cases[] = {
      {"Pci(0x1F,0x2)", 0, 0},
      {"Pci(0x0,0x0)", 0, 1},
      {"PcCard(0x5)", 0, 0},
      {"MemoryMapped(0xB,0xE0000,0xFFFFF)", 0, 0},
      {"MemoryMapped(0xFFFFFFFF,0xFFFFFFFFFFFFFFFF,0x0)", 0, 0},
      {VenHwNoData.c_str(), 0, 0},
      {VenHwData.c_str(), 1, 1},
      {"Ctrl(0x3)", 0, 0},
      {"BMC(0x1,0x3F8)", 0, 0},
      {"BMC(0xFF,0xFFFFFFFFFFFFFFFF)", 0, 0},
  };
  Check(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

TEST_F(RoundTrip, AcpiNodes) {
  const RoundTripCase Cases[] = {
      {"PciRoot(0x0)", 0, 0},
      {"PcieRoot(0x1)", 0, 0},
      {"Floppy(0x0)", 0, 0},
      {"Keyboard(0x0)", 0, 0},
      {"Serial(0x1)", 0, 0},
      {"ParallelPort(0x0)", 0, 0},
      {"Acpi(PNP0C09,0x0)", 0, 0},
      {"Acpi(PNP0000,0xFFFFFFFF)", 0, 0},
      {"AcpiEx(PNP0A03,PNP0A08,0x2,ab,cd,ef)", 0, 0},
      {"AcpiEx(PNP0604,PNP0301,0x0,,,)", 0, 0},
      {"AcpiEx(@@@0000,@@@0000,0x0,HID1,CID1,UID1)", 0, 0},
      {"AcpiExp(PNP0A03,0,ABC)", 0, 0},
      {"AcpiExp(PNP0A03,PNP0A08,xy)", 0, 0},
      {"AcpiExp(PNP0604,0,1)", 1, 0},
      {"AcpiAdr(0x80010100)", 0, 0},
      {"AcpiAdr(0x1,0x2,0x3)", 0, 0},
      {"AcpiAdr(0x1,0x2,0x3,0x4,0x5,0x6,0x7)", 0, 0},
  };
  Check(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

TEST_F(RoundTrip, VendorNodes) {
  const std::string VenMsg = std::string("VenMsg(") + Guid + ",00FF10)";
  const std::string VenMedia = std::string("VenMedia(") + Guid + ",C3)";
  const RoundTripCase Cases[] = {
      {VenMsg.c_str(), 0, 1},
      {VenMedia.c_str(), 0, 1},
      {"VenPcAnsi()", 0, 1},
      {"VenVt100()", 0, 1},
      {"VenVt100Plus()", 0, 1},
      {"VenUtf8()", 0, 1},
      {"DebugPort()", 0, 1},
      {"VenMsg(E0C14753-F9BE-11D2-9A0C-0090273FC14D)", 0, 0},
      {"UartFlowCtrl(None)", 0, 1},
      {"UartFlowCtrl(Hardware)", 0, 1},
      {"UartFlowCtrl(XonXoff)", 0, 1},
      // A flow-control map with both low bits set has no word: it keeps its vendor form.
      {"VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,03000000)", 0, 1},
      {"SAS(0x10,0x0,0x1,SAS,Internal,Direct,0,0x0)", 0, 1},
      {"SAS(0x10,0x0,0x1,SATA,External,Expanded,0x4,0x0)", 0, 1},
      {"SAS(0x10,0x0,0x1,SATA,Internal,Direct,0x1,0x0)", 0, 1},
      {"SAS(0x5000C50012345678,0x1,0x2,NoTopology,0,0,0,0x7)", 0, 1},
      {"SAS(0x10,0x0,0x1,0x83,0,0,0,0x0)", 0, 1},
  };
  Check(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// Nodes too short for their kind print in the generic form, which parses back to them.
TEST_F(RoundTrip, ShortNodesThroughTheGenericForm) {
  const RoundTripCase Cases[] = {
      {"HardwarePath(1,1F)", 0, 0},
      {"HardwarePath(4)", 0, 0},
      {"HardwarePath(6,01F8030000000000)", 0, 0},
      {"AcpiPath(1,D041030A070000)", 0, 0},
      {"AcpiPath(2,D041030A00000000000000006162)", 1, 0},
      {"AcpiPath(3,010203)", 0, 0},
      {"Msg(10,5347C1E0BEF9D2119A0C0090273FC1)", 0, 1},
      {"MediaPath(3,01020304)", 0, 0},
  };
  Check(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// The hardware, ACPI and vendor forms of the lossy table that one node shows.
class HardwareAcpiVendorLossyForm : public PoolTest, public ::testing::WithParamInterface<LossyForm> {};

TEST_P(HardwareAcpiVendorLossyForm, LosesWhatItSays) { onenode::CheckOneNodeForm(GetParam()); }

INSTANTIATE_TEST_SUITE_P(LossyTable, HardwareAcpiVendorLossyForm, ::testing::ValuesIn(onenode::OneNodeForms(true)),
                         onenode::FormName);

// A generic text of a known kind parses to that kind, which prints under its own keyword.
TEST_F(RoundTrip, GenericTextOfKnownKindPrintsUnderItsKeyword) {
  std::vector<uint8_t> Node = ParseText("HardwarePath(1,021F)");
  EXPECT_EQ(PrintNode(Node, 0, 0), "Pci(0x1F,0x2)");
  EXPECT_EQ(ParseText("Pci(0x1F,0x2)"), Node);
}

}  // namespace
