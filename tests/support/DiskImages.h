// Disk images for the partition-table reader's tests and fuzz seeds: GPT disks with
// correct CRC32s, at any sector size, entry size and entry count, and MBR disks. Free
// of GoogleTest, so that the seed writer uses it too.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/boot/Partitions.h"

namespace diskimages {

inline void Put32(std::vector<uint8_t>* Disk, uint64_t At, uint32_t V) {
  for (int I = 0; I < 4; I++) {
    (*Disk)[At + I] = (uint8_t)(V >> (8 * I));
  }
}

inline void Put64(std::vector<uint8_t>* Disk, uint64_t At, uint64_t V) {
  Put32(Disk, At, (uint32_t)V);
  Put32(Disk, At + 4, (uint32_t)(V >> 32));
}

inline uint32_t Get32(const std::vector<uint8_t>& Disk, uint64_t At) {
  return (uint32_t)Disk[At] | (uint32_t)Disk[At + 1] << 8 | (uint32_t)Disk[At + 2] << 16 | (uint32_t)Disk[At + 3] << 24;
}

inline uint64_t Get64(const std::vector<uint8_t>& Disk, uint64_t At) {
  return (uint64_t)Get32(Disk, At) | (uint64_t)Get32(Disk, At + 4) << 32;
}

struct GptPart {
  uint32_t Number;  // its entry, 1-based
  uint64_t First;
  uint64_t Last;
};

struct GptLayout {
  uint32_t SectorSize = 512;
  uint64_t Sectors = 128;
  uint32_t EntrySize = 128;
  uint32_t EntryCount = 128;
  std::vector<GptPart> Parts;
};

// The unique GUID the builder gives partition N: bytes N*16 .. N*16+15.
inline std::vector<uint8_t> UniqueGuid(uint32_t Number) {
  std::vector<uint8_t> Guid(16);
  for (int I = 0; I < 16; I++) {
    Guid[I] = (uint8_t)(Number * 16 + I);
  }
  return Guid;
}

// The header at Lba with its entry-array CRC and its own CRC made right for what it says.
inline void Seal(std::vector<uint8_t>* Disk, uint32_t SectorSize, uint64_t Lba) {
  uint64_t At = Lba * SectorSize;
  uint64_t Array = Get64(*Disk, At + 72) * SectorSize;
  uint64_t Bytes = (uint64_t)Get32(*Disk, At + 80) * Get32(*Disk, At + 84);
  Put32(Disk, At + 88, Crc32(Disk->data() + Array, Bytes));
  Put32(Disk, At + 16, 0);
  Put32(Disk, At + 16, Crc32(Disk->data() + At, Get32(*Disk, At + 12)));
}

// A GPT disk: protective MBR, primary header at LBA 1 and its array from LBA 2, the
// backup array just below the backup header at the last LBA.
inline std::vector<uint8_t> GptDisk(const GptLayout& Layout) {
  uint32_t S = Layout.SectorSize;
  std::vector<uint8_t> Disk(Layout.Sectors * S);
  Disk[446 + 4] = 0xEE;
  Put32(&Disk, 446 + 8, 1);
  Put32(&Disk, 446 + 12, (uint32_t)(Layout.Sectors - 1));
  Disk[510] = 0x55;
  Disk[511] = 0xAA;
  uint64_t ArraySectors = ((uint64_t)Layout.EntrySize * Layout.EntryCount + S - 1) / S;
  uint64_t Last = Layout.Sectors - 1;
  uint64_t BackupArray = Last - ArraySectors;
  for (uint64_t Lba : {(uint64_t)1, Last}) {
    uint64_t At = Lba * S;
    std::memcpy(&Disk[At], "EFI PART", 8);
    Put32(&Disk, At + 8, 0x00010000);
    Put32(&Disk, At + 12, 92);
    Put64(&Disk, At + 24, Lba);
    Put64(&Disk, At + 32, Lba == 1 ? Last : 1);
    Put64(&Disk, At + 40, 2 + ArraySectors);
    Put64(&Disk, At + 48, BackupArray - 1);
    for (int I = 0; I < 16; I++) {
      Disk[At + 56 + I] = (uint8_t)(0xD0 + I);
    }
    uint64_t Array = Lba == 1 ? 2 : BackupArray;
    Put64(&Disk, At + 72, Array);
    Put32(&Disk, At + 80, Layout.EntryCount);
    Put32(&Disk, At + 84, Layout.EntrySize);
    for (const GptPart& Part : Layout.Parts) {
      uint64_t Entry = Array * S + (uint64_t)(Part.Number - 1) * Layout.EntrySize;
      Disk[Entry] = 0x28;  // any non-zero type
      std::vector<uint8_t> Guid = UniqueGuid(Part.Number);
      std::memcpy(&Disk[Entry + 16], Guid.data(), 16);
      Put64(&Disk, Entry + 32, Part.First);
      Put64(&Disk, Entry + 40, Part.Last);
    }
    Seal(&Disk, S, Lba);
  }
  return Disk;
}

// An MBR disk with the signature at 440 and the primary entries given as (type, start, size).
struct MbrPart {
  uint8_t Type;
  uint32_t Start;
  uint32_t Size;
};
inline std::vector<uint8_t> MbrDisk(uint32_t Signature, const std::vector<MbrPart>& Parts, uint64_t Sectors = 64) {
  std::vector<uint8_t> Disk(Sectors * 512);
  Put32(&Disk, 440, Signature);
  for (size_t I = 0; I < Parts.size(); I++) {
    Disk[446 + 16 * I + 4] = Parts[I].Type;
    Put32(&Disk, 446 + 16 * I + 8, Parts[I].Start);
    Put32(&Disk, 446 + 16 * I + 12, Parts[I].Size);
  }
  Disk[446] = 0x80;
  Disk[510] = 0x55;
  Disk[511] = 0xAA;
  return Disk;
}

}  // namespace diskimages
