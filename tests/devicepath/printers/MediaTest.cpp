// The media, BIOS-boot and end-of-instance printers: signature forms, the RAM-disk
// types, names and descriptions that lack their NUL, and nodes too short to read.
#include <string>

#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/parsers/Parsers.h"
#include "tests/devicepath/printers/NodePrintCases.h"

namespace {

using nodeprint::CheckPrintCase;
using nodeprint::GuidHex;
using nodeprint::Node;
using nodeprint::PrintCase;
using nodeprint::PrintPlaced;
using nodeprint::WideHex;

constexpr uint8_t Media = MediaDevicePathType;
constexpr uint8_t Bbs = BbsDevicePathType;

// These strings are built at startup in the order they are defined. MediaCases joins them into
// node bytes, so they must stay above it.
const std::string SomeGuid = "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B";
// partition 1, start 0x800, size 0x200.
const std::string HdHead = "01000000 0008000000000000 0002000000000000";
// 24 hex digits, or 12 bytes: they pad a 4-byte MBR signature to the 16 bytes of the signature
// field.
const std::string Zero12 = std::string(24, '0');
// start 0x100, end 0x1FF.
const std::string RamHead = "0001000000000000 FF01000000000000";

// The last byte of a hard-drive node is the signature type: 1 prints the first four signature
// bytes as an eight-digit number, 2 prints a GUID, and other values print the type and a 0.
// HdHead.substr(8) drops the partition number's eight digits so that another can go in front. File
// names and BBS descriptions stop at the first NUL or at the end of the node, and an odd last byte
// of a file name is dropped. DisplayOnly leaves out a CDROM's start and size and the last BBS
// number. A RAM disk's final number is decimal, so FFFF reads 65535.
const PrintCase MediaCases[] = {
    {"HardDriveMbr", PrintHardDrive, Node(Media, 1, HdHead + "01000000" + Zero12 + "01 01"), 0,
     "HD(1,MBR,0x00000001,0x800,0x200)"},
    {"HardDriveMbrEightDigits", PrintHardDrive,
     Node(Media, 1, "0C000000" + HdHead.substr(8) + "BC0A0000" + Zero12 + "01 01"), 0,
     "HD(12,MBR,0x00000ABC,0x800,0x200)"},
    {"HardDriveGpt", PrintHardDrive, Node(Media, 1, HdHead + GuidHex(SomeGuid) + "02 02"), 0,
     "HD(1,GPT," + SomeGuid + ",0x800,0x200)"},
    {"HardDriveNoSignature", PrintHardDrive, Node(Media, 1, HdHead + GuidHex(SomeGuid) + "00 00"), 0,
     "HD(1,0,0,0x800,0x200)"},
    {"HardDriveOtherSignatureType", PrintHardDrive, Node(Media, 1, HdHead + GuidHex(SomeGuid) + "02 05"), 0,
     "HD(1,5,0,0x800,0x200)"},
    {"HardDriveFormatByteNotPrinted", PrintHardDrive, Node(Media, 1, HdHead + "01000000" + Zero12 + "07 01"), 0,
     "HD(1,MBR,0x00000001,0x800,0x200)"},
    {"HardDrivePartitionNumberSigned", PrintHardDrive,
     Node(Media, 1, "FFFFFFFF FFFFFFFFFFFFFFFF 0000000000000000" + std::string(32, '0') + "00 00"), 0,
     "HD(-1,0,0,0xFFFFFFFFFFFFFFFF,0x0)"},
    {"CdromDisplayOnly", PrintCdrom, Node(Media, 2, "00000000 0000000000000000 0000000000000000"), 1, "CDROM(0x0)"},
    {"CdromZero", PrintCdrom, Node(Media, 2, "00000000 0000000000000000 0000000000000000"), 0, "CDROM(0x0,0x0,0x0)"},
    {"Cdrom", PrintCdrom, Node(Media, 2, "01000000 1000000000000000 2000000000000000"), 0, "CDROM(0x1,0x10,0x20)"},
    {"FilePathOneCharacter", PrintFilePath, Node(Media, 4, "4100 0000"), 0, "A"},
    {"FilePathBootLoader", PrintFilePath, Node(Media, 4, WideHex(u"\\EFI\\BOOT\\BOOTX64.EFI") + "0000"), 0,
     "\\EFI\\BOOT\\BOOTX64.EFI"},
    {"FilePathEmptyName", PrintFilePath, Node(Media, 4, "0000"), 0, ""},
    {"FilePathWithoutNul", PrintFilePath, Node(Media, 4, "4100 4200"), 0, "AB"},
    {"FilePathEndsAtInnerNul", PrintFilePath, Node(Media, 4, "4100 0000 4200 0000"), 0, "A"},
    {"FilePathOddLength", PrintFilePath, Node(Media, 4, "4100 4200 43"), 0, "AB"},
    {"FilePathLongWithoutNul", PrintFilePath, Node(Media, 4, WideHex(std::u16string(300, u'p'))), 0,
     std::string(300, 'p')},
    {"MediaProtocol", PrintMediaProtocol, Node(Media, 5, GuidHex(SomeGuid)), 0, "Media(" + SomeGuid + ")"},
    {"Fv", PrintFv, Node(Media, 7, GuidHex(SomeGuid)), 0, "Fv(" + SomeGuid + ")"},
    {"FvFile", PrintFvFile, Node(Media, 6, GuidHex(SomeGuid)), 0, "FvFile(" + SomeGuid + ")"},
    {"FvFileZeroGuid", PrintFvFile, Node(Media, 6, std::string(32, '0')), 0,
     "FvFile(00000000-0000-0000-0000-000000000000)"},
    {"Offset", PrintOffset, Node(Media, 8, "00000000 0002000000000000 0000000000000000"), 0, "Offset(0x200,0x0)"},
    {"OffsetLargest", PrintOffset, Node(Media, 8, "FFFFFFFF FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF"), 0,
     "Offset(0xFFFFFFFFFFFFFFFF,0xFFFFFFFFFFFFFFFF)"},
    {"RamDiskVirtualDisk", PrintRamDisk,
     Node(Media, 9, RamHead + GuidHex("77AB535A-45FC-624B-5560-F7B281D1F96E") + "0000"), 0,
     "VirtualDisk(0x100,0x1FF,0)"},
    {"RamDiskVirtualCd", PrintRamDisk,
     Node(Media, 9, RamHead + GuidHex("3D5ABD30-4175-87CE-6D64-D2ADE523C4BB") + "0200"), 0, "VirtualCD(0x100,0x1FF,2)"},
    {"RamDiskPersistentVirtualDisk", PrintRamDisk,
     Node(Media, 9, RamHead + GuidHex("5CEA02C9-4D07-69D3-269F-4496FBE096F9") + "FFFF"), 0,
     "PersistentVirtualDisk(0x100,0x1FF,65535)"},
    {"RamDiskPersistentVirtualCd", PrintRamDisk,
     Node(Media, 9, RamHead + GuidHex("08018188-42CD-BB48-100F-5387D53DED3D") + "0A00"), 0,
     "PersistentVirtualCD(0x100,0x1FF,10)"},
    {"RamDiskOtherType", PrintRamDisk, Node(Media, 9, RamHead + GuidHex(SomeGuid) + "0000"), 0,
     "RamDisk(0x100,0x1FF,0," + SomeGuid + ")"},
    {"RamDiskHighAddressHalves", PrintRamDisk,
     Node(Media, 9, "0000000001000000 FFFFFFFF02000000" + GuidHex(SomeGuid) + "0100"), 0,
     "RamDisk(0x100000000,0x2FFFFFFFF,1," + SomeGuid + ")"},
    {"BbsHd", PrintBbs, Node(Bbs, 1, "0200 0000 " + nodeprint::AsciiHex("Disk") + "00"), 0, "BBS(HD,Disk,0x0)"},
    {"BbsHdDisplayOnly", PrintBbs, Node(Bbs, 1, "0200 0000 " + nodeprint::AsciiHex("Disk") + "00"), 1, "BBS(HD,Disk)"},
    {"BbsNumericType", PrintBbs, Node(Bbs, 1, "8000 0000 " + nodeprint::AsciiHex("Disk") + "00"), 0,
     "BBS(0x80,Disk,0x0)"},
    {"BbsNumericTypeDisplayOnly", PrintBbs, Node(Bbs, 1, "0000 1000 " + nodeprint::AsciiHex("Disk") + "00"), 1,
     "BBS(0x0,Disk)"},
    {"BbsFloppy", PrintBbs, Node(Bbs, 1, "0100 1000 00"), 0, "BBS(Floppy,,0x10)"},
    {"BbsCdrom", PrintBbs, Node(Bbs, 1, "0300 0000 00"), 0, "BBS(CDROM,,0x0)"},
    {"BbsPcmcia", PrintBbs, Node(Bbs, 1, "0400 0000 00"), 0, "BBS(PCMCIA,,0x0)"},
    {"BbsUsb", PrintBbs, Node(Bbs, 1, "0500 0000 00"), 0, "BBS(USB,,0x0)"},
    {"BbsNetwork", PrintBbs, Node(Bbs, 1, "0600 FFFF " + nodeprint::AsciiHex("Boot") + "00"), 0,
     "BBS(Network,Boot,0xFFFF)"},
    {"BbsDescriptionEndsAtInnerNul", PrintBbs, Node(Bbs, 1, "0200 0000 41 00 42 00"), 0, "BBS(HD,A,0x0)"},
    {"BbsDescriptionWithoutNul", PrintBbs, Node(Bbs, 1, "0200 0100 " + nodeprint::AsciiHex("Disk")), 0,
     "BBS(HD,Disk,0x1)"},
    {"BbsDescriptionWithoutNulDisplayOnly", PrintBbs, Node(Bbs, 1, "0700 0100 " + nodeprint::AsciiHex("Disk")), 1,
     "BBS(0x7,Disk)"},
    {"BbsNoDescriptionByte", PrintBbs, Node(Bbs, 1, "0200 0000"), 0, "BBS(HD,,0x0)"},
    {"BbsLongDescriptionWithoutNul", PrintBbs, Node(Bbs, 1, "0200 0000 " + nodeprint::AsciiHex(std::string(300, 'd'))),
     0, "BBS(HD," + std::string(300, 'd') + ",0x0)"},
    {"EndInstanceComma", PrintEndInstance, Node(EndDevicePathType, EndInstanceSubType, ""), 0, ","},
    {"EndInstanceCommaDisplayOnly", PrintEndInstance, Node(EndDevicePathType, EndInstanceSubType, ""), 1, ","},
};

// TEST_P needs a fixture that carries a parameter, so the table cases have this one and the plain
// tests use MediaPrinters.
class MediaPrint : public PoolTest, public ::testing::WithParamInterface<PrintCase> {};
class MediaPrinters : public PoolTest {};

TEST_P(MediaPrint, PrintsExpectedText) { CheckPrintCase(GetParam()); }

// Each row becomes a test of its own, named through nodeprint::CaseName. GoogleTest requires such
// names to be unique within the suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MediaPrint, ::testing::ValuesIn(MediaCases), nodeprint::CaseName);

// The printer picks its keyword from the same table the RAM-disk parsers store from.
TEST_F(MediaPrinters, RamDiskKeywordsComeFromTheSharedTable) {
  // Walking the table itself means a type added for the parsers is checked here without a new
  // case.
  for (const RamDiskTypeRow& Row : RamDiskTypeTable) {
    std::vector<uint8_t> Bytes = Node(Media, 9, RamHead + std::string(32, '0') + "0300");
    // Offset 20 is where the type GUID starts: 4 header bytes, 8 of start address and 8 of end
    // address. It replaces the zeros put there as a placeholder, and the 0300 after it is the 3 in
    // the expected text.
    std::memcpy(Bytes.data() + 20, &Row.DiskType, 16);
    EXPECT_EQ(PrintPlaced(PrintRamDisk, Bytes, 0, 1), Narrow(Row.Keyword) + "(0x100,0x1FF,3)");
  }
}

struct LayoutSize {
  const char* Name;
  NodePrinter Printer;
  uint8_t Type;
  uint8_t SubType;
  // The smallest Length that prints in the kind's own form. The test tries the values below it,
  // not this one.
  uint16_t MinLength;
};

TEST_F(MediaPrinters, NodesShorterThanTheirLayoutPrintGeneric) {
  // The limits come from sizeof on the layout structs, so they follow a change in a layout.
  const LayoutSize Sizes[] = {
      {"HD", PrintHardDrive, Media, 1, sizeof(HardDriveNode)},
      {"CDROM", PrintCdrom, Media, 2, sizeof(CdromNode)},
      // A path name needs at least its NUL character.
      {"file path", PrintFilePath, Media, 4, sizeof(FilePathNode) + 2},
      {"Media", PrintMediaProtocol, Media, 5, sizeof(GuidNode)},
      {"FvFile", PrintFvFile, Media, 6, sizeof(GuidNode)},
      {"Fv", PrintFv, Media, 7, sizeof(GuidNode)},
      {"Offset", PrintOffset, Media, 8, sizeof(OffsetNode)},
      {"RamDisk", PrintRamDisk, Media, 9, sizeof(RamDiskNode)},
      {"BBS", PrintBbs, Bbs, 1, sizeof(BbsNode)},
  };
  for (const LayoutSize& S : Sizes) {
    SCOPED_TRACE(S.Name);
    // Starts at 0 to include Length values smaller than the 4-byte header itself.
    for (uint16_t Length = 0; Length < S.MinLength; Length++) {
      // Two hex digits make one byte, so Length 6 gets "CCCC", a payload of two 0xCC bytes. Up to
      // Length 4 the payload is empty; the subtraction is guarded because a negative count would
      // become a huge string size. Length is also passed on its own, as the value the node is to
      // claim.
      std::vector<uint8_t> Bytes = Node(S.Type, S.SubType, std::string(2 * (Length > 4 ? Length - 4 : 0), 'C'), Length);
      for (uint8_t DisplayOnly : {0, 1}) {
        EXPECT_EQ(PrintPlaced(S.Printer, Bytes, DisplayOnly, Length & 1), nodeprint::GenericText(Bytes)) << Length;
      }
    }
  }
}

// None of these printers takes pool memory: into a buffer that already has room,
// printing allocates nothing.
TEST_F(MediaPrinters, PrintersAllocateNothing) {
  for (const PrintCase& Case : MediaCases) {
    SCOPED_TRACE(Case.Name);
    // Ample for the table: its longest text, the BBS row with 300 letters, has 312 characters,
    // which with the NUL take 626 bytes. No row should make the buffer grow.
    const uint64_t Capacity = 4096;
    TextBuffer Buffer = {(CHAR16*)PoolAlloc(Capacity), 0, Capacity};
    ASSERT_NE(Buffer.Text, nullptr);
    // The buffer starts as an empty, terminated string to match its count of 0.
    Buffer.Text[0] = 0;
    // The extra byte lets the node start at an odd address, so the printer has to cope with
    // unaligned fields. The block ends exactly where the node does, leaving no spare bytes behind
    // it.
    std::unique_ptr<uint8_t[]> Block(new uint8_t[Case.Bytes.size() + 1]);
    std::memcpy(Block.get() + 1, Case.Bytes.data(), Case.Bytes.size());
    // Read after the buffer's own PoolAlloc, so that allocation is not counted against the
    // printer.
    uint64_t Before = HostPoolAllocations();
    Case.Printer(&Buffer, (const EFI_DEVICE_PATH_PROTOCOL*)(Block.get() + 1), Case.DisplayOnly, 0);
    EXPECT_EQ(HostPoolAllocations(), Before);
    // Built from Count rather than up to a NUL, so the check covers the recorded length as well as
    // the characters.
    EXPECT_EQ(Narrow(std::u16string(Buffer.Text, Buffer.Count)), Case.Expected);
    PoolFree(Buffer.Text);
  }
}

}  // namespace
