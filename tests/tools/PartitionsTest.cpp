// The partition-table reader on disk images built here: GPT at two sector sizes and
// entry sizes, MBR, damaged primaries with good backups, damage to both, and the
// errors of bad numbers, unused entries, cut images and disks without a table; then
// an image file and a partition device in a sysfs tree of the test's own.
#include "tools/boot/Partitions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/DiskImages.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

using namespace diskimages;

// The fields run sector size, sector count, entry size, entry count, then partitions as number,
// first LBA and last LBA. Here 128 entries of 128 bytes fill 32 sectors: the primary array is at
// LBAs 2 to 33, the usable LBAs are 34 to 94, the backup array is at 95 to 126 and its header at
// 127. Offsets and messages in the rows below rest on these numbers.
const GptLayout Gpt512 = {512, 128, 128, 128, {{1, 40, 89}, {2, 90, 90}}};
// The same 16384 bytes of entries take 4 sectors of 4096, LBAs 2 to 5, and the backup's array
// takes 35 to 38. Partitions 1 and 3 therefore touch both ends of the space between the arrays.
const GptLayout Gpt4096 = {4096, 40, 128, 128, {{1, 6, 20}, {3, 21, 34}}};
// Entry 16 begins 15 * 256 = 3840 bytes into the array. A reader stepping by a fixed 128 bytes
// would look at 1920, inside entry 8, so this layout shows that the header's entry size is used.
const GptLayout Gpt256 = {512, 96, 256, 16, {{16, 20, 79}}};  // entries of 256 bytes, the last one used

// The CRCs of a fresh disk hold, so a Change that edits bytes and stops there tests the CRC
// checks. One that must reach a later check has to call Seal for each header it touched, or the
// CRC mismatch would be reported first.
std::vector<uint8_t> Changed(const GptLayout& Layout, const std::function<void(std::vector<uint8_t>*)>& Change) {
  std::vector<uint8_t> Disk = GptDisk(Layout);
  Change(&Disk);
  return Disk;
}

// One disk and one lookup on it. In a row with an Error, the kind, extent and signature are
// fillers that the test does not compare.
struct Case {
  const char* Name;
  // A function, so each row builds its own image when it runs and damage done in one row cannot
  // reach another.
  std::function<std::vector<uint8_t>()> Disk;
  uint32_t Number;
  // The size handed to the reader, which may differ from the image's own: the 40 sectors of a 4096
  // disk read as 512 become 320, hence a backup sought at LBA 319.
  uint32_t SectorSize;
  // Ok results: kind, start, size, the signature's first bytes (16 for GPT, 4 for MBR).
  TableKind Kind;
  // Start and Size count sectors, not bytes. GPT entries hold an inclusive last LBA, so LBAs 40 to
  // 89 give a Size of 89 - 40 + 1 = 50.
  uint64_t Start;
  uint64_t Size;
  // Padded with zeros to 16 bytes before comparing, so an MBR row's 4 bytes also require the other
  // 12 to be zero.
  std::vector<uint8_t> Signature;
  // Compared in error rows too, where the list is empty: a lookup that fails must leave its
  // findings in Error and none here.
  std::vector<std::string> Notes;
  std::string Error;  // "" for an Ok result
};

// The CRC32 values in the expected messages follow from the exact bytes of the images. A change to
// a layout, or to what GptDisk writes, changes them as well.
std::vector<Case> Cases() {
  // A const integer with a constant initializer can be read in the lambdas below without a
  // capture. Making it non-const, or binding a reference to it there, would no longer compile.
  const uint64_t B512 = 127;  // Gpt512's last LBA, where its backup is
  return {
      {"gpt 512", [] { return GptDisk(Gpt512); }, 1, 512, TableKind::Gpt, 40, 50, UniqueGuid(1), {}, ""},
      {"gpt 512, one sector", [] { return GptDisk(Gpt512); }, 2, 512, TableKind::Gpt, 90, 1, UniqueGuid(2), {}, ""},
      {"gpt 4096", [] { return GptDisk(Gpt4096); }, 3, 4096, TableKind::Gpt, 21, 14, UniqueGuid(3), {}, ""},
      {"gpt entries of 256 bytes, the last",
       [] { return GptDisk(Gpt256); },
       16,
       512,
       TableKind::Gpt,
       20,
       60,
       UniqueGuid(16),
       {},
       ""},
      {"mbr",
       [] {
         // MBR entries are type, first LBA and sector count, not a last LBA as in the GPT layouts.
         // The disk signature is stored little-endian, so 0x12345678 is expected as 78 56 34 12.
         return MbrDisk(0x12345678, {{0x83, 8, 8}, {0x0C, 16, 40}});
       },
       2,
       512,
       TableKind::Mbr,
       16,
       40,
       {0x78, 0x56, 0x34, 0x12},
       {},
       ""},
      {"mbr with a zero signature",
       [] {
         return MbrDisk(0, {{0x83, 8, 8}});
       },
       1,
       512,
       TableKind::Mbr,
       8,
       8,
       {0, 0, 0, 0},
       {"the MBR's disk signature is 0, which firmware cannot tell from another disk's"},
       ""},
      // Suspect tables are read, with a note: partitions that share sectors, a zero
      // unique GUID.
      {"gpt with overlapping partitions",
       [] {
         // Partitions 1 and 3 share LBAs 85 and 86 as well, yet the expected notes name just the
         // pairs 1-2 and 2-3: the notes are not a list of every overlapping pair.
         return GptDisk({512, 128, 128, 128, {{1, 40, 89}, {2, 80, 90}, {3, 85, 86}}});
       },
       2,
       512,
       TableKind::Gpt,
       80,
       11,
       UniqueGuid(2),
       {"partitions 1 (LBAs 40 to 89) and 2 (LBAs 80 to 90) overlap",
        "partitions 2 (LBAs 80 to 90) and 3 (LBAs 85 to 86) overlap"},
       ""},
      {"gpt with a zero unique guid",
       [] {
         return Changed(Gpt512, [](std::vector<uint8_t>* D) {
           // LBAs 2 and 95 are where the primary and backup arrays begin. Both copies get the same
           // edit, so neither header is left describing different entries.
           for (uint64_t Array : {2, 95}) {
             // Partition 1 is the first entry, and its unique GUID follows the 16 bytes of its
             // type GUID. The type stays nonzero, so the entry still counts as used.
             std::fill_n(D->begin() + (long)(Array * 512 + 16), 16, 0);
           }
           // Both headers are sealed again after the edit; otherwise the entry-array CRCs would
           // fail and the row would end as a corrupt GPT, not as a note.
           Seal(D, 512, 1);
           Seal(D, 512, 127);
         });
       },
       1,
       512,
       TableKind::Gpt,
       40,
       50,
       std::vector<uint8_t>(16),
       {"partition 1's unique GUID is zero, which firmware cannot tell from another partition's"},
       ""},
      {"mbr with overlapping partitions",
       [] {
         // The third entry has type 0 and only holds its place, so that the last one lands in slot
         // 4. The lookup asks for partition 4, but the note is about 1 and 2: overlaps are sought
         // in the whole table.
         return MbrDisk(0x12345678, {{0x83, 8, 16}, {0x0C, 16, 40}, {0, 0, 0}, {0x07, 60, 2}});
       },
       4,
       512,
       TableKind::Mbr,
       60,
       2,
       {0x78, 0x56, 0x34, 0x12},
       {"partitions 1 (LBAs 8 to 23) and 2 (LBAs 16 to 55) overlap"},
       ""},
      {"bad primary header crc, good backup",
       [] { return Changed(Gpt512, [](std::vector<uint8_t>* D) { (*D)[512 + 16] ^= 1; }); },
       1,
       512,
       TableKind::Gpt,
       40,
       50,
       UniqueGuid(1),
       {"the primary GPT header at LBA 1 is bad: header CRC32 0x7947E15F, its bytes give 0x7947E15E; the backup at "
        "LBA 127 was read instead"},
       ""},
      {"primary naming another lba, good backup",
       [] {
         return Changed(Gpt4096, [](std::vector<uint8_t>* D) {
           // Byte 24 of a GPT header holds the LBA it claims to be at.
           Put64(D, 4096 + 24, 2);
           // The last argument is where the header lies, still LBA 1, not the 2 it now names. With
           // its CRC right again, the wrong LBA is the one thing left to reject.
           Seal(D, 4096, 1);
         });
       },
       1,
       4096,
       TableKind::Gpt,
       6,
       15,
       UniqueGuid(1),
       {"the primary GPT header at LBA 1 is bad: it names itself LBA 2; the backup at LBA 39 was read instead"},
       ""},
      {"bad primary entry array, good backup",
       [] { return Changed(Gpt512, [](std::vector<uint8_t>* D) { (*D)[2 * 512 + 40] ^= 0x80; }); },
       1,
       512,
       TableKind::Gpt,
       40,
       50,
       UniqueGuid(1),
       {"the primary GPT header at LBA 1 is bad: entry-array CRC32 0x185AAE74, its entries give 0xC4AF0765; the "
        "backup at LBA 127 was read instead"},
       ""},
      {"only the backup header bad",
       [] { return Changed(Gpt512, [](std::vector<uint8_t>* D) { (*D)[B512 * 512] = 0; }); },
       2,
       512,
       TableKind::Gpt,
       90,
       1,
       UniqueGuid(2),
       {"the backup GPT header at LBA 127, the last, is bad: no \"EFI PART\" signature; the primary was read"},
       ""},
      {"bad header crc in both",
       [] {
         // Byte 40 starts the first usable LBA, so 34 becomes 35 in both headers, with no Seal.
         // The headers differ in their own fields, so their CRCs differ too.
         return Changed(Gpt512, [](std::vector<uint8_t>* D) {
           (*D)[512 + 40] ^= 1;
           (*D)[B512 * 512 + 40] ^= 1;
         });
       },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: corrupt GPT: the primary header at LBA 1 is bad: header CRC32 0x7947E15E, its bytes give 0x108B1D53; the "
       "backup at LBA 127 is bad too: header CRC32 0xA5F6D95A, its bytes give 0xCC3A2557"},
      {"bad entry arrays in both",
       [] {
         // LBA 127 - 32 = 95 starts the backup array. Byte 40 of an entry is the low byte of its
         // last LBA. Both arrays hold the same bytes and get the same flip, which is why the two
         // halves of the message show equal CRCs.
         return Changed(Gpt512, [](std::vector<uint8_t>* D) {
           (*D)[2 * 512 + 40] ^= 0x80;
           (*D)[(B512 - 32) * 512 + 40] ^= 0x80;
         });
       },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: corrupt GPT: the primary header at LBA 1 is bad: entry-array CRC32 0x185AAE74, its entries give "
       "0xC4AF0765; the backup at LBA 127 is bad too: entry-array CRC32 0x185AAE74, its entries give 0xC4AF0765"},
      {"entry size 64 in both",
       [] {
         return Changed(Gpt512, [](std::vector<uint8_t>* D) {
           // The cast gives both elements one type; a braced list of int and uint64_t could not be
           // deduced here.
           for (uint64_t Lba : {(uint64_t)1, B512}) {
             // Byte 84 of the header is the size of an entry.
             Put32(D, Lba * 512 + 84, 64);
             Seal(D, 512, Lba);
           }
         });
       },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: corrupt GPT: the primary header at LBA 1 is bad: entry size 64 is below 128; the backup at LBA 127 is "
       "bad too: entry size 64 is below 128"},
      {"primary entry size not a multiple of 8, good backup",
       [] {
         return Changed(Gpt512, [](std::vector<uint8_t>* D) {
           // 132 passes the minimum of 128 but is 16 * 8 + 4. The untouched backup still says 128,
           // so partition 2 is found through it.
           Put32(D, 512 + 84, 132);
           Seal(D, 512, 1);
         });
       },
       2,
       512,
       TableKind::Gpt,
       90,
       1,
       UniqueGuid(2),
       {"the primary GPT header at LBA 1 is bad: entry size 132 is not a multiple of 8; the backup at LBA 127 was "
        "read instead"},
       ""},
      {"header size past the sector",
       [] {
         return Changed(Gpt512, [](std::vector<uint8_t>* D) {
           // No Seal follows, yet the message names the size and not the CRC: the size has to be
           // checked first, since a CRC over 513 bytes would run past the header's 512-byte
           // sector.
           Put32(D, 512 + 12, 513);
           (*D)[B512 * 512] = 0;
         });
       },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: corrupt GPT: the primary header at LBA 1 is bad: header size 513 is not within 92 to 512; the backup at "
       "LBA 127 is bad too: no \"EFI PART\" signature"},
      {"usable lbas over the entry arrays",
       [] {
         return Changed(Gpt512, [](std::vector<uint8_t>* D) {
           // Each header is tested against its own array. A first usable LBA of 2 runs into the
           // primary array at 2 to 33.
           Put64(D, 512 + 40, 2);
           Seal(D, 512, 1);
           // Byte 48 is the last usable LBA. Raised to 100, it reaches into the backup array,
           // which starts at 95.
           Put64(D, B512 * 512 + 48, 100);
           Seal(D, 512, B512);
         });
       },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: corrupt GPT: the primary header at LBA 1 is bad: its usable LBAs 2 to 94 overlap its entry array at "
       "LBAs 2 to 33; the backup at LBA 127 is bad too: its usable LBAs 34 to 100 overlap its entry array at LBAs 95 "
       "to 126"},
      {"partition 0",
       [] { return GptDisk(Gpt512); },
       0,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: partition number 0: partitions are numbered from 1"},
      {"past the entries",
       [] { return GptDisk(Gpt512); },
       129,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: partition 129 is out of range: the GPT has 128 entries"},
      {"unused gpt entry",
       [] { return GptDisk(Gpt512); },
       3,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: partition 3 is unused: its GPT entry's type GUID is zero"},
      {"gpt entry outside the usable lbas",
       [] {
         // LBA 30 lies in the primary entry array. The headers and CRCs are good, so this is an
         // error of the one partition and the backup is not tried.
         return GptDisk({512, 128, 128, 128, {{1, 30, 60}}});
       },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: partition 1 is corrupt: its LBAs 30 to 60 are outside the usable LBAs 34 to 94"},
      {"mbr partition 5",
       [] {
         return MbrDisk(1, {{0x83, 8, 8}});
       },
       5,
       512,
       TableKind::Mbr,
       0,
       0,
       {},
       {},
       "disk: partition 5: only an MBR disk's primary partitions 1 to 4 are read, not extended or logical ones"},
      {"unused mbr entry",
       [] {
         return MbrDisk(1, {{0x83, 8, 8}});
       },
       2,
       512,
       TableKind::Mbr,
       0,
       0,
       {},
       {},
       "disk: partition 2 is unused: its MBR entry has type 0"},
      {"mbr partition past the end",
       [] {
         // The last LBA is 8 + 57 - 1 = 64, one past the final LBA 63 of a 64-sector disk; a count
         // of 56 would just fit.
         return MbrDisk(1, {{0x83, 8, 57}});
       },
       1,
       512,
       TableKind::Mbr,
       0,
       0,
       {},
       {},
       "disk: partition 1 is cut off: its LBAs 8 to 64 end past the disk's 64 sectors, a truncated image or a corrupt "
       "table"},
      {"boot code, not an mbr",
       [] {
         std::vector<uint8_t> D = MbrDisk(1, {{0x83, 8, 8}});
         // The four entries start at byte 446 and take 16 bytes each, so this is the boot flag of
         // entry 2. The 0x55AA signature stays, leaving the flag to tell boot code from a table.
         D[446 + 16] = 0x31;
         return D;
       },
       1,
       512,
       TableKind::Mbr,
       0,
       0,
       {},
       {},
       "disk: not a partition table: MBR entry 2 has boot flag 0x31, not 0x00 or 0x80"},
      {"gpt cut after its header",
       [] {
         std::vector<uint8_t> D = GptDisk(Gpt512);
         // The primary header survives, but its array needs bytes 1024 to 1024 + 16384 - 1 =
         // 17407. The backup is looked for in the last sector the image has now, LBA 19, not at
         // LBA 127.
         D.resize(20 * 512);
         return D;
       },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: corrupt GPT: the primary header at LBA 1 is bad: truncated: its entry array needs bytes 1024 to 17407 of "
       "a disk of 10240 bytes; the backup at LBA 19 is bad too: no \"EFI PART\" signature"},
      {"4096 gpt cut to one sector",
       [] {
         std::vector<uint8_t> D = GptDisk(Gpt4096);
         // The 100 bytes left of LBA 1 would hold the 92 bytes of a header, but the reader wants
         // the whole sector.
         D.resize(4096 + 100);
         return D;
       },
       1,
       4096,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: truncated: the GPT header at LBA 1 needs bytes 4096 to 8191 of a disk of 4196 bytes"},
      {"shorter than an mbr",
       [] { return std::vector<uint8_t>(300, 0); },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: truncated: the master boot record needs bytes 0 to 511 of a disk of 300 bytes"},
      {"4096 gpt read as 512",
       [] { return GptDisk(Gpt4096); },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: corrupt GPT: the primary header at LBA 1 is bad: no \"EFI PART\" signature; the backup at LBA 319 is "
       "bad too: no \"EFI PART\" signature; there is a GPT header at byte 4096, LBA 1 of sectors of 4096 bytes: "
       "give --sector-size 4096"},
      {"neither gpt nor mbr",
       [] { return std::vector<uint8_t>(64 * 512, 0); },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: no partition table: neither a GPT nor an MBR signature"},
      {"gpt without a protective mbr",
       [] {
         std::vector<uint8_t> D = GptDisk(Gpt512);
         // Byte 510 is the first of the two signature bytes. An intact GPT header at LBA 1 is not
         // enough without them.
         D[510] = 0;
         return D;
       },
       1,
       512,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: no protective MBR: a GPT header at LBA 1 but no 0x55AA signature at byte 510"},
      {"sector size not a power of two",
       [] { return GptDisk(Gpt512); },
       1,
       1536,
       TableKind::Gpt,
       0,
       0,
       {},
       {},
       "disk: sector size 1536 is not a power of two from 512 to 65536"},
  };
}

TEST(Partitions, TableOfDisks) {
  for (const Case& C : Cases()) {
    // All rows share one test, so the trace is what names the row in a failure.
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Disk = C.Disk();
    Partition P = FindPartitionInBytes(Disk.data(), Disk.size(), C.Number, C.SectorSize);
    EXPECT_EQ(P.Error, C.Error);
    EXPECT_EQ(P.Notes, C.Notes);
    // Ok and an empty Error must go together, in both directions.
    EXPECT_EQ(P.Ok, C.Error.empty());
    if (!C.Error.empty()) {
      continue;
    }
    EXPECT_EQ(P.Kind, C.Kind);
    EXPECT_EQ(P.Number, C.Number);
    EXPECT_EQ(P.Start, C.Start);
    EXPECT_EQ(P.Size, C.Size);
    EXPECT_EQ(P.SectorSize, C.SectorSize);
    std::vector<uint8_t> Signature(P.Signature, P.Signature + 16);
    std::vector<uint8_t> Expected = C.Signature;
    Expected.resize(16);
    EXPECT_EQ(Signature, Expected);
  }
}

// The check value of this CRC32 over "123456789", and a run continued from a part.
TEST(Partitions, Crc32) {
  const uint8_t* Text = (const uint8_t*)"123456789";
  EXPECT_EQ(Crc32(Text, 9), 0xCBF43926u);
  // The third argument is the result of the bytes before, so a CRC can be taken piece by piece:
  // "1234" and then "56789" give the value of the whole.
  EXPECT_EQ(Crc32(Text + 4, 5, Crc32(Text, 4)), 0xCBF43926u);
  EXPECT_EQ(Crc32(Text, 0), 0u);
}

// An image file read through the descriptor: the default sector size of a file is 512,
// the name begins the errors, and only files and block devices are read.
TEST(Partitions, ImageFile) {
  TempDir Dir;
  std::string Image = Dir.Write("disk.img", GptDisk(Gpt512));
  // A sector size of 0 means that none was given.
  Partition P = FindPartition(Image, 2, 0);
  EXPECT_TRUE(P.Ok) << P.Error;
  EXPECT_EQ(P.SectorSize, 512u);
  EXPECT_EQ(P.Start, 90u);
  EXPECT_EQ(P.Size, 1u);
  EXPECT_EQ(std::vector<uint8_t>(P.Signature, P.Signature + 16), UniqueGuid(2));

  std::vector<uint8_t> Bytes = GptDisk(Gpt512);
  EXPECT_EQ(FindPartitionInBytes(Bytes.data(), Bytes.size(), 2, 0).SectorSize, 512u);

  std::string Big = Dir.Write("big.img", GptDisk(Gpt4096));
  P = FindPartition(Big, 1, 4096);
  EXPECT_TRUE(P.Ok) << P.Error;
  EXPECT_EQ(P.Start, 6u);
  // An image without its sector size is read in the one size whose LBA 1 holds the GPT.
  P = FindPartition(Big, 1, 0);
  EXPECT_TRUE(P.Ok) << P.Error;
  EXPECT_EQ(P.SectorSize, 4096u);
  EXPECT_EQ(P.Start, 6u);
  EXPECT_EQ(P.Notes, (std::vector<std::string>{Big + ": its GPT is in sectors of 4096 bytes, not 512: read with them "
                                                     "(--sector-size 4096 says so)"}));
  // A size given is the size: the other is named, not taken.
  EXPECT_EQ(FindPartition(Big, 1, 512).Error,
            Big +
                ": corrupt GPT: the primary header at LBA 1 is bad: no \"EFI PART\" signature; the backup at LBA 319 "
                "is bad too: no \"EFI PART\" signature; there is a GPT header at byte 4096, LBA 1 of sectors of 4096 "
                "bytes: give --sector-size 4096");

  // In sectors of 4096, LBA 1 would begin just where this image ends, so no GPT can turn up there
  // either.
  std::string Blank = Dir.Write("blank.img", std::vector<uint8_t>(4096));
  EXPECT_EQ(FindPartition(Blank, 1, 0).Error, Blank + ": no partition table: neither a GPT nor an MBR signature");
  EXPECT_EQ(FindPartition(Dir.Path(), 1, 0).Error,
            Dir.Path() + ": not read: a directory, not a disk image or a block device");
  EXPECT_EQ(FindPartition(Dir.Path() + "/missing.img", 1, 0).Error,
            Dir.Path() + "/missing.img: No such file or directory");
  // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test; the
  // refusal has to come without one.
  std::string Fifo = Dir.Fifo("fifo");
  EXPECT_EQ(FindPartition(Fifo, 1, 0).Error, Fifo + ": not read: a FIFO, not a disk image or a block device");
}

// A sysfs tree as Linux lays it out: the class entries are links into the device tree,
// where a partition's directory is inside its disk's and holds its number.
TEST(Partitions, PartitionDevice) {
  TempDir Dir;
  std::string Devices = Dir.Path() + "/devices/pci0000:00/0000:00:04.0/nvme/nvme0";
  std::string Class = Dir.Path() + "/class/block";
  ASSERT_EQ(system(("mkdir -p " + Devices + "/nvme0n1/nvme0n1p1 " + Devices + "/nvme0n1/nvme0n1p12 " + Class).c_str()),
            0);
  // ASSERT_NE returns from the lambda alone, and needs it to return void. It keeps a null stream
  // from fputs, but the test itself goes on.
  auto Put = [](const std::string& Path, const std::string& Text) {
    FILE* F = std::fopen(Path.c_str(), "w");
    ASSERT_NE(F, nullptr);
    std::fputs(Text.c_str(), F);
    std::fclose(F);
  };
  Put(Devices + "/nvme0n1/nvme0n1p1/partition", "1\n");
  // Two digits and a newline, as sysfs writes them: the number comes from this file's text, not
  // from the directory's name.
  Put(Devices + "/nvme0n1/nvme0n1p12/partition", "12\n");
  for (const char* Name : {"nvme0n1", "nvme0n1/nvme0n1p1", "nvme0n1/nvme0n1p12"}) {
    // A relative link target is resolved from the directory of the link, so two steps up from
    // class/block lead to the tree's root.
    std::string Target = "../../devices/pci0000:00/0000:00:04.0/nvme/nvme0/" + std::string(Name);
    // The link takes the last component of the name. For "nvme0n1" rfind gives npos, and npos + 1
    // wraps to 0, which keeps the whole name.
    ASSERT_EQ(
        symlink(Target.c_str(), (Class + "/" + std::string(Name).substr(std::string(Name).rfind('/') + 1)).c_str()), 0);
  }
  ASSERT_EQ(mkdir((Dir.Path() + "/devices/virtual").c_str(), 0700), 0);
  // This partition's parent is "virtual", which has no entry in the class directory, so there is
  // no disk to name.
  ASSERT_EQ(mkdir((Dir.Path() + "/devices/virtual/loop0p1").c_str(), 0700), 0);
  Put(Dir.Path() + "/devices/virtual/loop0p1/partition", "1\n");
  ASSERT_EQ(symlink("../../devices/virtual/loop0p1", (Class + "/loop0p1").c_str()), 0);

  PartitionDevice D = ResolvePartitionDevice("/dev/nvme0n1p1", Class);
  EXPECT_TRUE(D.Ok) << D.Error;
  EXPECT_EQ(D.Disk, "/dev/nvme0n1");
  EXPECT_EQ(D.Number, 1u);
  D = ResolvePartitionDevice("/dev/nvme0n1p12", Class);
  EXPECT_TRUE(D.Ok) << D.Error;
  // Dropping the digits from the name would leave "nvme0n1p"; the disk has to come from the parent
  // directory.
  EXPECT_EQ(D.Disk, "/dev/nvme0n1");
  EXPECT_EQ(D.Number, 12u);

  // The rows are a whole disk without a partition file, a name with no class entry, and a
  // partition whose parent is no disk. Error is a std::string because the messages hold the
  // temporary directory's path.
  struct {
    const char* Device;
    std::string Error;
  } Errors[] = {
      {"/dev/nvme0n1", "/dev/nvme0n1: not a partition: " + Class + "/nvme0n1/partition is missing"},
      {"/dev/sdz1", "/dev/sdz1: no block device sdz1 in " + Class},
      {"/dev/loop0p1",
       "/dev/loop0p1: the directory holding " + Dir.Path() + "/devices/virtual/loop0p1 is no disk of " + Class},
  };
  for (const auto& E : Errors) {
    SCOPED_TRACE(E.Device);
    D = ResolvePartitionDevice(E.Device, Class);
    EXPECT_FALSE(D.Ok);
    EXPECT_EQ(D.Error, E.Error);
  }
  // A file that is no block device is refused by what it is, whatever its name.
  std::string Plain = Dir.Write("nvme0n1p1", {1});
  // The class directory does have an nvme0n1p1, so a lookup by name alone would succeed and hide
  // what the file is.
  EXPECT_EQ(ResolvePartitionDevice(Plain, Class).Error, Plain + ": not a block device");
}

}  // namespace
