// The keyword table against the keyword list it is generated from: every row in the
// list's order with its parser, each keyword once, the terminator, and the lookup
// against a plain scan of the table on keywords, near misses and odd texts.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devicepath/parsers/RowParsers.h"
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

struct ListedKeyword {
  const CHAR16* Text;
  NodeParser Parser;
};

#define OWN(Parser, Grammar) Parser
#define FORM(Form) ParseFormNode<NodeForm::Form>
#define FIXED_VENDOR(Form, Guid) ParseFixedVendorRow<NodeForm::Form, &Guid>
#define ACPI_HID(Product) ParseAcpiHidRow<Product>
#define RAM_DISK(Type) ParseRamDiskRow<Type>
#define USB_CLASS(ClassFromText, Class, SubClassFromText, SubClass) \
  ParseUsbClassRow<ClassFromText, Class, SubClassFromText, SubClass>
#define GENERIC(Type) ParseGenericRow<Type>
#define VENDOR(Type, SubType) ParseVendorRow<Type, SubType>
const ListedKeyword KeywordList[] = {
#define KEYWORD(Name, Text, Parser) {Keyword##Name, Parser},
#include "devicepath/core/Keywords.def"
};
static_assert(sizeof(KeywordList) / sizeof(KeywordList[0]) == NodeParserCount, "a row per keyword");

TEST(ParserTable, RowsAreTheKeywordListInOrderThenTheTerminator) {
  for (int I = 0; I < NodeParserCount; I++) {
    SCOPED_TRACE(I + 1);
    EXPECT_EQ(NodeParserTable[I].Keyword, KeywordList[I].Text);
    EXPECT_EQ(NodeParserTable[I].Parser, KeywordList[I].Parser);
    ASSERT_NE(NodeParserTable[I].Keyword, nullptr);
    EXPECT_NE(NodeParserTable[I].Keyword[0], 0) << "an empty keyword";
    EXPECT_NE(NodeParserTable[I].Parser, nullptr);
  }
  EXPECT_EQ(NodeParserTable[NodeParserCount].Keyword, nullptr);
  EXPECT_EQ(NodeParserTable[NodeParserCount].Parser, nullptr);
}

// Rows whose place is easy to get wrong: the order is neither alphabetical nor by node kind.
TEST(ParserTable, KeywordsWhoseRowIsKnown) {
  const struct {
    int Row;
    const char16_t* Keyword;
  } Known[] = {
      {1, u"Path"},  {2, u"HardwarePath"}, {19, u"AcpiAdr"},   {20, u"Msg"}, {42, u"MAC"},  {43, u"IPv4"},
      {45, u"Uart"}, {70, u"BluetoothLE"}, {71, u"MediaPath"}, {85, u"BBS"}, {86, u"Sata"},
  };
  for (const auto& K : Known) {
    EXPECT_EQ(std::u16string(NodeParserTable[K.Row - 1].Keyword), K.Keyword) << "row " << K.Row;
  }
}

TEST(ParserTable, EveryKeywordOnceAndFoundByItsOwnText) {
  std::set<std::u16string> Seen;
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    std::u16string Keyword = Row->Keyword;
    EXPECT_TRUE(Seen.insert(Keyword).second) << Narrow(Keyword) << " twice";
    EXPECT_EQ(FindNodeParser(Keyword.data(), Keyword.size()), Row) << Narrow(Keyword);
  }
  EXPECT_EQ(Seen.size(), (size_t)NodeParserCount);
}

// The row a scan of the table finds: the lookup's index must agree with it.
const NodeParserRow* ScanForKeyword(const std::u16string& Text) {
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    if (std::u16string(Row->Keyword) == Text) {
      return Row;
    }
  }
  return nullptr;
}

// Every keyword cut short, made longer, with one character changed and in other
// case, and texts no keyword is near: what differs from a keyword by one character
// is where a hash that looks at a few characters would go wrong.
std::vector<std::u16string> NearKeywords() {
  std::vector<std::u16string> Texts = {u"",
                                       u"(",
                                       u"P",
                                       u"Pc",
                                       u"PCI",
                                       u"pci",
                                       u"usb",
                                       u"Usb",
                                       u"Hd",
                                       u"hd",
                                       u"Pci\0",
                                       u"Pc\0",
                                       u"\0Pci",
                                       std::u16string(1, u'\0'),
                                       std::u16string(24, u'U'),
                                       std::u16string(300, u'a'),
                                       u"UsbTestAndMeasurementX",
                                       u"UsbTestAndMeasuremen",
                                       u"\u0150ci",
                                       u"P\u0163i"};
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    const std::u16string Keyword = Row->Keyword;
    Texts.push_back(Keyword.substr(0, Keyword.size() - 1));
    Texts.push_back(Keyword.substr(1));
    Texts.push_back(Keyword + u"x");
    Texts.push_back(Keyword + Keyword);
    Texts.push_back(Keyword + std::u16string(1, u'\0'));
    for (size_t I = 0; I < Keyword.size(); I++) {
      for (char16_t Change :
           {(char16_t)(Keyword[I] + 1), (char16_t)(Keyword[I] ^ 0x20), (char16_t)(Keyword[I] | 0x100), (char16_t)0}) {
        std::u16string Text = Keyword;
        Text[I] = Change;
        Texts.push_back(Text);
      }
    }
  }
  return Texts;
}

TEST(ParserTable, LookupAgreesWithAScanOfTheTable) {
  int Found = 0;
  for (const std::u16string& Text : NearKeywords()) {
    const NodeParserRow* Expected = ScanForKeyword(Text);
    Found += Expected != nullptr;
    // In a block of exactly its size, so that a read past the text shows under the sanitizer.
    std::unique_ptr<CHAR16[]> Exact(new CHAR16[Text.size() + 1]);
    std::copy(Text.begin(), Text.end(), Exact.get());
    EXPECT_EQ(FindNodeParser(Exact.get(), Text.size()), Expected) << Narrow(Text) << " (" << Text.size() << ")";
  }
  // Some near misses are keywords of their own: "AcpiEx" is "AcpiExp" cut short.
  EXPECT_GT(Found, 0);
}

TEST(ParserTable, KeywordIsTheGivenLengthOfALongerText) {
  const struct {
    const char16_t* Text;
    uint64_t Length;
    const char16_t* Keyword;  // null: no row
  } Cases[] = {
      {u"PciRoot(0x0)", 7, u"PciRoot"}, {u"PciRoot(0x0)", 3, u"Pci"},   {u"PciRoot(0x0)", 4, nullptr},
      {u"AcpiExp(1)", 6, u"AcpiEx"},    {u"AcpiExp(1)", 7, u"AcpiExp"}, {u"VenHw(x)", 5, u"VenHw"},
      {u"eMMC(0)", 4, u"eMMC"},         {u"Wi-Fi(a)", 5, u"Wi-Fi"},     {u"Wi-Fi(a)", 0, nullptr},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Narrow(Case.Text));
    const NodeParserRow* Row = FindNodeParser(Case.Text, Case.Length);
    if (Case.Keyword == nullptr) {
      EXPECT_EQ(Row, nullptr);
    } else {
      ASSERT_NE(Row, nullptr);
      EXPECT_EQ(std::u16string(Row->Keyword), Case.Keyword);
    }
  }
}

}  // namespace
