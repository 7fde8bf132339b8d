// The partition-table reader: every read goes through a DiskBytes, so that a block
// device of terabytes is read a few sectors at a time and the tests and the fuzzer can
// hand in bytes.
#include "tools/boot/Partitions.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tools/boot/Files.h"

namespace {

// A whole disk: its size and reads of byte ranges that lie within it.
class DiskBytes {
 public:
  virtual ~DiskBytes() = default;
  virtual uint64_t Size() const = 0;
  // Count bytes at Offset, which the caller has checked lie within Size(); false with
  // the reason.
  virtual bool ReadAt(uint64_t Offset, size_t Count, uint8_t* Out, std::string* Why) const = 0;
};

// Borrows the bytes without copying them, so they must outlive the disk. Its reads cannot fail,
// and Why is left alone.
class MemoryDisk : public DiskBytes {
 public:
  MemoryDisk(const uint8_t* Bytes, size_t Size) : Bytes(Bytes), Length(Size) {}
  uint64_t Size() const override { return Length; }
  bool ReadAt(uint64_t Offset, size_t Count, uint8_t* Out, std::string*) const override {
    // An empty read may come with null pointers, which memcpy does not allow even for a count of
    // 0.
    if (Count != 0) {
      std::memcpy(Out, Bytes + Offset, Count);
    }
    return true;
  }

 private:
  const uint8_t* Bytes;
  size_t Length;
};

class FileDisk : public DiskBytes {
 public:
  // Takes over the descriptor and closes it when destroyed. Copying is deleted because two copies
  // would close the same descriptor twice.
  FileDisk(int Descriptor, uint64_t Size) : Descriptor(Descriptor), Length(Size) {}
  ~FileDisk() override { close(Descriptor); }
  FileDisk(const FileDisk&) = delete;
  FileDisk& operator=(const FileDisk&) = delete;
  uint64_t Size() const override { return Length; }
  // pread may return fewer bytes than asked for, so the loop goes on from Done until Count is
  // reached. It takes its own offset and leaves the descriptor's position alone, which is why the
  // method can be const and reads can come in any order.
  bool ReadAt(uint64_t Offset, size_t Count, uint8_t* Out, std::string* Why) const override {
    size_t Done = 0;
    while (Done < Count) {
      ssize_t Got = pread(Descriptor, Out + Done, Count - Done, (off_t)(Offset + Done));
      if (Got < 0 && errno == EINTR) {
        continue;
      }
      if (Got < 0) {
        *Why = std::strerror(errno);
        return false;
      }
      if (Got == 0) {
        // The file was cut short after its size was taken.
        *Why = "it ended after " + std::to_string(Offset + Done) + " bytes";
        return false;
      }
      Done += (size_t)Got;
    }
    return true;
  }

 private:
  int Descriptor;
  uint64_t Length;
};

// These put the value together byte by byte, so they work at any alignment and on a host of either
// byte order: the bytes 00 08 give 0x0800, or 2048.
uint16_t Le16(const uint8_t* P) { return (uint16_t)(P[0] | P[1] << 8); }
uint32_t Le32(const uint8_t* P) { return (uint32_t)Le16(P) | (uint32_t)Le16(P + 2) << 16; }
uint64_t Le64(const uint8_t* P) { return (uint64_t)Le32(P) | (uint64_t)Le32(P + 4) << 32; }

std::string Hex32(uint32_t V) {
  char Text[16];
  std::snprintf(Text, sizeof(Text), "0x%08X", V);
  return Text;
}

std::string Dec(uint64_t V) { return std::to_string(V); }

// Reads Count bytes at Offset into Out; an error names What and, for a range past the
// end, the range and the disk's size.
bool Fetch(const DiskBytes& Disk, uint64_t Offset, uint64_t Count, const std::string& What, std::vector<uint8_t>* Out,
           std::string* Error) {
  // The overflow test comes first: an offset read from a corrupt table could wrap, as 2^64 - 1
  // plus 8 gives 7, and then pass the comparison with the size.
  uint64_t End;
  if (__builtin_add_overflow(Offset, Count, &End) || End > Disk.Size()) {
    *Error = "truncated: " + What + " needs bytes " + Dec(Offset) + " to " +
             (Count ? Dec(Offset + Count - 1) : Dec(Offset)) + " of a disk of " + Dec(Disk.Size()) + " bytes";
    return false;
  }
  // Allocated only after the range was found to lie in the disk, so a corrupt count cannot ask for
  // more memory than the disk has bytes.
  Out->assign((size_t)Count, 0);
  std::string Why;
  if (!Disk.ReadAt(Offset, (size_t)Count, Out->data(), &Why)) {
    *Error = "cannot read " + What + ": " + Why;
    return false;
  }
  return true;
}

// GPT header fields, at their offsets in the header.
constexpr size_t HeaderSizeAt = 12, HeaderCrcAt = 16, MyLbaAt = 24, FirstUsableAt = 40, LastUsableAt = 48,
                 EntryLbaAt = 72, EntryCountAt = 80, EntrySizeAt = 84, EntryCrcAt = 88;
// The last field read, the entry array's CRC32 at 88, ends at 88 + 4 = 92, so a header this long
// covers every field above with its own CRC32.
constexpr uint32_t MinHeaderSize = 92;
constexpr uint32_t MinEntrySize = 128;

// Filled by ReadGptHeader and meaningful only when that returned "". The usable LBAs are both
// inclusive. Entries stays empty unless the array was asked for, so a header read without it must
// not be indexed.
struct GptHeader {
  uint64_t Lba = 0;
  uint64_t FirstUsable = 0;
  uint64_t LastUsable = 0;
  uint32_t EntryCount = 0;
  uint32_t EntrySize = 0;
  std::vector<uint8_t> Entries;
};

// Why the header at Lba is bad, or "" with it read into Header. WithEntries also reads
// the entry array and checks its CRC32.
std::string ReadGptHeader(const DiskBytes& Disk, uint64_t Lba, uint32_t SectorSize, bool WithEntries,
                          GptHeader* Header) {
  uint64_t Offset = Lba * SectorSize;  // Lba is below Size() / SectorSize
  std::vector<uint8_t> Sector;
  std::string Error;
  if (!Fetch(Disk, Offset, SectorSize, "it", &Sector, &Error)) {
    return Error;
  }
  if (std::memcmp(Sector.data(), "EFI PART", 8) != 0) {
    return "no \"EFI PART\" signature";
  }
  uint32_t HeaderSize = Le32(Sector.data() + HeaderSizeAt);
  // The lower bound puts all the fields under the checksum; the upper one keeps Crc32 inside the
  // one sector that was read.
  if (HeaderSize < MinHeaderSize || HeaderSize > SectorSize) {
    return "header size " + Dec(HeaderSize) + " is not within " + Dec(MinHeaderSize) + " to " + Dec(SectorSize);
  }
  uint32_t Stored = Le32(Sector.data() + HeaderCrcAt);
  // The header's CRC32 is defined with its own field taken as zero, so the stored value has to be
  // picked up before these four bytes are cleared.
  std::memset(Sector.data() + HeaderCrcAt, 0, 4);
  uint32_t Computed = Crc32(Sector.data(), HeaderSize);
  if (Stored != Computed) {
    return "header CRC32 " + Hex32(Stored) + ", its bytes give " + Hex32(Computed);
  }
  uint64_t MyLba = Le64(Sector.data() + MyLbaAt);
  // A header is valid only at the place it names. This refuses, for example, a copy of the
  // primary, which says LBA 1, found in the disk's last sector.
  if (MyLba != Lba) {
    return "it names itself LBA " + Dec(MyLba);
  }
  Header->Lba = Lba;
  Header->FirstUsable = Le64(Sector.data() + FirstUsableAt);
  Header->LastUsable = Le64(Sector.data() + LastUsableAt);
  Header->EntryCount = Le32(Sector.data() + EntryCountAt);
  Header->EntrySize = Le32(Sector.data() + EntrySizeAt);
  // Entries of 128 bytes times a power of two are the rule; any multiple of 8 at least
  // 128 keeps each entry's 64-bit fields aligned and is read.
  if (Header->EntrySize < MinEntrySize) {
    return "entry size " + Dec(Header->EntrySize) + " is below " + Dec(MinEntrySize);
  }
  if (Header->EntrySize % 8 != 0) {
    return "entry size " + Dec(Header->EntrySize) + " is not a multiple of 8";
  }
  // The short check ends here: the location of the entry array, the usable range and the array's
  // CRC32 are not looked at, so "" then vouches for the header alone.
  if (!WithEntries) {
    return "";
  }
  uint64_t EntryLba = Le64(Sector.data() + EntryLbaAt);
  uint64_t ArrayOffset;
  uint64_t ArrayBytes = (uint64_t)Header->EntryCount * Header->EntrySize;  // both 32-bit: no overflow
  if (__builtin_mul_overflow(EntryLba, (uint64_t)SectorSize, &ArrayOffset)) {
    return "its entry array's LBA " + Dec(EntryLba) + " is past any disk";
  }
  // Checked before the read, since count and size come from the disk. A common table of 128
  // entries of 128 bytes takes 16384 bytes.
  if (ArrayBytes > MaxEntryArrayBytes) {
    return "its entry array of " + Dec(Header->EntryCount) + " entries of " + Dec(Header->EntrySize) +
           " bytes is larger than the " + Dec(MaxEntryArrayBytes >> 20) + " MiB read";
  }
  if (!Fetch(Disk, ArrayOffset, ArrayBytes, "its entry array", &Header->Entries, &Error)) {
    return Error;
  }
  // The array fits in the disk, so its last LBA does not overflow.
  uint64_t ArraySectors = (ArrayBytes + SectorSize - 1) / SectorSize;
  std::string Usable = "its usable LBAs " + Dec(Header->FirstUsable) + " to " + Dec(Header->LastUsable);
  if (Header->FirstUsable == 0) {
    return Usable + " take in LBA 0";
  }
  if (Header->FirstUsable <= Lba && Lba <= Header->LastUsable) {
    return Usable + " take in its own LBA " + Dec(Lba);
  }
  // Two inclusive ranges overlap when each starts no later than the other ends. An array at LBA 2
  // of 32 sectors ends at LBA 33, so a first usable LBA of 34 passes and 33 does not. An empty
  // array has no last LBA, and the subtraction could wrap, hence the test for 0.
  if (ArraySectors != 0 && EntryLba <= Header->LastUsable && EntryLba + ArraySectors - 1 >= Header->FirstUsable) {
    return Usable + " overlap its entry array at LBAs " + Dec(EntryLba) + " to " + Dec(EntryLba + ArraySectors - 1);
  }
  // Covers the whole array, unused entries too, so damage to any entry rejects the table, not just
  // damage to the partition asked for.
  uint32_t StoredEntries = Le32(Sector.data() + EntryCrcAt);
  uint32_t ComputedEntries = Crc32(Header->Entries.data(), Header->Entries.size());
  if (StoredEntries != ComputedEntries) {
    return "entry-array CRC32 " + Hex32(StoredEntries) + ", its entries give " + Hex32(ComputedEntries);
  }
  return "";
}

// A partition's range checked against the disk: Error set and false when it does not fit.
bool WithinDisk(const DiskBytes& Disk, uint32_t SectorSize, uint32_t Number, uint64_t Start, uint64_t Last,
                std::string* Error) {
  // The division drops a partial sector at the end of an image. Last is inclusive, so on a disk of
  // 1000 sectors LBA 999 fits and 1000 does not.
  uint64_t Sectors = Disk.Size() / SectorSize;
  if (Last >= Sectors) {
    *Error = "partition " + Dec(Number) + " is cut off: its LBAs " + Dec(Start) + " to " + Dec(Last) +
             " end past the disk's " + Dec(Sectors) + " sectors, a truncated image or a corrupt table";
    return false;
  }
  return true;
}

// A used partition's sectors, for the overlap check.
struct Extent {
  uint32_t Number;
  // Both ends are inclusive: a partition ending at LBA 99 and one starting at LBA 100 do not
  // overlap. NoteOverlaps relies on First being no greater than Last.
  uint64_t First;
  uint64_t Last;
};

// Partitions that share sectors are a broken table that tools such as sfdisk -V report;
// the one asked for is still read, with a note. Sorted by first LBA, each partition is
// checked against the one reaching furthest before it; three notes at most.
void NoteOverlaps(std::vector<Extent> Extents, std::vector<std::string>* Notes) {
  // Equal starts are ordered by number, so that the notes come out the same on every run.
  std::sort(Extents.begin(), Extents.end(), [](const Extent& A, const Extent& B) {
    return A.First != B.First ? A.First < B.First : A.Number < B.Number;
  });
  // Comparing with the neighbour alone would miss overlaps: with ranges 10 to 100, 20 to 30 and 50
  // to 60, the third is clear of the second but lies inside the first, which is still the furthest
  // reaching.
  size_t Furthest = 0;
  size_t Found = 0;
  for (size_t I = 1; I < Extents.size(); I++) {
    const Extent& Before = Extents[Furthest];
    // Found is counted for each overlap, also past the third, so that the rest can be summed up
    // below: five overlaps give three notes and "2 more".
    if (Extents[I].First <= Before.Last && ++Found <= 3) {
      Notes->push_back("partitions " + Dec(Before.Number) + " (LBAs " + Dec(Before.First) + " to " + Dec(Before.Last) +
                       ") and " + Dec(Extents[I].Number) + " (LBAs " + Dec(Extents[I].First) + " to " +
                       Dec(Extents[I].Last) + ") overlap");
    }
    if (Extents[I].Last > Before.Last) {
      Furthest = I;
    }
  }
  if (Found > 3) {
    Notes->push_back(Dec(Found - 3) + " more overlaps of partitions");
  }
}

// The table is four entries of 16 bytes from byte 446. In each, byte 0 is the boot flag, byte 4
// the type, bytes 8 to 11 the first LBA and bytes 12 to 15 the number of sectors. Number is at
// least 1, as FindOn has checked.
void ReadMbr(const DiskBytes& Disk, const std::vector<uint8_t>& Mbr, uint32_t Number, Partition* Result) {
  Result->Kind = TableKind::Mbr;
  // All four flags are checked, whichever partition is wanted: a filesystem's boot sector also
  // ends in 0x55AA, and its code or text at these bytes seldom passes for flags.
  for (int I = 0; I < 4; I++) {
    uint8_t Flag = Mbr[446 + 16 * I];
    if (Flag != 0x00 && Flag != 0x80) {
      char Text[8];
      std::snprintf(Text, sizeof(Text), "0x%02X", Flag);
      Result->Error =
          "not a partition table: MBR entry " + Dec(I + 1) + " has boot flag " + Text + ", not 0x00 or 0x80";
      return;
    }
  }
  // Must come before Entry is computed, which would otherwise point past the table.
  if (Number > 4) {
    Result->Error = "partition " + Dec(Number) +
                    ": only an MBR disk's primary partitions 1 to 4 are read, not extended or logical ones";
    return;
  }
  const uint8_t* Entry = Mbr.data() + 446 + 16 * (Number - 1);
  if (Entry[4] == 0) {
    Result->Error = "partition " + Dec(Number) + " is unused: its MBR entry has type 0";
    return;
  }
  // Widened to 64 bits, since the sum of two 32-bit fields may not fit in 32. A start of 2048 with
  // 204800 sectors gives a last LBA of 2048 + 204800 - 1 = 206847; the test for 0 sectors below
  // keeps that subtraction sound.
  uint64_t Start = Le32(Entry + 8);
  uint64_t Size = Le32(Entry + 12);
  if (Size == 0) {
    Result->Error = "partition " + Dec(Number) + " is corrupt: its MBR entry has 0 sectors";
    return;
  }
  if (Start == 0) {
    Result->Error = "partition " + Dec(Number) + " is corrupt: its MBR entry starts at LBA 0, on the MBR itself";
    return;
  }
  if (!WithinDisk(Disk, Result->SectorSize, Number, Start, Start + Size - 1, &Result->Error)) {
    return;
  }
  // The four bytes belong to the disk, so every partition of an MBR disk gets the same signature
  // and only the number tells them apart.
  std::memcpy(Result->Signature, Mbr.data() + 440, 4);
  if (Le32(Result->Signature) == 0) {
    Result->Notes.push_back("the MBR's disk signature is 0, which firmware cannot tell from another disk's");
  }
  std::vector<Extent> Extents;
  for (uint32_t I = 0; I < 4; I++) {
    const uint8_t* Other = Mbr.data() + 446 + 16 * I;
    // Entries without a type or without sectors are left out: the latter would end before they
    // start.
    if (Other[4] != 0 && Le32(Other + 12) != 0) {
      Extents.push_back({I + 1, Le32(Other + 8), (uint64_t)Le32(Other + 8) + Le32(Other + 12) - 1});
    }
  }
  NoteOverlaps(Extents, &Result->Notes);
  Result->Start = Start;
  Result->Size = Size;
  Result->Ok = true;
}

// A hint for a disk read with the wrong sector size: a GPT header at LBA 1 of another.
std::string OtherSectorSize(const DiskBytes& Disk, uint32_t SectorSize) {
  // LBA 1 of a disk with sectors of Other bytes begins at byte Other, so eight bytes at each power
  // of two are enough. Only the signature is compared, since this is advice for an error message;
  // a size whose read fails is passed over.
  for (uint32_t Other = MinSectorSize; Other <= MaxSectorSize; Other *= 2) {
    std::vector<uint8_t> Signature;
    std::string Ignored;
    if (Other != SectorSize && Fetch(Disk, Other, 8, "", &Signature, &Ignored) &&
        std::memcmp(Signature.data(), "EFI PART", 8) == 0) {
      return "; there is a GPT header at byte " + Dec(Other) + ", LBA 1 of sectors of " + Dec(Other) +
             " bytes: give --sector-size " + Dec(Other);
    }
  }
  return "";
}

// Settles first on one header, the primary or else the backup, and then looks up the entry in that
// one only. Result->SectorSize must be set and Number be at least 1, both of which FindOn sees to.
void ReadGpt(const DiskBytes& Disk, uint32_t Number, Partition* Result) {
  uint32_t SectorSize = Result->SectorSize;
  uint64_t Sectors = Disk.Size() / SectorSize;
  if (Sectors < 2) {
    Result->Error = "truncated: the GPT header at LBA 1 needs bytes " + Dec(SectorSize) + " to " +
                    Dec(2 * (uint64_t)SectorSize - 1) + " of a disk of " + Dec(Disk.Size()) + " bytes";
    return;
  }
  uint64_t LastLba = Sectors - 1;
  GptHeader Header;
  std::string Primary = ReadGptHeader(Disk, 1, SectorSize, true, &Header);
  if (!Primary.empty()) {
    // With two sectors the last LBA is LBA 1 itself, so there is no second header to turn to.
    if (LastLba < 2) {
      Result->Error =
          "corrupt GPT: the primary header at LBA 1 is bad: " + Primary + "; the disk has no room for a backup";
      return;
    }
    // Read into the same Header, replacing what the bad primary left there, and with its entries,
    // since the partition is now taken from this copy.
    std::string Backup = ReadGptHeader(Disk, LastLba, SectorSize, true, &Header);
    if (!Backup.empty()) {
      Result->Error = "corrupt GPT: the primary header at LBA 1 is bad: " + Primary + "; the backup at LBA " +
                      Dec(LastLba) + " is bad too: " + Backup + OtherSectorSize(Disk, SectorSize);
      return;
    }
    Result->Notes.push_back("the primary GPT header at LBA 1 is bad: " + Primary + "; the backup at LBA " +
                            Dec(LastLba) + " was read instead");
  } else if (LastLba >= 2) {
    // A separate header, so that checking the backup cannot disturb the primary that is in use. A
    // bad backup is only worth a note, and its entry array is not read.
    GptHeader Other;
    std::string Backup = ReadGptHeader(Disk, LastLba, SectorSize, false, &Other);
    if (!Backup.empty()) {
      Result->Notes.push_back("the backup GPT header at LBA " + Dec(LastLba) + ", the last, is bad: " + Backup +
                              "; the primary was read");
    }
  }
  // Keeps the entry inside the array; a table of 0 entries refuses every number.
  if (Number > Header.EntryCount) {
    Result->Error = "partition " + Dec(Number) + " is out of range: the GPT has " + Dec(Header.EntryCount) + " entries";
    return;
  }
  // Steps by the table's own entry size, not by 128: with entries of 256 bytes partition 3 is at
  // byte 512. An entry holds the type GUID at 0, the unique GUID at 16, the first LBA at 32 and
  // the last at 40.
  const uint8_t* Entry = Header.Entries.data() + (size_t)(Number - 1) * Header.EntrySize;
  static const uint8_t Zero[16] = {};
  if (std::memcmp(Entry, Zero, 16) == 0) {
    Result->Error = "partition " + Dec(Number) + " is unused: its GPT entry's type GUID is zero";
    return;
  }
  uint64_t Start = Le64(Entry + 32);
  uint64_t Last = Le64(Entry + 40);
  // Both LBAs are inclusive, so equal ones are a partition of one sector. Refusing a reversed
  // range here also keeps the size computed below from wrapping.
  if (Start > Last) {
    Result->Error = "partition " + Dec(Number) + " is corrupt: it starts at LBA " + Dec(Start) +
                    ", after its end at LBA " + Dec(Last);
    return;
  }
  if (Start < Header.FirstUsable || Last > Header.LastUsable) {
    Result->Error = "partition " + Dec(Number) + " is corrupt: its LBAs " + Dec(Start) + " to " + Dec(Last) +
                    " are outside the usable LBAs " + Dec(Header.FirstUsable) + " to " + Dec(Header.LastUsable);
    return;
  }
  if (!WithinDisk(Disk, SectorSize, Number, Start, Last, &Result->Error)) {
    return;
  }
  // Copied in the order the bytes have on the disk, without swapping any of the GUID's fields.
  std::memcpy(Result->Signature, Entry + 16, 16);
  if (std::memcmp(Result->Signature, Zero, 16) == 0) {
    Result->Notes.push_back("partition " + Dec(Number) +
                            "'s unique GUID is zero, which firmware cannot tell from another partition's");
  }
  std::vector<Extent> Extents;
  for (uint32_t I = 0; I < Header.EntryCount; I++) {
    const uint8_t* Other = Header.Entries.data() + (size_t)I * Header.EntrySize;
    // Leaves out unused entries and those with reversed ranges, which NoteOverlaps could not
    // compare. Nothing else is asked of the other entries: they may be corrupt without stopping
    // the one wanted.
    if (std::memcmp(Other, Zero, 16) != 0 && Le64(Other + 32) <= Le64(Other + 40)) {
      Extents.push_back({I + 1, Le64(Other + 32), Le64(Other + 40)});
    }
  }
  NoteOverlaps(Extents, &Result->Notes);
  Result->Start = Start;
  Result->Size = Last - Start + 1;  // Last < the disk's sector count, so no overflow
  Result->Ok = true;
}

// The common path of both public finders: checks the arguments, reads the first 512 bytes and
// hands over to ReadGpt or ReadMbr by what they say. Failures are returned in Error, with Ok left
// false.
Partition FindOn(const DiskBytes& Disk, const std::string& Name, uint32_t Number, uint32_t SectorSize) {
  Partition Result;
  Result.Number = Number;
  Result.SectorSize = SectorSize;
  // A power of two has no bit in common with the number below it: 4096 & 4095 is 0, while 520 &
  // 519 is 512. A size of 0 would pass that test and is caught by the lower bound.
  if (SectorSize < MinSectorSize || SectorSize > MaxSectorSize || (SectorSize & (SectorSize - 1)) != 0) {
    Result.Error = Name + ": sector size " + Dec(SectorSize) + " is not a power of two from " + Dec(MinSectorSize) +
                   " to " + Dec(MaxSectorSize);
    return Result;
  }
  if (Number == 0) {
    Result.Error = Name + ": partition number 0: partitions are numbered from 1";
    return Result;
  }
  std::vector<uint8_t> Mbr;
  std::string Error;
  // 512 bytes whatever the sector size: the boot record's layout does not grow with the sectors.
  if (!Fetch(Disk, 0, 512, "the master boot record", &Mbr, &Error)) {
    Result.Error = Name + ": " + Error;
    return Result;
  }
  bool Signed = Mbr[510] == 0x55 && Mbr[511] == 0xAA;
  bool Protective = false;
  for (int I = 0; I < 4; I++) {
    // An entry of type 0xEE in any of the four places makes the disk a GPT one, so a hybrid MBR,
    // which lists real partitions beside it, is read through its GPT.
    Protective = Protective || Mbr[446 + 16 * I + 4] == 0xEE;
  }
  if (!Signed) {
    std::vector<uint8_t> Header;
    std::string Ignored;
    // The look for a GPT only picks the wording of the error; without the boot record's signature
    // the disk is refused in both cases.
    bool Gpt = Fetch(Disk, SectorSize, 8, "", &Header, &Ignored) && std::memcmp(Header.data(), "EFI PART", 8) == 0;
    Result.Error = Name + (Gpt ? ": no protective MBR: a GPT header at LBA 1 but no 0x55AA signature at byte 510"
                               : ": no partition table: neither a GPT nor an MBR signature");
    return Result;
  }
  if (Protective) {
    Result.Kind = TableKind::Gpt;
    ReadGpt(Disk, Number, &Result);
  } else {
    ReadMbr(Disk, Mbr, Number, &Result);
  }
  // The readers leave the disk's name out of their errors, and it is put in front here, once for
  // both. Kind and Notes survive a failure: FindPartition needs Kind to decide whether another
  // sector size is worth trying.
  if (!Result.Ok) {
    Result.Error = Name + ": " + Result.Error;
    Result.Start = Result.Size = 0;
  }
  return Result;
}

}  // namespace

// Works a byte at a time through a table built on the first call. The complement on entry and on
// return lets a checksum be continued: passing the result for earlier bytes as Crc gives that of
// both pieces together, and a Size of 0 returns Crc unchanged.
uint32_t Crc32(const uint8_t* Bytes, size_t Size, uint32_t Crc) {
  static const struct Table {
    uint32_t Row[256];
    Table() {
      for (uint32_t I = 0; I < 256; I++) {
        uint32_t C = I;
        for (int Bit = 0; Bit < 8; Bit++) {
          // One step per bit, lowest bit first, which is why the polynomial is in its reflected
          // form and the shifts go right.
          C = (C & 1) ? (C >> 1) ^ 0xEDB88320u : C >> 1;
        }
        Row[I] = C;
      }
    }
  } Crcs;
  Crc = ~Crc;
  for (size_t I = 0; I < Size; I++) {
    Crc = Crcs.Row[(Crc ^ Bytes[I]) & 0xFF] ^ (Crc >> 8);
  }
  return ~Crc;
}

Partition FindPartitionInBytes(const uint8_t* Bytes, size_t Size, uint32_t Number, uint32_t SectorSize,
                               const std::string& Name) {
  MemoryDisk Disk(Bytes, Size);
  // A sector size of 0 means 512 here; the search for another size that fits is made by
  // FindPartition alone.
  return FindOn(Disk, Name, Number, SectorSize == 0 ? 512 : SectorSize);
}

Partition FindPartition(const std::string& Disk, uint32_t Number, uint32_t SectorSize) {
  Partition Result;
  Result.Number = Number;
  // Non-blocking, so that a FIFO named by mistake cannot hang the open; refused below.
  int Descriptor = open(Disk.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (Descriptor < 0) {
    Result.Error = Disk + ": " + std::strerror(errno);
    return Result;
  }
  struct stat Info;
  // Asks about the open descriptor and not the path, so the file whose kind and size are checked
  // is the one that will be read.
  if (fstat(Descriptor, &Info) != 0) {
    Result.Error = Disk + ": " + std::strerror(errno);
    // Until the FileDisk below takes the descriptor over, every return has to close it.
    close(Descriptor);
    return Result;
  }
  uint64_t Size = 0;
  // True only for an image whose sector size nobody gave. A size from the caller or the device is
  // taken at its word and never replaced.
  bool Guessed = false;
  if (S_ISREG(Info.st_mode)) {
    Size = (uint64_t)Info.st_size;
    if (SectorSize == 0) {
      SectorSize = 512;
      Guessed = true;
    }
  } else if (S_ISBLK(Info.st_mode)) {
    int Logical = 0;
    // BLKGETSIZE64 gives the size in bytes. The logical sector size is asked for only when the
    // caller gave none, so a given one does not depend on that call.
    if (ioctl(Descriptor, BLKGETSIZE64, &Size) != 0 ||
        (SectorSize == 0 && ioctl(Descriptor, BLKSSZGET, &Logical) != 0)) {
      Result.Error = Disk + ": cannot tell the block device's size: " + std::strerror(errno);
      close(Descriptor);
      return Result;
    }
    if (SectorSize == 0) {
      // An answer that is not positive becomes 0, which FindOn refuses with a message.
      SectorSize = Logical > 0 ? (uint32_t)Logical : 0;
    }
  } else {
    Result.Error = Disk + ": not read: " + KindOfMode(Info.st_mode) + ", not a disk image or a block device";
    close(Descriptor);
    return Result;
  }
  FileDisk File(Descriptor, Size);  // closes the descriptor
  Partition Found = FindOn(File, Disk, Number, SectorSize);
  // An image of a disk with 4096-byte sectors is common and says nothing of its sector
  // size: when its GPT header is at LBA 1 of exactly one other size, that is the size.
  if (!Found.Ok && Guessed && Found.Kind == TableKind::Gpt) {
    // 0 while no size fits, the size when one does, UINT32_MAX once a second does: two candidates
    // are as little use as none. The loop starts above the smallest size, which was tried already.
    uint32_t Fits = 0;
    for (uint32_t Other = MinSectorSize * 2; Other <= MaxSectorSize; Other *= 2) {
      GptHeader Header;
      // Asks for a full check with both CRC32s, so stray bytes that look like a signature do not
      // count as a fit.
      if (ReadGptHeader(File, 1, Other, true, &Header).empty()) {
        Fits = Fits == 0 ? Other : UINT32_MAX;
      }
    }
    if (Fits != 0 && Fits != UINT32_MAX) {
      // Returned even when it fails too: an error such as an unused partition then speaks of the
      // table that is really there. The note goes first because it explains the ones after it.
      Partition Sized = FindOn(File, Disk, Number, Fits);
      Sized.Notes.insert(Sized.Notes.begin(), Disk + ": its GPT is in sectors of " + Dec(Fits) +
                                                  " bytes, not 512: read with them (--sector-size " + Dec(Fits) +
                                                  " says so)");
      return Sized;
    }
  }
  return Found;
}

namespace {

// Slashes at the end are ignored: "/dev/sda1/" gives "sda1". A path that is empty or all slashes
// gives "".
std::string BaseName(const std::string& Path) {
  size_t End = Path.find_last_not_of('/');
  if (End == std::string::npos) {
    return "";
  }
  size_t Slash = Path.rfind('/', End);
  return Path.substr(Slash == std::string::npos ? 0 : Slash + 1,
                     End - (Slash == std::string::npos ? 0 : Slash + 1) + 1);
}

// With a null buffer realpath allocates the result, which is copied and freed here. "" stands for
// any failure, such as a path that does not exist.
std::string RealPath(const std::string& Path) {
  char* Real = realpath(Path.c_str(), nullptr);
  if (Real == nullptr) {
    return "";
  }
  std::string Text = Real;
  std::free(Real);
  return Text;
}

}  // namespace

// Finds the disk and the number through sysfs rather than by cutting up the name, since names
// differ in form: sda1 is on sda, but nvme0n1p1 is on nvme0n1.
PartitionDevice ResolvePartitionDevice(const std::string& Device, const std::string& SysClassBlock) {
  PartitionDevice Result;
  // A link such as /dev/disk/by-partuuid/... names the device it leads to.
  std::string Real = RealPath(Device);
  struct stat Info;
  // Only something that exists and is no block device is refused here. A path that does not
  // resolve goes on with its last component, and the sysfs lookup decides.
  if (!Real.empty() && stat(Real.c_str(), &Info) == 0 && !S_ISBLK(Info.st_mode)) {
    Result.Error = Device + ": not a block device";
    return Result;
  }
  std::string Name = BaseName(Real.empty() ? Device : Real);
  // "." and ".." would lead the sysfs path below to a directory that is no device's.
  if (Name.empty() || Name == "." || Name == "..") {
    Result.Error = Device + ": not a device name";
    return Result;
  }
  std::string Entry = SysClassBlock + "/" + Name;
  // The entries of /sys/class/block are links. Following one gives the device's real directory,
  // such as .../block/sda/sda1, from which the disk is found below.
  std::string Sys = RealPath(Entry);
  if (Sys.empty()) {
    Result.Error = Device + ": no block device " + Name + " in " + SysClassBlock;
    return Result;
  }
  // The kernel gives this file to partitions only, so a whole disk ends here.
  std::string NumberFile = Entry + "/partition";
  FILE* File = std::fopen(NumberFile.c_str(), "re");
  if (File == nullptr) {
    Result.Error = Device + ": not a partition: " + NumberFile + " is missing";
    return Result;
  }
  char Text[32] = {};
  size_t Got = std::fread(Text, 1, sizeof(Text) - 1, File);
  std::fclose(File);
  size_t Digits = 0;
  uint64_t Number = 0;
  // Stops as soon as the number passes 32 bits, so the 64-bit product cannot overflow however many
  // digits follow; the range test below then refuses it.
  while (Digits < Got && Text[Digits] >= '0' && Text[Digits] <= '9' && Number <= UINT32_MAX) {
    Number = Number * 10 + (uint64_t)(Text[Digits++] - '0');
  }
  // A single newline may follow the digits and nothing else: "3\n" is partition 3, while "3 \n" or
  // "3x" is refused.
  bool Rest = Digits < Got && !(Digits + 1 == Got && Text[Digits] == '\n');
  if (Digits == 0 || Rest || Number == 0 || Number > UINT32_MAX) {
    Result.Error = Device + ": " + NumberFile + " holds no partition number";
    return Result;
  }
  // sysfs keeps a partition's directory inside its disk's.
  std::string Parent = Sys.substr(0, Sys.find_last_of('/'));
  std::string DiskName = BaseName(Parent);
  // The parent must itself be listed as a block device and lead back to the same directory. For
  // .../block/sda/sda1 the entry sda does; a parent that is some other directory is caught here.
  if (DiskName.empty() || RealPath(SysClassBlock + "/" + DiskName) != Parent) {
    Result.Error = Device + ": the directory holding " + Sys + " is no disk of " + SysClassBlock;
    return Result;
  }
  Result.Disk = "/dev/" + DiskName;
  Result.Number = (uint32_t)Number;
  Result.Ok = true;
  return Result;
}

Partition PartitionOfArguments(const DiskArguments& Arguments, bool* Usage, const std::string& SysClassBlock) {
  // Usage starts out true, so each early return below counts as a mistake in the command line, and
  // is cleared where the device or the disk is to blame.
  Partition Failed;
  *Usage = true;
  if (!Arguments.HavePart) {
    Failed.Error = "boot add: --part N (with --disk DISK) or --part DEVICE names the partition";
    return Failed;
  }
  // 0 stands for "not given" and leaves the choice to FindPartition; an explicit 0 never gets that
  // far, as it is no power of two.
  uint32_t SectorSize = 0;
  if (Arguments.HaveSectorSize) {
    const std::string& Text = Arguments.SectorSize;
    char* End = nullptr;
    errno = 0;
    unsigned long Value = std::strtoul(Text.c_str(), &End, 10);
    bool PowerOfTwo = Value != 0 && (Value & (Value - 1)) == 0;
    // strtoul by itself takes leading blanks and a sign, and would turn "-1" into a huge number,
    // so the first character must be a digit. *End refuses a tail as in "4096k", and errno, zeroed
    // beforehand, a value out of range.
    if (Text.empty() || !std::isdigit((unsigned char)Text[0]) || *End != 0 || errno != 0 || !PowerOfTwo ||
        Value < MinSectorSize || Value > MaxSectorSize) {
      Failed.Error = "--sector-size: a power of two from 512 to 65536";
      return Failed;
    }
    SectorSize = (uint32_t)Value;
  }
  std::string Disk = Arguments.Disk;
  uint32_t Number = 0;
  // A slash is what tells a device from a number: "/dev/sda1" is looked up in sysfs, "1" is
  // parsed, and a bare "sda1" is refused as a number.
  if (Arguments.Part.find('/') != std::string::npos) {
    if (Arguments.HaveDisk) {
      Failed.Error = "boot add: give --disk DISK --part N, or --part DEVICE alone";
      return Failed;
    }
    PartitionDevice Device = ResolvePartitionDevice(Arguments.Part, SysClassBlock);
    if (!Device.Ok) {
      *Usage = false;
      Failed.Error = Device.Error;
      return Failed;
    }
    Disk = Device.Disk;
    Number = Device.Number;
  } else {
    const std::string& Text = Arguments.Part;
    char* End = nullptr;
    errno = 0;
    // Always decimal, so "010" is 10. The upper bound in the test below makes the cast to 32 bits
    // exact.
    unsigned long long Value = std::strtoull(Text.c_str(), &End, 10);
    if (Text.empty() || !std::isdigit((unsigned char)Text[0]) || *End != 0 || errno != 0 || Value == 0 ||
        Value > 0xFFFFFFFFull) {
      Failed.Error = "--part: a partition number from 1, or a partition device such as /dev/nvme0n1p1";
      return Failed;
    }
    if (!Arguments.HaveDisk) {
      Failed.Error = "boot add: --part N needs --disk DISK";
      return Failed;
    }
    Number = (uint32_t)Value;
  }
  *Usage = false;
  return FindPartition(Disk, Number, SectorSize);
}
