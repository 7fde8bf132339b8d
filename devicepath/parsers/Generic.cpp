// The generic and vendor node builders, and "Path"; the other generic keywords are
// instances over their rows (Parsers.h).
#include "devicepath/core/Bytes.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/RowParsers.h"

// More data than this would not fit the 16-bit Length.
static const uint64_t MaxGenericData = MaxNodeLength - sizeof(GenericNode);
static const uint64_t MaxVendorData = MaxNodeLength - sizeof(VendorNode);

EFI_DEVICE_PATH_PROTOCOL* ParseGenericNode(uint8_t Type, CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* SubTypeText = NextParam(&Position);
  CHAR16* Data = NextParam(&Position);
  uint64_t Count = BoundedTextLength(Data, 2 * MaxGenericData + 2);
  uint64_t Size = Count / 2;
  if (Size > MaxGenericData) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node =
      CreateNode(Type, (uint8_t)NumberFromText(SubTypeText), (uint16_t)(sizeof(GenericNode) + Size));
  if (Node == nullptr) {
    return nullptr;
  }
  // Data that is not all hex digits stays 0.
  (void)HexTextToBytes(Data, 2 * Size, NodeBytes(Node) + sizeof(GenericNode), Size);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVendorNode(CHAR16* Text, uint8_t Type, uint8_t SubType) {
  CHAR16* Position = Text;
#if DP_FOR_SIZE
  CHAR16* GuidText = NextParam(&Position);
#else
  // The host library reads the GUID as its parameter is cut, the images after.
  EFI_GUID Guid;
  const bool GuidRead = NextGuidParam(&Position, &Guid);
#endif
  CHAR16* Data = NextParam(&Position);
  uint64_t Count = BoundedTextLength(Data, 2 * MaxVendorData + 1);
  uint64_t Size = (Count + 1) / 2;
  if (Size > MaxVendorData) {
    return nullptr;
  }
  VendorNode* Vendor = (VendorNode*)CreateNode(Type, SubType, (uint16_t)(sizeof(VendorNode) + Size));
  if (Vendor == nullptr) {
    return nullptr;
  }
#if DP_FOR_SIZE
  GuidFieldFromText(GuidText, Vendor->Guid);
#else
  if (GuidRead) {
    WriteU64(Vendor->Guid, ReadU64((const uint8_t*)&Guid));
    WriteU64(Vendor->Guid + 8, ReadU64((const uint8_t*)&Guid + 8));
  }
#endif
  // An odd digit count reads as if a "0" led it, so no digit is lost and the printed
  // form reads back to the same bytes. Non-hex data leaves every byte 0.
  uint8_t* Out = NodeBytes(&Vendor->Header) + sizeof(VendorNode);
  uint64_t Odd = Count % 2;
  if (Odd == 0 || IsHexDigit(Data[0])) {
    if (HexTextToBytes(Data + Odd, Count - Odd, Out + Odd, Size - Odd) == EFI_SUCCESS && Odd != 0) {
      Out[0] = HexCharValue(Data[0]);
    }
  }
  return &Vendor->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParsePathNode(CHAR16* Text) {
  CHAR16* Position = Text;
  uint8_t Type = (uint8_t)NumberFromText(NextParam(&Position));
  return ParseGenericNode(Type, Position);
}

// The keyword rows of this family's builder, instances over their rows (RowParsers.h).
#define GENERIC(Type) template EFI_DEVICE_PATH_PROTOCOL* ParseGenericRow<Type>(CHAR16*);
#include "devicepath/core/KeywordColumn.def"
