// Media and BIOS-boot keywords: "HD", "CDROM", "VenMedia", "Media", "Fv", "FvFile",
// "Offset", the RAM-disk keywords and "BBS". "MediaPath" and "BbsPath" are generic
// nodes, built with the other generic keywords.
#include "devicepath/KnownGuids.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/Scanners.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/WordTables.h"

static constexpr uint64_t MaxNodeLength = 0xFFFF;
static constexpr uint64_t MaxBbsDescription = MaxNodeLength - sizeof(BbsNode) - 1;

// Through a local GUID, since node fields are unaligned. A GUID that does not parse
// leaves the field 0, which is why the reader's status is only tested.
static void GuidFieldFromText(const CHAR16* Text, uint8_t* Field) {
  EFI_GUID Guid;
  if (TextToGuid(Text, &Guid) == EFI_SUCCESS) {
    CopyBytes(Field, &Guid, sizeof(Guid));
  }
}

static void MbrSignatureFromText(const CHAR16* Text, uint8_t* Signature) {
  WriteU32(Signature, (uint32_t)NumberFromText(Text));
}

struct SignatureKindRow {
  const CHAR16* Word;
  uint8_t Kind;  // both the partition format and the signature type
  void (*ReadSignature)(const CHAR16* Text, uint8_t* Signature);
};

static const SignatureKindRow SignatureKinds[] = {
    {u"MBR", 1, MbrSignatureFromText},
    {u"GPT", 2, GuidFieldFromText},
    {nullptr, 0, nullptr},
};

EFI_DEVICE_PATH_PROTOCOL* ParseHardDriveNode(CHAR16* Text) {
  CHAR16* PartitionNumber = NextParam(&Text);
  CHAR16* SignatureType = NextParam(&Text);
  CHAR16* Signature = NextParam(&Text);
  CHAR16* PartitionStart = NextParam(&Text);
  CHAR16* PartitionSize = NextParam(&Text);
  HardDriveNode* Node = (HardDriveNode*)CreateNode(MediaDevicePathType, MediaHardDriveSubType, sizeof(HardDriveNode));
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU32(Node->PartitionNumber, (uint32_t)NumberFromText(PartitionNumber));
  const SignatureKindRow* Row = SignatureKinds;
  while (Row->Word != nullptr && !TextEquals(SignatureType, Row->Word)) {
    Row++;
  }
  if (Row->Word != nullptr) {
    Node->PartitionFormat = Row->Kind;
    Node->SignatureType = Row->Kind;
    Row->ReadSignature(Signature, Node->Signature);
  } else {
    Node->SignatureType = (uint8_t)NumberFromText(SignatureType);
  }
  WriteU64(Node->PartitionStart, Number64Param(PartitionStart));
  WriteU64(Node->PartitionSize, Number64Param(PartitionSize));
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseCdromNode(CHAR16* Text) {
  CHAR16* BootEntry = NextParam(&Text);
  CHAR16* PartitionStart = NextParam(&Text);
  CHAR16* PartitionSize = NextParam(&Text);
  CdromNode* Node = (CdromNode*)CreateNode(MediaDevicePathType, MediaCdromSubType, sizeof(CdromNode));
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU32(Node->BootEntry, (uint32_t)NumberFromText(BootEntry));
  WriteU64(Node->PartitionStart, Number64Param(PartitionStart));
  WriteU64(Node->PartitionSize, Number64Param(PartitionSize));
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenMediaNode(CHAR16* Text) {
  return ParseVendorNode(Text, MediaDevicePathType, MediaVendorSubType);
}

static EFI_DEVICE_PATH_PROTOCOL* ParseGuidNode(CHAR16* Text, uint8_t SubType) {
  CHAR16* GuidText = NextParam(&Text);
  GuidNode* Node = (GuidNode*)CreateNode(MediaDevicePathType, SubType, sizeof(GuidNode));
  if (Node == nullptr) {
    return nullptr;
  }
  GuidFieldFromText(GuidText, Node->Guid);
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseMediaProtocolNode(CHAR16* Text) { return ParseGuidNode(Text, MediaProtocolSubType); }
EFI_DEVICE_PATH_PROTOCOL* ParseFvFileNode(CHAR16* Text) { return ParseGuidNode(Text, MediaFvFileSubType); }
EFI_DEVICE_PATH_PROTOCOL* ParseFvNode(CHAR16* Text) { return ParseGuidNode(Text, MediaFvSubType); }

EFI_DEVICE_PATH_PROTOCOL* ParseOffsetNode(CHAR16* Text) {
  CHAR16* StartingOffset = NextParam(&Text);
  CHAR16* EndingOffset = NextParam(&Text);
  OffsetNode* Node = (OffsetNode*)CreateNode(MediaDevicePathType, MediaOffsetSubType, sizeof(OffsetNode));
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU64(Node->StartingOffset, Number64Param(StartingOffset));
  WriteU64(Node->EndingOffset, Number64Param(EndingOffset));
  return &Node->Header;
}

// A null fixed type means the disk type is the text's fourth parameter.
static EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskWithType(CHAR16* Text, const EFI_GUID* FixedType) {
  CHAR16* StartingAddress = NextParam(&Text);
  CHAR16* EndingAddress = NextParam(&Text);
  CHAR16* Instance = NextParam(&Text);
  CHAR16* DiskType = FixedType == nullptr ? NextParam(&Text) : nullptr;
  RamDiskNode* Node = (RamDiskNode*)CreateNode(MediaDevicePathType, MediaRamDiskSubType, sizeof(RamDiskNode));
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU64(Node->StartingAddress, Number64Param(StartingAddress));
  WriteU64(Node->EndingAddress, Number64Param(EndingAddress));
  if (FixedType != nullptr) {
    CopyBytes(Node->DiskType, FixedType, sizeof(*FixedType));
  } else {
    GuidFieldFromText(DiskType, Node->DiskType);
  }
  WriteU16(Node->Instance, (uint16_t)NumberFromText(Instance));
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskNode(CHAR16* Text) { return ParseRamDiskWithType(Text, nullptr); }

// RamDiskTypeTable rows: VirtualDisk, VirtualCD, PersistentVirtualDisk, PersistentVirtualCD.
EFI_DEVICE_PATH_PROTOCOL* ParseVirtualDiskNode(CHAR16* Text) {
  return ParseRamDiskWithType(Text, &RamDiskTypeTable[0].DiskType);
}
EFI_DEVICE_PATH_PROTOCOL* ParseVirtualCdNode(CHAR16* Text) {
  return ParseRamDiskWithType(Text, &RamDiskTypeTable[1].DiskType);
}
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualDiskNode(CHAR16* Text) {
  return ParseRamDiskWithType(Text, &RamDiskTypeTable[2].DiskType);
}
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualCdNode(CHAR16* Text) {
  return ParseRamDiskWithType(Text, &RamDiskTypeTable[3].DiskType);
}

static const ParamWordRow BbsDeviceTypeWords[] = {
    {u"Floppy", 1}, {u"HD", 2}, {u"CDROM", 3}, {u"PCMCIA", 4}, {u"USB", 5}, {u"Network", 6}, {nullptr, 0},
};

EFI_DEVICE_PATH_PROTOCOL* ParseBbsNode(CHAR16* Text) {
  CHAR16* DeviceType = NextParam(&Text);
  CHAR16* Description = NextParam(&Text);
  CHAR16* StatusFlag = NextParam(&Text);
  uint64_t DescriptionLength = BoundedTextLength(Description, MaxBbsDescription + 1);
  // A longer description would not fit the 16-bit Length.
  if (DescriptionLength > MaxBbsDescription) {
    return nullptr;
  }
  BbsNode* Node = (BbsNode*)CreateNode(BbsDevicePathType, BbsBbsSubType,
                                       (uint16_t)(sizeof(BbsNode) + DescriptionLength + 1));
  if (Node == nullptr) {
    return nullptr;
  }
  uint16_t Type = 0;
  if (!FindParamWord(BbsDeviceTypeWords, DeviceType, &Type)) {
    Type = (uint16_t)NumberFromText(DeviceType);
  }
  WriteU16(Node->DeviceType, Type);
  WriteU16(Node->StatusFlag, (uint16_t)NumberFromText(StatusFlag));
  uint8_t* Bytes = NodeBytes(&Node->Header) + sizeof(BbsNode);
  for (uint64_t I = 0; I < DescriptionLength; I++) {
    Bytes[I] = (uint8_t)Description[I];
  }
  return &Node->Header;
}
