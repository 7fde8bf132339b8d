// The packed word lists that parsers and printers share, read both ways: a word that
// swallowed its value's escape, a value written in the wrong base or a list that ends
// early shows up here as a word or value that does not come back.
#include <string>

#include "devicepath/core/Words.h"
#include "tests/support/TestSupport.h"

namespace {

struct WordRow {
  const char16_t* Word;
  uint16_t Value;
};

struct WordListCase {
  const char* Name;
  const CHAR16* Words;
  std::vector<WordRow> Rows;  // every word of the list, in list order
};
void PrintTo(const WordListCase& Case, std::ostream* Out) { *Out << Case.Name; }

const WordListCase WordListCases[] = {
    {"BbsDeviceType",
     BbsDeviceTypeWords,
     {{u"Floppy", 1}, {u"HD", 2}, {u"CDROM", 3}, {u"PCMCIA", 4}, {u"USB", 5}, {u"Network", 6}}},
    {"Ipv6Origin", Ipv6OriginWords, {{u"Static", 0}, {u"StatelessAutoConfigure", 1}, {u"StatefulAutoConfigure", 2}}},
    {"FlowControl", FlowControlWords, {{u"None", 0}, {u"Hardware", 1}, {u"XonXoff", 2}}},
    {"UartStopBits", UartStopBitsWords, {{u"D", 0}, {u"1", 1}, {u"1.5", 2}, {u"2", 3}}},
};

class WordList : public ::testing::TestWithParam<WordListCase> {};

TEST_P(WordList, EveryWordAndValueReadsBothWays) {
  const WordListCase& Case = GetParam();
  for (const WordRow& Row : Case.Rows) {
    SCOPED_TRACE(Narrow(Row.Word));
    uint16_t Value = 0xBEEF;
    ASSERT_TRUE(FindParamWord(Case.Words, Row.Word, &Value));
    EXPECT_EQ(Value, Row.Value);
    EXPECT_EQ(WordOrNumber(Case.Words, Row.Word), Row.Value);
    const CHAR16* Word = WordOfValue(Case.Words, Row.Value);
    ASSERT_NE(Word, nullptr);
    EXPECT_EQ(std::u16string(Word), std::u16string(Row.Word));
  }
}

TEST_P(WordList, HoldsNoOtherWordOrValue) {
  const WordListCase& Case = GetParam();
  // Walking the list the way the lookups do finds exactly the rows, then its end.
  const CHAR16* W = Case.Words;
  for (const WordRow& Row : Case.Rows) {
    ASSERT_EQ(std::u16string(W), std::u16string(Row.Word));
    W += std::char_traits<char16_t>::length(W) + 1;
    EXPECT_EQ(*W, Row.Value);
    W++;
  }
  EXPECT_EQ(*W, 0) << "the list goes on past its last word";
  EXPECT_EQ(WordOfValue(Case.Words, 7), nullptr);
  EXPECT_EQ(WordOfValue(Case.Words, 0x10000 + Case.Rows[0].Value), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shared, WordList, ::testing::ValuesIn(WordListCases),
                         [](const ::testing::TestParamInfo<WordListCase>& Info) { return Info.param.Name; });

struct NearMissCase {
  const char16_t* Text;
  uint64_t Expected;  // WordOrNumber over the flow-control words
};

// Only whole words match; anything else reads as its number.
const NearMissCase NearMissCases[] = {
    {u"", 0},      {u"Hard", 0},     {u"Hardwares", 0}, {u"hardware", 0},
    {u" None", 0}, {u"XonXoff ", 0}, {u"7", 7},         {u"0x2", 2},
};

TEST(WordOrNumber, OnlyWholeWordsMatch) {
  for (const NearMissCase& Case : NearMissCases) {
    SCOPED_TRACE(Narrow(Case.Text));
    uint16_t Value = 0xBEEF;
    EXPECT_FALSE(FindParamWord(FlowControlWords, Case.Text, &Value));
    EXPECT_EQ(Value, 0xBEEF);
    EXPECT_EQ(WordOrNumber(FlowControlWords, Case.Text), Case.Expected);
  }
}

}  // namespace
