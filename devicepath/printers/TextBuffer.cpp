// The growable UTF-16 text buffer, the hex text of node data, and the generic form of a node.
#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/printers/PrinterFields.h"
#include "print/Print.h"

#include <stdarg.h>

namespace {

// Releases the text and leaves Text null with Capacity nonzero: a lost buffer stays
// lost, so no later append can hand back a text whose beginning is gone.
CHAR16* LoseText(TextBuffer* Buffer, uint64_t Capacity) {
  PoolFree(Buffer->Text);
  Buffer->Text = nullptr;
  Buffer->Capacity = Capacity != 0 ? Capacity : ~(uint64_t)0;
  return nullptr;
}

// Texts up to this length are formatted on the stack when the buffer has less room.
constexpr uint64_t ScratchChars = 128;

}  // namespace

CHAR16* ReserveText(TextBuffer* Buffer, uint64_t Count) {
  if (Buffer->Text == nullptr && (Buffer->Count | Buffer->Capacity) != 0) {
    return nullptr;
  }
  const uint64_t Max = ~(uint64_t)0;
  if (Count > (Max - 4) / 4 || Buffer->Count > (Max - 4 - 4 * Count) / 2) {
    return LoseText(Buffer, Max);
  }
  if (2 * (Buffer->Count + Count) + 2 > Buffer->Capacity) {
    uint64_t Capacity = 2 * Buffer->Count + 4 * Count + 4;
    CHAR16* Grown = (CHAR16*)PoolRealloc(2 * Buffer->Count, Capacity, Buffer->Text);
    if (Grown == nullptr) {
      return LoseText(Buffer, Capacity);
    }
    Buffer->Text = Grown;
    Buffer->Capacity = Capacity;
  }
  return Buffer->Text + Buffer->Count;
}

CHAR16* AppendText(TextBuffer* Buffer, const CHAR16* Text, uint64_t Count) {
  CHAR16* At = ReserveText(Buffer, Count);
  if (At == nullptr) {
    return nullptr;
  }
  CopyBytes(At, Text, 2 * Count);
  At[Count] = 0;
  Buffer->Count += Count;
  return Buffer->Text;
}

uint64_t TextRoom(const TextBuffer* Buffer) {
  if (Buffer->Text == nullptr || Buffer->Capacity < 2 * Buffer->Count + 2) {
    return 0;
  }
  return (Buffer->Capacity - 2 * Buffer->Count - 2) / 2;
}

CHAR16* AppendFormatted(TextBuffer* Buffer, const CHAR16* Format, ...) {
  // One pass into the room the buffer has, or into a local scratch when that is
  // smaller: the text is whole when the engine stops short of the room's last
  // character, and only otherwise is it counted first and written where it goes.
  CHAR16 Scratch[ScratchChars];
  CHAR16* Out = Scratch;
  uint64_t Room = ScratchChars;
  if (Buffer->Text != nullptr && Buffer->Capacity / 2 > ScratchChars &&
      Buffer->Capacity / 2 - ScratchChars > Buffer->Count) {
    Out = Buffer->Text + Buffer->Count;
    Room = Buffer->Capacity / 2 - Buffer->Count;
    Room = Room < MaxScannedText ? Room : MaxScannedText;
  }
  // The engine walks a copy of the list, so each call reads the arguments from the start.
  va_list Args;
  va_start(Args, Format);
  CHAR16* Result = Buffer->Text;
  uint64_t N = FormatToBuffer(Out, Room, PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  if (N + 1 < Room && Out != Scratch) {
    Buffer->Count += N;
  } else if (N + 1 < Room) {
    Result = AppendText(Buffer, Scratch, N);
  } else {
    N = FormatToBuffer(nullptr, 0, PF_COUNT_ONLY | PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
    Result = ReserveText(Buffer, N);
    // Sized to the text alone: a large reserve could pass the engine's size limit and
    // be refused, which would leave Count ahead of the text.
    if (Result != nullptr && FormatToBuffer(Result, N + 1, PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args) != N) {
      Result = LoseText(Buffer, Buffer->Capacity);
    } else if (Result != nullptr) {
      Buffer->Count += N;
      Result = Buffer->Text;
    }
  }
  va_end(Args);
  return Result;
}

void AppendWithHexData(TextBuffer* Buffer, const CHAR16* Head, const uint8_t* Data, uint64_t Count) {
  // Long data costs a few appends of large pieces: the head and "," with the first
  // bytes' hex, then the hex of further bytes, with ")" after the last.
  constexpr uint64_t BytesPerPiece = 512;
  CHAR16 Piece[HexDataHeadChars + 2 * BytesPerPiece + 2];
  CHAR16* Out = PutText(Piece, Head);
  if (Count != 0) {
    *Out++ = u',';
  }
  for (;;) {
    uint64_t Take = Count < BytesPerPiece ? Count : BytesPerPiece;
    Out = PutHexBytes(Out, Data, (uint32_t)Take);
    Data += Take;
    Count -= Take;
    if (Count == 0) {
      *Out++ = u')';
    }
    AppendText(Buffer, Piece, (uint64_t)(Out - Piece));
    if (Count == 0) {
      return;
    }
    Out = Piece;
  }
}

void PrintGenericNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const CHAR16* Name = nullptr;
  for (const NodeTypeNameRow* Row = NodeTypeNameTable; Row->Name != nullptr; Row++) {
    if (Row->Type == Node->Type) {
      Name = Row->Name;
      break;
    }
  }
  // "Name(SubType" for a known type, else "Path(Type,SubType".
  CHAR16 Head[24];
  static_assert(sizeof(Head) / sizeof(CHAR16) <= HexDataHeadChars, "the head fits the first piece");
  CHAR16* Out;
  if (Name != nullptr) {
    Out = PutText(Head, Name);
    *Out++ = u'(';
  } else {
    Out = PutDecimal(PutText(Head, u"Path("), Node->Type);
    *Out++ = u',';
  }
  PutDecimal(Out, Node->SubType);
  uint16_t Length = NodeLength(Node);
  AppendWithHexData(Buffer, Head, NodeBytes(Node) + 4, Length > 4 ? Length - 4u : 0u);
}
