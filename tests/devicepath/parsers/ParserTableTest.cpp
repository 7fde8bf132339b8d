// The keyword table against the keyword list it is generated from: every row in the
// list's order with its parser, each keyword once, the terminator, and the lookup.
#include <set>

#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

struct ListedKeyword {
  const CHAR16* Text;
  NodeParser Parser;
};

const ListedKeyword KeywordList[] = {
#define KEYWORD(Name, Text, Parser, Grammar) {Keyword##Name, Parser},
#include "devicepath/parsers/Keywords.def"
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

}  // namespace
