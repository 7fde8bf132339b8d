// Whole-path text to binary: the text is cut into elements, each node element goes
// through the keyword table (or becomes a file-path node), and the nodes are joined.
#include "devicepath/core/Bytes.h"
#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "path/DevicePath.h"
#include "path/PathReport.h"

namespace {

// The longest name whose node, NUL included, still fits the 16-bit Length.
constexpr uint64_t MaxFilePathCharacters = (MaxNodeLength - sizeof(EFI_DEVICE_PATH_PROTOCOL)) / sizeof(CHAR16) - 1;

// A writable copy of a node's parameter text, which the parsers cut in place: on the
// stack, or from the pool for the rare long one.
constexpr uint64_t StackParameterChars = 256;

struct Scratch {
  CHAR16 Stack[StackParameterChars];
  CHAR16* Text;  // Stack, or a pool block
};

#if !DP_FOR_SIZE
[[gnu::always_inline]] inline
#endif
    CHAR16*
    CopyToScratch(Scratch* Space, const CHAR16* Text, uint64_t Length) {
  Space->Text = Space->Stack;
  if (Length >= StackParameterChars) {
    Space->Text = (CHAR16*)PoolAlloc((Length + 1) * sizeof(CHAR16));
    if (Space->Text == nullptr) {
      return nullptr;
    }
  }
#if DP_FOR_SIZE
  CopyBytes(Space->Text, Text, Length * sizeof(CHAR16));
#else
  // Four characters a word, the last word ending at the end even where it overlaps
  // the one before.
  if (Length >= 4) {
    uint8_t* To = (uint8_t*)Space->Text;
    const uint8_t* From = (const uint8_t*)Text;
    const uint64_t Bytes = Length * sizeof(CHAR16);
    for (uint64_t I = 0; I + 8 < Bytes; I += 8) {
      WriteU64(To + I, ReadU64(From + I));
    }
    WriteU64(To + Bytes - 8, ReadU64(From + Bytes - 8));
  } else {
    for (uint64_t I = 0; I < Length; I++) {
      Space->Text[I] = Text[I];
    }
  }
#endif
  Space->Text[Length] = 0;
  return Space->Text;
}

void ReleaseScratch(Scratch* Space) {
  if (Space->Text != Space->Stack) {
    PoolFree(Space->Text);
  }
}

// Builds the node of a node text; Known is its shape when the element walk has
// scanned it already, else null and the text is scanned here.
// The host library builds each node in line in the path's loop.
#if !DP_FOR_SIZE
[[gnu::always_inline]] inline
#endif
    EFI_STATUS
    BuildNode(const CHAR16* Text, uint64_t Length, const NodeTextShape* Known, EFI_DEVICE_PATH_PROTOCOL** Node,
              PathReport* Report) {
  *Node = nullptr;
  NodeTextShape Shape;
  if (Known == nullptr) {
    if (Length == 0) {
      return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultEmptyNode, 0);
    }
    EFI_STATUS Status = ScanNodeText(Text, Length, 0, &Shape, Report);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    Known = &Shape;
  }
  uint64_t Open = Known->Open;
  uint64_t Close = Known->Close;
  if (Open == Length) {
    return FilePathNodeFromText(Text, Length, Node, Report);
  }
  const NodeParserRow* Parser = FindNodeParser(Text, Open);
  if (Parser == nullptr) {
    return PathFail(Report, EFI_NOT_FOUND, PathFaultUnknownKeyword, 0);
  }
  uint64_t ParameterLength = Close - Open - 1;
  Scratch Space;
  CHAR16* Parameters = CopyToScratch(&Space, Text + Open + 1, ParameterLength);
  if (Parameters == nullptr) {
    return PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultOutOfResources, 0);
  }
  EFI_DEVICE_PATH_PROTOCOL* Built = Parser->Parser(Parameters);
  ReleaseScratch(&Space);
  if (Built == nullptr) {
    // Parsers return null for want of memory, for parameters too long for one node,
    // and one of them for empty parameters; only the last can be told apart.
    if (ParameterLength == 0) {
      return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNodeRefused, 0);
    }
    return PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultNodeNotBuilt, 0);
  }
  // Printing stops at this node, so text that holds one would not come back the same.
  if (Built->Type == EndDevicePathType && Built->SubType == EndEntireSubType) {
    PoolFree(Built);
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultEndNodeInText, 0);
  }
  *Node = Built;
  return PathSucceed(Report);
}

}  // namespace

EFI_STATUS ScanNodeText(const CHAR16* Text, uint64_t Length, uint8_t StopAtSeparator, NodeTextShape* Shape,
                        PathReport* Report) {
  if (Text == nullptr || Shape == nullptr) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  uint64_t Depth = 0;
  uint64_t Open = 0;
  uint64_t I = 0;
  for (; I < Length; I++) {
    CHAR16 C = Text[I];
    // NUL, '(', ')', ',' and '/' all lie at or below '/': one comparison passes the rest.
    // In the host library, a text that ends with its NUL has them passed in a loop of
    // their own, which needs no count of what is left.
#if !DP_FOR_SIZE
    if (Length == ~(uint64_t)0) {
      while (C > u'/') {
        C = Text[++I];
      }
    }
#endif
    if (C > u'/') {
      continue;
    }
    if (StopAtSeparator && (C == 0 || (Depth == 0 && (C == u'/' || C == u',')))) {
      break;
    }
    if (C == u'(') {
      if (Depth++ == 0) {
        Open = I;
      }
    } else if (C == u')') {
      if (Depth == 0) {
        return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, I);
      }
      if (--Depth == 0) {
        // The node ends here: what follows must be the end, or a separator when asked for.
        uint64_t End = I + 1;
        C = End < Length ? Text[End] : 0;
        if (End < Length && (!StopAtSeparator || (C != 0 && C != u'/' && C != u','))) {
          return PathFail(Report, EFI_INVALID_PARAMETER,
                          C == u')' ? PathFaultUnbalancedParenthesis : PathFaultTextAfterNode, End);
        }
        *Shape = {End, Open, I};
        return PathSucceed(Report);
      }
    }
  }
  if (Depth != 0) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, Open);
  }
  *Shape = {I, I, I};
  return PathSucceed(Report);
}

EFI_STATUS FilePathNodeFromText(const CHAR16* Name, uint64_t Length, EFI_DEVICE_PATH_PROTOCOL** Node,
                                PathReport* Report) {
  *Node = nullptr;
  if (Length > MaxFilePathCharacters) {
    return PathFail(Report, EFI_BAD_BUFFER_SIZE, PathFaultNodeTooLong, 0);
  }
  uint16_t NodeSize = (uint16_t)(sizeof(EFI_DEVICE_PATH_PROTOCOL) + (Length + 1) * sizeof(CHAR16));
  EFI_DEVICE_PATH_PROTOCOL* Built = CreateNode(MediaDevicePathType, 4, NodeSize);
  if (Built == nullptr) {
    return PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultOutOfResources, 0);
  }
  uint8_t* Characters = NodeBytes(Built) + sizeof(EFI_DEVICE_PATH_PROTOCOL);
  for (uint64_t I = 0; I < Length; I++) {
    WriteU16(Characters + 2 * I, Name[I]);
  }
  *Node = Built;
  return PathSucceed(Report);
}

EFI_STATUS DevicePathNodeFromText(const CHAR16* Text, uint64_t Length, EFI_DEVICE_PATH_PROTOCOL** Node,
                                  PathReport* Report) {
  if (Node == nullptr) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  *Node = nullptr;
  if (Text == nullptr) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  return BuildNode(Text, Length, nullptr, Node, Report);
}

namespace {

#if !DP_FOR_SIZE
// The characters at or below '/' that shape a path's text; '-', '.', ' ' and the
// like are passed with one test.
constexpr uint64_t ShapingCharacters = 1ull << 0 | 1ull << u'(' | 1ull << u')' | 1ull << u',' | 1ull << u'/';

// ScanNodeText of a NUL-ended text up to its next separator, as the path's walk calls
// it, with nothing to count and the separator test folded into one.
[[gnu::always_inline]] inline EFI_STATUS ScanToSeparator(const CHAR16* Text, NodeTextShape* Shape, PathReport* Report) {
  uint64_t Depth = 0;
  uint64_t Open = 0;
  uint64_t I = 0;
  for (;; I++) {
    CHAR16 C = Text[I];
    while (C > u'/') {
      if (Text[I + 1] <= u'/') {
        C = Text[++I];
        break;
      }
      if (Text[I + 2] <= u'/') {
        I += 2;
        C = Text[I];
        break;
      }
      if (Text[I + 3] <= u'/') {
        I += 3;
        C = Text[I];
        break;
      }
      I += 4;
      C = Text[I];
    }
    if (((ShapingCharacters >> C) & 1) == 0) {
      continue;
    }
    if (C == u'(') {
      if (Depth++ == 0) {
        Open = I;
      }
      continue;
    }
    if (C == u')') {
      if (Depth == 0) {
        return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, I);
      }
      if (--Depth == 0) {
        uint64_t End = I + 1;
        C = Text[End];
        if (C != 0 && C != u'/' && C != u',') {
          return PathFail(Report, EFI_INVALID_PARAMETER,
                          C == u')' ? PathFaultUnbalancedParenthesis : PathFaultTextAfterNode, End);
        }
        *Shape = {End, Open, I};
        return PathSucceed(Report);
      }
      continue;
    }
    if (C == 0 || Depth == 0) {
      break;
    }
  }
  if (Depth != 0) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, Open);
  }
  *Shape = {I, I, I};
  return PathSucceed(Report);
}
#endif

// The next element, and for a node its parentheses, from the one scan of its text.
#if !DP_FOR_SIZE
[[gnu::always_inline]] inline
#endif
    EFI_STATUS
    NextElement(PathTextCursor* Cursor, PathTextElement* Element, NodeTextShape* Shape, PathReport* Report) {
  if (Cursor->Done) {
    return PathFail(Report, EFI_NOT_FOUND, PathFaultNone, Cursor->Position);
  }
  const CHAR16* Text = Cursor->Text;
  if (!Cursor->Started) {
    Cursor->Started = 1;
    if (Text[0] == u'/') {
      Cursor->Position = 1;
      Cursor->NeedNode = 1;
    }
  }
  uint64_t Start = Cursor->Position;
  CHAR16 First = Text[Start];
  if (First == 0 || First == u',' || First == u'/') {
    if (Cursor->NeedNode || First == u'/') {
      Cursor->Done = 1;
      return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultEmptyNode, Start);
    }
    if (First == 0) {
      Cursor->Done = 1;
      return PathFail(Report, EFI_NOT_FOUND, PathFaultNone, Start);
    }
    *Element = {Start, 1, 1};
    Cursor->Position = Start + 1;
    return PathSucceed(Report);
  }

#if DP_FOR_SIZE
  EFI_STATUS Status = ScanNodeText(Text + Start, ~(uint64_t)0, 1, Shape, Report);
#else
  EFI_STATUS Status = ScanToSeparator(Text + Start, Shape, Report);
#endif
  if (EFI_ERROR(Status)) {
    Cursor->Done = 1;
    if (Report != nullptr) {
      Report->Offset += Start;
    }
    return Status;
  }
  uint64_t End = Start + Shape->End;
  *Element = {Start, Shape->End, 0};
  Cursor->NeedNode = Text[End] == u'/';
  Cursor->Position = Cursor->NeedNode ? End + 1 : End;
  return PathSucceed(Report);
}

}  // namespace

EFI_STATUS NextPathTextElement(PathTextCursor* Cursor, PathTextElement* Element, PathReport* Report) {
  if (Cursor == nullptr || Cursor->Text == nullptr || Element == nullptr) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  NodeTextShape Shape;
  return NextElement(Cursor, Element, &Shape, Report);
}

namespace {

// Puts Built (the node the parser made at the block's end, or another to copy there)
// at the block's end; At is its text's offset, for the report.
#if !DP_FOR_SIZE
[[gnu::always_inline]] inline
#endif
    EFI_STATUS
    AppendNode(NodeTarget* Out, const EFI_DEVICE_PATH_PROTOCOL* Built, uint64_t At, PathReport* Report) {
  // The end nodes, and a node that its parser built elsewhere than at the block's end
  // (none does), are copied there.
  bool InPlace = (uint8_t*)Built == Out->Handed;
  Out->Handed = nullptr;
  uint16_t NodeSize = NodeLength(Built);
#if DP_FOR_SIZE
  bool Kept = InPlace || PoolKeepRoom(&Out->Bytes, &Out->Capacity, Out->Count, NodeSize, 0);
#else
  // The host library looks at the room in line.
  bool Kept = InPlace || (Out->Bytes != nullptr && Out->Capacity - Out->Count >= NodeSize) ||
              PoolKeepRoom(&Out->Bytes, &Out->Capacity, Out->Count, NodeSize, 0);
#endif
  if (!InPlace) {
    if (Kept) {
      CopyBytes(Out->Bytes + Out->Count, Built, NodeSize);
    }
    if (Built != &EndInstanceNode && Built != &EndEntireNode) {
      PoolFree((void*)Built);
    }
  }
  if (!Kept) {
    return PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultOutOfResources, At);
  }
  Out->Count += NodeSize;
  return EFI_SUCCESS;
}

#if !DP_FOR_SIZE
// AppendNode of an end node, written as one word.
[[gnu::always_inline]] inline EFI_STATUS AppendEndNode(NodeTarget* Out, const EFI_DEVICE_PATH_PROTOCOL& End,
                                                       uint64_t At, PathReport* Report) {
  Out->Handed = nullptr;
  if ((Out->Bytes == nullptr || Out->Capacity - Out->Count < sizeof End) &&
      !PoolKeepRoom(&Out->Bytes, &Out->Capacity, Out->Count, sizeof End, 0)) {
    return PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultOutOfResources, At);
  }
  WriteU32(Out->Bytes + Out->Count, ReadU32((const uint8_t*)&End));
  Out->Count += sizeof End;
  return EFI_SUCCESS;
}

// The host library scans elements a batch ahead of building them, so that the first
// batch's scan also finds the text's length, which the block is sized from.
constexpr unsigned ScanAhead = 32;

struct ScannedElement {
  PathTextElement Element;
  NodeTextShape Shape;
};

// Builds the scanned elements in turn at the block's end.
EFI_STATUS BuildElements(const CHAR16* Text, const ScannedElement* Ahead, unsigned Count, NodeTarget* Out,
                         PathReport* Report) {
  for (unsigned K = 0; K < Count; K++) {
    const PathTextElement& Element = Ahead[K].Element;
    EFI_STATUS Status;
    if (Element.EndsInstance) {
      Status = AppendEndNode(Out, EndInstanceNode, Element.Offset, Report);
    } else {
      EFI_DEVICE_PATH_PROTOCOL* Node;
      Status = BuildNode(Text + Element.Offset, Element.Length, &Ahead[K].Shape, &Node, Report);
      if (EFI_ERROR(Status)) {
        if (Report != nullptr) {
          Report->Offset += Element.Offset;
        }
        return Status;
      }
      Status = AppendNode(Out, Node, Element.Offset, Report);
    }
    if (EFI_ERROR(Status)) {
      return Status;
    }
  }
  return EFI_SUCCESS;
}
#endif

}  // namespace

EFI_STATUS DevicePathFromText(const CHAR16* Text, EFI_DEVICE_PATH_PROTOCOL** Path, uint64_t* Size, PathReport* Report) {
  if (Path == nullptr || Size == nullptr) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  *Path = nullptr;
  *Size = 0;
  if (Text == nullptr) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  // One block for the path, and each node built in place at its end through CreateNode,
  // kept there once it is known to be the path's.
#if DP_FOR_SIZE
  // Sized from the text: a node's bytes are rarely more than two a character (a file
  // name's).
  uint64_t Length = 0;
  while (Text[Length] != 0) {
    Length++;
  }
  NodeTarget Out = {nullptr, 0, 2 * Length + 64, nullptr};
  NodeTarget* Outer = SwapNodeTarget(&Out);
  PathTextCursor Cursor = {Text, 0, 0, 0, 0};
  EFI_STATUS Status = EFI_SUCCESS;
  for (;;) {
    PathTextElement Element;
    NodeTextShape Shape;
    Status = NextElement(&Cursor, &Element, &Shape, Report);
    if (EFI_ERROR(Status) && Status != EFI_NOT_FOUND) {
      break;
    }
    const EFI_DEVICE_PATH_PROTOCOL* Built = &EndEntireNode;
    uint64_t At = Cursor.Position;
    if (Status == EFI_SUCCESS) {
      Built = &EndInstanceNode;
      At = Element.Offset;
    }
    if (Status == EFI_SUCCESS && !Element.EndsInstance) {
      EFI_DEVICE_PATH_PROTOCOL* Node;
      Status = BuildNode(Text + At, Element.Length, &Shape, &Node, Report);
      if (EFI_ERROR(Status)) {
        if (Report != nullptr) {
          Report->Offset += At;
        }
        break;
      }
      Built = Node;
    }
    Status = AppendNode(&Out, Built, At, Report);
    if (EFI_ERROR(Status) || Built == &EndEntireNode) {
      break;
    }
  }
#else
  NodeTarget Out = {nullptr, 0, 0, nullptr};
  NodeTarget* Outer = SwapNodeTarget(&Out);
  PathTextCursor Cursor = {Text, 0, 0, 0, 0};
  ScannedElement Ahead[ScanAhead];
  EFI_STATUS Status = EFI_SUCCESS;
  for (;;) {
    // The scan's report is held until the elements before its end are built.
    PathReport Scan = {EFI_SUCCESS, PathFaultNone, 0};
    unsigned Count = 0;
    while (Count < ScanAhead && !EFI_ERROR(NextElement(&Cursor, &Ahead[Count].Element, &Ahead[Count].Shape, &Scan))) {
      Count++;
    }
    if (Out.Capacity == 0) {
      // Sized from the text: a node's bytes are rarely more than two a character (a
      // file name's).
      uint64_t Length = Cursor.Position;
      while (Text[Length] != 0) {
        Length++;
      }
      Out.Capacity = 2 * Length + 64;
    }
    Status = BuildElements(Text, Ahead, Count, &Out, Report);
    if (EFI_ERROR(Status)) {
      break;
    }
    if (Scan.Status == EFI_SUCCESS) {
      continue;
    }
    if (Scan.Status != EFI_NOT_FOUND) {
      Status = PathFail(Report, Scan.Status, Scan.Fault, Scan.Offset);
      break;
    }
    Status = AppendEndNode(&Out, EndEntireNode, Cursor.Position, Report);
    break;
  }
#endif
  (void)SwapNodeTarget(Outer);
  if (EFI_ERROR(Status)) {
    PoolFree(Out.Bytes);
    return Status;
  }
  *Path = (EFI_DEVICE_PATH_PROTOCOL*)Out.Bytes;
  *Size = Out.Count;
  return PathSucceed(Report);
}
