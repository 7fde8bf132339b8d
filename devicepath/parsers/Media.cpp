// Media and BIOS-boot keywords: "HD", "CDROM", "VenMedia", "Media", "Fv", "FvFile",
// "Offset", the RAM-disk keywords and "BBS". "MediaPath" and "BbsPath" are generic
// nodes, built with the other generic keywords.
#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"

static constexpr uint64_t MaxBbsDescription = MaxNodeLength - sizeof(BbsNode) - 1;

// The signature is read with its type.
alignas(uint8_t) const uint8_t HardDriveRecipe[] = {
    MediaDevicePathType,
    MediaHardDriveSubType,
    sizeof(HardDriveNode),
    PARAM_FIELD(HardDriveNode, PartitionNumber, ReadNumber),
    PARAM_FIELD(HardDriveNode, Signature, ReadSignature),
    PARAM_SKIP(HardDriveNode, Signature),
    PARAM_FIELD(HardDriveNode, PartitionStart, ReadNumber),
    PARAM_FIELD(HardDriveNode, PartitionSize, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t CdromRecipe[] = {
    MediaDevicePathType,
    MediaCdromSubType,
    sizeof(CdromNode),
    PARAM_FIELD(CdromNode, BootEntry, ReadNumber),
    PARAM_FIELD(CdromNode, PartitionStart, ReadNumber),
    PARAM_FIELD(CdromNode, PartitionSize, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t MediaProtocolRecipe[] = {
    MediaDevicePathType, MediaProtocolSubType, sizeof(GuidNode), PARAM_FIELD(GuidNode, Guid, ReadGuid), 0,
};
alignas(uint8_t) const uint8_t FvFileRecipe[] = {
    MediaDevicePathType, MediaFvFileSubType, sizeof(GuidNode), PARAM_FIELD(GuidNode, Guid, ReadGuid), 0,
};
alignas(uint8_t) const uint8_t FvRecipe[] = {
    MediaDevicePathType, MediaFvSubType, sizeof(GuidNode), PARAM_FIELD(GuidNode, Guid, ReadGuid), 0,
};

alignas(uint8_t) const uint8_t OffsetRecipe[] = {
    MediaDevicePathType,
    MediaOffsetSubType,
    sizeof(OffsetNode),
    PARAM_FIELD(OffsetNode, StartingOffset, ReadNumber),
    PARAM_FIELD(OffsetNode, EndingOffset, ReadNumber),
    0,
};

// "RamDisk" reads the disk type from its fourth parameter; the keywords of a fixed type
// write it after the other fields.
alignas(uint8_t) const uint8_t RamDiskRecipe[] = {
    MediaDevicePathType,
    MediaRamDiskSubType,
    sizeof(RamDiskNode),
    PARAM_FIELD(RamDiskNode, StartingAddress, ReadNumber),
    PARAM_FIELD(RamDiskNode, EndingAddress, ReadNumber),
    PARAM_FIELD(RamDiskNode, Instance, ReadNumber),
    PARAM_FIELD(RamDiskNode, DiskType, ReadGuid),
    0,
};
alignas(uint8_t) const uint8_t FixedRamDiskRecipe[] = {
    MediaDevicePathType,
    MediaRamDiskSubType,
    sizeof(RamDiskNode),
    PARAM_FIELD(RamDiskNode, StartingAddress, ReadNumber),
    PARAM_FIELD(RamDiskNode, EndingAddress, ReadNumber),
    PARAM_FIELD(RamDiskNode, Instance, ReadNumber),
    0,
};

EFI_DEVICE_PATH_PROTOCOL* ParseHardDriveNode(CHAR16* Text) { return ParseFixedNode(Text, HardDriveRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseCdromNode(CHAR16* Text) { return ParseFixedNode(Text, CdromRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseVenMediaNode(CHAR16* Text) {
  return ParseVendorNode(Text, MediaDevicePathType, MediaVendorSubType);
}

EFI_DEVICE_PATH_PROTOCOL* ParseMediaProtocolNode(CHAR16* Text) { return ParseFixedNode(Text, MediaProtocolRecipe); }
EFI_DEVICE_PATH_PROTOCOL* ParseFvFileNode(CHAR16* Text) { return ParseFixedNode(Text, FvFileRecipe); }
EFI_DEVICE_PATH_PROTOCOL* ParseFvNode(CHAR16* Text) { return ParseFixedNode(Text, FvRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseOffsetNode(CHAR16* Text) { return ParseFixedNode(Text, OffsetRecipe); }

static EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskWithType(CHAR16* Text, const EFI_GUID* FixedType) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseFixedNode(Text, FixedType == nullptr ? RamDiskRecipe : FixedRamDiskRecipe);
  if (Node != nullptr && FixedType != nullptr) {
    CopyBytes(((RamDiskNode*)Node)->DiskType, FixedType, sizeof(*FixedType));
  }
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskNode(CHAR16* Text) { return ParseRamDiskWithType(Text, nullptr); }

// In the order of the RamDisk... constants.
const RamDiskTypeRow RamDiskTypeTable[RamDiskTypeCount] = {
    {KeywordVirtualDisk, {0x77AB535A, 0x45FC, 0x624B, {0x55, 0x60, 0xF7, 0xB2, 0x81, 0xD1, 0xF9, 0x6E}}},
    {KeywordVirtualCd, {0x3D5ABD30, 0x4175, 0x87CE, {0x6D, 0x64, 0xD2, 0xAD, 0xE5, 0x23, 0xC4, 0xBB}}},
    {KeywordPersistentVirtualDisk, {0x5CEA02C9, 0x4D07, 0x69D3, {0x26, 0x9F, 0x44, 0x96, 0xFB, 0xE0, 0x96, 0xF9}}},
    {KeywordPersistentVirtualCd, {0x08018188, 0x42CD, 0xBB48, {0x10, 0x0F, 0x53, 0x87, 0xD5, 0x3D, 0xED, 0x3D}}},
};

EFI_DEVICE_PATH_PROTOCOL* ParseVirtualDiskNode(CHAR16* Text) {
  return ParseRamDiskWithType(Text, &RamDiskTypeTable[RamDiskVirtualDisk].DiskType);
}
EFI_DEVICE_PATH_PROTOCOL* ParseVirtualCdNode(CHAR16* Text) {
  return ParseRamDiskWithType(Text, &RamDiskTypeTable[RamDiskVirtualCd].DiskType);
}
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualDiskNode(CHAR16* Text) {
  return ParseRamDiskWithType(Text, &RamDiskTypeTable[RamDiskPersistentVirtualDisk].DiskType);
}
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualCdNode(CHAR16* Text) {
  return ParseRamDiskWithType(Text, &RamDiskTypeTable[RamDiskPersistentVirtualCd].DiskType);
}

alignas(uint8_t) const uint8_t BbsFields[] = {
    PARAM_FIELD(BbsNode, DeviceType, ReadBbsDeviceType),
    PARAM_HELD(sizeof(BbsNode), HeldNarrowText),
    PARAM_FIELD(BbsNode, StatusFlag, ReadNumber),
    0,
};

// The description is copied after the fields.
EFI_DEVICE_PATH_PROTOCOL* ParseBbsNode(CHAR16* Text) {
  CHAR16* Params[MaxRecipeParams];
  CutParams(Text, Params, BbsFields);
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
  FillFields(Node, Params, BbsFields);
  PutNarrowText(NodeBytes(Node) + sizeof(BbsNode), Description, DescriptionLength);
  return Node;
}
