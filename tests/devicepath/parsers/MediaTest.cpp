// Media and BIOS-boot keywords through the keyword table: "HD", "CDROM", "VenMedia", "Media",
// "Fv", "FvFile", "Offset", the RAM-disk keywords and "BBS".
#include "devicepath/core/KnownGuids.h"
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

// Checks media and BBS nodes byte by byte, mostly through tables that are also run with each
// allocation failing in turn. The order of parameters in the text often differs from the order of
// fields in the node, so the comment heading a table gives the node's order. The RAM-disk types
// are checked twice, against literal bytes and against the shared table. The last tests take a BBS
// description to the largest Length and past it.
class MediaParsers : public PoolTest {};

#define GUID_TEXT u"00112233-4455-6677-8899-AABBCCDDEEFF"
#define GUID_BYTES "33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF"
#define ZERO16 "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"

TEST_F(MediaParsers, HardDrive) {
  // The text gives number, signature type, signature, start and size, while the node stores the
  // signature after the size. "MBR" and "GPT" match only in upper case and set both format and
  // type; the number 0x102 sets type 2 but leaves format 0. For 0x1122334455 the low 32 bits are
  // 0x22334455, stored as 55 44 33 22.
  static const KeywordCase Cases[] = {
      // partition number, start, size, signature, format, signature type
      {u"HD", u"1,MBR,0xABC,0x22,0x100",
       "04 01 2A 00  01 00 00 00  22 00 00 00 00 00 00 00  00 01 00 00 00 00 00 00"
       "  BC 0A 00 00 00 00 00 00 00 00 00 00 00 00 00 00  01  01"},
      {u"HD", u"2,GPT," GUID_TEXT u",0x800,0xFFFFFFFFFFFFFFFF",
       "04 01 2A 00  02 00 00 00  00 08 00 00 00 00 00 00  FF FF FF FF FF FF FF FF  " GUID_BYTES "  02  02"},
      // A GUID in braces or cut short stays 0; format and type are still set.
      {u"HD", u"2,GPT,{" GUID_TEXT u"}",
       "04 01 2A 00  02 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  " ZERO16 "  02  02"},
      {u"HD", u"2,GPT,00112233-4455-66",
       "04 01 2A 00  02 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  " ZERO16 "  02  02"},
      // Any other signature type is a number, and the signature is not read.
      {u"HD", u"3,5,xyz,1,2",
       "04 01 2A 00  03 00 00 00  01 00 00 00 00 00 00 00  02 00 00 00 00 00 00 00  " ZERO16 "  00  05"},
      {u"HD", u"1,mbr,5,0,0",
       "04 01 2A 00  01 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  " ZERO16 "  00  00"},
      {u"HD", u"1,0x102," GUID_TEXT,
       "04 01 2A 00  01 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  " ZERO16 "  00  02"},
      // An MBR signature keeps the low 32 bits.
      {u"HD", u"0x100000001,MBR,0x1122334455",
       "04 01 2A 00  01 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"
       "  55 44 33 22 00 00 00 00 00 00 00 00 00 00 00 00  01  01"},
      {u"HD", u"", "04 01 2A 00  00 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  " ZERO16 "  00  00"},
  };
  CheckKeywordCases(Cases);
}

TEST_F(MediaParsers, CdromAndOffset) {
  // The boot entry is 32 bits wide and keeps the low half of 0x1FFFFFFFF, while a size past 64
  // bits reads as all ones. "Offset" has four reserved zero bytes before its first offset, which
  // therefore starts at byte 8.
  static const KeywordCase Cases[] = {
      // boot entry, start, size
      {u"CDROM", u"1", "04 02 18 00  01 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"},
      {u"CDROM", u"0x1FFFFFFFF,0x10,99999999999999999999",
       "04 02 18 00  FF FF FF FF  10 00 00 00 00 00 00 00  FF FF FF FF FF FF FF FF"},
      {u"CDROM", u"", "04 02 18 00  00 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"},
      // reserved, starting offset, ending offset
      {u"Offset", u"0x200", "04 08 18 00  00 00 00 00  00 02 00 00 00 00 00 00  00 00 00 00 00 00 00 00"},
      {u"Offset", u"1,0x123456789ABCDEF0",
       "04 08 18 00  00 00 00 00  01 00 00 00 00 00 00 00  F0 DE BC 9A 78 56 34 12"},
  };
  CheckKeywordCases(Cases);
}

TEST_F(MediaParsers, GuidNodes) {
  // Text after a complete GUID is ignored, but one wrong separator, such as "_" for "-", leaves
  // the whole GUID 0.
  static const KeywordCase Cases[] = {
      {u"Media", u"", "04 05 14 00  " ZERO16},
      {u"Media", GUID_TEXT, "04 05 14 00  " GUID_BYTES},
      {u"FvFile", u"", "04 06 14 00  " ZERO16},
      {u"FvFile", GUID_TEXT u"xyz,1", "04 06 14 00  " GUID_BYTES},
      {u"Fv", u"", "04 07 14 00  " ZERO16},
      {u"Fv", u"00112233-4455-6677-8899-aabbccddeeff", "04 07 14 00  " GUID_BYTES},
      {u"Fv", u"00112233-4455-6677-8899_AABBCCDDEEFF", "04 07 14 00  " ZERO16},
  };
  CheckKeywordCases(Cases);
}

TEST_F(MediaParsers, VenMedia) {
  // Data follows the 20 bytes of header and GUID, so three data bytes give Length 0x17, which is
  // 23. A GUID in braces reads as 0, yet its data is kept.
  static const KeywordCase Cases[] = {
      {u"VenMedia", GUID_TEXT, "04 03 14 00  " GUID_BYTES},
      {u"VenMedia", GUID_TEXT u",0102ab", "04 03 17 00  " GUID_BYTES "  01 02 AB"},
      {u"VenMedia", u"{" GUID_TEXT u"},0102", "04 03 16 00  " ZERO16 "  01 02"},
      {u"VenMedia", u"", "04 03 14 00  " ZERO16},
  };
  CheckKeywordCases(Cases);
}

TEST_F(MediaParsers, RamDisks) {
  // Only "RamDisk" reads its type from the fourth parameter, and without one the type stays 0. The
  // instance is 16 bits wide, so 0x10003 is stored as 3.
  static const KeywordCase Cases[] = {
      // starting address, ending address, disk type, instance
      {u"RamDisk", u"0x100,0x1FF,2",
       "04 09 26 00  00 01 00 00 00 00 00 00  FF 01 00 00 00 00 00 00  " ZERO16 "  02 00"},
      {u"RamDisk", u"0x100,0x1FF,2," GUID_TEXT,
       "04 09 26 00  00 01 00 00 00 00 00 00  FF 01 00 00 00 00 00 00  " GUID_BYTES "  02 00"},
      {u"VirtualDisk", u"0x100,0x1FF,2",
       "04 09 26 00  00 01 00 00 00 00 00 00  FF 01 00 00 00 00 00 00"
       "  5A 53 AB 77 FC 45 4B 62 55 60 F7 B2 81 D1 F9 6E  02 00"},
      // A fourth parameter does not change a fixed type.
      {u"VirtualCD", u"0x100,0x1FF,2," GUID_TEXT,
       "04 09 26 00  00 01 00 00 00 00 00 00  FF 01 00 00 00 00 00 00"
       "  30 BD 5A 3D 75 41 CE 87 6D 64 D2 AD E5 23 C4 BB  02 00"},
      {u"PersistentVirtualDisk", u"0xFFFFFFFFFFFFFFFF,18446744073709551616,0x10003",
       "04 09 26 00  FF FF FF FF FF FF FF FF  FF FF FF FF FF FF FF FF"
       "  C9 02 EA 5C 07 4D D3 69 26 9F 44 96 FB E0 96 F9  03 00"},
      {u"PersistentVirtualCD", u"",
       "04 09 26 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"
       "  88 81 01 08 CD 42 48 BB 10 0F 53 87 D5 3D ED 3D  00 00"},
  };
  CheckKeywordCases(Cases);
}

// The printer picks its keyword by comparing against the same table.
TEST_F(MediaParsers, FixedRamDiskTypesComeFromTheSharedTable) {
  for (const RamDiskTypeRow& Row : RamDiskTypeTable) {
    SCOPED_TRACE(Narrow(Row.Keyword));
    std::string Hex = ParseKeyword(Row.Keyword, u"1,2,3");
    // Each byte takes three characters of hex text, its blank included. The type starts at byte
    // 20, after the 4-byte header and two 8-byte addresses, and its 16 bytes end without a
    // trailing blank, hence 16 * 3 - 1.
    EXPECT_EQ(HexBytes(Hex.substr(20 * 3, 16 * 3 - 1)), HexBytes(HexText(&Row.DiskType, 16)));
  }
}

TEST_F(MediaParsers, Bbs) {
  // The text puts the description second and the flag third, but the node stores the flag first.
  // Type words are matched by case, so "usb" reads as the number 0. Each description character
  // keeps its low byte, so U+0141 becomes 41, and an empty description still stores its NUL: 8 + 1
  // bytes give Length 9.
  static const KeywordCase Cases[] = {
      // device type, status flag, description
      {u"BBS", u"Network,Boot,0x10", "05 01 0D 00  06 00  10 00  42 6F 6F 74 00"},
      {u"BBS", u"7,,1", "05 01 09 00  07 00  01 00  00"},
      {u"BBS", u"Floppy,a", "05 01 0A 00  01 00  00 00  61 00"},
      {u"BBS", u"HD,a", "05 01 0A 00  02 00  00 00  61 00"},
      {u"BBS", u"CDROM,a", "05 01 0A 00  03 00  00 00  61 00"},
      {u"BBS", u"PCMCIA,a", "05 01 0A 00  04 00  00 00  61 00"},
      {u"BBS", u"USB,a", "05 01 0A 00  05 00  00 00  61 00"},
      {u"BBS", u"usb,\u0141,0x10002", "05 01 0A 00  00 00  02 00  41 00"},
      {u"BBS", u"0x10102", "05 01 09 00  02 01  00 00  00"},
      {u"BBS", u"", "05 01 09 00  00 00  00 00  00"},
  };
  CheckKeywordCases(Cases);
}

TEST_F(MediaParsers, BbsDescriptionUpToTheLargestLength) {
  // Header, type and flag take 8 bytes and the NUL one, so 65526 characters give exactly 65535.
  // The flag after them shows that parsing goes on past the long description.
  std::string Hex = ParseKeyword(u"BBS", u"HD," + std::u16string(65526, u'd') + u",3");
  // The last byte has no blank after it, hence the - 1. Stopping here keeps the substr calls below
  // off a short "(null)".
  ASSERT_EQ(Hex.size(), 65535u * 3 - 1);
  EXPECT_EQ(Hex.substr(0, 24), "05 01 FF FF 02 00 03 00 ");
  EXPECT_EQ(Hex.substr(Hex.size() - 5), "64 00");
}

TEST_F(MediaParsers, BbsDescriptionTooLongForLength) {
  // One character more makes 65536, which would wrap to 0 in the 16-bit Length.
  EXPECT_EQ(ParseKeyword(u"BBS", u"HD," + std::u16string(65527, u'd')), "(null)");
  // Far past the limit the wrapped value would look plausible: 300009 bytes would leave 37865 in
  // Length.
  EXPECT_EQ(ParseKeyword(u"BBS", u"HD," + std::u16string(300000, u'd') + u",3"), "(null)");
}

}  // namespace
