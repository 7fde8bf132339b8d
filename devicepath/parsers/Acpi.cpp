// The ACPI parsers of their own code (node type 2), the fixed-HID builder and the EISA
// identifier reader; "Acpi" is built from its field row.
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/RowParsers.h"

// More string characters or ADR values than these would not fit the 16-bit Length.
static const uint64_t MaxAcpiExText = MaxNodeLength - AcpiExMinLength;
static const uint64_t MaxAdrValues = (MaxNodeLength - sizeof(EFI_DEVICE_PATH_PROTOCOL)) / sizeof(uint32_t);

uint32_t EisaIdFromText(const CHAR16* Text) {
  uint32_t Id = 0;
  const CHAR16* P = Text;
  // A text shorter than three letters counts as if NULs followed it.
  for (int I = 0; I < 3; I++) {
    Id = Id << 5 | (uint32_t)(*P & 0x1F);
    if (*P != 0) {
      P++;
    }
  }
  // An overlong text is refused and reads as 0, an empty one too; overflow reads as all ones.
  uint64_t Product = HexTextToU64(P);
  return (uint32_t)(uint16_t)Product << 16 | Id;
}

EFI_DEVICE_PATH_PROTOCOL* ParseAcpiHidNode(CHAR16* Text, uint16_t ProductNumber) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseFixedNode(Text, NodeForm::AcpiHid::Recipe.Bytes);
  if (Node != nullptr) {
    WriteU32(((AcpiHidNode*)Node)->Hid, (uint32_t)ProductNumber << 16 | PnpVendor);
  }
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExNode(CHAR16* Text) {
  CHAR16* Params[MaxRecipeParams];
  CutParams(Text, Params, NodeForm::AcpiEx::Entries);
  const CHAR16* HidString = Params[3];
  const CHAR16* CidString = Params[4];
  const CHAR16* UidString = Params[5];
  uint64_t HidLength = BoundedTextLength(HidString, MaxAcpiExText + 1);
  uint64_t CidLength = BoundedTextLength(CidString, MaxAcpiExText + 1);
  uint64_t UidLength = BoundedTextLength(UidString, MaxAcpiExText + 1);
  if (HidLength + CidLength + UidLength > MaxAcpiExText) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node =
      CreateNode(AcpiDevicePathType, AcpiExSubType, (uint16_t)(AcpiExMinLength + HidLength + CidLength + UidLength));
  if (Node == nullptr) {
    return nullptr;
  }
  FillFields(Node, Params, NodeForm::AcpiEx::Entries);
  // The node keeps its strings in the order HID, UID, CID; the text gives HID, CID, UID.
  uint8_t* Out = NodeBytes(Node) + sizeof(AcpiExNode);
  Out = PutNarrowText(Out, HidString, HidLength) + 1;
  Out = PutNarrowText(Out, UidString, UidLength) + 1;
  PutNarrowText(Out, CidString, CidLength);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExpNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Hid = NextParam(&Position);
  CHAR16* Cid = NextParam(&Position);
  CHAR16* UidString = NextParam(&Position);
  uint64_t UidLength = BoundedTextLength(UidString, MaxAcpiExText + 1);
  if (UidLength > MaxAcpiExText) {
    return nullptr;
  }
  AcpiExNode* AcpiEx =
      (AcpiExNode*)CreateNode(AcpiDevicePathType, AcpiExSubType, (uint16_t)(AcpiExMinLength + UidLength));
  if (AcpiEx == nullptr) {
    return nullptr;
  }
  WriteU32(AcpiEx->Hid, EisaIdFromText(Hid));
  // A CID written as "0" (or not written) means the node has none.
  if (Cid[0] != 0 && Cid[0] != u'0') {
    WriteU32(AcpiEx->Cid, EisaIdFromText(Cid));
  }
  // Empty HID string, the UID string, empty CID string.
  PutNarrowText(NodeBytes(&AcpiEx->Header) + sizeof(AcpiExNode) + 1, UidString, UidLength);
  return &AcpiEx->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseAcpiAdrNode(CHAR16* Text) {
  // The first empty parameter ends the list; with none at all the node holds one ADR of
  // 0. The list is counted first, so that the node is made once at its length: each
  // parameter cut out ends at the NUL the cut leaves, and the next one follows it.
  CHAR16* Position = Text;
  uint64_t Count = 0;
  while (NextParam(&Position)[0] != 0) {
    Count++;
  }
  if (Count > MaxAdrValues) {
    return nullptr;
  }
  uint64_t More = Count > 1 ? Count - 1 : 0;
  EFI_DEVICE_PATH_PROTOCOL* Node =
      CreateNode(AcpiDevicePathType, AcpiAdrSubType, (uint16_t)(sizeof(AcpiAdrNode) + More * sizeof(uint32_t)));
  if (Node == nullptr) {
    return nullptr;
  }
  Position = Text;
  for (uint64_t Index = 0; Index < Count; Index++) {
    WriteU32(NodeBytes(Node) + sizeof(EFI_DEVICE_PATH_PROTOCOL) + Index * sizeof(uint32_t),
             (uint32_t)NumberFromText(Position));
    while (*Position != 0) {
      Position++;
    }
    Position++;
  }
  return Node;
}

// The keyword rows of this family's builder, instances over their rows (RowParsers.h).
#define ACPI_HID(Product) template EFI_DEVICE_PATH_PROTOCOL* ParseAcpiHidRow<Product>(CHAR16*);
#include "devicepath/core/KeywordColumn.def"
