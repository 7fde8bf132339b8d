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

// Caps a caller's list of notes: the first 100 are stored and later ones only raise a count, which
// Finish turns into one closing line. With 250 bad nodes the list ends up with 101 entries, the
// last starting "and 150 more nodes".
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

// Ok is reported apart from the text because an empty string could also be a node's real text. The
// library's text is a pool block, copied and freed here, so callers own nothing but the returned
// string.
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

}  // namespace

namespace {

// An end node of another subtype does not match, so a walk that stops on this goes on through
// every instance of a multi-instance path.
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
  // The sink is held by reference and must outlive this object. The destructor flushes, so
  // ExplainPath's early returns still hand on the lines gathered before them.
  explicit Buffered(const TextSink& Emit) : Emit(Emit) {}
  ~Buffered() { Flush(); }
  void Add(const std::string& Text) {
    Pending += Text;
    // The size is tested after the append, so a piece can be longer than 65536 bytes but a text is
    // not split between two pieces.
    if (Pending.size() >= 1 << 16) {
      Flush();
    }
  }
  void Flush() {
    // Calling an empty std::function throws, so without a sink the text is dropped.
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
    // A lone node must fill the input exactly: 12 bytes holding a node of Length 8 leave Offset at
    // 8 and are refused as trailing bytes at offset 8.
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
  // Runs on every way out, exceptions included. The outer node target is put back before the
  // blocks are freed, so no later node is built in freed memory. Declared after Out and ReadBack,
  // the guard is destroyed while both still exist.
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
  // True while the next node needs no '/' before it: at the start of the text and after an
  // instance's comma.
  bool Joined = true;
  while (Offset < Size) {
    uint64_t At = Offset;
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    (void)NextPathNode(Path, Size, &Offset, &Node, &Report);  // checked whole above
    // With NodeOnly an end node is the thing to print, so it does not stop the loop.
    if (!Options.NodeOnly && IsEndEntire(Node)) {
      // The text's end node is 4 bytes; the bytes of a longer one are not in the text.
      if (Options.Check && NodeLength(Node) != sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
        Kept.Add(Format("offset %llu: the end node's Length is %u, and the text reads back with one of 4",
                        (unsigned long long)At, (unsigned)NodeLength(Node)));
      }
      break;
    }
    bool Slash = !Joined;
    // Kept as an index, since appending may move the buffer; the pointer into it is taken only
    // after the append.
    uint64_t Start = Out.Count;
    if (!AppendPathNodeText(&Out, &Joined, Node, Options.DisplayOnly, Options.AllowShortcuts)) {
      Result.Error = Format("offset %llu: out of memory", (unsigned long long)At);
      return Result;
    }
    bool IsComma = !Options.NodeOnly && Joined;
    // Leaves the separator out of the node's own text. In "A/B" the second node starts at count 1,
    // where the '/' goes, and its text at 2.
    Start += Slash && !Joined ? 1 : 0;
    if (Options.Check && !IsComma) {
      // Looks ahead on a copy, so the loop's Offset stays put. Whether a node is last matters
      // because a blank at the end of the whole text is trimmed on reading.
      uint64_t Next = Offset;
      const EFI_DEVICE_PATH_PROTOCOL* After = nullptr;
      bool Last = Options.NodeOnly || EFI_ERROR(NextPathNode(Path, Size, &Next, &After, nullptr)) || IsEndEntire(After);
      const char16_t* Text = Out.Text + Start;
      size_t Count = (size_t)(Out.Count - Start);
      // Display-only text may leave parameters out, and the library would fill in defaults without
      // complaint. Strictly skips that shortcut, so such text is noted even where the defaults
      // happen to match.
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
    // Taken before the node is read, so the offset of a malformed node, which gets a line too,
    // also fits the column.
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
  // Reaches the start of the kind column: with an offset width of 6 that is 31 blanks.
  std::string Indent(OffsetWidth + 2 + 4 + 2 + 7 + 2 + 6 + 2, ' ');
  Buffered Out(Emit);
  Out.Add(Pad("offset", OffsetWidth, true) + "  type  subtype  length  " + Pad("kind", KindWidth, false) + "  text\n");
  Offset = 0;
  for (;;) {
    uint64_t At = Offset;
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    PathReport Report = {};
    // Unlike PrintPath, nothing is checked ahead: the nodes before a malformed one are already
    // listed when the error is found, and PathSize stays 0.
    if (EFI_ERROR(NextPathNode(Path, Bytes.size(), &Offset, &Node, &Report))) {
      Result.Error = DescribeBinaryFault(Report, Bytes.data(), Bytes.size());
      // The message's leading "offset N: " is cut off, as the offset column already shows it.
      Out.Add(Pad(std::to_string(At), OffsetWidth, true) +
              "  malformed: " + Result.Error.substr(Result.Error.find(": ") + 2) + "\n");
      if (At < Bytes.size()) {
        // At most 16 of the remaining bytes are shown: 20 left give 16 and " ...".
        size_t Left = Bytes.size() - At;
        Out.Add(Indent + BytesToSpacedHex(Bytes.data() + At, Left < 16 ? Left : 16) + (Left > 16 ? " ..." : "") + "\n");
      }
      return Result;
    }
    uint16_t Length = NodeLength(Node);
    // The five blanks after SubType fill its 7-wide column after a 4-character value and add the
    // 2-blank gap.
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
    // Removes the kind column's padding where no text follows, as on the end node's line.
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
    // Tested only after the end node's own line and bytes are out. Offset is already past that
    // node, so PathSize includes it.
    if (End) {
      Result.Ok = true;
      Result.PathSize = Offset;
      return Result;
    }
  }
}
