// The printer table against the node-kind list it is generated from: every row in the
// list's order, each pair once, the terminator; and the type-name table's shared keywords.
#include <set>
#include <utility>

#include "devicepath/core/Node.h"
#include "devicepath/parsers/Parsers.h"
#include "tests/devicepath/printers/PrintTestSupport.h"

namespace {

struct ListedKind {
  uint8_t Type;
  uint8_t SubType;
  NodePrinter Printer;
};

const ListedKind KindList[] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, Printer, ...) \
  {Type, SubType, Printer},
#include "devicepath/core/NodeKinds.def"
};
static_assert(sizeof(KindList) / sizeof(KindList[0]) == NodePrinterCount, "a row per printable kind");

TEST(PrinterTable, RowsAreTheKindListInOrderThenTheTerminator) {
  for (int I = 0; I < NodePrinterCount; I++) {
    SCOPED_TRACE(I + 1);
    EXPECT_EQ(NodePrinterTable[I].Type, KindList[I].Type);
    EXPECT_EQ(NodePrinterTable[I].SubType, KindList[I].SubType);
    EXPECT_EQ(NodePrinterTable[I].Printer, KindList[I].Printer);
    EXPECT_NE(NodePrinterTable[I].Printer, nullptr);
  }
  EXPECT_EQ(NodePrinterTable[NodePrinterCount].Type, 0);
  EXPECT_EQ(NodePrinterTable[NodePrinterCount].SubType, 0);
  EXPECT_EQ(NodePrinterTable[NodePrinterCount].Printer, nullptr);
}

// Rows whose place is easy to get wrong: the messaging rows are not in subtype order.
TEST(PrinterTable, KindsWhoseRowIsKnown) {
  const struct {
    int Row;
    uint8_t Type;
    uint8_t SubType;
    NodePrinter Printer;
  } Known[] = {
      {1, 1, 1, PrintPci},     {4, 1, 4, PrintVendor},          {13, 3, 21, PrintFibreEx},
      {19, 3, 4, PrintI1394},  {31, 3, 10, PrintVendor},        {38, 3, 30, PrintBluetoothLe},
      {41, 4, 3, PrintVendor}, {43, 4, 4, PrintFilePath},       {44, 4, 7, PrintFv},
      {48, 5, 1, PrintBbs},    {49, 0x7F, 1, PrintEndInstance},
  };
  for (const auto& K : Known) {
    SCOPED_TRACE(K.Row);
    EXPECT_EQ(NodePrinterTable[K.Row - 1].Type, K.Type);
    EXPECT_EQ(NodePrinterTable[K.Row - 1].SubType, K.SubType);
    EXPECT_EQ(NodePrinterTable[K.Row - 1].Printer, K.Printer);
  }
}

TEST(PrinterTable, EachPairOnceAndNoPrinterForEndOfEntirePath) {
  std::set<std::pair<int, int>> Seen;
  for (const NodePrinterRow* Row = NodePrinterTable; Row->Printer != nullptr; Row++) {
    EXPECT_TRUE(Seen.insert({Row->Type, Row->SubType}).second) << (int)Row->Type << "," << (int)Row->SubType;
  }
  EXPECT_EQ(Seen.size(), (size_t)NodePrinterCount);
  EXPECT_EQ(Seen.count({EndDevicePathType, EndEntireSubType}), 0u);
}

// Every type and subtype, against a scan of the table: pairs whose type shares its
// low bits with a listed type (0x81 and 0x01, 0x0F and 0x7F) are where an index by
// part of the type would go wrong.
TEST(PrinterTable, LookupAgreesWithAScanOfTheTableForEveryPair) {
  int Found = 0;
  for (int Type = 0; Type < 256; Type++) {
    for (int SubType = 0; SubType < 256; SubType++) {
      const NodePrinterRow* Expected = nullptr;
      for (const NodePrinterRow* Row = NodePrinterTable; Row->Printer != nullptr; Row++) {
        if (Row->Type == Type && Row->SubType == SubType) {
          Expected = Row;
        }
      }
      Found += Expected != nullptr;
      ASSERT_EQ(FindNodePrinter((uint8_t)Type, (uint8_t)SubType), Expected) << Type << "," << SubType;
    }
  }
  EXPECT_EQ(Found, NodePrinterCount);
}

TEST(PrinterTable, TypeNamesAreTheKeywordTablesOwnStrings) {
  const struct {
    uint8_t Type;
    const char16_t* Name;
  } Expected[] = {{1, u"HardwarePath"}, {2, u"AcpiPath"}, {3, u"Msg"}, {4, u"MediaPath"}, {5, u"BbsPath"}};
  for (int I = 0; I < 5; I++) {
    SCOPED_TRACE(Narrow(Expected[I].Name));
    const NodeTypeNameRow& Row = NodeTypeNameTable[I];
    EXPECT_EQ(Row.Type, Expected[I].Type);
    std::u16string Name = Expected[I].Name;
    const NodeParserRow* Keyword = FindNodeParser(Name.data(), Name.size());
    ASSERT_NE(Keyword, nullptr);
    EXPECT_EQ(Row.Name, Keyword->Keyword) << "not the same string as the keyword table's";
  }
  EXPECT_EQ(NodeTypeNameTable[5].Type, 0);
  EXPECT_EQ(NodeTypeNameTable[5].Name, nullptr);
}

}  // namespace
