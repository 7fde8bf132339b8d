// The partition-table reader. Input: a byte choosing the partition number (0 to 255), a
// byte choosing the sector size (bits 0-2: 512 shifted by that many; with bit 7 set, the
// byte times 37, mostly not a power of two) and whether the target makes the CRC32s of
// the header at LBA 1 (bit 6) and at the last LBA (bit 5) right for what the headers say,
// so that mutations reach the checks behind them, then the disk, in a block of exactly
// its size. Checks: a result within the disk (Start + Size sectors, Number as asked, 1 to 4
// on MBR) that is what the MBR entry holds, or the GPT entry of the header read (the
// primary, or the backup when a note says so), within that header's usable LBAs; an
// error of one line naming the disk; and the same answer from the file reader on the
// same bytes in a memory file as from the bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tools/boot/Partitions.h"

namespace {

int MemoryFile = -1;

uint32_t Le32(const uint8_t* P) {
  return (uint32_t)P[0] | (uint32_t)P[1] << 8 | (uint32_t)P[2] << 16 | (uint32_t)P[3] << 24;
}
uint64_t Le64(const uint8_t* P) { return (uint64_t)Le32(P) | (uint64_t)Le32(P + 4) << 32; }

void Put32(uint8_t* P, uint32_t V) {
  for (int I = 0; I < 4; I++) {
    P[I] = (uint8_t)(V >> (8 * I));
  }
}

// The entry-array CRC32 and then the header CRC32 of the header at Lba made right, where
// the header, its size and its array lie within the disk.
void Seal(uint8_t* Disk, size_t Size, uint32_t SectorSize, uint64_t Lba) {
  uint64_t At;
  if (__builtin_mul_overflow(Lba, (uint64_t)SectorSize, &At) || At > Size || Size - At < SectorSize) {
    return;
  }
  uint8_t* Header = Disk + At;
  uint64_t Array, Bytes = (uint64_t)Le32(Header + 80) * Le32(Header + 84);
  if (!__builtin_mul_overflow(Le64(Header + 72), (uint64_t)SectorSize, &Array) && Array <= Size &&
      Bytes <= Size - Array) {
    Put32(Header + 88, Crc32(Disk + Array, (size_t)Bytes));
  }
  uint32_t HeaderSize = Le32(Header + 12);
  if (HeaderSize >= 92 && HeaderSize <= SectorSize) {
    Put32(Header + 16, 0);
    Put32(Header + 16, Crc32(Header, HeaderSize));
  }
}

void CheckLine(const std::string& Text) {
  FUZZ_CHECK(!Text.empty());
  FUZZ_CHECK(Text.find('\n') == std::string::npos);
}

// The result against the disk's own bytes.
void CheckResult(const Partition& P, const uint8_t* Disk, size_t Size, uint32_t Number, uint32_t SectorSize,
                 const std::string& Name) {
  FUZZ_CHECK(P.Number == Number);
  for (const std::string& Note : P.Notes) {
    CheckLine(Note);
  }
  if (!P.Ok) {
    CheckLine(P.Error);
    FUZZ_CHECK(P.Error.compare(0, Name.size() + 2, Name + ": ") == 0);
    return;
  }
  FUZZ_CHECK(P.Error.empty());
  FUZZ_CHECK(P.SectorSize == SectorSize);
  FUZZ_CHECK(Number >= 1 && P.Size >= 1 && P.Start >= 1);
  uint64_t End;
  FUZZ_CHECK(!__builtin_add_overflow(P.Start, P.Size, &End) && End <= Size / SectorSize);
  FUZZ_CHECK(Size >= 512 && Disk[510] == 0x55 && Disk[511] == 0xAA);
  if (P.Kind == TableKind::Mbr) {
    FUZZ_CHECK(Number <= 4);
    const uint8_t* Entry = Disk + 446 + 16 * (Number - 1);
    FUZZ_CHECK(Entry[4] != 0 && Entry[4] != 0xEE);
    FUZZ_CHECK(Le32(Entry + 8) == P.Start && Le32(Entry + 12) == P.Size);
    FUZZ_CHECK(std::memcmp(P.Signature, Disk + 440, 4) == 0);
    static const uint8_t Zero[12] = {};
    FUZZ_CHECK(std::memcmp(P.Signature + 4, Zero, 12) == 0);
    return;
  }
  FUZZ_CHECK(P.Kind == TableKind::Gpt);
  bool Primary = true;
  for (const std::string& Note : P.Notes) {
    Primary = Primary && Note.compare(0, 30, "the primary GPT header at LBA ") != 0;
  }
  // The entry as the header read says: the primary at LBA 1, or the backup at the last LBA.
  uint64_t Lba = Primary ? 1 : Size / SectorSize - 1;
  const uint8_t* Header = Disk + Lba * SectorSize;
  FUZZ_CHECK(std::memcmp(Header, "EFI PART", 8) == 0 && Le64(Header + 24) == Lba);
  uint64_t Entry = Le64(Header + 72) * SectorSize + (uint64_t)(Number - 1) * Le32(Header + 84);
  FUZZ_CHECK(Number <= Le32(Header + 80) && Entry + 128 <= Size);
  FUZZ_CHECK(Le64(Disk + Entry + 32) == P.Start && Le64(Disk + Entry + 40) == P.Start + P.Size - 1);
  FUZZ_CHECK(std::memcmp(P.Signature, Disk + Entry + 16, 16) == 0);
  FUZZ_CHECK(P.Start >= Le64(Header + 40) && P.Start + P.Size - 1 <= Le64(Header + 48));
}

bool Same(const Partition& A, const Partition& B) {
  return A.Ok == B.Ok && A.Error == B.Error && A.Notes == B.Notes && A.Kind == B.Kind && A.Number == B.Number &&
         A.Start == B.Start && A.Size == B.Size && A.SectorSize == B.SectorSize &&
         std::memcmp(A.Signature, B.Signature, 16) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MemoryFile = memfd_create("disk", MFD_CLOEXEC);
  FUZZ_CHECK(MemoryFile >= 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) {
    return 0;
  }
  uint32_t Number = Data[0];
  uint32_t SectorSize = (Data[1] & 0x80) ? Data[1] * 37u : 512u << (Data[1] & 7);
  size_t DiskSize = Size - 2;
  uint8_t* Disk = (uint8_t*)std::malloc(DiskSize ? DiskSize : 1);
  if (DiskSize != 0) {
    std::memcpy(Disk, Data + 2, DiskSize);
  }
  bool Valid = SectorSize >= 512 && SectorSize <= 65536 && (SectorSize & (SectorSize - 1)) == 0;
  if (Valid && (Data[1] & 0x40)) {
    Seal(Disk, DiskSize, SectorSize, 1);
  }
  if (Valid && (Data[1] & 0x20) && DiskSize / SectorSize >= 3) {
    Seal(Disk, DiskSize, SectorSize, DiskSize / SectorSize - 1);
  }
  std::string Name = "/proc/self/fd/" + std::to_string(MemoryFile);
  Partition FromBytes = FindPartitionInBytes(Disk, DiskSize, Number, SectorSize, Name);
  CheckResult(FromBytes, Disk, DiskSize, Number, SectorSize, Name);

  FUZZ_CHECK(ftruncate(MemoryFile, 0) == 0);
  FUZZ_CHECK(pwrite(MemoryFile, Disk, DiskSize, 0) == (ssize_t)DiskSize);
  Partition FromFile = FindPartition(Name, Number, SectorSize);
  FUZZ_CHECK(Same(FromBytes, FromFile));
  // A file's sectors are 512 bytes unless the caller says otherwise, or unless its GPT
  // header is at LBA 1 of exactly one other size only: then it is read in that size,
  // with a note saying so first.
  if (SectorSize == 512) {
    Partition Default = FindPartition(Name, Number, 0);
    if (!Same(Default, FromFile)) {
      FUZZ_CHECK(!FromFile.Ok && FromFile.Kind == TableKind::Gpt && Default.SectorSize != 512 &&
                 !Default.Notes.empty());
      Partition Sized = FindPartition(Name, Number, Default.SectorSize);
      Sized.Notes.insert(Sized.Notes.begin(), Default.Notes[0]);
      FUZZ_CHECK(Same(Default, Sized));
    }
  }
  std::free(Disk);
  return 0;
}
