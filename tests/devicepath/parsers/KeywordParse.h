// Running keyword parsers through NodeParserTable on exactly sized texts, and
// checking tables of (keyword, text, expected node bytes) with every allocation
// failing in turn.
#pragma once

#include <memory>
#include <string>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "tests/support/TestSupport.h"

inline NodeParser ParserOf(const std::u16string& Keyword) {
  const NodeParserRow* Row = FindNodeParser(Keyword.data(), Keyword.size());
  return Row == nullptr ? nullptr : Row->Parser;
}

// The text in a heap block of exactly its size plus the NUL, so that a read past
// the NUL shows under AddressSanitizer.
class ExactText {
 public:
  explicit ExactText(const std::u16string& Text) : Data(new CHAR16[Text.size() + 1]), Size(Text.size()) {
    for (size_t I = 0; I < Size; I++) {
      Data[I] = Text[I];
    }
    Data[Size] = 0;
  }
  CHAR16* get() { return Data.get(); }
  // Every code unit, NULs that the parser wrote included.
  std::u16string Units() const { return std::u16string(Data.get(), Size); }

 private:
  std::unique_ptr<CHAR16[]> Data;
  size_t Size;
};

// The node as hex, "(null)" for none; the node is released.
inline std::string TakeNodeHex(EFI_DEVICE_PATH_PROTOCOL* Node) {
  std::string Hex = NodeHex(Node);
  PoolFree(Node);
  return Hex;
}

// Parses Text with the keyword's parser; optionally hands back the text as the parser left it.
inline std::string ParseKeyword(const std::u16string& Keyword, const std::u16string& Text,
                                std::u16string* TextAfter = nullptr) {
  NodeParser Parser = ParserOf(Keyword);
  if (Parser == nullptr) {
    ADD_FAILURE() << "no row for " << Narrow(Keyword);
    return "(no parser)";
  }
  ExactText Writable(Text);
  std::string Hex = TakeNodeHex(Parser(Writable.get()));
  if (TextAfter != nullptr) {
    *TextAfter = Writable.Units();
  }
  return Hex;
}

struct KeywordCase {
  const char16_t* Keyword;
  const char16_t* Text;
  const char* Expected;  // node bytes as hex; null when the parser returns null
};

inline std::string ExpectedHex(const char* Expected) {
  return Expected == nullptr ? "(null)" : HexText(HexBytes(Expected).data(), HexBytes(Expected).size());
}

// Each case through the table, then with allocation 1, 2, ... failing: a parser
// gives null exactly when a failure was handed out (or the case expects null),
// and holds nothing afterwards.
template <size_t N>
void CheckKeywordCases(const KeywordCase (&Cases)[N]) {
  for (const KeywordCase& Case : Cases) {
    SCOPED_TRACE(Narrow(Case.Keyword) + "(" + Narrow(Case.Text) + ")");
    EXPECT_EQ(ParseKeyword(Case.Keyword, Case.Text), ExpectedHex(Case.Expected));
    NodeParser Parser = ParserOf(Case.Keyword);
    ASSERT_NE(Parser, nullptr);
    SweepAllocationFailures([&] {
      ExactText Writable(Case.Text);
      EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Writable.get());
      if (Node == nullptr) {
        EXPECT_TRUE(HostPoolFailureHit() || Case.Expected == nullptr) << "null without a failed allocation";
      } else {
        EXPECT_FALSE(HostPoolFailureHit()) << "node returned after a failed allocation";
        EXPECT_EQ(TakeNodeHex(Node), ExpectedHex(Case.Expected));
      }
    });
  }
}

// A text of Count copies of Unit.
inline std::u16string Repeat(const std::u16string& Unit, size_t Count) {
  std::u16string Out;
  Out.reserve(Unit.size() * Count);
  for (size_t I = 0; I < Count; I++) {
    Out += Unit;
  }
  return Out;
}
