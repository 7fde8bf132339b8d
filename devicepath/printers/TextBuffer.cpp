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

// The hex text of data bytes in pieces: the first begins with "," when there is data,
// the last ends with ")".
class HexDataText {
 public:
  HexDataText(const uint8_t* Data, uint64_t Count) : Data(Data), Left(Count), Comma(Count != 0) {}
  const CHAR16* Next();
  bool Done() const { return Finished; }

 private:
  static constexpr uint64_t BytesPerPiece = 512;
  const uint8_t* Data;
  uint64_t Left;
  bool Comma;
  bool Finished = false;
  CHAR16 Piece[2 * BytesPerPiece + 3];
};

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
  uint64_t Written = FormatToBuffer(Buffer->Text + Buffer->Count, N + 1, PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  va_end(Args);
  if (Written != N) {
    return LoseText(Buffer, Buffer->Capacity);
  }
  Buffer->Count += N;
  return Buffer->Text;
}

uint64_t TextRoom(const TextBuffer* Buffer) {
  if (Buffer->Text == nullptr || Buffer->Capacity < 2 * Buffer->Count + 2) {
    return 0;
  }
  return (Buffer->Capacity - 2 * Buffer->Count - 2) / 2;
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

void AppendWithHexData(TextBuffer* Buffer, const CHAR16* Head, const uint8_t* Data, uint64_t Count) {
  HexDataText Hex(Data, Count);
  AppendFormatted(Buffer, u"%s%s", Head, Hex.Next());
  while (!Hex.Done()) {
    AppendFormatted(Buffer, u"%s", Hex.Next());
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
