// The devpath tool's input and output layer.
#include "tools/reader/ToolText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "print/HexText.h"

std::string Format(const char* Pattern, ...) {
  char Buffer[512];
  va_list Args;
  va_start(Args, Pattern);
  std::vsnprintf(Buffer, sizeof(Buffer), Pattern, Args);
  va_end(Args);
  return Buffer;
}

namespace {

bool IsHex(char16_t C) { return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F'); }

std::u16string KeywordOf(const std::u16string& Text) {
  size_t Open = Text.find(u'(');
  return Text.substr(0, Open == std::u16string::npos ? Text.size() : Open);
}

struct KindNameRow {
  uint8_t Type;
  uint8_t SubType;
  const char* Name;
};

const KindNameRow KindNameTable[] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, Printer, Keyword, \
                  Description)                                                                                  \
  {Type, SubTypeName, Description},
#define END_NODE_KIND(Name, Type, SubTypeName, SubType, Layout, Description) {Type, SubTypeName, Description},
#include "devicepath/core/NodeKinds.def"
    {0, 0, nullptr},
};

struct TypeNameRow {
  uint8_t Type;
  const char* Name;
};

const TypeNameRow TypeNameTable[] = {
#define NODE_TYPE(Name, Value, GenericKeyword, Description) {Name##DevicePathType, Description},
#define END_NODE_TYPE(Name, Value, Description) {Name##DevicePathType, Description},
#include "devicepath/core/NodeKinds.def"
    {0, nullptr},
};

struct FaultTextRow {
  PathFault Fault;
  const char* Text;
};

const FaultTextRow TextFaultTable[] = {
    {PathFaultUnbalancedParenthesis, "unbalanced parenthesis"},
    {PathFaultEmptyNode, "empty node"},
    {PathFaultTextAfterNode, "text after the node's closing parenthesis"},
    {PathFaultNodeTooLong, "file name too long for one node"},
    {PathFaultEndNodeInText, "an end-of-entire-path node cannot stand inside a path"},
    {PathFaultOutOfResources, "out of memory"},
    {PathFaultNone, nullptr},
};

}  // namespace

bool Utf8ToUtf16(const std::string& Text, std::u16string* Out, size_t* BadOffset) {
  // Sized first and written in place: a large text must not be copied as its UTF-16
  // form grows, and a run of many small ones pays for no growth at all. On an error,
  // Out holds what came before it.
  size_t Units = 0;
  for (unsigned char B : Text) {
    Units += (B & 0xC0) != 0x80 ? ((B & 0xF8) == 0xF0 ? 2 : 1) : 0;
  }
  Out->assign(Units, u'\0');
  char16_t* const First = Units == 0 ? nullptr : &(*Out)[0];
  char16_t* P = First;
  auto Stop = [&](size_t At) {
    Out->resize((size_t)(P - First));
    *BadOffset = At;
    return false;
  };
  size_t I = 0;
  while (I < Text.size()) {
    unsigned char B = (unsigned char)Text[I];
    if (B < 0x80) {
      *P++ = B;
      I++;
      continue;
    }
    uint32_t Code;
    size_t Size;
    if (DecodeUtf8((const unsigned char*)Text.data(), Text.size(), I, &Code, &Size) != Utf8Fault::None) {
      return Stop(I);
    }
    if (Code >= 0x10000) {
      Code -= 0x10000;
      *P++ = (char16_t)(0xD800 + (Code >> 10));
      *P++ = (char16_t)(0xDC00 + (Code & 0x3FF));
    } else {
      *P++ = (char16_t)Code;
    }
    I += Size;
  }
  return true;
}

namespace {

// Eight units, and eight bytes, as the compiler's vectors: portable, and one step a
// vector where the machine has them.
typedef uint16_t Units8 __attribute__((vector_size(16)));
typedef uint8_t Bytes8 __attribute__((vector_size(8)));

bool AnyLane(const Units8& Mask) {
  uint64_t Low;
  uint64_t High;
  std::memcpy(&Low, &Mask, 8);
  std::memcpy(&High, (const char*)&Mask + 8, 8);
  return (Low | High) != 0;
}

}  // namespace

std::string Utf16ToUtf8(const char16_t* Text, size_t Count) {
  // ASCII, the usual text, a byte a unit, eight at a time; else at most three bytes a
  // unit (a pair of surrogates takes four for its two), written in place: a boot
  // listing converts every description and path.
  std::string Out(Count, '\0');
  char* P = &Out[0];
  size_t I = 0;
  for (; I + 8 <= Count; I += 8) {
    Units8 Units;
    std::memcpy(&Units, Text + I, sizeof(Units));
    if (AnyLane((Units8)(Units >= (uint16_t)0x80))) {
      break;
    }
    Bytes8 Narrowed = __builtin_convertvector(Units, Bytes8);
    std::memcpy(P + I, &Narrowed, sizeof(Narrowed));
  }
  while (I < Count && Text[I] < 0x80) {
    P[I] = (char)Text[I];
    I++;
  }
  if (I == Count) {
    return Out;
  }
  Out.resize(3 * Count);
  P = &Out[0] + I;
  for (; I < Count; I++) {
    uint32_t Code = Text[I];
    if (Code < 0x80) {
      *P++ = (char)Code;
      continue;
    }
    if (Code >= 0xD800 && Code <= 0xDBFF && I + 1 < Count && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
      Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      I++;
    } else if (Code >= 0xD800 && Code <= 0xDFFF) {
      Code = 0xFFFD;
    }
    P += EncodeUtf8(Code, (unsigned char*)P);
  }
  Out.resize((size_t)(P - Out.data()));
  return Out;
}

std::string Utf16ToUtf8(const std::u16string& Text) { return Utf16ToUtf8(Text.data(), Text.size()); }

std::string ShownText(const std::u16string& Text, size_t Most) {
  return Text.size() <= Most + 3 ? Utf16ToUtf8(Text) : Utf16ToUtf8(Text.substr(0, Most)) + "...";
}

namespace {

// The length of the well-formed UTF-8 sequence at Text[I], or 0.
size_t Utf8SequenceAt(const std::string& Text, size_t I, uint32_t* Code) {
  size_t Size;
  return DecodeUtf8((const unsigned char*)Text.data(), Text.size(), I, Code, &Size) == Utf8Fault::None ? Size : 0;
}

}  // namespace

std::string EscapeForTerminal(const std::string& Text, bool EscapeBackslash) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    // A run of printable ASCII goes in whole.
    size_t Plain = I;
    while (Plain < Text.size() && Text[Plain] >= 0x20 && Text[Plain] < 0x7F &&
           (Text[Plain] != '\\' || !EscapeBackslash)) {
      Plain++;
    }
    if (Plain != I) {
      Out.append(Text, I, Plain - I);
      I = Plain;
      continue;
    }
    uint32_t Code = 0;
    size_t Length = Utf8SequenceAt(Text, I, &Code);
    if (Length == 0) {
      Out += Format("\\x%02X", (unsigned)(unsigned char)Text[I]);
      I++;
      continue;
    }
    if (Code == '\n') {
      Out += "\\n";
    } else if (Code == '\t') {
      Out += "\\t";
    } else if (Code == '\r') {
      Out += "\\r";
    } else if (Code < 0x20 || Code == 0x7F) {
      Out += Format("\\x%02X", (unsigned)Code);
    } else if (Code >= 0x80 && Code < 0xA0) {
      Out += Format("\\u%04X", (unsigned)Code);
    } else if (Code == '\\' && EscapeBackslash) {
      Out += "\\\\";
    } else {
      Out.append(Text, I, Length);
    }
    I += Length;
  }
  return Out;
}

std::string ValidUtf8(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    uint32_t Code = 0;
    size_t Length = Utf8SequenceAt(Text, I, &Code);
    if (Length == 0) {
      Out += "\xEF\xBF\xBD";
      I++;
    } else {
      Out.append(Text, I, Length);
      I += Length;
    }
  }
  return Out;
}

namespace {

bool IsHexChar(char C) { return IsHex((char16_t)(unsigned char)C); }

int HexCharValue(char C) { return C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10; }

std::string ShownChar(const std::string& Text, size_t I) {
  unsigned char C = (unsigned char)Text[I];
  return C >= 0x21 && C < 0x7F ? Format("'%c'", C) : Format("byte 0x%02X", (unsigned)C);
}

// The lines of a text, without their line ends.
std::vector<std::pair<size_t, size_t>> Lines(const std::string& Text) {
  std::vector<std::pair<size_t, size_t>> Out;
  for (size_t Start = 0; Start < Text.size();) {
    size_t End = Text.find('\n', Start);
    End = End == std::string::npos ? Text.size() : End;
    size_t Stop = End > Start && Text[End - 1] == '\r' ? End - 1 : End;
    Out.push_back({Start, Stop});
    Start = End + 1;
  }
  return Out;
}

// A dump line's offset: hex digits up to Stop. False when there are none.
bool DumpOffset(const std::string& Text, size_t* I, size_t End, uint64_t* Offset) {
  size_t Start = *I;
  uint64_t V = 0;
  while (*I < End && IsHexChar(Text[*I]) && *I - Start < 16) {
    V = V << 4 | (uint64_t)HexCharValue(Text[*I]);
    (*I)++;
  }
  *Offset = V;
  return *I > Start;
}

// The offset up to which a '*' line of hexdump -C may repeat: far more than a path holds.
constexpr uint64_t MaxRepeatedDump = 16u << 20;

// `xxd`: "00000010: 0201 0c00 ...  ascii", the hex groups ending at two blanks.
// `hexdump -C`: "00000010  02 01 0c 00 ...  |ascii|", a '*' line for repeated lines,
// and the length alone on the last line.
bool DumpToBytes(const std::string& Text, bool Xxd, std::vector<uint8_t>* Bytes, std::string* Error) {
  Bytes->clear();
  size_t LineNumber = 0;
  bool Repeat = false;
  std::vector<uint8_t> Previous;
  bool Ended = false;
  for (const auto& [Start, End] : Lines(Text)) {
    LineNumber++;
    size_t I = Start;
    while (I < End && (Text[I] == ' ' || Text[I] == '\t')) {
      I++;
    }
    if (I == End) {
      continue;
    }
    if (Ended) {
      *Error = Format("line %zu: text after the dump's last line", LineNumber);
      return false;
    }
    if (!Xxd && Text[I] == '*' && I + 1 == End) {
      Repeat = true;
      continue;
    }
    uint64_t Offset;
    if (!DumpOffset(Text, &I, End, &Offset)) {
      *Error = Format("line %zu: not a line of the %s dump: no offset", LineNumber, Xxd ? "xxd" : "hexdump -C");
      return false;
    }
    if (Repeat) {
      // The repeated line stands for every line up to this offset; a few bytes of dump
      // must not stand for gigabytes.
      if (Offset > MaxRepeatedDump) {
        *Error = Format("line %zu: the offset 0x%llX after '*' repeats the line past %llu MiB", LineNumber,
                        (unsigned long long)Offset, (unsigned long long)(MaxRepeatedDump >> 20));
        return false;
      }
      while (!Previous.empty() && Bytes->size() + Previous.size() <= Offset) {
        Bytes->insert(Bytes->end(), Previous.begin(), Previous.end());
      }
      Repeat = false;
    }
    if (Offset != Bytes->size()) {
      *Error = Format("line %zu: the offset 0x%llX does not follow the %zu bytes before it: the dump is not whole",
                      LineNumber, (unsigned long long)Offset, Bytes->size());
      return false;
    }
    if (Xxd) {
      if (I >= End || Text[I] != ':') {
        *Error = Format("line %zu: not a line of the xxd dump: no ':' after the offset", LineNumber);
        return false;
      }
      I++;
    } else if (I == End) {
      Ended = true;
      continue;
    }
    std::vector<uint8_t> Line;
    // Hex pairs separated by one blank (hexdump -C: one, or two in the middle); the
    // column of characters after them is not read.
    for (;;) {
      size_t Blanks = 0;
      while (I < End && Text[I] == ' ') {
        I++;
        Blanks++;
      }
      if (I >= End || (Xxd ? Blanks != 1 : Blanks == 0 || Blanks > 2) || !IsHexChar(Text[I])) {
        break;
      }
      while (I + 1 < End && IsHexChar(Text[I]) && IsHexChar(Text[I + 1])) {
        Line.push_back((uint8_t)(HexCharValue(Text[I]) << 4 | HexCharValue(Text[I + 1])));
        I += 2;
      }
      if (I < End && Text[I] != ' ') {
        *Error = Format("line %zu, character %zu: %s in the dump's hex bytes", LineNumber, I - Start + 1,
                        ShownChar(Text, I).c_str());
        return false;
      }
    }
    if (!Xxd && (I >= End || Text[I] != '|')) {
      *Error = Format("line %zu: not a line of the hexdump -C dump: no |characters| column", LineNumber);
      return false;
    }
    Bytes->insert(Bytes->end(), Line.begin(), Line.end());
    Previous = Line;
  }
  if (Repeat) {
    *Error = "the dump ends with '*' and no offset after it";
    return false;
  }
  return true;
}

// The dialect of a hex input, from its first line that is not blank.
enum class HexForm { Plain, Xxd, HexdumpC, HexdumpWords };

HexForm HexFormOf(const std::string& Text) {
  size_t I = Text.find_first_not_of(" \t\r\n");
  if (I == std::string::npos) {
    return HexForm::Plain;
  }
  // A dump's line is short; its start is all that tells the forms apart. The dumps
  // with columns have a ':' or a '|' there, and hexdump's words a blank after 7
  // characters, which plain hex, by far the most common, mostly has not.
  const char* Line = Text.data() + I;
  size_t Size = std::min({Text.find('\n', I), I + 256, Text.size()}) - I;
  if ((Size <= 7 || Line[7] != ' ') && std::memchr(Line, ':', Size) == nullptr &&
      std::memchr(Line, '|', Size) == nullptr) {
    return HexForm::Plain;
  }
  size_t Digits = 0;
  while (Digits < Size && IsHexChar(Line[Digits])) {
    Digits++;
  }
  if (Digits >= 4 && Digits < Size && Line[Digits] == ':') {
    return HexForm::Xxd;
  }
  if (Digits >= 7 && Digits + 2 <= Size && Line[Digits] == ' ' && Line[Digits + 1] == ' ' &&
      std::memchr(Line, '|', Size) != nullptr) {
    return HexForm::HexdumpC;
  }
  // hexdump's default: a 7-digit offset, then 16-bit words of 4 digits in the host's
  // order, which swaps each pair of bytes. No plain hex starts with 7 digits alone.
  if (Digits == 7 && Digits < Size && Line[Digits] == ' ') {
    size_t At = Digits;
    size_t Words = 0;
    while (At + 5 <= Size && Line[At] == ' ' && IsHexChar(Line[At + 1]) && IsHexChar(Line[At + 2]) &&
           IsHexChar(Line[At + 3]) && IsHexChar(Line[At + 4]) && (At + 5 == Size || !IsHexChar(Line[At + 5]))) {
      At += 5;
      Words++;
    }
    while (At < Size && (Line[At] == ' ' || Line[At] == '\r')) {
      At++;
    }
    if (Words > 0 && Words <= 8 && At == Size) {
      return HexForm::HexdumpWords;
    }
  }
  return HexForm::Plain;
}

}  // namespace

namespace {

// What each byte of plain hex is: its digit's value, a blank, the '/' of a "dp:" line, or none of them.
constexpr uint8_t HexBlank = 16;
constexpr uint8_t HexSlash = 17;
constexpr uint8_t HexOther = 18;

struct HexClassTable {
  uint8_t Of[256];
  constexpr HexClassTable() : Of() {
    for (int C = 0; C < 256; C++) {
      Of[C] = C >= '0' && C <= '9'                              ? (uint8_t)(C - '0')
              : C >= 'a' && C <= 'f'                            ? (uint8_t)(C - 'a' + 10)
              : C >= 'A' && C <= 'F'                            ? (uint8_t)(C - 'A' + 10)
              : C == ' ' || C == '\t' || C == '\r' || C == '\n' ? HexBlank
              : C == '/'                                        ? HexSlash
                                                                : HexOther;
    }
  }
};
constexpr HexClassTable HexClass;

// Two hex digits, read as the two bytes that hold them on any host, to the byte they
// make, or 0x100 when either is not a digit.
struct HexPairTable {
  uint16_t Of[65536];
  constexpr HexPairTable() : Of() {
    for (int First = 0; First < 256; First++) {
      for (int Second = 0; Second < 256; Second++) {
        uint8_t High = HexClass.Of[First];
        uint8_t Low = HexClass.Of[Second];
        uint16_t Byte = (High | Low) >= 16 ? 0x100 : (uint16_t)(High << 4 | Low);
        // Indexed by the pair as memcpy reads it: little- or big-endian alike.
        Of[__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? Second << 8 | First : First << 8 | Second] = Byte;
      }
    }
  }
};
constexpr HexPairTable HexPair;

}  // namespace

bool HexToBytes(const std::string& Text, std::vector<uint8_t>* Bytes, std::string* Error) {
  HexForm Form = HexFormOf(Text);
  if (Form == HexForm::HexdumpWords) {
    Bytes->clear();
    *Error = "a hexdump word dump: use hexdump -C or xxd (its 16-bit words swap each pair of bytes)";
    return false;
  }
  if (Form != HexForm::Plain) {
    return DumpToBytes(Text, Form == HexForm::Xxd, Bytes, Error);
  }
  size_t I = Text.find_first_not_of(" \t\r\n");
  // efibootmgr's "dp:" line: the bytes after the prefix, its nodes separated by " / ".
  if (I != std::string::npos && Text.compare(I, 3, "dp:") == 0) {
    I += 3;
  } else {
    I = 0;
  }
  // One pass through a table of the characters, the bytes written in place.
  Bytes->resize(Text.size() / 2);
  const unsigned char* In = (const unsigned char*)Text.data();
  uint8_t* const First = Bytes->data();
  uint8_t* Out = First;
  int High = -1;
  const size_t Size = Text.size();
  // The leading run of whole bytes, all of the usual text, two digits at a time; the
  // loop after it reads the rest.
  while (I + 1 < Size) {
    uint16_t Pair;
    std::memcpy(&Pair, In + I, sizeof(Pair));
    uint16_t Byte = HexPair.Of[Pair];
    if (Byte > 0xFF) {
      break;
    }
    *Out++ = (uint8_t)Byte;
    I += 2;
  }
  for (; I < Size; I++) {
    uint8_t Kind = HexClass.Of[In[I]];
    if (Kind < 16) {
      if (High < 0) {
        High = Kind;
      } else {
        *Out++ = (uint8_t)(High << 4 | Kind);
        High = -1;
      }
      continue;
    }
    if (Kind == HexBlank || (Kind == HexSlash && High < 0)) {
      continue;
    }
    Bytes->clear();
    *Error = Kind == HexSlash ? Format("character %zu: '/' inside a byte", I)
                              : Format("character %zu: %s is not a hex digit", I, ShownChar(Text, I).c_str());
    return false;
  }
  size_t Count = (size_t)(Out - First);
  Bytes->resize(Count);
  if (High >= 0) {
    *Error = Format("odd number of hex digits (%zu): each byte takes two", 2 * Count + 1);
    return false;
  }
  return true;
}

std::string BytesToSpacedHex(const uint8_t* Bytes, size_t Count) {
  std::string Hex = BytesToHex(Bytes, Count);
  std::string Out;
  for (size_t I = 0; I < Hex.size(); I += 2) {
    Out += (I == 0 ? "" : " ") + Hex.substr(I, 2);
  }
  return Out;
}

std::string BytesToHex(const uint8_t* Bytes, size_t Count) {
  std::string Out(Count * 2, '\0');
  for (size_t I = 0; I < Count; I++) {
    Out[2 * I] = DigitChars[Bytes[I] >> 4];
    Out[2 * I + 1] = DigitChars[Bytes[I] & 15];
  }
  return Out;
}

std::string DescribeTextFault(const PathReport& Report, const std::u16string& Text) {
  std::string What;
  if (Report.Fault == PathFaultUnknownKeyword) {
    std::u16string Rest = Report.Offset < Text.size() ? Text.substr(Report.Offset) : u"";
    What = "unknown keyword '" + Utf16ToUtf8(KeywordOf(Rest)) + "' (keywords are case-sensitive)";
  } else if (Report.Fault == PathFaultNodeRefused) {
    std::u16string Rest = Report.Offset < Text.size() ? Text.substr(Report.Offset) : u"";
    What = "'" + Utf16ToUtf8(KeywordOf(Rest)) + "' builds no node from empty parameters";
  } else if (Report.Fault == PathFaultNodeNotBuilt) {
    std::u16string Rest = Report.Offset < Text.size() ? Text.substr(Report.Offset) : u"";
    What = "'" + Utf16ToUtf8(KeywordOf(Rest)) +
           "' built no node: its parameters are too long for one node, or "
           "memory ran out";
  } else {
    What = Format("not a device path (status 0x%llX)", (unsigned long long)Report.Status);
    for (const FaultTextRow* Row = TextFaultTable; Row->Text != nullptr; Row++) {
      if (Row->Fault == Report.Fault) {
        What = Row->Text;
        break;
      }
    }
  }
  return Format("offset %llu: ", (unsigned long long)Report.Offset) + What;
}

std::string DescribeBinaryFault(const PathReport& Report, const uint8_t* Bytes, uint64_t Size) {
  unsigned long long At = Report.Offset;
  uint64_t Left = Report.Offset <= Size ? Size - Report.Offset : 0;
  unsigned Length = Left >= 4 ? (unsigned)(Bytes[At + 2] | Bytes[At + 3] << 8) : 0;
  switch (Report.Fault) {
    case PathFaultLengthBelowFour:
      return Format("offset %llu: node Length %u is below 4", At, Length);
    case PathFaultLengthPastEnd:
      if (Left < 4) {
        return Format("offset %llu: node header cut off (%llu of its 4 bytes present)", At, (unsigned long long)Left);
      }
      return Format("offset %llu: node Length %u runs past the end (%llu bytes left)", At, Length,
                    (unsigned long long)Left);
    case PathFaultNoEndNode:
      return Format("offset %llu: no end-of-entire-path node (7F FF 04 00) within the %llu bytes", At,
                    (unsigned long long)Size);
    case PathFaultTrailingBytes:
      return Format("offset %llu: %llu bytes after the node", At, (unsigned long long)Left);
    case PathFaultOutOfResources:
      return Format("offset %llu: out of memory", At);
    default:
      return Format("offset %llu: not a device path (status 0x%llX)", At, (unsigned long long)Report.Status);
  }
}

std::string NodeKindName(uint8_t Type, uint8_t SubType) {
  for (const KindNameRow* Row = KindNameTable; Row->Name != nullptr; Row++) {
    if (Row->Type == Type && Row->SubType == SubType) {
      return Row->Name;
    }
  }
  for (const TypeNameRow* Row = TypeNameTable; Row->Name != nullptr; Row++) {
    if (Row->Type == Type) {
      return std::string("unknown ") + Row->Name + " node";
    }
  }
  return "unknown node type";
}
