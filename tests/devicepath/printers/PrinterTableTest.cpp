// The printer table's rows and order, and the type-name table's shared keywords.
#include <set>
#include <utility>

#include "devicepath/parsers/Parsers.h"
#include "tests/devicepath/printers/PrintTestSupport.h"

namespace {

struct ExpectedRow {
  uint8_t Type;
  uint8_t SubType;
  NodePrinter Printer;
};

const ExpectedRow ExpectedRows[] = {
    {1, 1, PrintPci},           {1, 2, PrintPcCard},        {1, 3, PrintMemoryMapped},
    {1, 4, PrintVendor},        {1, 5, PrintCtrl},          {1, 6, PrintBmc},
    {2, 1, PrintAcpi},          {2, 2, PrintAcpiEx},        {2, 3, PrintAcpiAdr},
    {3, 1, PrintAta},           {3, 2, PrintScsi},          {3, 3, PrintFibre},
    {3, 21, PrintFibreEx},      {3, 22, PrintSasEx},        {3, 23, PrintNvme},
    {3, 25, PrintUfs},          {3, 26, PrintSd},           {3, 29, PrintEmmc},
    {3, 4, PrintI1394},         {3, 5, PrintUsb},           {3, 16, PrintUsbWwid},
    {3, 17, PrintUnit},         {3, 15, PrintUsbClass},     {3, 18, PrintSata},
    {3, 6, PrintI2o},           {3, 11, PrintMac},          {3, 12, PrintIpv4},
    {3, 13, PrintIpv6},         {3, 9, PrintInfiniband},    {3, 14, PrintUart},
    {3, 10, PrintVendor},       {3, 19, PrintIscsi},        {3, 20, PrintVlan},
    {3, 31, PrintDns},          {3, 24, PrintUri},          {3, 27, PrintBluetooth},
    {3, 28, PrintWifi},         {3, 30, PrintBluetoothLe},  {4, 1, PrintHardDrive},
    {4, 2, PrintCdrom},         {4, 3, PrintVendor},        {4, 5, PrintMediaProtocol},
    {4, 4, PrintFilePath},      {4, 7, PrintFv},            {4, 6, PrintFvFile},
    {4, 8, PrintOffset},        {4, 9, PrintRamDisk},       {5, 1, PrintBbs},
    {0x7F, 1, PrintEndInstance},
};
static_assert(sizeof(ExpectedRows) / sizeof(ExpectedRows[0]) == NodePrinterCount, "49 rows");

TEST(PrinterTable, HoldsTheFortyNineRowsInOrderThenTheTerminator) {
  for (int I = 0; I < NodePrinterCount; I++) {
    SCOPED_TRACE(I + 1);
    EXPECT_EQ(NodePrinterTable[I].Type, ExpectedRows[I].Type);
    EXPECT_EQ(NodePrinterTable[I].SubType, ExpectedRows[I].SubType);
    EXPECT_EQ(NodePrinterTable[I].Printer, ExpectedRows[I].Printer);
  }
  EXPECT_EQ(NodePrinterTable[NodePrinterCount].Type, 0);
  EXPECT_EQ(NodePrinterTable[NodePrinterCount].SubType, 0);
  EXPECT_EQ(NodePrinterTable[NodePrinterCount].Printer, nullptr);
}

TEST(PrinterTable, EachPairOnceAndNoPrinterForEndOfEntirePath) {
  std::set<std::pair<int, int>> Seen;
  for (const NodePrinterRow* Row = NodePrinterTable; Row->Printer != nullptr; Row++) {
    EXPECT_TRUE(Seen.insert({Row->Type, Row->SubType}).second) << (int)Row->Type << "," << (int)Row->SubType;
  }
  EXPECT_EQ(Seen.size(), (size_t)NodePrinterCount);
  EXPECT_EQ(Seen.count({0x7F, 0xFF}), 0u);
}

TEST(PrinterTable, TypeNamesAreTheKeywordTablesOwnStrings) {
  const struct {
    uint8_t Type;
    const char* Name;
  } Expected[] = {{1, "HardwarePath"}, {2, "AcpiPath"}, {3, "Msg"}, {4, "MediaPath"}, {5, "BbsPath"}};
  for (int I = 0; I < 5; I++) {
    SCOPED_TRACE(Expected[I].Name);
    const NodeTypeNameRow& Row = NodeTypeNameTable[I];
    EXPECT_EQ(Row.Type, Expected[I].Type);
    ASSERT_NE(Row.Name, nullptr);
    EXPECT_EQ(Narrow(Row.Name), Expected[I].Name);
    const CHAR16* Keyword = nullptr;
    for (int K = 0; K < NodeParserCount; K++) {
      if (std::u16string(NodeParserTable[K].Keyword) == Row.Name) {
        Keyword = NodeParserTable[K].Keyword;
      }
    }
    EXPECT_EQ(Keyword, Row.Name) << "not the same string as the keyword table's";
  }
  EXPECT_EQ(NodeTypeNameTable[5].Type, 0);
  EXPECT_EQ(NodeTypeNameTable[5].Name, nullptr);
}

}  // namespace
