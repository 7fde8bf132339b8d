// Every keyword's parser on arbitrary parameter text: "Keyword(params" selects the
// row by name, anything else by its first code unit.
#include <cstring>

#include "devicepath/Node.h"
#include "devicepath/Pool.h"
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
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
  EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Param.data());
  if (Node != nullptr) {
    FUZZ_CHECK(NodeLength(Node) >= 4);
    FUZZ_CHECK(HostPoolOwns(Node));
    PoolFree(Node);
  }
  return 0;
}
