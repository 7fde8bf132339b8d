// The growable UTF-16 text buffer, the hex text of node data, and the generic form of a node.
#include "devicepath/Node.h"
#include "devicepath/Pool.h"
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

}  // namespace

CHAR16* AppendFormatted(TextBuffer* Buffer, const CHAR16* Format, ...) {
  if (Buffer->Text == nullptr && (Buffer->Count | Buffer->Capacity) != 0) {
    return nullptr;
  }
  va_list Args;
  va_start(Args, Format);
  uint64_t N = FormatToBuffer(nullptr, 0, PF_COUNT_ONLY | PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  va_end(Args);

  const uint64_t Max = ~(uint64_t)0;
  if (N > (Max - 4) / 4 || Buffer->Count > (Max - 4 - 4 * N) / 2) {
    return LoseText(Buffer, Max);
  }
  if (2 * (Buffer->Count + N) + 2 > Buffer->Capacity) {
    uint64_t Capacity = 2 * Buffer->Count + 4 * N + 4;
    CHAR16* Grown = (CHAR16*)PoolRealloc(2 * Buffer->Count, Capacity, Buffer->Text);
    if (Grown == nullptr) {
      return LoseText(Buffer, Capacity);
    }
    Buffer->Text = Grown;
    Buffer->Capacity = Capacity;
  }
  // Sized to the text alone: a large reserve could pass the engine's size limit and
  // be refused, which would leave Count ahead of the text.
  va_start(Args, Format);
  uint64_t Written =
      FormatToBuffer(Buffer->Text + Buffer->Count, N + 1, PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  va_end(Args);
  if (Written != N) {
    return LoseText(Buffer, Buffer->Capacity);
  }
  Buffer->Count += N;
  return Buffer->Text;
}

const CHAR16* HexDataText::Next() {
  CHAR16* Out = Piece;
  if (Comma) {
    *Out++ = u',';
    Comma = false;
  }
  uint64_t Take = Left < BytesPerPiece ? Left : BytesPerPiece;
  Out = PutHexBytes(Out, Data, (uint32_t)Take);
  Data += Take;
  Left -= Take;
  if (Left == 0) {
    *Out++ = u')';
    *Out = 0;
    Finished = true;
  }
  return Piece;
}

void PrintGenericNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const CHAR16* Name = nullptr;
  for (const NodeTypeNameRow* Row = NodeTypeNameTable; Row->Name != nullptr; Row++) {
    if (Row->Type == Node->Type) {
      Name = Row->Name;
      break;
    }
  }
  uint16_t Length = NodeLength(Node);
  HexDataText Hex(NodeBytes(Node) + 4, Length > 4 ? Length - 4u : 0u);
  if (Name != nullptr) {
    AppendFormatted(Buffer, u"%s(%d%s", Name, (uint32_t)Node->SubType, Hex.Next());
  } else {
    AppendFormatted(Buffer, u"Path(%d,%d%s", (uint32_t)Node->Type, (uint32_t)Node->SubType, Hex.Next());
  }
  while (!Hex.Done()) {
    AppendFormatted(Buffer, u"%s", Hex.Next());
  }
}
