// Printers of the media nodes, the BIOS-boot node and the end-of-instance node.
#include "devicepath/Bytes.h"
#include "devicepath/KnownGuids.h"
#include "devicepath/Node.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/printers/PrinterFields.h"

namespace {

constexpr uint8_t MbrSignatureType = 1;
constexpr uint8_t GuidSignatureType = 2;

struct BbsDeviceTypeRow {
  uint16_t DeviceType;
  const CHAR16* Word;
};

const BbsDeviceTypeRow BbsDeviceTypeTable[] = {
    {1, u"Floppy"}, {2, u"HD"}, {3, u"CDROM"}, {4, u"PCMCIA"}, {5, u"USB"}, {6, u"Network"}, {0, nullptr},
};

const CHAR16* BbsDeviceTypeWord(uint16_t DeviceType) {
  for (const BbsDeviceTypeRow* Row = BbsDeviceTypeTable; Row->Word != nullptr; Row++) {
    if (Row->DeviceType == DeviceType) {
      return Row->Word;
    }
  }
  return nullptr;
}

// Indexed [display only]; the description is the second argument.
const CHAR16* const BbsWordFormats[2] = {u"BBS(%s,%a,0x%x)", u"BBS(%s,%a)"};
const CHAR16* const BbsNumberFormats[2] = {u"BBS(0x%x,%a,0x%x)", u"BBS(0x%x,%a)"};
const CHAR16* const BbsTails[2] = {u",0x%x)", u")"};

void PrintGuidNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const CHAR16* Format) {
  const GuidNode* Holder = NodeAs<GuidNode>(Node);
  if (Holder == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  CHAR16 Guid[GuidTextSize];
  PutGuidText(Guid, Holder->Guid);
  AppendFormatted(Buffer, Format, Guid);
}

}  // namespace

void PrintHardDrive(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                    uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const HardDriveNode* Hd = NodeAs<HardDriveNode>(Node);
  if (Hd == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint32_t Partition = ReadU32(Hd->PartitionNumber);
  uint64_t Start = ReadU64(Hd->PartitionStart);
  uint64_t Size = ReadU64(Hd->PartitionSize);
  if (Hd->SignatureType == MbrSignatureType) {
    AppendFormatted(Buffer, u"HD(%d,%s,0x%08x,0x%lx,0x%lx)", Partition, u"MBR", ReadU32(Hd->Signature), Start, Size);
  } else if (Hd->SignatureType == GuidSignatureType) {
    CHAR16 Signature[GuidTextSize];
    PutGuidText(Signature, Hd->Signature);
    AppendFormatted(Buffer, u"HD(%d,%s,%s,0x%lx,0x%lx)", Partition, u"GPT", Signature, Start, Size);
  } else {
    AppendFormatted(Buffer, u"HD(%d,%d,0,0x%lx,0x%lx)", Partition, (uint32_t)Hd->SignatureType, Start, Size);
  }
}

void PrintCdrom(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  const CdromNode* Cd = NodeAs<CdromNode>(Node);
  if (Cd == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  if (DisplayOnly) {
    AppendFormatted(Buffer, u"CDROM(0x%x)", ReadU32(Cd->BootEntry));
    return;
  }
  AppendFormatted(Buffer, u"CDROM(0x%x,0x%lx,0x%lx)", ReadU32(Cd->BootEntry), ReadU64(Cd->PartitionStart),
                  ReadU64(Cd->PartitionSize));
}

void PrintFilePath(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                   uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  // Without room for a NUL character the node is not a path name at all.
  if (NodeLength(Node) < sizeof(FilePathNode) + sizeof(CHAR16)) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  const uint8_t* Name = NodeBytes(Node) + sizeof(FilePathNode);
  uint64_t Room = (NodeLength(Node) - sizeof(FilePathNode)) / sizeof(CHAR16);
  uint64_t NameLength = BoundedWideLength(Name, Room);
  if (NameLength < Room && ((uintptr_t)Name & 1) == 0) {
    AppendFormatted(Buffer, u"%s", (const CHAR16*)Name);
    return;
  }
  AppendWideChars(Buffer, Name, NameLength);
}

void PrintMediaProtocol(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                        uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGuidNode(Buffer, Node, u"Media(%s)");
}

void PrintFv(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGuidNode(Buffer, Node, u"Fv(%s)");
}

void PrintFvFile(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGuidNode(Buffer, Node, u"FvFile(%s)");
}

void PrintOffset(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const OffsetNode* Offset = NodeAs<OffsetNode>(Node);
  if (Offset == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"Offset(0x%lx,0x%lx)", ReadU64(Offset->StartingOffset), ReadU64(Offset->EndingOffset));
}

void PrintRamDisk(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                  uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const RamDiskNode* Disk = NodeAs<RamDiskNode>(Node);
  if (Disk == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint64_t Start = ReadU64(Disk->StartingAddress);
  uint64_t End = ReadU64(Disk->EndingAddress);
  uint32_t Instance = ReadU16(Disk->Instance);
  for (const RamDiskTypeRow& Row : RamDiskTypeTable) {
    if (GuidEquals(&Row.DiskType, Disk->DiskType)) {
      AppendFormatted(Buffer, u"%s(0x%lx,0x%lx,%d)", Row.Keyword, Start, End, Instance);
      return;
    }
  }
  CHAR16 DiskType[GuidTextSize];
  PutGuidText(DiskType, Disk->DiskType);
  AppendFormatted(Buffer, u"RamDisk(0x%lx,0x%lx,%d,%s)", Start, End, Instance, DiskType);
}

void PrintBbs(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  const BbsNode* Bbs = NodeAs<BbsNode>(Node);
  if (Bbs == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint16_t DeviceType = ReadU16(Bbs->DeviceType);
  uint32_t Status = ReadU16(Bbs->StatusFlag);
  const CHAR16* Word = BbsDeviceTypeWord(DeviceType);
  bool Short = DisplayOnly != 0;

  const uint8_t* Description = NodeBytes(Node) + sizeof(BbsNode);
  uint64_t Room = NodeLength(Node) - sizeof(BbsNode);
  uint64_t DescriptionLength = BoundedAsciiLength(Description, Room);
  if (DescriptionLength < Room) {
    if (Word != nullptr) {
      AppendFormatted(Buffer, BbsWordFormats[Short], Word, Description, Status);
    } else {
      AppendFormatted(Buffer, BbsNumberFormats[Short], (uint32_t)DeviceType, Description, Status);
    }
    return;
  }
  // The description runs to the node's end without its NUL.
  if (Word != nullptr) {
    AppendFormatted(Buffer, u"BBS(%s,", Word);
  } else {
    AppendFormatted(Buffer, u"BBS(0x%x,", (uint32_t)DeviceType);
  }
  AppendAsciiChars(Buffer, Description, DescriptionLength);
  AppendFormatted(Buffer, BbsTails[Short], Status);
}

void PrintEndInstance(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                      uint8_t AllowShortcuts) {
  (void)Node;
  (void)DisplayOnly;
  (void)AllowShortcuts;
  AppendFormatted(Buffer, u",");
}
