// The devpath tool's input and output layer.
#include "tools/ToolText.h"

#include <cstdarg>
#include <cstdio>

#include "devicepath/Node.h"
#include "devicepath/Pool.h"
#include "devicepath/parsers/Parsers.h"

namespace {

// Converts device paths between text, hex and binary, and puts the library's faults into words.
// ParsePathText cuts a text into elements, rewrites each with Translate, has the library build its
// node and gathers the bytes; PrintPathBytes and ExplainPathBytes go the other way. Faults arrive
// as a PathReport, whose offset counts characters in DescribeTextFault and bytes in
// DescribeBinaryFault, so each must get the buffer that the offset refers to. Nodes and texts from
// the library are copied into standard containers and then released with PoolFree.
std::string Format(const char* Pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* Pattern, ...) {
  char Buffer[512];
  va_list Args;
  va_start(Args, Pattern);
  // Cuts the result at 511 characters. Text of unbounded length, such as a keyword from the input,
  // is therefore appended by the callers and not passed through here.
  std::vsnprintf(Buffer, sizeof(Buffer), Pattern, Args);
  va_end(Args);
  return Buffer;
}

bool IsHex(char16_t C) { return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F'); }

char16_t UpperHex(char16_t C) { return C >= u'a' && C <= u'f' ? (char16_t)(C - u'a' + u'A') : C; }

bool StartsWith(const std::u16string& Text, const std::u16string& Prefix) {
  return Text.size() >= Prefix.size() && Text.compare(0, Prefix.size(), Prefix) == 0;
}

// True when the text's first '(' is closed by its last character.
bool ClosedAtEnd(const std::u16string& Text) {
  NodeTextShape Shape;
  // In "File(a)" the parenthesis closes at index 6 of 7 characters, which passes. In "File(a)b" it
  // closes at 6 of 8, which does not.
  return ScanNodeText(Text.data(), Text.size(), 0, &Shape, nullptr) == EFI_SUCCESS && Shape.Close + 1 == Text.size();
}

// Keywords whose parameters hold free text, which must reach the parser as written.
const CHAR16* const FreeTextKeywords[] = {KeywordUri, KeywordIscsi, KeywordUsbWwid, KeywordWifi,
                                          KeywordBbs, KeywordAcpiEx, KeywordAcpiExp};

// Checks the 8-4-4-4-12 layout of the range from Start up to, not including, End. The length test
// comes first and keeps the indexing within the range.
bool IsGuidShape(const std::u16string& Text, size_t Start, size_t End) {
  if (End - Start != 36) {
    return false;
  }
  for (size_t I = 0; I < 36; I++) {
    bool Dash = I == 8 || I == 13 || I == 18 || I == 23;
    if (Dash ? Text[Start + I] != u'-' : !IsHex(Text[Start + I])) {
      return false;
    }
  }
  return true;
}

// Needs at least one digit after the prefix, so a bare "0x" is no number.
bool IsHexNumber(const std::u16string& Text, size_t Start, size_t End) {
  if (End - Start < 3 || Text[Start] != u'0' || (Text[Start + 1] != u'x' && Text[Start + 1] != u'X')) {
    return false;
  }
  for (size_t I = Start + 2; I < End; I++) {
    if (!IsHex(Text[I])) {
      return false;
    }
  }
  return true;
}

// The rewritten text together with what is needed to map a fault offset in it back to the text as
// written.
struct TranslatedNode {
  NodeInput Input;
  uint64_t Shift;  // characters the translation removed before the parameters
};

// Turns File(...) into a bare file name, FvVol( into Fv(, and upper-cases the hex digits of GUID
// and 0x parameters. A text without a final parenthesis gets no upper-casing and is left for the
// library to judge.
TranslatedNode Translate(const std::u16string& Written) {
  if (StartsWith(Written, u"File(") && ClosedAtEnd(Written)) {
    // Drops the 5 characters of "File(" and the last parenthesis: "File(abc)" has 9 characters, so
    // 3 remain, "abc", with Shift 5.
    return {{Written.substr(5, Written.size() - 6), true}, 5};
  }
  TranslatedNode Out = {{Written, false}, 0};
  if (StartsWith(Written, u"FvVol(")) {
    // Position 5 is the parenthesis itself, so "FvVol(X)" becomes "Fv(X)", 3 characters shorter.
    Out.Input.Text = u"Fv" + Written.substr(5);
    Out.Shift = 3;
  }
  std::u16string& Text = Out.Input.Text;
  size_t Open = Text.find(u'(');
  if (Open == std::u16string::npos || Text.back() != u')') {
    return Out;
  }
  std::u16string Keyword = Text.substr(0, Open);
  // In these parameters something like 0xab may be plain content, where a change of case would
  // change the node.
  for (const CHAR16* FreeText : FreeTextKeywords) {
    if (Keyword == FreeText) {
      return Out;
    }
  }
  size_t Close = Text.size() - 1;
  size_t Start = Open + 1;
  int Depth = 0;
  // Splits the parameters at commas outside nested parentheses; the last character ends the final
  // parameter. "Pci(0x1f,0x0)" has its first parameter at 4 to 7 and becomes "Pci(0x1F,0x0)".
  // Upper-casing keeps the length, so it needs no entry in Shift.
  for (size_t I = Start; I <= Close; I++) {
    char16_t C = Text[I];
    if (C == u'(') {
      Depth++;
    } else if (C == u')' && I != Close) {
      Depth--;
    } else if ((C == u',' && Depth == 0) || I == Close) {
      if (IsGuidShape(Text, Start, I)) {
        for (size_t J = Start; J < I; J++) {
          Text[J] = UpperHex(Text[J]);
        }
      } else if (IsHexNumber(Text, Start, I)) {
        // Starts after the prefix, so the x keeps its case.
        for (size_t J = Start + 2; J < I; J++) {
          Text[J] = UpperHex(Text[J]);
        }
      }
      Start = I + 1;
    }
  }
  return Out;
}

// Gives the whole text when it has no parenthesis.
std::u16string KeywordOf(const std::u16string& Text) {
  size_t Open = Text.find(u'(');
  return Text.substr(0, Open == std::u16string::npos ? Text.size() : Open);
}

// Prints the node with display-only off and shortcuts allowed. An empty result means the node
// could not be printed, not that it has no text.
std::u16string CanonicalNodeText(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  CHAR16* Text = nullptr;
  PathReport Report = {};
  if (EFI_ERROR(DevicePathNodeToText(Node, NodeLength(Node), 0, 1, &Text, &Report))) {
    return u"";
  }
  std::u16string Out(Text);
  PoolFree(Text);
  return Out;
}

struct KindNameRow {
  uint8_t Type;
  uint8_t SubType;
  const char* Name;
};

// The included file is expanded into one row per node kind, for the real kinds and the end nodes
// alike. The row with a null Name ends the search in NodeKindName and has to stay last.
const KindNameRow KindNameTable[] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, Printer, Keyword, \
                  Description)                                                                                  \
  {Type, SubTypeName, Description},
#define END_NODE_KIND(Name, Type, SubTypeName, SubType, Layout, Description) {Type, SubTypeName, Description},
#include "devicepath/NodeKinds.def"
    {0, 0, nullptr},
};

struct TypeNameRow {
  uint8_t Type;
  const char* Name;
};

// Includes the same file again with the type macros defined, to get one row per node type.
// NodeKindName turns to this table when no exact kind matches.
const TypeNameRow TypeNameTable[] = {
#define NODE_TYPE(Name, Value, GenericKeyword, Description) {Name##DevicePathType, Description},
#define END_NODE_TYPE(Name, Value, Description) {Name##DevicePathType, Description},
#include "devicepath/NodeKinds.def"
    {0, nullptr},
};

struct FaultTextRow {
  PathFault Fault;
  const char* Text;
};

// Faults whose wording needs nothing from the input; DescribeTextFault words those that quote a
// keyword itself. The null Text ends the search, so new rows go above it.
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

// Strict decoding: stray or missing continuation bytes, overlong forms, surrogates and values
// above 0x10FFFF are refused. *BadOffset is then the index of the sequence's first byte, and *Out
// keeps what was decoded before it.
bool Utf8ToUtf16(const std::string& Text, std::u16string* Out, size_t* BadOffset) {
  Out->clear();
  size_t I = 0;
  while (I < Text.size()) {
    unsigned char B = (unsigned char)Text[I];
    uint32_t Code;
    size_t More;
    uint32_t Least;
    if (B < 0x80) {
      Code = B, More = 0, Least = 0;
    } else if ((B & 0xE0) == 0xC0) {
      Code = B & 0x1F, More = 1, Least = 0x80;
    } else if ((B & 0xF0) == 0xE0) {
      Code = B & 0x0F, More = 2, Least = 0x800;
    } else if ((B & 0xF8) == 0xF0) {
      Code = B & 0x07, More = 3, Least = 0x10000;
    } else {
      *BadOffset = I;
      return false;
    }
    // The last byte of the sequence is at I + More, which has to lie inside the text before the
    // loop below reads it.
    if (I + More >= Text.size()) {
      *BadOffset = I;
      return false;
    }
    for (size_t K = 1; K <= More; K++) {
      unsigned char C = (unsigned char)Text[I + K];
      if ((C & 0xC0) != 0x80) {
        *BadOffset = I;
        return false;
      }
      // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29, which is 0xE9.
      Code = Code << 6 | (C & 0x3F);
    }
    // Least is the smallest value that needs this many bytes. C0 AF decodes to 0x2F, below 0x80,
    // and is refused as a second spelling of "/".
    if (Code < Least || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
      *BadOffset = I;
      return false;
    }
    if (Code >= 0x10000) {
      // Splits a value above 16 bits into a surrogate pair: 0x1F600 leaves 0xF600, which gives
      // D83D and DE00.
      Code -= 0x10000;
      Out->push_back((char16_t)(0xD800 + (Code >> 10)));
      Out->push_back((char16_t)(0xDC00 + (Code & 0x3FF)));
    } else {
      Out->push_back((char16_t)Code);
    }
    I += More + 1;
  }
  return true;
}

// Has no failure case: a surrogate without its partner becomes U+FFFD, so the result is valid
// UTF-8 for whatever units come in.
std::string Utf16ToUtf8(const char16_t* Text, size_t Count) {
  std::string Out;
  for (size_t I = 0; I < Count; I++) {
    uint32_t Code = Text[I];
    if (Code >= 0xD800 && Code <= 0xDBFF && I + 1 < Count && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
      Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      // The low half was used with the high one and must not be read again as a lone surrogate.
      I++;
    } else if (Code >= 0xD800 && Code <= 0xDFFF) {
      Code = 0xFFFD;
    }
    if (Code < 0x80) {
      Out += (char)Code;
    } else if (Code < 0x800) {
      Out += (char)(0xC0 | Code >> 6);
      Out += (char)(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
      Out += (char)(0xE0 | Code >> 12);
      Out += (char)(0x80 | ((Code >> 6) & 0x3F));
      Out += (char)(0x80 | (Code & 0x3F));
    } else {
      Out += (char)(0xF0 | Code >> 18);
      Out += (char)(0x80 | ((Code >> 12) & 0x3F));
      Out += (char)(0x80 | ((Code >> 6) & 0x3F));
      Out += (char)(0x80 | (Code & 0x3F));
    }
  }
  return Out;
}

std::string Utf16ToUtf8(const std::u16string& Text) { return Utf16ToUtf8(Text.data(), Text.size()); }

// White space may stand anywhere, even between the two digits of a byte: "7F f f" gives 7F FF.
// Empty input succeeds with no bytes. Error positions count the white space too, and after a
// failure *Bytes keeps the pairs read so far.
bool HexToBytes(const std::string& Text, std::vector<uint8_t>* Bytes, std::string* Error) {
  Bytes->clear();
  // The first digit of an unfinished pair, or -1 when none is waiting.
  int High = -1;
  size_t Digits = 0;
  for (size_t I = 0; I < Text.size(); I++) {
    char C = Text[I];
    if (C == ' ' || C == '\t' || C == '\r' || C == '\n') {
      continue;
    }
    if (!IsHex((char16_t)(unsigned char)C)) {
      *Error = (unsigned char)C >= 0x21 && (unsigned char)C < 0x7F
                   ? Format("character %zu: '%c' is not a hex digit", I, C)
                   : Format("character %zu: byte 0x%02X is not a hex digit", I, (unsigned)(unsigned char)C);
      return false;
    }
    // Setting bit 0x20 turns a capital letter into its small one, so F and f both give 15.
    int V = C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10;
    Digits++;
    if (High < 0) {
      High = V;
    } else {
      Bytes->push_back((uint8_t)(High << 4 | V));
      High = -1;
    }
  }
  if (High >= 0) {
    *Error = Format("odd number of hex digits (%zu): each byte takes two", Digits);
    return false;
  }
  return true;
}

std::string BytesToHex(const uint8_t* Bytes, size_t Count) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(Count * 2);
  for (size_t I = 0; I < Count; I++) {
    Out += Digits[Bytes[I] >> 4];
    Out += Digits[Bytes[I] & 15];
  }
  return Out;
}

// Leaves out the Shift, so a fault offset found in the result is not yet an offset in Written.
NodeInput TranslateNodeText(const std::u16string& Written) { return Translate(Written).Input; }

// Report.Offset has to count in Text, because the keyword shown in the message is cut out of Text
// at that place.
std::string DescribeTextFault(const PathReport& Report, const std::u16string& Text) {
  std::string What;
  if (Report.Fault == PathFaultUnknownKeyword) {
    // substr throws when its start lies past the end, hence the test first.
    std::u16string Rest = Report.Offset < Text.size() ? Text.substr(Report.Offset) : u"";
    What = "unknown keyword '" + Utf16ToUtf8(KeywordOf(Rest)) + "' (keywords are case-sensitive)";
  } else if (Report.Fault == PathFaultNodeRefused) {
    std::u16string Rest = Report.Offset < Text.size() ? Text.substr(Report.Offset) : u"";
    What = "'" + Utf16ToUtf8(KeywordOf(Rest)) + "' builds no node from empty parameters";
  } else if (Report.Fault == PathFaultNodeNotBuilt) {
    std::u16string Rest = Report.Offset < Text.size() ? Text.substr(Report.Offset) : u"";
    What = "'" + Utf16ToUtf8(KeywordOf(Rest)) + "' built no node: its parameters are too long for one node, or "
           "memory ran out";
  } else {
    // Stands when the table has no row for the fault.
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

// Bytes and Size have to be the buffer that Report.Offset counts in, since the node's Length is
// read back from there for the message.
std::string DescribeBinaryFault(const PathReport& Report, const uint8_t* Bytes, uint64_t Size) {
  unsigned long long At = Report.Offset;
  // Zero for an offset past the end, where the subtraction would wrap to a huge count.
  uint64_t Left = Report.Offset <= Size ? Size - Report.Offset : 0;
  // Bytes 2 and 3 of a node header hold its Length, low byte first: 7F FF 04 00 gives 4. With
  // fewer than 4 bytes left they are not read.
  unsigned Length = Left >= 4 ? (unsigned)(Bytes[At + 2] | Bytes[At + 3] << 8) : 0;
  switch (Report.Fault) {
    case PathFaultLengthBelowFour:
      return Format("offset %llu: node Length %u is below 4", At, Length);
    case PathFaultLengthPastEnd:
      // One fault code covers two cases: a header that is itself cut off, and a whole header whose
      // Length reaches too far.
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

// Looks for the exact type and subtype first, then for the type alone, so an unknown subtype of a
// known type still names its type.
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

// Nodes are built in text order into Result.Bytes. Ok is set only at the successful returns, so on
// failure Bytes and Nodes may hold the elements before the bad one. With NodeOnly the text is a
// single node and no end node is added.
TextParse ParsePathText(const std::u16string& Text, bool NodeOnly, bool WantCanonical) {
  TextParse Result;
  // The cursor below gets the text as a plain pointer without a length, so a NUL inside would end
  // the path early and silently drop the rest.
  for (size_t I = 0; I < Text.size(); I++) {
    if (Text[I] == 0) {
      Result.Error = Format("offset %zu: NUL character in the text", I);
      return Result;
    }
  }
  // Builds the node of one element and appends it; false with Result.Error set.
  auto AddNode = [&](uint64_t Offset, const std::u16string& Written) {
    TranslatedNode In = Translate(Written);
    EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    PathReport Report = {};
    EFI_STATUS Status =
        In.Input.IsFileName
            ? FilePathNodeFromText(In.Input.Text.data(), In.Input.Text.size(), &Node, &Report)
            : DevicePathNodeFromText(In.Input.Text.data(), In.Input.Text.size(), &Node, &Report);
    if (EFI_ERROR(Status)) {
      // Offset 0 is the start of the element in both texts and stays. Others move by what
      // Translate removed: 3, the X in "Fv(X)", becomes 6, the X in "FvVol(X)".
      if (Report.Offset != 0) {
        Report.Offset += In.Shift;
      }
      std::u16string Shown = Written;
      Report.Offset += Offset;
      // The spaces put the element where it stands in the whole path, so one offset serves both to
      // find the keyword and to tell the user the place.
      Result.Error = DescribeTextFault(Report, std::u16string(Offset, u' ') + Shown);
      return false;
    }
    const uint8_t* Bytes = NodeBytes(Node);
    Result.Bytes.insert(Result.Bytes.end(), Bytes, Bytes + NodeLength(Node));
    // The canonical text is printed from Node, so this has to come before PoolFree.
    Result.Nodes.push_back({Offset, Written, WantCanonical ? CanonicalNodeText(Node) : u"", false});
    PoolFree(Node);
    return true;
  };

  if (NodeOnly) {
    if (!AddNode(0, Text)) {
      return Result;
    }
    Result.Ok = true;
    return Result;
  }
  PathTextCursor Cursor = {Text.c_str(), 0, 0, 0, 0};
  for (;;) {
    PathTextElement Element;
    PathReport Report = {};
    EFI_STATUS Status = NextPathTextElement(&Cursor, &Element, &Report);
    if (Status == EFI_NOT_FOUND) {
      break;
    }
    if (EFI_ERROR(Status)) {
      Result.Error = DescribeTextFault(Report, Text);
      return Result;
    }
    // A comma between instances has no text to parse: it becomes an end-of-instance node and is
    // listed as "," with its flag set.
    if (Element.EndsInstance) {
      const uint8_t* EndInstance = NodeBytes(&EndInstanceNode);
      Result.Bytes.insert(Result.Bytes.end(), EndInstance, EndInstance + sizeof(EndInstanceNode));
      Result.Nodes.push_back({Element.Offset, u",", u",", true});
      continue;
    }
    if (!AddNode(Element.Offset, Text.substr(Element.Offset, Element.Length))) {
      return Result;
    }
  }
  // The closing end node exists only in Bytes; Nodes holds just what the text spelled out.
  const uint8_t* EndEntire = NodeBytes(&EndEntireNode);
  Result.Bytes.insert(Result.Bytes.end(), EndEntire, EndEntire + sizeof(EndEntireNode));
  Result.Ok = true;
  return Result;
}

// *Text is set only on success and *Error only on failure. With NodeOnly, Bytes is taken as one
// node and not as a path with its end node.
bool PrintPathBytes(const std::vector<uint8_t>& Bytes, bool NodeOnly, bool DisplayOnly, bool AllowShortcuts,
                    std::string* Text, std::string* Error) {
  const EFI_DEVICE_PATH_PROTOCOL* Path = (const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data();
  CHAR16* Printed = nullptr;
  PathReport Report = {};
  EFI_STATUS Status = NodeOnly ? DevicePathNodeToText(Path, Bytes.size(), DisplayOnly, AllowShortcuts, &Printed, &Report)
                               : DevicePathToText(Path, Bytes.size(), DisplayOnly, AllowShortcuts, &Printed, &Report);
  if (EFI_ERROR(Status)) {
    *Error = DescribeBinaryFault(Report, Bytes.data(), Bytes.size());
    return false;
  }
  *Text = Utf16ToUtf8(std::u16string(Printed));
  PoolFree(Printed);
  return true;
}

// Adds one line per node and stops at the end-of-entire-path node or at the first fault. Lines
// added before a fault stay, so the caller can show how far the path was readable.
bool ExplainPathBytes(const std::vector<uint8_t>& Bytes, bool DisplayOnly, bool AllowShortcuts,
                      std::vector<std::string>* Lines, std::string* Error) {
  const EFI_DEVICE_PATH_PROTOCOL* Path = (const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data();
  uint64_t Offset = 0;
  for (;;) {
    // NextPathNode moves Offset on to the following node, so the start of this one is kept for its
    // line.
    uint64_t At = Offset;
    const EFI_DEVICE_PATH_PROTOCOL* Node;
    PathReport Report = {};
    if (EFI_ERROR(NextPathNode(Path, Bytes.size(), &Offset, &Node, &Report))) {
      *Error = DescribeBinaryFault(Report, Bytes.data(), Bytes.size());
      // The message begins with its own "offset N: ", which is cut off here because the line
      // already has one: "offset 12: node Length 3 is below 4" becomes "offset 12  malformed: node
      // Length 3 is below 4".
      Lines->push_back(Format("offset %llu  malformed: ", (unsigned long long)At) +
                       Error->substr(Error->find(": ") + 2));
      return false;
    }
    uint16_t Length = NodeLength(Node);
    std::string Line = Format("offset %llu  type 0x%02X  subtype 0x%02X  length %u  ", (unsigned long long)At,
                              (unsigned)Node->Type, (unsigned)Node->SubType, (unsigned)Length) +
                       NodeKindName(Node->Type, Node->SubType);
    // Tested before printing, so the end node is listed without a text form. Bytes after it are
    // not looked at. An end-of-instance node does not match, and the walk goes on.
    if (Node->Type == EndDevicePathType && Node->SubType == EndEntireSubType) {
      Lines->push_back(Line);
      return true;
    }
    // The node still gets its line; the note explains why its text is generic although its kind is
    // named.
    if (!NodeFitsItsPrinter(Node, AllowShortcuts)) {
      Line += " (short or malformed for its kind, shown in generic form)";
    }
    CHAR16* Printed = nullptr;
    if (EFI_ERROR(DevicePathNodeToText(Node, Length, DisplayOnly, AllowShortcuts, &Printed, &Report))) {
      *Error = DescribeBinaryFault(Report, Bytes.data(), Bytes.size());
      return false;
    }
    Lines->push_back(Line + "  " + Utf16ToUtf8(std::u16string(Printed)));
    PoolFree(Printed);
  }
}
