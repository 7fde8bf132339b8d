// Whole-path binary to text: walk the nodes by Length, print each through the printer
// table (or in generic form), and join the texts with '/' except around the ','.
#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/printers/Printers.h"
#include "path/DevicePath.h"
#include "path/PathReport.h"

namespace {

struct TextSink {
  CHAR16* Text;
  uint64_t Count;
  uint64_t Capacity;  // characters
};

// Grows by half its size, so that a path of n nodes costs O(n) copying in all and
// the old and the new block together, while the one is copied to the other, never
// hold more than 2.5 times the text.
bool AppendText(TextSink* Sink, const CHAR16* Source, uint64_t Count) {
  if (Sink->Capacity - Sink->Count < Count) {
    uint64_t NewCapacity = Sink->Capacity < 64 ? 64 : Sink->Capacity + Sink->Capacity / 2;
    while (NewCapacity - Sink->Count < Count) {
      NewCapacity += NewCapacity / 2;
    }
    CHAR16* Grown = (CHAR16*)PoolRealloc(Sink->Count * sizeof(CHAR16), NewCapacity * sizeof(CHAR16), Sink->Text);
    if (Grown == nullptr) {
      return false;
    }
    Sink->Text = Grown;
    Sink->Capacity = NewCapacity;
  }
  CopyBytes(Sink->Text + Sink->Count, Source, Count * sizeof(CHAR16));
  Sink->Count += Count;
  return true;
}

// Room for the text of any node of this Length, so that the printers, which append a
// few characters at a time, never make the buffer grow and copy itself again and again.
uint64_t RoomForNode(uint16_t Length) { return 2 * (3 * (uint64_t)Length + 256) + 2; }

// Prints one node into Buffer, which is reused from node to node; its text is then
// Buffer->Text[0 .. Buffer->Count).
EFI_STATUS PrintNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                     uint8_t AllowShortcuts) {
  uint64_t Room = RoomForNode(NodeLength(Node));
  if (Buffer->Text == nullptr || Buffer->Capacity < Room) {
    PoolFree(Buffer->Text);
    Buffer->Text = (CHAR16*)PoolAlloc(Room);
    Buffer->Capacity = Buffer->Text == nullptr ? 0 : Room;
    if (Buffer->Text == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  Buffer->Count = 0;
  Buffer->Text[0] = 0;

  const NodePrinterRow* Printer = FindNodePrinter(Node->Type, Node->SubType);
  if (Printer != nullptr && NodeFitsPrinterRow(Printer, Node, AllowShortcuts)) {
    Printer->Printer(Buffer, Node, DisplayOnly, AllowShortcuts);
    if (Buffer->Text == nullptr) {
      Buffer->Capacity = 0;
      return EFI_OUT_OF_RESOURCES;
    }
    if (Buffer->Count != 0) {
      return EFI_SUCCESS;
    }
    // A printer that gives no text would leave an empty node between two '/'.
  }
  PrintGenericNode(Buffer, Node);
  if (Buffer->Text == nullptr) {
    Buffer->Capacity = 0;
    return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

bool IsEndEntire(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return Node->Type == EndDevicePathType && Node->SubType == EndEntireSubType;
}

}  // namespace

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
  TextBuffer Buffer = {nullptr, 0, 0};
  TextSink Out = {nullptr, 0, 0};
  EFI_STATUS Status = EFI_SUCCESS;
  uint64_t Offset = 0;
  bool First = true;
  bool AfterComma = false;
  for (;;) {
    const EFI_DEVICE_PATH_PROTOCOL* Node;
    uint64_t At = Offset;
    Status = NextPathNode(Path, Size, &Offset, &Node, Report);
    if (EFI_ERROR(Status) || IsEndEntire(Node)) {
      break;
    }
    Status = PrintNode(&Buffer, Node, DisplayOnly, AllowShortcuts);
    if (EFI_ERROR(Status)) {
      Status = PathFail(Report, Status, PathFaultOutOfResources, At);
      break;
    }
    bool IsComma = Buffer.Count == 1 && Buffer.Text[0] == u',';
    static const CHAR16 Slash = u'/';
    bool Fits =
        (First || IsComma || AfterComma || AppendText(&Out, &Slash, 1)) && AppendText(&Out, Buffer.Text, Buffer.Count);
    if (!Fits) {
      Status = PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultOutOfResources, At);
      break;
    }
    First = false;
    AfterComma = IsComma;
  }
  PoolFree(Buffer.Text);
  static const CHAR16 Nul = 0;
  if (!EFI_ERROR(Status) && !AppendText(&Out, &Nul, 1)) {
    Status = PathFail(Report, EFI_OUT_OF_RESOURCES, PathFaultOutOfResources, Offset);
  }
  if (EFI_ERROR(Status)) {
    PoolFree(Out.Text);
    return Status;
  }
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
  Status = PrintNode(&Buffer, Checked, DisplayOnly, AllowShortcuts);
  if (EFI_ERROR(Status)) {
    PoolFree(Buffer.Text);
    return PathFail(Report, Status, PathFaultOutOfResources, 0);
  }
  *Text = Buffer.Text;
  return PathSucceed(Report);
}
