// The node-kind list's columns against what the printers and parsers really do, and
// the two table lookups.
#include <string>
#include <vector>

#include "devicepath/core/NodeLayouts.h"
#include "devicepath/parsers/Parsers.h"
#include "tests/devicepath/printers/PrintTestSupport.h"

namespace {

using printtest::PrintBytes;

struct KindRow {
  const char* Name;
  uint8_t Type;
  uint8_t SubType;
  uint16_t PrintLength;
  NodePrinter Printer;
  const CHAR16* Keyword;
};

const KindRow KindRows[] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, Printer, Keyword, ...) \
  {#Name, Type, SubType, (uint16_t)(PrintLength), Printer, Keyword},
#include "devicepath/core/NodeKinds.def"
};

std::vector<uint8_t> ZeroNode(const KindRow& Kind, uint16_t Length) {
  std::vector<uint8_t> Node(Length, 0);
  Node[0] = Kind.Type;
  Node[1] = Kind.SubType;
  Node[2] = (uint8_t)Length;
  Node[3] = (uint8_t)(Length >> 8);
  return Node;
}

void PrintGeneric(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t, uint8_t) {
  PrintGenericNode(Buffer, Node);
}

class NodeKinds : public PoolTest {};

// Below its PrintLength a kind prints in the generic form; from it on, in its own.
TEST_F(NodeKinds, PrintLengthIsWhereTheGenericFormStops) {
  for (const KindRow& Kind : KindRows) {
    SCOPED_TRACE(Kind.Name);
    ASSERT_GE(Kind.PrintLength, 4);
    for (uint16_t Length = 4; Length < Kind.PrintLength; Length++) {
      std::vector<uint8_t> Node = ZeroNode(Kind, Length);
      EXPECT_EQ(PrintBytes(Kind.Printer, Node), PrintBytes(PrintGeneric, Node)) << "Length " << Length;
    }
    std::vector<uint8_t> Node = ZeroNode(Kind, Kind.PrintLength);
    EXPECT_NE(PrintBytes(Kind.Printer, Node), PrintBytes(PrintGeneric, Node)) << "Length " << Kind.PrintLength;
  }
}

// A kind's keyword builds a node of that kind (a few keywords need a parameter).
TEST_F(NodeKinds, KeywordBuildsTheKind) {
  int WithKeyword = 0;
  for (const KindRow& Kind : KindRows) {
    SCOPED_TRACE(Kind.Name);
    if (Kind.Keyword == nullptr) {
      // Only the kinds no keyword builds: a file path is a bare name, and the end of
      // an instance is the ',' between two.
      EXPECT_TRUE(std::string(Kind.Name) == "FilePath" || std::string(Kind.Name) == "EndInstance");
      continue;
    }
    WithKeyword++;
    std::u16string Keyword = Kind.Keyword;
    const NodeParserRow* Row = FindNodeParser(Keyword.data(), Keyword.size());
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->Keyword, Kind.Keyword) << "the keyword text is the table's own";
    std::u16string Parameters = Keyword == u"Dns" ? u"1.2.3.4" : u"";
    Parameters.push_back(0);
    EFI_DEVICE_PATH_PROTOCOL* Node = Row->Parser(Parameters.data());
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->Type, Kind.Type);
    EXPECT_EQ(Node->SubType, Kind.SubType);
    PoolFree(Node);
  }
  EXPECT_EQ(WithKeyword, NodePrinterCount - 2);
}

TEST_F(NodeKinds, FindNodeParserMatchesWholeKeywordsOnly) {
  struct Case {
    std::u16string Text;
    uint64_t Length;
    const CHAR16* Expected;
  };
  const Case Cases[] = {
      {u"Pci", 3, KeywordPci},
      {u"Pci(0,0)", 3, KeywordPci},  // the keyword need not end with a NUL
      {u"PciRoot", 7, KeywordPciRoot},
      {u"PciRoot", 3, KeywordPci},  // a prefix of a longer keyword
      {u"Pc", 2, nullptr},          // a prefix of a keyword
      {u"Pcix", 4, nullptr},
      {u"pci", 3, nullptr},  // keywords are case-sensitive
      {u"Wi-Fi", 5, KeywordWifi},
      {u"Sata", 4, KeywordSata},  // the last row
      {u"Path", 4, KeywordPath},  // the first row
      {u"", 0, nullptr},
  };
  for (const Case& C : Cases) {
    const NodeParserRow* Row = FindNodeParser(C.Text.data(), C.Length);
    if (C.Expected == nullptr) {
      EXPECT_EQ(Row, nullptr) << Narrow(C.Text) << " " << C.Length;
    } else {
      ASSERT_NE(Row, nullptr) << Narrow(C.Text) << " " << C.Length;
      EXPECT_EQ(Row->Keyword, C.Expected) << Narrow(C.Text) << " " << C.Length;
    }
  }
}

TEST_F(NodeKinds, FindNodePrinterFindsEveryRowAndNothingElse) {
  for (const NodePrinterRow* Row = NodePrinterTable; Row->Printer != nullptr; Row++) {
    EXPECT_EQ(FindNodePrinter(Row->Type, Row->SubType), Row);
  }
  EXPECT_EQ(FindNodePrinter(EndDevicePathType, EndEntireSubType), nullptr) << "the end of the path prints nothing";
  EXPECT_EQ(FindNodePrinter(MessagingDevicePathType, 7), nullptr) << "a subtype no kind has";
  EXPECT_EQ(FindNodePrinter(0, 0), nullptr) << "the terminator is not a row";
  EXPECT_EQ(FindNodePrinter(6, 1), nullptr) << "a type no kind has";
}

}  // namespace
