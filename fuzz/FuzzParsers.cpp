// Every keyword's parser on arbitrary parameter text: "Keyword(params" selects the
// row by name, anything else by its first code unit. After an optional pool-failure
// prefix; a refused allocation gives null or the node a parse without one gives.
#include <cstring>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

static int FindKeyword(const std::vector<CHAR16>& Text, size_t* ParamStart) {
  size_t Open = 0;
  while (Open < Text.size() && Text[Open] != u'(') {
    Open++;
  }
  const NodeParserRow* Row = Open < Text.size() ? FindNodeParser(Text.data(), Open) : nullptr;
  if (Row != nullptr) {
    *ParamStart = Open + 1;
    return (int)(Row - NodeParserTable);
  }
  *ParamStart = Text.empty() ? 0 : 1;
  return Text.empty() ? 0 : Text[0] % NodeParserCount;
}

// The parser's node, or null; the parameters are copied first, since a parser cuts them in place.
EFI_DEVICE_PATH_PROTOCOL* Parse(NodeParser Parser, const std::vector<CHAR16>& Param) {
  std::vector<CHAR16> Copy = Param;
  EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Copy.data());
  if (Node != nullptr) {
    FUZZ_CHECK(NodeLength(Node) >= 4);
    FUZZ_CHECK(HostPoolOwns(Node));
  }
  return Node;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  uint8_t FailAt = TakePoolFailure(&Data, &Size);
  std::vector<CHAR16> Text = DecodeText(Data, Size, 70000);
  size_t Start = 0;
  int Row = FindKeyword(Text, &Start);
  std::vector<CHAR16> Param(Text.begin() + (long)Start, Text.end());
  if (!Param.empty() && Param.back() == u')') {
    Param.pop_back();
  }
  Param.push_back(0);
  PoolLeakGuard Guard;
  NodeParser Parser = NodeParserTable[Row].Parser;
  if (Parser == nullptr) {
    return 0;
  }
  PoolFailure Failure(FailAt);
  EFI_DEVICE_PATH_PROTOCOL* Node = Parse(Parser, Param);
  bool Hit = Failure.Disarm();
  EFI_DEVICE_PATH_PROTOCOL* Clean = Parse(Parser, Param);
  if (Node != nullptr) {
    FUZZ_CHECK(Clean != nullptr && NodeLength(Node) == NodeLength(Clean) &&
               std::memcmp(Node, Clean, NodeLength(Node)) == 0);
  } else {
    FUZZ_CHECK(Hit || Clean == nullptr);
  }
  PoolFree(Node);
  PoolFree(Clean);
  return 0;
}
