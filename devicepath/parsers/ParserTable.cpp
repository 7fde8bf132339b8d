// The keyword table and the keyword texts, from the keyword list, and the table's
// lookup through a perfect hash of the same list.
#include "devicepath/core/Bytes.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/RowParsers.h"

// alignas the element: the compiler would otherwise start each text of 16 bytes or
// more on a 16-byte boundary and pad the image.
#define KEYWORD(Name, Text, Parser) alignas(CHAR16) const CHAR16 Keyword##Name[] = Text;
#include "devicepath/core/Keywords.def"

// Each row's parser: its own, or the instance of a template over the row.
#define OWN(Parser, Grammar) Parser
#define FORM(Form) ParseFormNode<NodeForm::Form>
#define FIXED_VENDOR(Form, Guid) ParseFixedVendorRow<NodeForm::Form, &Guid>
#define ACPI_HID(Product) ParseAcpiHidRow<Product>
#define RAM_DISK(Type) ParseRamDiskRow<Type>
#define USB_CLASS(ClassFromText, Class, SubClassFromText, SubClass) \
  ParseUsbClassRow<ClassFromText, Class, SubClassFromText, SubClass>
#define GENERIC(Type) ParseGenericRow<Type>
#define VENDOR(Type, SubType) ParseVendorRow<Type, SubType>
const NodeParserRow NodeParserTable[NodeParserCount + 1] = {
#define KEYWORD(Name, Text, Parser) {Keyword##Name, Parser},
#include "devicepath/core/Keywords.def"
    {nullptr, nullptr},
};
#undef OWN
#undef FORM
#undef FIXED_VENDOR
#undef ACPI_HID
#undef RAM_DISK
#undef USB_CLASS
#undef GENERIC
#undef VENDOR

namespace {

// The keywords as constants the compiler can read while it builds the index; only
// the index is kept.
constexpr const CHAR16* KeywordTexts[NodeParserCount] = {
#define KEYWORD(Name, Text, Parser) Text,
#include "devicepath/core/Keywords.def"
};

constexpr uint64_t TextLength(const CHAR16* Text) {
  uint64_t N = 0;
  while (Text[N] != 0) {
    N++;
  }
  return N;
}

constexpr uint64_t KeywordLength(bool Longest) {
  uint64_t Found = TextLength(KeywordTexts[0]);
  for (const CHAR16* Text : KeywordTexts) {
    uint64_t N = TextLength(Text);
    Found = (Longest ? N > Found : N < Found) ? N : Found;
  }
  return Found;
}
constexpr uint64_t ShortestKeyword = KeywordLength(false);
constexpr uint64_t LongestKeyword = KeywordLength(true);
static_assert(ShortestKeyword >= 1 && LongestKeyword < 256, "a keyword's length fits the hash key's top byte");

// The hash: a keyword's first, middle and last characters and its length, which tell
// every keyword apart, mixed by one multiplication. Its top bits choose a bucket whose
// displacement moves the bucket's keywords to slots no other keyword takes, so a
// lookup reads one slot and compares one keyword.
constexpr uint32_t KeywordSlots = 128;
constexpr uint32_t KeywordBuckets = 32;
constexpr uint8_t NoKeyword = 0xFF;
static_assert(NodeParserCount < KeywordSlots && NodeParserCount < NoKeyword, "every keyword has a slot and a row byte");

constexpr uint32_t KeywordHash(const CHAR16* Keyword, uint64_t Length, uint32_t Multiplier) {
  uint32_t Key = ((uint32_t)Keyword[0] | (uint32_t)Keyword[Length / 2] << 8 | (uint32_t)Keyword[Length - 1] << 16) +
                 ((uint32_t)Length << 24);
  return Key * Multiplier;
}
constexpr uint32_t HashBucket(uint32_t Hash) { return Hash >> 27; }
constexpr uint32_t HashSlot(uint32_t Hash, uint8_t Displacement) { return ((Hash >> 8) + Displacement) % KeywordSlots; }
static_assert(KeywordBuckets == 1u << (32 - 27), "the top five bits choose the bucket");

struct KeywordIndex {
  uint32_t Multiplier;  // 0 when no index was found
  uint8_t Displacement[KeywordBuckets];
  uint8_t Row[KeywordSlots];
  uint8_t Length[NodeParserCount];  // each row's keyword's characters
};

// The index for one multiplier, the largest buckets placed first; Multiplier 0 when
// two keywords of a bucket want one slot or a bucket finds no room.
constexpr KeywordIndex BuildKeywordIndex(uint32_t Multiplier) {
  KeywordIndex Index = {};
  for (uint8_t& Row : Index.Row) {
    Row = NoKeyword;
  }
  uint32_t Hash[NodeParserCount] = {};
  // The keywords by bucket: those of bucket B are Members[First[B]] to Members[First[B + 1] - 1].
  uint32_t First[KeywordBuckets + 1] = {};
  uint8_t Members[NodeParserCount] = {};
  for (int K = 0; K < NodeParserCount; K++) {
    Hash[K] = KeywordHash(KeywordTexts[K], TextLength(KeywordTexts[K]), Multiplier);
    First[HashBucket(Hash[K]) + 1]++;
  }
  for (uint32_t B = 0; B < KeywordBuckets; B++) {
    First[B + 1] += First[B];
  }
  uint32_t Filled[KeywordBuckets] = {};
  for (int K = 0; K < NodeParserCount; K++) {
    uint32_t B = HashBucket(Hash[K]);
    Members[First[B] + Filled[B]++] = (uint8_t)K;
  }
  for (uint32_t Size = NodeParserCount; Size > 0; Size--) {
    for (uint32_t B = 0; B < KeywordBuckets; B++) {
      if (First[B + 1] - First[B] != Size) {
        continue;
      }
      for (uint32_t I = First[B]; I < First[B + 1]; I++) {
        for (uint32_t J = First[B]; J < I; J++) {
          if (HashSlot(Hash[Members[I]], 0) == HashSlot(Hash[Members[J]], 0)) {
            return KeywordIndex{};
          }
        }
      }
      uint32_t Displacement = 0;
      for (; Displacement < KeywordSlots; Displacement++) {
        bool Free = true;
        for (uint32_t I = First[B]; I < First[B + 1] && Free; I++) {
          Free = Index.Row[HashSlot(Hash[Members[I]], (uint8_t)Displacement)] == NoKeyword;
        }
        if (Free) {
          break;
        }
      }
      if (Displacement == KeywordSlots) {
        return KeywordIndex{};
      }
      for (uint32_t I = First[B]; I < First[B + 1]; I++) {
        Index.Row[HashSlot(Hash[Members[I]], (uint8_t)Displacement)] = Members[I];
      }
      Index.Displacement[B] = (uint8_t)Displacement;
    }
  }
  for (int K = 0; K < NodeParserCount; K++) {
    Index.Length[K] = (uint8_t)TextLength(KeywordTexts[K]);
  }
  Index.Multiplier = Multiplier;
  return Index;
}

// The first of a run of odd multipliers that gives an index.
constexpr KeywordIndex FindKeywordIndex() {
  for (uint32_t Try = 1; Try < 64; Try++) {
    KeywordIndex Index = BuildKeywordIndex(Try * 0x9E3779B1u | 1);
    if (Index.Multiplier != 0) {
      return Index;
    }
  }
  return KeywordIndex{};
}

constexpr KeywordIndex KeywordLookup = FindKeywordIndex();
static_assert(KeywordLookup.Multiplier != 0, "no multiplier keeps the keywords apart: widen the search");

}  // namespace

#if DP_FOR_SIZE
// The images scan the table instead: the index does not fit the protocols image,
// and firmware reads a path's few keywords, not thousands of paths.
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
#else
const NodeParserRow* FindNodeParser(const CHAR16* Keyword, uint64_t Length) {
  if (Length - ShortestKeyword > LongestKeyword - ShortestKeyword) {
    return nullptr;
  }
  uint32_t Hash = KeywordHash(Keyword, Length, KeywordLookup.Multiplier);
  uint8_t Row = KeywordLookup.Row[HashSlot(Hash, KeywordLookup.Displacement[HashBucket(Hash)])];
  if (Row == NoKeyword) {
    return nullptr;
  }
  if (KeywordLookup.Length[Row] != Length) {
    return nullptr;
  }
  // Compared a word at a time, the last word ending at the end.
  const uint8_t* A = (const uint8_t*)NodeParserTable[Row].Keyword;
  const uint8_t* B = (const uint8_t*)Keyword;
  const uint64_t Bytes = Length * sizeof(CHAR16);
  bool Same;
  if (Bytes >= 8) {
    for (uint64_t I = 0; I + 8 < Bytes; I += 8) {
      if (ReadU64(A + I) != ReadU64(B + I)) {
        return nullptr;
      }
    }
    Same = ReadU64(A + Bytes - 8) == ReadU64(B + Bytes - 8);
  } else if (Bytes >= 4) {
    Same = ReadU32(A) == ReadU32(B) && ReadU32(A + Bytes - 4) == ReadU32(B + Bytes - 4);
  } else {
    Same = ReadU16(A) == ReadU16(B);
  }
  return Same ? &NodeParserTable[Row] : nullptr;
}
#endif
