// The keyword table, from the keyword list, and its lookup.
#include "devicepath/parsers/Parsers.h"

// alignas the element: the compiler would otherwise start each text of 16 bytes or
// more on a 16-byte boundary and pad the image.
#define KEYWORD(Name, Text, Parser, Grammar) alignas(CHAR16) const CHAR16 Keyword##Name[] = Text;
#include "devicepath/parsers/Keywords.def"

constexpr int KeywordListCount = 0
#define KEYWORD(Name, Text, Parser, Grammar) +1
#include "devicepath/parsers/Keywords.def"
    ;
static_assert(KeywordListCount == NodeParserCount, "the keyword list has a row per keyword");

const NodeParserRow NodeParserTable[NodeParserCount + 1] = {
#define KEYWORD(Name, Text, Parser, Grammar) {Keyword##Name, Parser},
#include "devicepath/parsers/Keywords.def"
    {nullptr, nullptr},
};

const NodeParserRow* FindNodeParser(const CHAR16* Keyword, uint64_t Length) {
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    uint64_t I = 0;
    while (I < Length && Row->Keyword[I] != 0 && Row->Keyword[I] == Keyword[I]) {
      I++;
    }
    if (I == Length && Row->Keyword[I] == 0) {
      return Row;
    }
  }
  return nullptr;
}
