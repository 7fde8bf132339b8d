// The RAM-disk types and their builder, and "BBS"; the other media keywords are built
// from their field rows.
#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/RowParsers.h"

// Builds media and BIOS-boot nodes from keyword parameters. Fixed-length keywords pass a constant
// recipe to ParseFixedNode; the RAM-disk ones share ParseRamDiskWithType, which leaves the disk
// type to the text or copies it from RamDiskTypeTable. Vendor and BBS nodes vary in length, so
// ParseVendorNode and ParseBbsNode measure the text before they create the node. The constant here
// leaves room in the longest node for the BbsNode fields and the description's one-byte
// terminator.
static constexpr uint64_t MaxBbsDescription = MaxNodeLength - sizeof(BbsNode) - 1;

EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskWithType(CHAR16* Text, const EFI_GUID* FixedType) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseFixedNode(
      Text, FixedType == nullptr ? NodeForm::RamDisk::Recipe.Bytes : NodeForm::FixedRamDisk::Recipe.Bytes);
  if (Node != nullptr && FixedType != nullptr) {
    CopyBytes(((RamDiskNode*)Node)->DiskType, FixedType, sizeof(*FixedType));
  }
  return Node;
}

// In the order of the RamDisk... constants.
const RamDiskTypeRow RamDiskTypeTable[RamDiskTypeCount] = {
    {KeywordVirtualDisk, {0x77AB535A, 0x45FC, 0x624B, {0x55, 0x60, 0xF7, 0xB2, 0x81, 0xD1, 0xF9, 0x6E}}},
    {KeywordVirtualCd, {0x3D5ABD30, 0x4175, 0x87CE, {0x6D, 0x64, 0xD2, 0xAD, 0xE5, 0x23, 0xC4, 0xBB}}},
    {KeywordPersistentVirtualDisk, {0x5CEA02C9, 0x4D07, 0x69D3, {0x26, 0x9F, 0x44, 0x96, 0xFB, 0xE0, 0x96, 0xF9}}},
    {KeywordPersistentVirtualCd, {0x08018188, 0x42CD, 0xBB48, {0x10, 0x0F, 0x53, 0x87, 0xD5, 0x3D, 0xED, 0x3D}}},
};

// The description is copied after the fields.
EFI_DEVICE_PATH_PROTOCOL* ParseBbsNode(CHAR16* Text) {
  CHAR16* Params[MaxRecipeParams];
  CutParams(Text, Params, NodeForm::Bbs::Entries);
  const CHAR16* Description = Params[1];
  uint64_t DescriptionLength = BoundedTextLength(Description, MaxBbsDescription + 1);
  // A longer description would not fit the 16-bit Length.
  if (DescriptionLength > MaxBbsDescription) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node =
      CreateNode(BbsDevicePathType, BbsBbsSubType, (uint16_t)(sizeof(BbsNode) + DescriptionLength + 1));
  if (Node == nullptr) {
    return nullptr;
  }
  FillFields(Node, Params, NodeForm::Bbs::Entries);
  PutNarrowText(NodeBytes(Node) + sizeof(BbsNode), Description, DescriptionLength);
  return Node;
}

// The keyword rows of this family's builder, instances over their rows (RowParsers.h).
#define RAM_DISK(Type) template EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskRow<Type>(CHAR16*);
#include "devicepath/core/KeywordColumn.def"
