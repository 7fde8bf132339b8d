// Drives keyword parsers through NodeParserTable: exact-size texts, hex results,
// and the case-table runners the family tests share.
#pragma once

#include <memory>
#include <string>

#include "devicepath/Node.h"
#include "devicepath/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "tests/support/TestSupport.h"

namespace keywordparse {

inline const NodeParserRow* FindRow(const std::u16string& Keyword) {
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    if (std::u16string(Row->Keyword) == Keyword) {
      return Row;
    }
  }
  return nullptr;
}

// A writable copy in a heap block of exactly its size, NUL included, so that a
// parser reading past the NUL trips the address sanitizer.
class ExactText {
 public:
  explicit ExactText(const std::u16string& Text) : Data(new CHAR16[Text.size() + 1]) {
    for (size_t I = 0; I < Text.size(); I++) {
      Data[I] = Text[I];
    }
    Data[Text.size()] = 0;
  }
  CHAR16* get() { return Data.get(); }

 private:
  std::unique_ptr<CHAR16[]> Data;
};

// Parses Text with Keyword's table row; the caller frees the node with PoolFree.
inline EFI_DEVICE_PATH_PROTOCOL* Parse(const std::u16string& Keyword, const std::u16string& Text) {
  const NodeParserRow* Row = FindRow(Keyword);
  if (Row == nullptr || Row->Parser == nullptr) {
    ADD_FAILURE() << "no parser for " << Narrow(Keyword);
    return nullptr;
  }
  ExactText Writable(Text);
  return Row->Parser(Writable.get());
}

// The node's bytes as hex, "(null)" for no node; the node is freed.
inline std::string ParseHex(const std::u16string& Keyword, const std::u16string& Text) {
  EFI_DEVICE_PATH_PROTOCOL* Node = Parse(Keyword, Text);
  std::string Hex = NodeHex(Node);
  PoolFree(Node);
  return Hex;
}

struct ParseCase {
  const char16_t* Keyword;
  const char16_t* Text;
  const char* Expected;  // node bytes as hex, null for no node
};

// Expected hex normalised to NodeHex's form; null stands for no node.
inline std::string ExpectedHex(const char* Expected) {
  if (Expected == nullptr) {
    return "(null)";
  }
  std::vector<uint8_t> Bytes = HexBytes(Expected);
  return HexText(Bytes.data(), Bytes.size());
}

inline std::string CaseName(const ParseCase& Case) {
  return Narrow(Case.Keyword) + "(" + Narrow(Case.Text) + ")";
}

template <size_t N>
void ExpectCases(const ParseCase (&Cases)[N]) {
  for (const ParseCase& Case : Cases) {
    EXPECT_EQ(ParseHex(Case.Keyword, Case.Text), ExpectedHex(Case.Expected)) << CaseName(Case);
  }
}

// Each case with each of its allocations failing in turn: either no node, once the
// failure has been handed out, or the expected node; never a leak.
template <size_t N>
void ExpectCasesUnderAllocationFailure(const ParseCase (&Cases)[N]) {
  for (const ParseCase& Case : Cases) {
    std::string Expected = ExpectedHex(Case.Expected);
    SweepAllocationFailures([&] {
      EFI_DEVICE_PATH_PROTOCOL* Node = Parse(Case.Keyword, Case.Text);
      if (Node == nullptr) {
        EXPECT_TRUE(HostPoolFailureHit()) << CaseName(Case);
      } else {
        EXPECT_EQ(NodeHex(Node), Expected) << CaseName(Case);
        PoolFree(Node);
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

}  // namespace keywordparse
