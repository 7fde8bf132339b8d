// Whole-path binary to text: walk the nodes by Length and print each through the
// printer table (or in generic form) into one block, with '/' between the nodes of an
// instance and ',' for each end-of-instance node.
#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/printers/Printers.h"
#include "path/DevicePath.h"
#include "path/PathReport.h"

namespace {

// Room for the text of any node of this Length, so that the printers, which append a
// few characters at a time, never make the buffer grow and copy itself again and again,
// and more than the 128 characters below which AppendFormatted formats on its stack.
uint64_t RoomForNode(uint16_t Length) { return 2 * (3 * (uint64_t)Length + 136) + 2; }

bool IsEndEntire(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return Node->Type == EndDevicePathType && Node->SubType == EndEntireSubType;
}

// Through the node's printer or, when the printer cannot read it or gives no text
// (which would leave an empty node between two '/'), in generic form. The host
// library has it in line in the whole-path loop.
#if !DP_FOR_SIZE
[[gnu::always_inline]]
#endif
inline bool
AppendNode(TextBuffer* Out, bool* Joined, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
           uint8_t AllowShortcuts) {
  // Room for any text the node can have, so that the printers' own growth, which leaves
  // room for only the text appended, never has to run.
  uint64_t Room = RoomForNode(NodeLength(Node)) + 2;
  uint8_t* Block = (uint8_t*)Out->Text;
  // The host library looks at the room in line; PoolKeepRoom looks again.
  bool Short = DP_FOR_SIZE || Block == nullptr || Out->Capacity - 2 * Out->Count < Room;
  if (Short && !PoolKeepRoom(&Block, &Out->Capacity, 2 * Out->Count, Room, 0)) {
    PoolFree(Out->Text);
    Out->Text = nullptr;
    return false;
  }
  Out->Text = (CHAR16*)Block;
  const NodePrinterRow* Printer = FindNodePrinter(Node->Type, Node->SubType);
  bool Fits = Printer != nullptr && NodeFitsPrinterRow(Printer, Node, AllowShortcuts);
  bool EndsInstance = Fits && Printer->Printer == PrintEndInstance;
  if (!*Joined && !EndsInstance) {
    Out->Text[Out->Count++] = u'/';
  }
  *Joined = EndsInstance;
  if (EndsInstance) {
    Out->Text[Out->Count++] = u',';
    Out->Text[Out->Count] = 0;
    return true;
  }
  uint64_t Before = Out->Count;
  if (Fits) {
    // The block has room for the URI: no pool copy of it to format from.
    if (Printer->Printer == PrintUri) {
      PrintUriText(Out, Node, false);
    } else {
      Printer->Printer(Out, Node, DisplayOnly, AllowShortcuts);
    }
    if (Out->Text == nullptr || Out->Count != Before) {
      return Out->Text != nullptr;
    }
  }
  PrintGenericNode(Out, Node);
  return Out->Text != nullptr;
}

}  // namespace

bool AppendPathNodeText(TextBuffer* Out, bool* Joined, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                        uint8_t AllowShortcuts) {
  return AppendNode(Out, Joined, Node, DisplayOnly, AllowShortcuts);
}

EFI_STATUS NextPathNode(const EFI_DEVICE_PATH_PROTOCOL* Path, uint64_t Size, uint64_t* Offset,
                        const EFI_DEVICE_PATH_PROTOCOL** Node, PathReport* Report) {
  if (Node == nullptr || Offset == nullptr || (Path == nullptr && Size != 0)) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  *Node = nullptr;
  uint64_t At = *Offset;
  if (At >= Size) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNoEndNode, At);
  }
  uint64_t Left = Size - At;
  if (Left < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultLengthPastEnd, At);
  }
  const EFI_DEVICE_PATH_PROTOCOL* Here = (const EFI_DEVICE_PATH_PROTOCOL*)(NodeBytes(Path) + At);
  uint16_t Length = NodeLength(Here);
  if (Length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultLengthBelowFour, At);
  }
  if (Length > Left) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultLengthPastEnd, At);
  }
  *Node = Here;
  *Offset = At + Length;
  return PathSucceed(Report);
}

EFI_STATUS DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* Path, uint64_t Size, uint64_t* PathSize, PathReport* Report) {
  if (PathSize == nullptr || (Path == nullptr && Size != 0)) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  *PathSize = 0;
  uint64_t Offset = 0;
  for (;;) {
    const EFI_DEVICE_PATH_PROTOCOL* Node;
    EFI_STATUS Status = NextPathNode(Path, Size, &Offset, &Node, Report);
    if (EFI_ERROR(Status)) {
      return Status;
    }
    if (IsEndEntire(Node)) {
      *PathSize = Offset;
      return PathSucceed(Report);
    }
  }
}

EFI_STATUS DevicePathToText(const EFI_DEVICE_PATH_PROTOCOL* Path, uint64_t Size, uint8_t DisplayOnly,
                            uint8_t AllowShortcuts, CHAR16** Text, PathReport* Report) {
  if (Text == nullptr || (Path == nullptr && Size != 0)) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  *Text = nullptr;
  // The nodes before the end-of-entire-path node, or before the first that does not
  // fit the bytes given, which is then reported when the printing reaches it.
  uint64_t Walked = 0;
  bool Ended = false;
  while (Size - Walked >= sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    const EFI_DEVICE_PATH_PROTOCOL* Node = (const EFI_DEVICE_PATH_PROTOCOL*)(NodeBytes(Path) + Walked);
    uint16_t Length = NodeLength(Node);
    if (Length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || Length > Size - Walked) {
      break;
    }
    Ended = IsEndEntire(Node);
    if (Ended) {
      break;
    }
    Walked += Length;
  }
  // One block for the whole text, sized from those bytes: most nodes' texts are under
  // three characters a byte.
  TextBuffer Out = {nullptr, 0, 6 * Walked + 2 * 136};
  bool Joined = true;  // no '/' before the next node: the first, or the one after a ','
  uint64_t Offset = 0;
  EFI_STATUS Status = EFI_SUCCESS;
  while (Offset < Walked) {
    const EFI_DEVICE_PATH_PROTOCOL* Node = (const EFI_DEVICE_PATH_PROTOCOL*)(NodeBytes(Path) + Offset);
    if (!AppendNode(&Out, &Joined, Node, DisplayOnly, AllowShortcuts)) {
      Status = PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultOutOfResources, Offset);
      break;
    }
    Offset += NodeLength(Node);
  }
  if (!EFI_ERROR(Status) && !Ended) {
    const EFI_DEVICE_PATH_PROTOCOL* Node;
    // The walk above stopped here, so this fails and says why.
    Status = NextPathNode(Path, Size, &Offset, &Node, Report);
  }
  uint8_t* Block = (uint8_t*)Out.Text;
  // Room for the NUL; the host library looks in line, as for the nodes.
  bool Short = DP_FOR_SIZE || Block == nullptr || Out.Capacity - 2 * Out.Count < 2;
  if (!EFI_ERROR(Status) && Short && !PoolKeepRoom(&Block, &Out.Capacity, 2 * Out.Count, 2, 0)) {
    Offset += NodeLength((const EFI_DEVICE_PATH_PROTOCOL*)(NodeBytes(Path) + Offset));
    Status = PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultOutOfResources, Offset);
  }
  Out.Text = (CHAR16*)Block;
  if (EFI_ERROR(Status)) {
    PoolFree(Out.Text);
    return Status;
  }
  Out.Text[Out.Count] = 0;
  *Text = Out.Text;
  return PathSucceed(Report);
}

EFI_STATUS DevicePathNodeToText(const EFI_DEVICE_PATH_PROTOCOL* Node, uint64_t Size, uint8_t DisplayOnly,
                                uint8_t AllowShortcuts, CHAR16** Text, PathReport* Report) {
  if (Text == nullptr || (Node == nullptr && Size != 0)) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultNone, 0);
  }
  *Text = nullptr;
  if (Size < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultLengthPastEnd, 0);
  }
  uint64_t Offset = 0;
  const EFI_DEVICE_PATH_PROTOCOL* Checked;
  EFI_STATUS Status = NextPathNode(Node, Size, &Offset, &Checked, Report);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  if (Offset != Size) {
    return PathFail(Report, EFI_INVALID_PARAMETER, PathFaultTrailingBytes, Offset);
  }
  TextBuffer Buffer = {nullptr, 0, 0};
  bool Joined = true;
  if (!AppendPathNodeText(&Buffer, &Joined, Checked, DisplayOnly, AllowShortcuts)) {
    PoolFree(Buffer.Text);
    return PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultOutOfResources, 0);
  }
  *Text = Buffer.Text;
  return PathSucceed(Report);
}
