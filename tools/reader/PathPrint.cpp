// Binary paths to text node by node, each node's text read back to find the texts
// that would not give the same bytes; and explain's listing.
#include "tools/reader/PathPrint.h"

#include <algorithm>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

namespace {

// Notes beyond these are counted, not kept.
constexpr size_t MaxNotes = 100;

class Notes {
 public:
  explicit Notes(std::vector<std::string>* Kept) : Kept(*Kept) {}
  void Add(const std::string& Note) {
    if (Kept.size() < MaxNotes) {
      Kept.push_back(Note);
    } else {
      Omitted++;
    }
  }
  void Finish() {
    if (Omitted != 0) {
      Kept.push_back("and " + std::to_string(Omitted) + " more nodes whose text would not read back");
    }
  }

 private:
  std::vector<std::string>& Kept;
  uint64_t Omitted = 0;
};

std::u16string NodeText(const EFI_DEVICE_PATH_PROTOCOL* Node, const PrintOptions& Options, bool* Ok) {
  CHAR16* Text = nullptr;
  PathReport Report = {};
  *Ok = !EFI_ERROR(
      DevicePathNodeToText(Node, NodeLength(Node), Options.DisplayOnly, Options.AllowShortcuts, &Text, &Report));
  if (!*Ok) {
    return u"";
  }
  std::u16string Out(Text);
  PoolFree(Text);
  return Out;
}

// What a node's text holds that its read-back checks are about, from one look at each
// character: a surrogate without its other half, which UTF-8 cannot carry, and the
// first character that cuts the text where a path's text is cut into nodes (outside
// parentheses, '/' and ','; a ')' without its '('; '(' for one never closed), or 0.
struct TextLook {
  bool LoneSurrogate;
  bool Blank;  // a blank or a line end, which the strict reader may trim
  char16_t Separator;
};

bool IsTrimmed(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

TextLook LookAt(const char16_t* Text, size_t Count) {
  TextLook Look = {false, false, 0};
  int Depth = 0;
  bool Cut = false;
  for (size_t I = 0; I < Count; I++) {
    char16_t C = Text[I];
    // The parentheses and separators lie at or below '/', the surrogates from U+D800.
    if (C > u'/' && C < 0xD800) {
      continue;
    }
    if (C >= 0xD800) {
      if (C <= 0xDFFF) {
        if (C > 0xDBFF || I + 1 == Count || Text[I + 1] < 0xDC00 || Text[I + 1] > 0xDFFF) {
          Look.LoneSurrogate = true;
          return Look;
        }
        I++;
      }
      continue;
    }
    Look.Blank = Look.Blank || IsTrimmed(C);
    if (Cut) {
      continue;
    }
    if (C == u'(') {
      Depth++;
    } else if (C == u')') {
      if (--Depth < 0) {
        Look.Separator = C;
        Cut = true;
      }
    } else if (Depth == 0 && (C == u'/' || C == u',')) {
      Look.Separator = C;
      Cut = true;
    }
  }
  if (!Cut && Depth != 0) {
    Look.Separator = u'(';
  }
  return Look;
}

// The first letters of the entry names (Boot, Driver, SysPrep, PlatformRecovery) and
// room for one: most texts are told apart without a copy.
bool MayBeginAnEntryLine(const char16_t* Text, size_t Count) {
  return Count >= 9 && ((Text[0] == u'B' && Text[1] == u'o') || (Text[0] == u'D' && Text[1] == u'r') ||
                        (Text[0] == u'S' && Text[1] == u'y') || (Text[0] == u'P' && Text[1] == u'l'));
}

// True when the library's node parser reads the text as exactly the node's bytes.
bool ReadsBackAsTheNode(const EFI_DEVICE_PATH_PROTOCOL* Node, const char16_t* Text, size_t Count) {
  EFI_DEVICE_PATH_PROTOCOL* Read = nullptr;
  if (EFI_ERROR(DevicePathNodeFromText(Text, Count, &Read, nullptr))) {
    return false;
  }
  uint16_t Length = NodeLength(Node);
  bool Same = NodeLength(Read) == Length && std::equal(NodeBytes(Read), NodeBytes(Read) + Length, NodeBytes(Node));
  PoolFree(Read);
  return Same;
}

}  // namespace

std::string ReadBackProblem(const uint8_t* NodeStart, const char16_t* Text, size_t Count, bool First, bool Last,
                            bool InPath, ReadBack How) {
  const EFI_DEVICE_PATH_PROTOCOL* Node = (const EFI_DEVICE_PATH_PROTOCOL*)NodeStart;
  TextLook Look = LookAt(Text, Count);
  if (Look.LoneSurrogate) {
    return "it holds a character that UTF-8 cannot carry (a lone surrogate)";
  }
  if (InPath) {
    char16_t C = Look.Separator;
    if (C == u'/' || C == u',') {
      return std::string("the text holds '") + (char)C + "', which " +
             (C == u'/' ? "separates nodes" : "separates instances");
    }
    if (C != 0) {
      return "the text holds an unbalanced parenthesis";
    }
    if (First && MayBeginAnEntryLine(Text, Count) && EntryLineNameEnd(std::u16string(Text, Count)) != 0) {
      return "the text begins as an efibootmgr line (Boot#### and '*' or a blank), which the path is then read as";
    }
    if (Count != 0 && ((First && IsTrimmed(Text[0])) || (Last && IsTrimmed(Text[Count - 1])))) {
      return std::string("the text ") + (First && IsTrimmed(Text[0]) ? "begins" : "ends") +
             " with a blank, which a reader of the path trims";
    }
  }
  // The library keeps the blanks around a parameter that the strict reader trims, so
  // its reading stands for the strict one only in a text without blanks.
  if (How == ReadBack::Known ||
      (How == ReadBack::LibraryFirst && !Look.Blank && ReadsBackAsTheNode(Node, Text, Count))) {
    return "";
  }
  TextOptions Options;
  Options.NodeOnly = true;
  TextReading Reading = ReadPathText(std::u16string(Text, Count), Options);
  if (!Reading.Ok) {
    std::string Error = Reading.Error;
    size_t Colon = Error.find(": ");
    return "it reads back as an error: " + (Colon == std::string::npos ? Error : Error.substr(Colon + 2));
  }
  uint16_t Length = NodeLength(Node);
  if (Reading.Bytes.size() != Length || !std::equal(Reading.Bytes.begin(), Reading.Bytes.end(), NodeBytes(Node))) {
    return "it reads back as " + BytesToHex(Reading.Bytes.data(), Reading.Bytes.size()) + ", not as the node's " +
           BytesToHex(NodeBytes(Node), Length);
  }
  return "";
}

namespace {

bool IsEndEntire(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return Node->Type == EndDevicePathType && Node->SubType == EndEntireSubType;
}

std::string Shown(const std::u16string& Text, const PrintOptions& Options) {
  std::string Utf8 = Utf16ToUtf8(Text);
  return Options.Escaped ? EscapeForTerminal(Utf8) : Utf8;
}

// Collects emitted text and hands it on in large pieces.
class Buffered {
 public:
  explicit Buffered(const TextSink& Emit) : Emit(Emit) {}
  ~Buffered() { Flush(); }
  void Add(const std::string& Text) {
    Pending += Text;
    if (Pending.size() >= 1 << 16) {
      Flush();
    }
  }
  void Flush() {
    if (!Pending.empty() && Emit) {
      Emit(Pending);
    }
    Pending.clear();
  }

 private:
  const TextSink& Emit;
  std::string Pending;
};

}  // namespace

PrintResult PrintPath(const std::vector<uint8_t>& Bytes, const PrintOptions& Options, const TextSink& Emit) {
  PrintResult Result;
  const EFI_DEVICE_PATH_PROTOCOL* Path = (const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data();
  PathReport Report = {};
  uint64_t Size = 0;
  if (Options.NodeOnly) {
    uint64_t Offset = 0;
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    EFI_STATUS Status = NextPathNode(Path, Bytes.size(), &Offset, &Node, &Report);
    if (!EFI_ERROR(Status) && Offset != Bytes.size()) {
      Report.Fault = PathFaultTrailingBytes;
      Report.Offset = Offset;
      Status = EFI_INVALID_PARAMETER;
    }
    if (EFI_ERROR(Status)) {
      Result.Error = DescribeBinaryFault(Report, Bytes.data(), Bytes.size());
      return Result;
    }
    Size = Bytes.size();
  } else if (EFI_ERROR(DevicePathSize(Path, Bytes.size(), &Size, &Report))) {
    Result.Error = DescribeBinaryFault(Report, Bytes.data(), Bytes.size());
    return Result;
  }
  Result.PathSize = Size;
  // Without text to hand on or nodes to check there is nothing more to do: a caller
  // that prints the path itself only wants it checked whole.
  if (!Emit && !Options.Check) {
    Result.Ok = true;
    return Result;
  }

  // The text is written once, as the library writes a path's, and each node's part of
  // it is checked where it stands.
  Notes Kept(&Result.Notes);
  TextBuffer Out = {nullptr, 0, 6 * Size + 512};
  // The nodes read back are built in one block kept from node to node (Pool.h's node
  // target), not each in a pool block of its own.
  NodeTarget ReadBack = {nullptr, 0, 256, nullptr};
  struct Release {
    TextBuffer& Buffer;
    NodeTarget& Target;
    NodeTarget* Outer;
    ~Release() {
      (void)SwapNodeTarget(Outer);
      PoolFree(Target.Bytes);
      PoolFree(Buffer.Text);
    }
  } Guard{Out, ReadBack, SwapNodeTarget(&ReadBack)};
  uint64_t Offset = 0;
  bool First = true;
  bool Joined = true;
  while (Offset < Size) {
    uint64_t At = Offset;
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    (void)NextPathNode(Path, Size, &Offset, &Node, &Report);  // checked whole above
    if (!Options.NodeOnly && IsEndEntire(Node)) {
      // The text's end node is 4 bytes; the bytes of a longer one are not in the text.
      if (Options.Check && NodeLength(Node) != sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
        Kept.Add(Format("offset %llu: the end node's Length is %u, and the text reads back with one of 4",
                        (unsigned long long)At, (unsigned)NodeLength(Node)));
      }
      break;
    }
    bool Slash = !Joined;
    uint64_t Start = Out.Count;
    if (!AppendPathNodeText(&Out, &Joined, Node, Options.DisplayOnly, Options.AllowShortcuts)) {
      Result.Error = Format("offset %llu: out of memory", (unsigned long long)At);
      return Result;
    }
    bool IsComma = !Options.NodeOnly && Joined;
    Start += Slash && !Joined ? 1 : 0;
    if (Options.Check && !IsComma) {
      uint64_t Next = Offset;
      const EFI_DEVICE_PATH_PROTOCOL* After = nullptr;
      bool Last = Options.NodeOnly || EFI_ERROR(NextPathNode(Path, Size, &Next, &After, nullptr)) || IsEndEntire(After);
      const char16_t* Text = Out.Text + Start;
      size_t Count = (size_t)(Out.Count - Start);
      std::string Why = ReadBackProblem(NodeBytes(Node), Text, Count, First, Last, !Options.NodeOnly,
                                        Options.DisplayOnly ? ReadBack::Strictly : ReadBack::LibraryFirst);
      if (!Why.empty()) {
        Kept.Add(Format("offset %llu: ", (unsigned long long)At) + NodeKindName(Node->Type, Node->SubType) + " " +
                 ShownText(std::u16string(Text, Count)) + " would not read back the same: " + Why);
      }
    }
    First = false;
  }
  Kept.Finish();
  if (Emit && Out.Count != 0) {
    std::string Utf8 = Utf16ToUtf8(Out.Text, (size_t)Out.Count);
    Emit(Options.Escaped ? EscapeForTerminal(Utf8) : Utf8);
  }
  Result.Ok = true;
  return Result;
}

PrintResult ExplainPath(const std::vector<uint8_t>& Bytes, const PrintOptions& Options, const TextSink& Emit) {
  PrintResult Result;
  const EFI_DEVICE_PATH_PROTOCOL* Path = (const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data();
  // The columns' widths, from a first walk that looks at headers only.
  size_t OffsetWidth = 6;
  size_t KindWidth = 4;
  uint64_t Offset = 0;
  for (;;) {
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    uint64_t At = Offset;
    OffsetWidth = std::max(OffsetWidth, std::to_string(At).size());
    if (EFI_ERROR(NextPathNode(Path, Bytes.size(), &Offset, &Node, nullptr))) {
      break;
    }
    KindWidth = std::max(KindWidth, NodeKindName(Node->Type, Node->SubType).size());
    if (IsEndEntire(Node)) {
      break;
    }
  }
  auto Pad = [](const std::string& Text, size_t Width, bool Right) {
    std::string Fill(Text.size() < Width ? Width - Text.size() : 0, ' ');
    return Right ? Fill + Text : Text + Fill;
  };
  std::string Indent(OffsetWidth + 2 + 4 + 2 + 7 + 2 + 6 + 2, ' ');
  Buffered Out(Emit);
  Out.Add(Pad("offset", OffsetWidth, true) + "  type  subtype  length  " + Pad("kind", KindWidth, false) + "  text\n");
  Offset = 0;
  for (;;) {
    uint64_t At = Offset;
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    PathReport Report = {};
    if (EFI_ERROR(NextPathNode(Path, Bytes.size(), &Offset, &Node, &Report))) {
      Result.Error = DescribeBinaryFault(Report, Bytes.data(), Bytes.size());
      Out.Add(Pad(std::to_string(At), OffsetWidth, true) +
              "  malformed: " + Result.Error.substr(Result.Error.find(": ") + 2) + "\n");
      if (At < Bytes.size()) {
        size_t Left = Bytes.size() - At;
        Out.Add(Indent + BytesToSpacedHex(Bytes.data() + At, Left < 16 ? Left : 16) + (Left > 16 ? " ..." : "") + "\n");
      }
      return Result;
    }
    uint16_t Length = NodeLength(Node);
    std::string Line =
        Pad(std::to_string(At), OffsetWidth, true) + Format("  0x%02X  0x%02X     ", Node->Type, Node->SubType) +
        Pad(std::to_string(Length), 6, true) + "  " + Pad(NodeKindName(Node->Type, Node->SubType), KindWidth, false);
    bool End = IsEndEntire(Node);
    std::string Remark;
    if (!End) {
      bool Ok = false;
      std::u16string Text = NodeText(Node, Options, &Ok);
      if (!Ok) {
        Result.Error = Format("offset %llu: out of memory", (unsigned long long)At);
        return Result;
      }
      Line += "  " + Shown(Text, Options);
      if (!NodeFitsItsPrinter(Node, Options.AllowShortcuts)) {
        Remark = "short or malformed for its kind: shown in generic form";
      }
    }
    while (!Line.empty() && Line.back() == ' ') {
      Line.pop_back();
    }
    Out.Add(Line + "\n");
    for (uint16_t I = 0; I < Length; I += 16) {
      Out.Add(Indent + BytesToSpacedHex(NodeBytes(Node) + I, Length - I < 16 ? Length - I : 16) + "\n");
    }
    if (!Remark.empty()) {
      Out.Add(Indent + "(" + Remark + ")\n");
    }
    if (End) {
      Result.Ok = true;
      Result.PathSize = Offset;
      return Result;
    }
  }
}
