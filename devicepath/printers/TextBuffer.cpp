// The growable UTF-16 text buffer, and the generic form of a node.
#include "devicepath/Node.h"
#include "devicepath/Pool.h"
#include "devicepath/printers/Printers.h"
#include "print/Print.h"

#include <stdarg.h>

CHAR16* AppendFormatted(TextBuffer* Buffer, const CHAR16* Format, ...) {
  // A buffer whose growth failed keeps Count and Capacity but has lost its text;
  // later appends must not bring back a Text whose beginning is gone.
  if (Buffer->Text == nullptr && Buffer->Capacity != 0) {
    return nullptr;
  }
  va_list Args;
  va_start(Args, Format);
  uint64_t N = FormatToBuffer(nullptr, 0, PF_COUNT_ONLY | PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  va_end(Args);

  const uint64_t Limit = ~(uint64_t)0 / 8;
  if (Buffer->Count > Limit || N > Limit) {
    PoolFree(Buffer->Text);
    Buffer->Text = nullptr;
    Buffer->Capacity = Buffer->Capacity == 0 ? 1 : Buffer->Capacity;
    return nullptr;
  }
  if (2 * (Buffer->Count + N) + 2 > Buffer->Capacity) {
    uint64_t NewCapacity = 2 * Buffer->Count + 4 * N + 4;
    CHAR16* Grown = (CHAR16*)PoolRealloc(2 * Buffer->Count, NewCapacity, Buffer->Text);
    if (Grown == nullptr) {
      // The old text is released so that the owner sees a null Text and nothing leaks.
      PoolFree(Buffer->Text);
      Buffer->Text = nullptr;
      Buffer->Capacity = NewCapacity;
      return nullptr;
    }
    Buffer->Text = Grown;
    Buffer->Capacity = NewCapacity;
  }
  va_start(Args, Format);
  FormatToBuffer(Buffer->Text + Buffer->Count, (Buffer->Capacity - 2 * Buffer->Count) / 2,
                 PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  va_end(Args);
  Buffer->Count += N;
  return Buffer->Text;
}

void PrintGenericNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const CHAR16* Name = nullptr;
  for (const NodeTypeNameRow* Row = NodeTypeNameTable; Row->Name != nullptr; Row++) {
    if (Row->Type == Node->Type) {
      Name = Row->Name;
      break;
    }
  }
  if (Name != nullptr) {
    AppendFormatted(Buffer, u"%s(%d", Name, (uint32_t)Node->SubType);
  } else {
    AppendFormatted(Buffer, u"Path(%d,%d", (uint32_t)Node->Type, (uint32_t)Node->SubType);
  }
  uint16_t Length = NodeLength(Node);
  if (Length > 4) {
    AppendFormatted(Buffer, u",");
    const uint8_t* Data = NodeBytes(Node);
    for (uint16_t I = 4; I < Length; I++) {
      AppendFormatted(Buffer, u"%02x", (uint32_t)Data[I]);
    }
  }
  AppendFormatted(Buffer, u")");
}
