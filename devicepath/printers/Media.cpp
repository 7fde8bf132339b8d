// Printers of the media nodes, the BIOS-boot node and the end-of-instance node.
#include "devicepath/core/Bytes.h"
#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/NodeTable.h"
#include "devicepath/core/Words.h"
#include "devicepath/printers/PrinterFields.h"

namespace {

// Writes each node as text into the caller's TextBuffer. Nodes made of plain fields go through
// PrintFixedForm, and those that hold just a GUID share PrintGuidNode, which differs only by the
// format passed in. The others build local text pieces and append them, because some part depends
// on a type, a table or a string. A typed layout is used only after NodeOrGeneric has returned it,
// and a null result ends the printer. A string at the end of a node may lack its NUL, so its
// length is limited to the node's remaining room before it is printed.
void PrintGuidNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const CHAR16* Format) {
  const GuidNode* Holder = NodeOrGeneric<GuidNode>(Buffer, Node);
  if (Holder == nullptr) {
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
  const HardDriveNode* Hd = NodeOrGeneric<HardDriveNode>(Buffer, Node);
  if (Hd == nullptr) {
    return;
  }
  // The signature fields: "MBR" and 0x%08x, "GPT" and the GUID, or the type in decimal and 0.
  CHAR16 Signature[GuidTextSize + 8];
  // The longest form is "GPT," followed by the GUID, and the eight extra characters cover those
  // four in front.
  CHAR16* Out = Signature;
  if (Hd->SignatureType == SignatureTypeMbr) {
    Out = PutText(Out, u"MBR,0x");
    // Eight digits keep the leading zeros, so a signature of 0x1234 gives "MBR,0x00001234".
    PutHex(Out, ReadU32(Hd->Signature), 8);
  } else if (Hd->SignatureType == SignatureTypeGuid) {
    Out = PutText(Out, u"GPT,");
    PutGuidText(Out, Hd->Signature);
  } else {
    Out = PutDecimal(Out, Hd->SignatureType);
    // For any other type the signature bytes are not shown: type 7 gives "7,0".
    PutText(Out, u",0");
  }
  // Partition 1 with the MBR signature 0x1234, start 0x800 and size 0x100000 prints as
  // HD(1,MBR,0x00001234,0x800,0x100000).
  AppendFormatted(Buffer, u"HD(%d,%s,0x%lx,0x%lx)", ReadU32(Hd->PartitionNumber), Signature,
                  ReadU64(Hd->PartitionStart), ReadU64(Hd->PartitionSize));
}

void PrintCdrom(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  // The fields of its row, in the display form the boot entry alone.
  constexpr uint32_t Whole = PrintedForm<NodeForm::Cdrom>();
  constexpr uint32_t BootEntryAlone = PrintedForm<NodeForm::Cdrom>(1);
  PrintFixedForm(Buffer, Node, KeywordCdrom, DisplayOnly ? BootEntryAlone : Whole);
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
  // Room counts whole characters, so an odd last byte is dropped: 13 bytes after the header give
  // room for 6. The length check above makes it at least 1.
  uint64_t Room = (NodeLength(Node) - sizeof(FilePathNode)) / sizeof(CHAR16);
  uint64_t NameLength = BoundedWideLength(Name, Room);
  // A length below Room means a NUL was found inside the node. Only then, and at an even address,
  // can the bytes be used in place as CHAR16 text; otherwise they are passed on as bytes with a
  // length.
  if (NameLength < Room && ((uintptr_t)Name & 1) == 0) {
    AppendText(Buffer, (const CHAR16*)Name, NameLength);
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

void PrintRamDisk(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                  uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const RamDiskNode* Disk = NodeOrGeneric<RamDiskNode>(Buffer, Node);
  if (Disk == nullptr) {
    return;
  }
  const CHAR16* Keyword = nullptr;
  // Keyword stays null when no row matches, and that null selects the longer tail below.
  for (const RamDiskTypeRow& Row : RamDiskTypeTable) {
    if (GuidEquals(&Row.DiskType, Disk->DiskType)) {
      Keyword = Row.Keyword;
      break;
    }
  }
  // A type outside the table prints as RamDisk, with its GUID last.
  CHAR16 Tail[GuidTextSize + 2];
  CHAR16* Out = Tail;
  // A keyword from the table already implies the GUID, so the tail is then just ")". Otherwise it
  // is a comma, the GUID and ")", and the two extra characters in Tail are for that comma and
  // parenthesis.
  if (Keyword == nullptr) {
    Keyword = KeywordRamDisk;
    *Out++ = u',';
    Out = PutGuidText(Out, Disk->DiskType);
  }
  PutText(Out, u")");
  // The format leaves the parenthesis open because Tail closes it in both cases.
  AppendFormatted(Buffer, u"%s(0x%lx,0x%lx,%d%s", Keyword, ReadU64(Disk->StartingAddress), ReadU64(Disk->EndingAddress),
                  (uint32_t)ReadU16(Disk->Instance), Tail);
}

void PrintBbs(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  const BbsNode* Bbs = NodeOrGeneric<BbsNode>(Buffer, Node);
  if (Bbs == nullptr) {
    return;
  }
  uint16_t DeviceType = ReadU16(Bbs->DeviceType);
  CHAR16 Number[8];
  const CHAR16* Word = WordOfValue(BbsDeviceTypeWords, DeviceType);
  if (Word == nullptr) {
    // A 16-bit value needs at most "0xffff" and a NUL, 7 of the 8 characters. Number must outlive
    // this block, since Word points into it until the append.
    PutHexValue(Number, DeviceType);
    Word = Number;
  }
  CHAR16 Tail[10];
  CHAR16* Out = Tail;
  // The status flag belongs to the full form only. At its longest, ",0xffff)" and the NUL take 9
  // of the 10 characters.
  if (DisplayOnly == 0) {
    Out = PutText(Out, u",");
    Out = PutHexValue(Out, ReadU16(Bbs->StatusFlag));
  }
  Out = PutText(Out, u")");

  const uint8_t* Description = NodeBytes(Node) + sizeof(BbsNode);
  uint64_t Room = NodeLength(Node) - sizeof(BbsNode);
  uint64_t DescriptionLength = BoundedAsciiLength(Description, Room);
  // Without a NUL inside the node, %a would read past its end. An empty description area has Room
  // 0, so it fails this test too and takes the path by length below.
  if (DescriptionLength < Room) {
    AppendFormatted(Buffer, u"BBS(%s,%a%s", Word, Description, Tail);
    return;
  }
  // The description runs to the node's end without its NUL.
  AppendFormatted(Buffer, u"BBS(%s,", Word);
  AppendAsciiChars(Buffer, Description, DescriptionLength);
  // Out still points at the end of the tail, which gives its length without the NUL.
  AppendText(Buffer, Tail, (uint64_t)(Out - Tail));
}

void PrintEndInstance(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                      uint8_t AllowShortcuts) {
  (void)Node;
  (void)DisplayOnly;
  (void)AllowShortcuts;
  // The comma separates one instance of the path from the next. No field of the node is read, so
  // its length does not matter.
  AppendFormatted(Buffer, u",");
}
