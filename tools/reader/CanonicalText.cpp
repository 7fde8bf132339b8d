// The canonical check of a path text without the path's printed text: the node walk of
// DevicePathToText, each node matched against the text at a cursor.
#include "tools/reader/CanonicalText.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "devicepath/core/Bytes.h"
#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/NodeRecipes.h"
#include "devicepath/core/NodeTable.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Words.h"
#include "devicepath/printers/PrintedNames.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"
#include "print/HexText.h"

namespace {

// ---------------------------------------------------------------------------------
// The look of the text.

template <typename Unit>
bool IsTrimmed(Unit C) {
  return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

template <typename Unit>
bool FileAt(const Unit* Text, size_t Count, size_t At) {
  static const char File[] = "File(";
  static const char FvVol[] = "FvVol(";
  if (Text[At] != 'F' || At + 5 > Count) {
    return false;
  }
  bool Same = true;
  for (size_t I = 1; I < 5; I++) {
    Same = Same && Text[At + I] == (Unit)File[I];
  }
  if (Same || At + 6 > Count) {
    return Same;
  }
  Same = true;
  for (size_t I = 1; I < 6; I++) {
    Same = Same && Text[At + I] == (Unit)FvVol[I];
  }
  return Same;
}

// Whether the character at At, and the one after it, leave the text to the strict
// reading: a blank, or a ',' or '/' before ',' or "File(" or "FvVol(" ('/' before ','
// is no path: the library refuses it before it would count).
template <typename Unit>
bool LooksAt(const Unit* Text, size_t Count, size_t At) {
  Unit C = Text[At];
  return IsTrimmed(C) || ((C == ',' || C == '/') && At + 1 < Count &&
                          ((C == ',' && Text[At + 1] == ',') || FileAt(Text, Count, At + 1)));
}

// The look at the text's ends: an entry line's first letters, a ',' first or last,
// "File(" or "FvVol(" first.
bool EndsLeftToStrictReading(const char16_t* Text, size_t Count) {
  if (Count >= 2 && ((Text[0] == u'B' && Text[1] == u'o') || (Text[0] == u'D' && Text[1] == u'r') ||
                     (Text[0] == u'S' && Text[1] == u'y') || (Text[0] == u'P' && Text[1] == u'l'))) {
    return true;
  }
  return Count != 0 && (Text[0] == u',' || Text[Count - 1] == u',' || FileAt(Text, Count, 0));
}

// Sixteen bytes or eight units at a time, each beside the one after it, the last block
// laid over the one before it: only a block where a lane may look so is looked at one
// character at a time. Blanks are looked for as every value up to ' ' compared
// signed, so that a NUL, a byte past ASCII or a unit from U+8000 is looked at too.
typedef int8_t Bytes16 __attribute__((vector_size(16)));
typedef uint8_t UnsignedBytes16 __attribute__((vector_size(16)));
typedef int16_t Units8 __attribute__((vector_size(16)));

template <typename Vector>
Vector LoadVector(const void* At) {
  Vector Out;
  std::memcpy(&Out, At, sizeof(Out));
  return Out;
}

template <typename Vector>
bool AnyLane(Vector Lanes) {
#if defined(__SSE2__)
  return _mm_movemask_epi8((__m128i)Lanes) != 0;
#else
  uint64_t Halves[2];
  static_assert(sizeof(Lanes) == sizeof(Halves), "a vector of 16 bytes");
  std::memcpy(Halves, &Lanes, sizeof(Halves));
  return (Halves[0] | Halves[1]) != 0;
#endif
}

// A blank, a line end, or any value up to ' ' compared signed: a NUL, a byte past
// ASCII or a unit from U+8000 as well, each then looked at alone.
template <typename Vector>
Vector MayBeBlank(Vector Here) {
  return (Vector)(Here <= 0x20);
}

// A ',' or '/' before a ',' or 'F': LooksAt's second half, looked at alone.
Units8 MayBeSeparated(Units8 Here, Units8 Next) {
  Units8 Comma = (Units8)(Here == 0x2C);
  return (Comma & (Units8)(Next == 0x2C)) | ((Comma | (Units8)(Here == 0x2F)) & (Units8)(Next == 0x46));
}

// The blocks of Lanes units from From to To, the last laid over the one before it,
// or none when there are fewer than Lanes: Look(Block) for each until it answers true.
template <size_t Lanes, typename LookAtBlock>
bool AnyBlock(size_t From, size_t To, LookAtBlock Look) {
  if (To - From < Lanes) {
    return false;
  }
  for (size_t I = From;; I += Lanes) {
    if (I + Lanes > To) {
      I = To - Lanes;
    }
    if (Look(I)) {
      return true;
    }
    if (I + Lanes == To) {
      return false;
    }
  }
}

}  // namespace

bool LooksLeftToStrictReading(const char16_t* Text, size_t Count) {
  if (EndsLeftToStrictReading(Text, Count)) {
    return true;
  }
  auto Blank = [&](size_t From, size_t To) {
    for (size_t J = From; J < To; J++) {
      if (IsTrimmed(Text[J])) {
        return true;
      }
    }
    return false;
  };
  constexpr size_t Lanes = 8;
  if (Count < Lanes) {
    return Blank(0, Count);
  }
  return AnyBlock<Lanes>(
      0, Count, [&](size_t I) { return AnyLane(MayBeBlank(LoadVector<Units8>(Text + I))) && Blank(I, I + Lanes); });
}

bool SeparatorsLeftToStrictReading(const char16_t* Text, size_t Count) {
  for (size_t I = 0; I < Count; I++) {
    if (LooksAt(Text, Count, I)) {
      return true;
    }
  }
  return false;
}

bool WidenAscii(const char* Text, size_t Length, char16_t* Out, bool* LeftToStrict) {
  const unsigned char* Bytes = (const unsigned char*)Text;
  // Each byte alone: false for one past ASCII or NUL.
  bool Blank = false;
  auto Widen = [&](size_t From, size_t To) {
    for (size_t J = From; J < To; J++) {
      if (Bytes[J] - 1u >= 0x7Fu) {
        return false;
      }
      Out[J] = Bytes[J];
      Blank = Blank || IsTrimmed(Bytes[J]);
    }
    return true;
  };
  constexpr size_t Lanes = 16;
  bool Plain = true;
  if (Length < Lanes) {
    Plain = Widen(0, Length);
  } else {
    AnyBlock<Lanes>(0, Length, [&](size_t I) {
      UnsignedBytes16 Here = LoadVector<UnsignedBytes16>(Bytes + I);
      UnsignedBytes16 Zero = {};
      UnsignedBytes16 Low = __builtin_shufflevector(Here, Zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      UnsignedBytes16 High =
          __builtin_shufflevector(Here, Zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
      std::memcpy(Out + I, &Low, sizeof(Low));
      std::memcpy(Out + I + Lanes / 2, &High, sizeof(High));
      Plain = !AnyLane(MayBeBlank((Bytes16)Here)) || Widen(I, I + Lanes);
      return !Plain;
    });
  }
  if (!Plain) {
    return false;
  }
  Out[Length] = 0;
  *LeftToStrict = Blank || EndsLeftToStrictReading(Out, Length);
  return true;
}

namespace {

// ---------------------------------------------------------------------------------
// Matching a node's text at the cursor. Every character matched is one a printer
// writes, never NUL, so the text's own NUL stops a match that looks one character at a
// time; a match of a run of characters first checks that the text holds that many.

struct Cursor {
  const char16_t* At;
  const char16_t* End;    // Text + Count, where the NUL is
  const char16_t* Begin;  // Text
};

// The look LooksLeftToStrictReading leaves to the match, at the characters of a field
// that printers fill with text of its own (a file name, a URI) or of a node printed to
// be matched, and at the one before them: a ',' before another, or a ',' or '/' before
// "File(" or "FvVol(". Every other field a printer writes holds none, nor starts with
// ',' or "File(" (numbers, words, GUIDs, each after '(' or ','); the separators between
// nodes are looked at where they are matched.
bool FieldLooks(const Cursor* C, const char16_t* From, const char16_t* To) {
  const char16_t* Text = C->Begin;
  size_t Count = (size_t)(C->End - Text);
  size_t First = (size_t)(From - Text) - (From > Text);
  size_t Last = (size_t)(To - Text);
  auto Look = [&](size_t One, size_t Past) {
    for (size_t J = One; J < Past; J++) {
      if (LooksAt(Text, Count, J)) {
        return true;
      }
    }
    return false;
  };
  // Blocks of eight each beside the eight after them, which the text's NUL closes.
  constexpr size_t Lanes = 8;
  if (Last - First < Lanes) {
    return Look(First, Last);
  }
  return AnyBlock<Lanes>(First, Last, [&](size_t I) {
    return AnyLane(MayBeSeparated(LoadVector<Units8>(Text + I), LoadVector<Units8>(Text + I + 1))) &&
           Look(I, I + Lanes);
  });
}

bool Room(const Cursor* C, size_t Count) { return (size_t)(C->End - C->At) >= Count; }

bool Char(Cursor* C, char16_t Want) {
  if (*C->At != Want) {
    return false;
  }
  C->At++;
  return true;
}

uint64_t LoadFour(const char16_t* At) {
  uint64_t Four;
  std::memcpy(&Four, At, sizeof(Four));
  return Four;
}

// Count units (one at least) alike, four at a time, the last four laid over the ones
// before them.
bool SameUnits(const char16_t* One, const CHAR16* Other, size_t Count) {
  if (Count < 4) {
    bool Same = One[0] == Other[0];
    for (size_t I = 1; I < Count; I++) {
      Same = Same && One[I] == Other[I];
    }
    return Same;
  }
  uint64_t Differ = 0;
  for (size_t I = 0; I + 4 < Count; I += 4) {
    Differ |= LoadFour(One + I) ^ LoadFour(Other + I);
  }
  return (Differ | (LoadFour(One + Count - 4) ^ LoadFour(Other + Count - 4))) == 0;
}

// A text of Count units known where the matcher is written.
template <size_t Size>
bool Literal(Cursor* C, const char16_t (&Want)[Size]) {
  constexpr size_t Count = Size - 1;
  if (!Room(C, Count) || std::memcmp(C->At, Want, Count * sizeof(char16_t)) != 0) {
    return false;
  }
  C->At += Count;
  return true;
}

// A text up to its NUL.
bool Word(Cursor* C, const CHAR16* Want) {
  const char16_t* At = C->At;
  for (; *Want != 0; Want++, At++) {
    if (*At != *Want) {
      return false;
    }
  }
  C->At = At;
  return true;
}

// A text a printer's helper rendered, End its NUL.
bool Rendered(Cursor* C, const CHAR16* Text, const CHAR16* End) {
  size_t Count = (size_t)(End - Text);
  if (Count == 0) {
    return true;
  }
  if (!Room(C, Count) || !SameUnits(C->At, Text, Count)) {
    return false;
  }
  C->At += Count;
  return true;
}

uint32_t LoadTwo(const char16_t* At) {
  uint32_t Two;
  std::memcpy(&Two, At, sizeof(Two));
  return Two;
}

// Each byte's two digits as two units, the first in the low half.
struct HexPairTable {
  uint32_t Of[256];
};
constexpr HexPairTable MakeHexPairs() {
  HexPairTable Table = {};
  for (uint32_t B = 0; B < 256; B++) {
    Table.Of[B] = (uint32_t)DigitChars[B >> 4] | (uint32_t)DigitChars[B & 0xF] << 16;
  }
  return Table;
}
constexpr HexPairTable HexPairs = MakeHexPairs();

// PutHex's text: upper-case digits, at least MinDigits (at most 16) of them, compared
// two at a time from the first.
bool HexDigits(Cursor* C, uint64_t Value, uint32_t MinDigits) {
  uint32_t Digits = (67 - __builtin_clzll(Value | 1)) / 4;
  if (Digits < MinDigits) {
    Digits = MinDigits;
  }
  if (!Room(C, Digits)) {
    return false;
  }
  const char16_t* At = C->At;
  uint32_t Differ = 0;
  uint32_t Left = Digits;
  if (Left % 2 != 0) {
    Left--;
    Differ = *At++ ^ (uint32_t)DigitChars[(Value >> (4 * Left)) & 0xF];
  }
  while (Left != 0) {
    Left -= 2;
    Differ |= LoadTwo(At) ^ HexPairs.Of[(Value >> (4 * Left)) & 0xFF];
    At += 2;
  }
  C->At = At;
  return Differ == 0;
}

constexpr uint64_t HexPrefix = u'0' | (uint64_t)u'x' << 16;

[[gnu::noinline]] bool LongHexValue(Cursor* C, uint64_t Value) {
  if (!Room(C, 2) || LoadTwo(C->At) != (uint32_t)HexPrefix) {
    return false;
  }
  C->At += 2;
  return HexDigits(C, Value, 1);
}

// PutHexValue's text, "0x%x": a value below 0x100, the usual one, in one compare of
// four units (the text's NUL stands after a shorter one), in line.
[[gnu::always_inline]] inline bool HexValue(Cursor* C, uint64_t Value) {
  constexpr uint64_t Prefix = HexPrefix;
  if (Value < 0x100) {
    bool One = Value < 0x10;
    if (!Room(C, One ? 3 : 4)) {
      return false;
    }
    uint64_t Want = Prefix | (uint64_t)(One ? (uint32_t)DigitChars[Value] : HexPairs.Of[Value]) << 32;
    uint64_t Mask = One ? 0xFFFFFFFFFFFFull : ~0ull;
    if (((LoadFour(C->At) ^ Want) & Mask) != 0) {
      return false;
    }
    C->At += One ? 3 : 4;
    return true;
  }
  return LongHexValue(C, Value);
}

bool Decimal(Cursor* C, int64_t Value) {
  if ((uint64_t)Value < 10) {
    return Char(C, (char16_t)(u'0' + Value));
  }
  CHAR16 Text[24];
  return Rendered(C, Text, PutDecimal(Text, Value));
}

// PutHexBytes's text: two digits a byte, as the bytes are stored.
bool HexBytes(Cursor* C, const uint8_t* Bytes, uint32_t Count) {
  if (!Room(C, 2 * (size_t)Count)) {
    return false;
  }
  uint32_t Differ = 0;
  for (uint32_t I = 0; I < Count; I++) {
    Differ |= LoadTwo(C->At + 2 * I) ^ HexPairs.Of[Bytes[I]];
  }
  C->At += 2 * Count;
  return Differ == 0;
}

// The GUID's text: where each stored byte's digits stand in it, and its dashes.
constexpr uint8_t GuidDigitsAt[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
constexpr bool GuidDigitsAsPrinted() {
  size_t At = 0;
  for (uint8_t Index : GuidTextOrder) {
    if (Index != GuidDash && GuidDigitsAt[Index] != At) {
      return false;
    }
    At += Index == GuidDash ? 1 : 2;
  }
  return At == GuidTextSize - 1;
}
static_assert(GuidDigitsAsPrinted(), "the digits where PutGuidText writes them");

bool GuidText(Cursor* C, const uint8_t* Guid) {
  if (!Room(C, GuidTextSize - 1)) {
    return false;
  }
  const char16_t* At = C->At;
  uint32_t Differ =
      (At[8] ^ (uint32_t)u'-') | (At[13] ^ (uint32_t)u'-') | (At[18] ^ (uint32_t)u'-') | (At[23] ^ (uint32_t)u'-');
#pragma GCC unroll 16
  for (int I = 0; I < 16; I++) {
    Differ |= LoadTwo(At + GuidDigitsAt[I]) ^ HexPairs.Of[Guid[I]];
  }
  C->At = At + GuidTextSize - 1;
  return Differ == 0;
}

// The same a unit at a time: each compared, and passed unless it is the text's NUL,
// which nothing passes.
bool ShortIpv4Text(Cursor* C, const uint8_t* Address) {
  const char16_t* At = C->At;
  uint32_t Differ = 0;
  auto Unit = [&](uint32_t Want) {
    Differ |= *At ^ Want;
    At += *At != 0;
  };
  for (int I = 0; I < 4; I++) {
    uint32_t V = Address[I];
    if (I != 0) {
      Unit(u'.');
    }
    if (V >= 100) {
      Unit(u'0' + V / 100);
    }
    if (V >= 10) {
      Unit(u'0' + V / 10 % 10);
    }
    Unit(u'0' + V % 10);
  }
  if (Differ != 0) {
    return false;
  }
  C->At = At;
  return true;
}

// Each byte's decimal digits, up to three units in the low bits, and how many.
struct DecimalByteTable {
  uint64_t Units[256];
  uint8_t Count[256];
};
constexpr DecimalByteTable MakeDecimalBytes() {
  DecimalByteTable Table = {};
  for (uint32_t V = 0; V < 256; V++) {
    uint64_t Units = 0;
    uint8_t Count = 0;
    if (V >= 100) {
      Units |= (uint64_t)(u'0' + V / 100) << (16 * Count++);
    }
    if (V >= 10) {
      Units |= (uint64_t)(u'0' + V / 10 % 10) << (16 * Count++);
    }
    Units |= (uint64_t)(u'0' + V % 10) << (16 * Count++);
    Table.Units[V] = Units;
    Table.Count[V] = Count;
  }
  return Table;
}
constexpr DecimalByteTable DecimalBytes = MakeDecimalBytes();

// PutIpv4Text's text: each byte's decimal digits, joined by '.'; four units compared at
// a time where the text holds the longest address and one more after it.
bool Ipv4Text(Cursor* C, const uint8_t* Address) {
  if (Room(C, Ipv4TextSize)) {
    const char16_t* At = C->At;
    uint64_t Differ = 0;
    for (int I = 0; I < 4; I++) {
      uint32_t V = Address[I];
      uint32_t Count = DecimalBytes.Count[V];
      // The byte's digits and the '.' after them (but the last's).
      uint64_t Want = DecimalBytes.Units[V] | (I != 3 ? (uint64_t)u'.' << (16 * Count) : 0);
      uint32_t Units = Count + (I != 3);
      Differ |= (LoadFour(At) ^ Want) & (~0ull >> (64 - 16 * Units));
      At += Units;
    }
    if (Differ != 0) {
      return false;
    }
    C->At = At;
    return true;
  }
  return ShortIpv4Text(C, Address);
}

bool Ipv6Text(Cursor* C, const uint8_t* Address) {
  if (!Room(C, Ipv6TextSize - 1)) {
    return false;
  }
  const char16_t* At = C->At;
  uint32_t Differ = 0;
  for (int I = 0; I < 16; I += 2) {
    if (I != 0) {
      Differ |= *At++ ^ (uint32_t)u':';
    }
    Differ |= (LoadTwo(At) ^ HexPairs.Of[Address[I]]) | (LoadTwo(At + 2) ^ HexPairs.Of[Address[I + 1]]);
    At += 4;
  }
  C->At = At;
  return Differ == 0;
}

// Count bytes of an 8-bit string as the units they widen to, as AppendAsciiChars
// writes them.
bool NarrowChars(Cursor* C, const uint8_t* Bytes, uint64_t Count) {
  if (!Room(C, Count)) {
    return false;
  }
  uint32_t Differ = 0;
  for (uint64_t I = 0; I < Count; I++) {
    Differ |= C->At[I] ^ (uint32_t)Bytes[I];
  }
  C->At += Count;
  return Differ == 0;
}

// Whether the 8-bit string is ASCII, which the engine's "%a" is trusted to widen as
// AppendAsciiChars does.
bool IsAscii(const uint8_t* Bytes, uint64_t Count) {
  uint32_t High = 0;
  for (uint64_t I = 0; I < Count; I++) {
    High |= Bytes[I];
  }
  return High < 0x80;
}

// ---------------------------------------------------------------------------------
// The node kinds matched in place, by the printer their row names.

enum class Shape : uint8_t {
  Printed,
  Fixed,
  Acpi,
  HardDrive,
  FilePath,
  Guid,
  Mac,
  Nvme,
  Ipv4,
  Ipv6,
  Uri,
  Vendor,
  Iscsi,
  SasEx,
  RamDisk,
  Uart,
  Ata,
  UsbClass,
};

enum class Outcome : uint8_t {
  Matched,    // the node's text is there; the cursor is past it
  Differs,    // it is not
  Print,      // this node is printed to be matched
  SameAtNul,  // the printed text has a NUL here, where the text ends: the compare stops
  NoMemory,
};

// A keyword and the '(' after it, as a matcher compares it.
struct Head {
  CHAR16 Text[32];
  uint8_t Count;
};

constexpr Head MakeHead(const CHAR16* Keyword) {
  Head Out = {};
  size_t I = 0;
  for (; Keyword[I] != 0 && I + 2 < sizeof(Out.Text) / sizeof(CHAR16); I++) {
    Out.Text[I] = Keyword[I];
  }
  Out.Text[I] = u'(';
  // A keyword too long for its head is matched by the printer instead.
  Out.Count = Keyword[I] == 0 ? (uint8_t)(I + 1) : 0;
  return Out;
}

bool HeadText(Cursor* C, const Head& Want) {
  if (!Room(C, Want.Count) || !SameUnits(C->At, Want.Text, Want.Count)) {
    return false;
  }
  C->At += Want.Count;
  return true;
}

typedef Outcome (*FixedMatcher)(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node, const Head& Start);

struct Plan {
  NodePrinter Printer;
  Shape How;
  FixedMatcher Fixed;  // a fixed form's matcher
  Head Start;          // its keyword and '(', or a GUID node's
};

// A fixed form's fields, one a byte of Fields (PrintFixedForm's), each in Kind's text.
template <uint32_t Fields, uint32_t Kind>
bool FixedFields(Cursor* C, const uint8_t* Node) {
  if constexpr (Fields == 0) {
    (void)C;
    (void)Node;
    return true;
  } else {
    const uint8_t* Bytes = Node + (Fields & 0x3F);
    constexpr uint32_t Width = Fields >> 6 & 3;
    uint64_t Value = Width == 0 ? Bytes[0] : Width == 1 ? ReadU16(Bytes) : Width == 2 ? ReadU32(Bytes) : ReadU64(Bytes);
    bool Field = Kind == FixedHex       ? HexValue(C, Value)
                 : Kind == FixedDecimal ? Decimal(C, (int64_t)Value)
                                        : HexDigits(C, Value, 16);
    return Field && Char(C, (Fields >> 8) != 0 ? u',' : u')') && FixedFields<(Fields >> 8), Kind>(C, Node);
  }
}

// PrintFixedForm's text of a form.
template <uint32_t Form>
Outcome MatchFixedForm(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node, const Head& Start) {
  if (NodeLength(Node) < (Form & 0x3F)) {
    return Outcome::Print;
  }
  return HeadText(C, Start) && FixedFields<(Form >> 8), (Form >> 6 & 3)>(C, NodeBytes(Node)) ? Outcome::Matched
                                                                                             : Outcome::Differs;
}

// Names compared as the list writes them: a function's address is no constant in every
// build (the sanitizers' among them).
constexpr bool SameName(const char* One, const char* Other) {
  for (;; One++, Other++) {
    if (*One != *Other) {
      return false;
    }
    if (*One == 0) {
      return true;
    }
  }
}

// Each row of NodePrinterTable, from the same list: its printer and how its nodes fit
// it, as NodeFitsPrinterRow tells (the rows without a check of their strings by Length
// alone).
struct RowOfList {
  NodePrinter Printer;
  uint8_t Type;
  uint8_t SubType;
  uint16_t FitLength;
  bool Checked;
  bool EndsInstance;  // the end-of-instance printer's row
  bool FileName;      // the file-path printer's, whose check MatchFilePath makes
};
constexpr RowOfList ListedRows[] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, Printer, ...) \
  {Printer,                                                                                                 \
   Type,                                                                                                    \
   SubTypeName,                                                                                             \
   (uint16_t)(FitLength),                                                                                   \
   !SameName(#FitCheck, "nullptr"),                                                                         \
   SameName(#Printer, "PrintEndInstance"),                                                                  \
   SameName(#Printer, "PrintFilePath")},
#include "devicepath/core/NodeKinds.def"
};
static_assert(sizeof(ListedRows) / sizeof(ListedRows[0]) == NodePrinterCount, "a printer per row");

// The rows by type and subtype, as FindNodePrinter finds them: the type's low three
// bits and the subtype, then the row's own type compared.
constexpr uint8_t NoRow = 0xFF;
constexpr uint8_t SubTypeLimit = 32;
struct RowIndex {
  uint8_t Of[8][SubTypeLimit];
};
constexpr RowIndex MakeRowIndex() {
  RowIndex Index = {};
  for (auto& Key : Index.Of) {
    for (uint8_t& Row : Key) {
      Row = NoRow;
    }
  }
  for (int Row = 0; Row < NodePrinterCount; Row++) {
    Index.Of[ListedRows[Row].Type & 7][ListedRows[Row].SubType] = (uint8_t)Row;
  }
  return Index;
}
constexpr RowIndex Rows = MakeRowIndex();
constexpr bool EveryRowIndexed() {
  for (int Row = 0; Row < NodePrinterCount; Row++) {
    if (ListedRows[Row].SubType >= SubTypeLimit || Rows.Of[ListedRows[Row].Type & 7][ListedRows[Row].SubType] != Row) {
      return false;
    }
  }
  return true;
}
static_assert(EveryRowIndexed(), "each row in its slot");

// The keywords of the PNP products that have one (AcpiNames), as heads to match.
struct AcpiHeadRow {
  Head Start;
  uint16_t Product;
};

// Every row's plan and the ACPI names, made at the first match, once the keyword texts
// they copy can be read (whatever order the program's tables are made in).
struct MatchTables {
  Plan Rows[NodePrinterCount];
  AcpiHeadRow AcpiHeads[sizeof(::AcpiNames) / sizeof(::AcpiNames[0])];
};

MatchTables MakeMatchTables() {
  // The printers of fixed forms, as FixedPrinters.cpp makes them from the field rows, and
  // the CD-ROM printer's form with the default flags.
  const Plan FixedPlans[] = {
#define PRINTER_OWN_PRINTER(Name, Kind)
#define PRINTER_PRINTS(Name, Kind) \
  {Print##Kind, Shape::Fixed, MatchFixedForm<PrintedForm<NodeForm::Name>()>, MakeHead(NodeKind::Kind::Keyword)},
#define FORM(Name, Kind, Layout, Printer, ...) PRINTER_##Printer(Name, Kind)
#define FIELDS(Name, Kind, Layout, Printer, ...) PRINTER_##Printer(Name, Kind)
#include "devicepath/core/NodeFields.def"
#undef PRINTER_OWN_PRINTER
#undef PRINTER_PRINTS
      {PrintCdrom, Shape::Fixed, MatchFixedForm<PrintedForm<NodeForm::Cdrom>()>, MakeHead(KeywordCdrom)},
  };

  const Plan OwnPlans[] = {
      {PrintAcpi, Shape::Acpi, nullptr, {}},
      {PrintHardDrive, Shape::HardDrive, nullptr, {}},
      {PrintFilePath, Shape::FilePath, nullptr, {}},
      {PrintFv, Shape::Guid, nullptr, MakeHead(KeywordFv)},
      {PrintFvFile, Shape::Guid, nullptr, MakeHead(KeywordFvFile)},
      {PrintMediaProtocol, Shape::Guid, nullptr, MakeHead(KeywordMediaProtocol)},
      {PrintMac, Shape::Mac, nullptr, {}},
      {PrintNvme, Shape::Nvme, nullptr, {}},
      {PrintIpv4, Shape::Ipv4, nullptr, {}},
      {PrintIpv6, Shape::Ipv6, nullptr, {}},
      {PrintUri, Shape::Uri, nullptr, {}},
      {PrintVendor, Shape::Vendor, nullptr, {}},
      {PrintIscsi, Shape::Iscsi, nullptr, {}},
      {PrintSasEx, Shape::SasEx, nullptr, {}},
      {PrintRamDisk, Shape::RamDisk, nullptr, {}},
      {PrintUart, Shape::Uart, nullptr, {}},
      {PrintAta, Shape::Ata, nullptr, {}},
      {PrintUsbClass, Shape::UsbClass, nullptr, {}},
  };
  MatchTables Out = {};
  for (int Row = 0; Row < NodePrinterCount; Row++) {
    const RowOfList& Listed = ListedRows[Row];
    Plan& Made = Out.Rows[Row];
    Made = {Listed.Printer, Shape::Printed, nullptr, {}};
    for (const Plan& Fixed : FixedPlans) {
      if (Fixed.Printer == Listed.Printer && Fixed.Start.Count != 0) {
        Made = Fixed;
      }
    }
    for (const Plan& Own : OwnPlans) {
      if (Own.Printer == Listed.Printer) {
        Made = Own;
      }
    }
  }
  for (size_t I = 0; I < sizeof(AcpiNames) / sizeof(AcpiNames[0]); I++) {
    Out.AcpiHeads[I] = {MakeHead(AcpiNames[I].Keyword), AcpiNames[I].Product};
  }
  return Out;
}

const MatchTables& Tables() {
  static const MatchTables Made = MakeMatchTables();
  return Made;
}

// The node's row, or NoRow when no printer prints it.
uint32_t RowOf(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (Node->SubType >= SubTypeLimit) {
    return NoRow;
  }
  uint32_t Row = Rows.Of[Node->Type & 7][Node->SubType];
  return Row != NoRow && ListedRows[Row].Type == Node->Type ? Row : NoRow;
}

Outcome Ok(bool Matched) { return Matched ? Outcome::Matched : Outcome::Differs; }

Outcome MatchAcpi(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(AcpiHidNode)) {
    return Outcome::Print;
  }
  const AcpiHidNode* Acpi = (const AcpiHidNode*)Node;
  uint32_t Hid = ReadU32(Acpi->Hid);
  uint32_t Uid = ReadU32(Acpi->Uid);
  if ((Hid & 0xFFFF) != PnpVendor) {
    return Ok(Literal(C, u"Acpi(0x") && HexDigits(C, Hid, 8) && Char(C, u',') && HexValue(C, Uid) && Char(C, u')'));
  }
  uint32_t Product = Hid >> 16;
  for (const AcpiHeadRow& Row : Tables().AcpiHeads) {
    if (Row.Product == Product) {
      return Ok(HeadText(C, Row.Start) && HexValue(C, Uid) && Char(C, u')'));
    }
  }
  return Ok(Literal(C, u"Acpi(PNP") && HexDigits(C, Product, 4) && Char(C, u',') && HexValue(C, Uid) && Char(C, u')'));
}

Outcome MatchHardDrive(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(HardDriveNode)) {
    return Outcome::Print;
  }
  const HardDriveNode* Hd = (const HardDriveNode*)Node;
  // "%d" of the 32-bit number.
  if (!Literal(C, u"HD(") || !Decimal(C, (int32_t)ReadU32(Hd->PartitionNumber)) || !Char(C, u',')) {
    return Outcome::Differs;
  }
  bool Signature = Hd->SignatureType == SignatureTypeMbr
                       ? Literal(C, u"MBR,0x") && HexDigits(C, ReadU32(Hd->Signature), 8)
                   : Hd->SignatureType == SignatureTypeGuid ? Literal(C, u"GPT,") && GuidText(C, Hd->Signature)
                                                            : Decimal(C, Hd->SignatureType) && Literal(C, u",0");
  return Ok(Signature && Char(C, u',') && HexValue(C, ReadU64(Hd->PartitionStart)) && Char(C, u',') &&
            HexValue(C, ReadU64(Hd->PartitionSize)) && Char(C, u')'));
}

// Whether the text's first Count units (eight at least) are the name's, none of them
// NUL, none a blank or a ',' or '/' before a ',' or 'F' (and so none LooksAt would
// take); false for any other name, which is then matched a unit at a time.
bool SameNameAtOnce(const char16_t* Text, const uint8_t* Name, size_t Count) {
  constexpr size_t Lanes = 8;
  Units8 Odd = {};
  AnyBlock<Lanes>(0, Count, [&](size_t I) {
    Units8 Here = LoadVector<Units8>(Text + I);
    Odd |= (Units8)(Here != LoadVector<Units8>(Name + 2 * I)) | (Units8)(Here == 0) | MayBeBlank(Here) |
           MayBeSeparated(Here, LoadVector<Units8>(Text + I + 1));
    return false;
  });
  return !AnyLane(Odd);
}

// A file-path node, whose check of its name (NodeFitsPrinterRow) is left to here: a name
// that ends with its one NUL, the usual one, is one the check takes, and of eight units
// or more it is matched in one pass; any other is checked, and printed when it does not
// fit its printer.
Outcome MatchFilePath(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node, uint32_t Row) {
  const uint8_t* Name = NodeBytes(Node) + sizeof(FilePathNode);
  uint64_t Units = (NodeLength(Node) - sizeof(FilePathNode)) / sizeof(CHAR16);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if ((NodeLength(Node) - sizeof(FilePathNode)) % sizeof(CHAR16) == 0 && Units > 8 &&
      ReadU16(Name + 2 * (Units - 1)) == 0 && Room(C, Units - 1) && SameNameAtOnce(C->At, Name, Units - 1)) {
    C->At += Units - 1;
    return Outcome::Matched;
  }
#endif
  if (!NodeFitsPrinterRow(&NodePrinterTable[Row], Node, 1)) {
    return Outcome::Print;
  }
  if (NodeLength(Node) < sizeof(FilePathNode) + sizeof(CHAR16)) {
    return Outcome::Print;
  }
  uint64_t Length = BoundedWideLength(Name, Units);
  // An empty name prints nothing, and so in generic form.
  if (Length == 0) {
    return Outcome::Print;
  }
  if (!Room(C, Length)) {
    return Outcome::Differs;
  }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (std::memcmp(C->At, Name, Length * sizeof(CHAR16)) != 0) {
    return Outcome::Differs;
  }
#else
  for (uint64_t I = 0; I < Length; I++) {
    if (C->At[I] != ReadU16(Name + 2 * I)) {
      return Outcome::Differs;
    }
  }
#endif
  const char16_t* Start = C->At;
  C->At += Length;
  return Ok(!FieldLooks(C, Start, C->At));
}

Outcome MatchGuidNode(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node, const Plan& How) {
  if (NodeLength(Node) < sizeof(GuidNode)) {
    return Outcome::Print;
  }
  return Ok(HeadText(C, How.Start) && GuidText(C, ((const GuidNode*)Node)->Guid) && Char(C, u')'));
}

Outcome MatchMac(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(MacNode)) {
    return Outcome::Print;
  }
  const MacNode* Mac = (const MacNode*)Node;
  uint32_t Type = Mac->InterfaceType;
  return Ok(Literal(C, u"MAC(") && HexBytes(C, Mac->Address, Type == 0 || Type == 1 ? 6 : sizeof(Mac->Address)) &&
            Char(C, u',') && HexValue(C, Type) && Char(C, u')'));
}

Outcome MatchNvme(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(NvmeNode)) {
    return Outcome::Print;
  }
  const NvmeNode* Nvme = (const NvmeNode*)Node;
  if (!Literal(C, u"NVMe(") || !HexValue(C, ReadU32(Nvme->NamespaceId)) || !Room(C, 25)) {
    return Outcome::Differs;
  }
  // The identifier's bytes from the last stored to the first, each after "," or "-".
  const char16_t* At = C->At;
  uint32_t Differ = *At ^ (uint32_t)u',';
  for (int I = (int)sizeof(Nvme->Eui64) - 1; I >= 0; I--, At += 3) {
    Differ |= (LoadTwo(At + 1) ^ HexPairs.Of[Nvme->Eui64[I]]) | (I != 0 ? At[3] ^ (uint32_t)u'-' : 0);
  }
  C->At = At;
  return Ok(Differ == 0 && Char(C, u')'));
}

// ",TCP,", ",UDP," or ",0x%x,".
bool ProtocolText(Cursor* C, uint16_t Protocol) {
  if (!Char(C, u',')) {
    return false;
  }
  bool Named =
      Protocol == 6 || Protocol == 17 ? Word(C, WordOfValue(IpProtocolWords, Protocol)) : HexValue(C, Protocol);
  return Named && Char(C, u',');
}

Outcome MatchIpv4(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  uint16_t Length = NodeLength(Node);
  if (Length < Ipv4ShortLength) {
    return Outcome::Print;
  }
  const Ipv4Node* Ip = (const Ipv4Node*)Node;
  if (!Literal(C, u"IPv4(") || !Ipv4Text(C, Ip->RemoteAddress) || !ProtocolText(C, ReadU16(Ip->Protocol)) ||
      !(Ip->StaticAddress != 0 ? Literal(C, u"Static,") : Literal(C, u"DHCP,")) || !Ipv4Text(C, Ip->LocalAddress)) {
    return Outcome::Differs;
  }
  if (Length == sizeof(Ipv4Node) &&
      (!Char(C, u',') || !Ipv4Text(C, Ip->GatewayAddress) || !Char(C, u',') || !Ipv4Text(C, Ip->SubnetMask))) {
    return Outcome::Differs;
  }
  return Ok(Char(C, u')'));
}

Outcome MatchIpv6(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  uint16_t Length = NodeLength(Node);
  if (Length < Ipv6ShortLength) {
    return Outcome::Print;
  }
  const Ipv6Node* Ip = (const Ipv6Node*)Node;
  if (!Literal(C, u"IPv6(") || !Ipv6Text(C, Ip->RemoteAddress) || !ProtocolText(C, ReadU16(Ip->Protocol)) ||
      !Word(C, WordOfValue(Ipv6OriginWords, Ip->AddressOrigin < 2 ? Ip->AddressOrigin : 2u)) || !Char(C, u',') ||
      !Ipv6Text(C, Ip->LocalAddress)) {
    return Outcome::Differs;
  }
  if (Length == sizeof(Ipv6Node) &&
      (!Char(C, u',') || !HexValue(C, Ip->PrefixLength) || !Char(C, u',') || !Ipv6Text(C, Ip->GatewayAddress))) {
    return Outcome::Differs;
  }
  return Ok(Char(C, u')'));
}

Outcome MatchUri(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(UriNode)) {
    return Outcome::Print;
  }
  const uint8_t* Uri = NodeBytes(Node) + sizeof(UriNode);
  uint64_t Length = BoundedAsciiLength(Uri, NodeLength(Node) - sizeof(UriNode));
  if (!Literal(C, u"Uri(")) {
    return Outcome::Differs;
  }
  const char16_t* Start = C->At;
  return Ok(NarrowChars(C, Uri, Length) && !FieldLooks(C, Start, C->At) && Char(C, u')'));
}

// The vendor form, and the shortcuts of no fields; the others are printed.
Outcome MatchVendor(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  uint16_t Length = NodeLength(Node);
  if (Length < sizeof(VendorNode)) {
    return Outcome::Print;
  }
  const VendorNode* Vendor = (const VendorNode*)Node;
  if (Node->Type == MessagingDevicePathType) {
    const VendorShortcutRow* Row = FindVendorShortcut(Vendor->Guid);
    if (Row != nullptr && Length >= Row->MinLength) {
      if (Row->Form != ShortcutEmpty) {
        return Outcome::Print;
      }
      return Ok(Word(C, Row->Keyword) && Literal(C, u"()"));
    }
  }
  bool Named = Node->Type == HardwareDevicePathType    ? Literal(C, u"VenHw(")
               : Node->Type == MessagingDevicePathType ? Literal(C, u"VenMsg(")
               : Node->Type == MediaDevicePathType     ? Literal(C, u"VenMedia(")
                                                       : false;
  if (Node->Type != HardwareDevicePathType && Node->Type != MessagingDevicePathType &&
      Node->Type != MediaDevicePathType) {
    return Outcome::Print;
  }
  if (!Named || !GuidText(C, Vendor->Guid)) {
    return Outcome::Differs;
  }
  uint32_t Data = Length - (uint32_t)sizeof(VendorNode);
  return Ok((Data == 0 || (Char(C, u',') && HexBytes(C, NodeBytes(Node) + sizeof(VendorNode), Data))) && Char(C, u')'));
}

Outcome MatchIscsi(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(IscsiNode)) {
    return Outcome::Print;
  }
  const IscsiNode* Iscsi = (const IscsiNode*)Node;
  const uint8_t* Name = NodeBytes(Node) + sizeof(IscsiNode);
  uint64_t Room = NodeLength(Node) - sizeof(IscsiNode);
  uint64_t NameLength = BoundedAsciiLength(Name, Room);
  // A name within the node is the engine's "%a", one that runs to the node's end is
  // widened as it is.
  if (NameLength < Room && !IsAscii(Name, NameLength)) {
    return Outcome::Print;
  }
  if (!Literal(C, u"iSCSI(")) {
    return Outcome::Differs;
  }
  const char16_t* Start = C->At;
  if (!NarrowChars(C, Name, NameLength) || FieldLooks(C, Start, C->At)) {
    return Outcome::Differs;
  }
  uint16_t Options = ReadU16(Iscsi->LoginOptions);
  return Ok(Char(C, u',') && HexValue(C, ReadU16(Iscsi->TargetPortalGroupTag)) && Literal(C, u",0x") &&
            HexBytes(C, Iscsi->Lun, sizeof(Iscsi->Lun)) &&
            ((Options & IscsiHeaderDigestCrc32c) ? Literal(C, u",CRC32C,") : Literal(C, u",None,")) &&
            ((Options & IscsiDataDigestCrc32c) ? Literal(C, u"CRC32C,") : Literal(C, u"None,")) &&
            ((Options & IscsiAuthNone)      ? Literal(C, u"None,")
             : (Options & IscsiAuthChapUni) ? Literal(C, u"CHAP_UNI,")
                                            : Literal(C, u"CHAP_BI,")) &&
            (ReadU16(Iscsi->NetworkProtocol) == 0 ? Literal(C, u"TCP)") : Literal(C, u"reserved)")));
}

Outcome MatchSasEx(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(SasExNode)) {
    return Outcome::Print;
  }
  const SasExNode* Sas = (const SasExNode*)Node;
  CHAR16 Topology[TopologyTextSize];
  return Ok(Literal(C, u"SasEx(0x") && HexBytes(C, Sas->SasAddress, sizeof(Sas->SasAddress)) && Literal(C, u",0x") &&
            HexBytes(C, Sas->Lun, sizeof(Sas->Lun)) && Char(C, u',') && HexValue(C, ReadU16(Sas->RelativeTargetPort)) &&
            Char(C, u',') && Rendered(C, Topology, PutTopologyText(Topology, ReadU16(Sas->DeviceTopology))) &&
            Char(C, u')'));
}

Outcome MatchRamDisk(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(RamDiskNode)) {
    return Outcome::Print;
  }
  const RamDiskNode* Disk = (const RamDiskNode*)Node;
  const CHAR16* Keyword = nullptr;
  for (const RamDiskTypeRow& Row : RamDiskTypeTable) {
    if (GuidEquals(&Row.DiskType, Disk->DiskType)) {
      Keyword = Row.Keyword;
      break;
    }
  }
  bool Named = Keyword != nullptr ? Word(C, Keyword) : Word(C, KeywordRamDisk);
  if (!Named || !Literal(C, u"(0x") || !HexDigits(C, ReadU64(Disk->StartingAddress), 1) || !Char(C, u',') ||
      !HexValue(C, ReadU64(Disk->EndingAddress)) || !Char(C, u',') || !Decimal(C, ReadU16(Disk->Instance))) {
    return Outcome::Differs;
  }
  // A type outside the table prints as RamDisk, with its GUID last.
  return Ok((Keyword != nullptr || (Char(C, u',') && GuidText(C, Disk->DiskType))) && Char(C, u')'));
}

Outcome MatchUart(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(UartNode)) {
    return Outcome::Print;
  }
  const UartNode* Uart = (const UartNode*)Node;
  // DEFAULT stands for a zero baud rate or data bits.
  uint64_t Baud = ReadU64(Uart->BaudRate);
  uint32_t Parity = Uart->Parity < UartParityCount ? UartParityLetters[Uart->Parity] : (uint32_t)u'x';
  const CHAR16* StopBits = WordOfValue(UartStopBitsWords, Uart->StopBits);
  return Ok(Literal(C, u"Uart(") && (Baud == 0 ? Literal(C, u"DEFAULT") : Decimal(C, (int64_t)Baud)) && Char(C, u',') &&
            (Uart->DataBits == 0 ? Literal(C, u"DEFAULT") : Decimal(C, Uart->DataBits)) && Char(C, u',') &&
            Char(C, (char16_t)Parity) && Char(C, u',') && (StopBits != nullptr ? Word(C, StopBits) : Char(C, u'x')) &&
            Char(C, u')'));
}

Outcome MatchAta(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(AtaNode)) {
    return Outcome::Print;
  }
  const AtaNode* Ata = (const AtaNode*)Node;
  const CHAR16* Channel = WordOfValue(AtaChannelWords, Ata->Channel == 1);
  const CHAR16* Drive = WordOfValue(AtaDriveWords, Ata->Drive == 1);
  if (Channel == nullptr || Drive == nullptr) {
    return Outcome::Print;
  }
  return Ok(Literal(C, u"Ata(") && Word(C, Channel) && Char(C, u',') && Word(C, Drive) && Char(C, u',') &&
            HexValue(C, ReadU16(Ata->Lun)) && Char(C, u')'));
}

Outcome MatchUsbClass(Cursor* C, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (NodeLength(Node) < sizeof(UsbClassNode)) {
    return Outcome::Print;
  }
  const UsbClassNode* Usb = (const UsbClassNode*)Node;
  const CHAR16* Keyword;
  uint32_t Fields[5];
  uint32_t Count = UsbClassShown(Usb, &Keyword, Fields);
  if (!Word(C, Keyword)) {
    return Outcome::Differs;
  }
  for (uint32_t I = 0; I < Count; I++) {
    if (!Char(C, I == 0 ? u'(' : u',') || !HexValue(C, Fields[I])) {
      return Outcome::Differs;
    }
  }
  return Ok(Char(C, u')'));
}

Outcome MatchInPlace(Cursor* C, const Plan& How, const EFI_DEVICE_PATH_PROTOCOL* Node, uint32_t Row) {
  switch (How.How) {
    case Shape::Printed:
      return Outcome::Print;
    case Shape::Fixed:
      return How.Fixed(C, Node, How.Start);
    case Shape::Acpi:
      return MatchAcpi(C, Node);
    case Shape::HardDrive:
      return MatchHardDrive(C, Node);
    case Shape::FilePath:
      return MatchFilePath(C, Node, Row);
    case Shape::Guid:
      return MatchGuidNode(C, Node, How);
    case Shape::Mac:
      return MatchMac(C, Node);
    case Shape::Nvme:
      return MatchNvme(C, Node);
    case Shape::Ipv4:
      return MatchIpv4(C, Node);
    case Shape::Ipv6:
      return MatchIpv6(C, Node);
    case Shape::Uri:
      return MatchUri(C, Node);
    case Shape::Vendor:
      return MatchVendor(C, Node);
    case Shape::Iscsi:
      return MatchIscsi(C, Node);
    case Shape::SasEx:
      return MatchSasEx(C, Node);
    case Shape::RamDisk:
      return MatchRamDisk(C, Node);
    case Shape::Uart:
      return MatchUart(C, Node);
    case Shape::Ata:
      return MatchAta(C, Node);
    case Shape::UsbClass:
      return MatchUsbClass(C, Node);
  }
  return Outcome::Print;
}

// The node printed alone, as the path printer prints it after a '/', into Buffer's
// block (made at the first such node), and matched as the whole text would be: up
// to the printed text's NUL.
Outcome MatchPrinted(Cursor* C, TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  Buffer->Count = 0;
  bool Joined = true;
  if (!AppendPathNodeText(Buffer, &Joined, Node, 0, 1)) {
    return Outcome::NoMemory;
  }
  const CHAR16* Printed = Buffer->Text;
  const char16_t* Start = C->At;
  for (uint64_t I = 0; I < Buffer->Count; I++) {
    if (Printed[I] == 0) {
      return C->At == C->End && !FieldLooks(C, Start, C->At) ? Outcome::SameAtNul : Outcome::Differs;
    }
    if (*C->At != Printed[I]) {
      return Outcome::Differs;
    }
    C->At++;
  }
  return Ok(!FieldLooks(C, Start, C->At));
}

}  // namespace

PrintedMatch MatchPrintedPath(const EFI_DEVICE_PATH_PROTOCOL* Path, uint64_t Size, const char16_t* Text, size_t Count) {
  Cursor C = {Text, Text + Count, Text};
  const MatchTables& Plans = Tables();
  TextBuffer Buffer = {nullptr, 0, 0};
  PrintedMatch Result = PrintedMatch::Differs;
  bool Joined = true;  // no '/' before the next node: the first, or the one after a ','
  uint64_t Offset = 0;
  for (;;) {
    // The nodes as DevicePathToText walks them; a path that does not walk to its end
    // node does not print.
    const EFI_DEVICE_PATH_PROTOCOL* Node = (const EFI_DEVICE_PATH_PROTOCOL*)(NodeBytes(Path) + Offset);
    uint16_t Length = Size - Offset >= sizeof(EFI_DEVICE_PATH_PROTOCOL) ? NodeLength(Node) : 0;
    if (Length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || Length > Size - Offset) {
      Result = PrintedMatch::NotMatched;
      break;
    }
    if (Node->Type == EndDevicePathType && Node->SubType == EndEntireSubType) {
      Result = C.At == C.End ? PrintedMatch::Same : PrintedMatch::Differs;
      break;
    }
    Offset += Length;
    uint32_t Row = RowOf(Node);
    const RowOfList& Kind = ListedRows[Row != NoRow ? Row : 0];
    // A file-path node's name is checked where it is matched.
    bool Fits = Row != NoRow && (Kind.Checked && !Kind.FileName ? NodeFitsPrinterRow(&NodePrinterTable[Row], Node, 1)
                                                                : Length >= Kind.FitLength);
    // Each separator with what follows it, as the text's look asks: a ',' after a
    // ',', or "File(" or "FvVol(".
    if (Fits && Kind.EndsInstance) {
      if (*C.At != u',' || C.At[1] == u',' || FileAt(Text, Count, (size_t)(C.At + 1 - Text))) {
        break;
      }
      C.At++;
      Joined = true;
      continue;
    }
    if (!Joined) {
      if (*C.At != u'/' || (C.At[1] == u'F' && FileAt(Text, Count, (size_t)(C.At + 1 - Text)))) {
        break;
      }
      C.At++;
    }
    Joined = false;
    Outcome Step = Fits ? MatchInPlace(&C, Plans.Rows[Row], Node, Row) : Outcome::Print;
    if (Step == Outcome::Print) {
      Step = MatchPrinted(&C, &Buffer, Node);
    }
    if (Step == Outcome::Matched) {
      continue;
    }
    Result = Step == Outcome::SameAtNul  ? PrintedMatch::Same
             : Step == Outcome::NoMemory ? PrintedMatch::NotMatched
                                         : PrintedMatch::Differs;
    break;
  }
  PoolFree(Buffer.Text);
  return Result;
}
