// A disk's partition table, read to name one partition as a hard-drive node names it,
// from an image file, a block device or bytes in memory. Only the sectors the table
// needs are read: the MBR, the GPT headers and the chosen header's entry array.
//
// A disk whose MBR (0x55AA at byte 510) has a 0xEE entry is GPT. A GPT header is good
// when it has the "EFI PART" signature, a header size from 92 to the sector size, its
// CRC32 (over the header size, the CRC field zeroed), the LBA it was read from as its
// own, entries of at least 128 bytes and a multiple of 8 (128 times a power of two is
// the rule; every such size keeps the entries' 64-bit fields aligned), an entry array
// within the disk of at most MaxEntryArrayBytes with its CRC32, and usable LBAs that
// leave out LBA 0, the header and the array. The primary at LBA 1 is read; when it is
// bad, the backup at the disk's last LBA, and a note says so (and a note tells of a bad
// backup beside a good primary). Entry N must be used (a non-zero type GUID) and lie
// within the usable LBAs and the disk. Otherwise the disk is MBR: partitions 1 to 4,
// each boot flag 0x00 or 0x80, entry N of a non-zero type, sectors from LBA 1 within
// the disk; extended and logical partitions are not read. Everything else is an error,
// never guessed around. Every LBA times the sector size is checked for overflow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TableKind : uint8_t { Mbr = 1, Gpt = 2 };  // the HD node's partition-format values

struct Partition {
  bool Ok = false;
  std::string Error;               // when not Ok: one line, the disk's name first
  std::vector<std::string> Notes;  // what the user should know, such as a bad primary GPT header
  TableKind Kind = TableKind::Gpt;
  uint32_t Number = 0;         // 1-based, as the HD node numbers it
  uint64_t Start = 0;          // first LBA
  uint64_t Size = 0;           // in sectors
  uint8_t Signature[16] = {};  // GPT: the unique partition GUID as stored; MBR: the disk signature in 0..3
  uint32_t SectorSize = 0;     // the sector size used
};

// Sector sizes from 512 to 65536 bytes, powers of two.
constexpr uint32_t MinSectorSize = 512;
constexpr uint32_t MaxSectorSize = 65536;
// The largest GPT entry array read, in bytes (a usual one is 16 KiB).
constexpr uint64_t MaxEntryArrayBytes = 64ull << 20;

// Disk: an image file (512-byte sectors unless SectorSize says otherwise) or a block
// device (its own logical sector size unless SectorSize says otherwise); SectorSize 0
// means that default. Opened read-only; anything else is refused.
Partition FindPartition(const std::string& Disk, uint32_t Number, uint32_t SectorSize);

// The same over a whole disk of Size bytes in memory (SectorSize 0: 512); Name begins
// the errors.
Partition FindPartitionInBytes(const uint8_t* Bytes, size_t Size, uint32_t Number, uint32_t SectorSize,
                               const std::string& Name = "disk");

// A partition device such as /dev/nvme0n1p1 or /dev/sda2: its whole disk's device
// (/dev/<disk>) and its number, from SysClassBlock (<name>/partition, and the directory
// above <name>'s own, which is the disk's).
struct PartitionDevice {
  bool Ok = false;
  std::string Error;
  std::string Disk;
  uint32_t Number = 0;
};
PartitionDevice ResolvePartitionDevice(const std::string& Device,
                                       const std::string& SysClassBlock = "/sys/class/block");

// The partition that boot add's --disk, --part and --sector-size name: --part N with
// --disk DISK, or a partition device as --part alone. Usage is set when the arguments
// themselves are wrong (a usage error), clear when the disk or device is.
struct DiskArguments {
  bool HaveDisk = false;
  std::string Disk;
  bool HavePart = false;
  std::string Part;
  bool HaveSectorSize = false;
  std::string SectorSize;
};
Partition PartitionOfArguments(const DiskArguments& Arguments, bool* Usage,
                               const std::string& SysClassBlock = "/sys/class/block");

// The CRC32 of GPT headers and entry arrays (reflected, polynomial 0xEDB88320), continued
// from Crc (0 to start).
uint32_t Crc32(const uint8_t* Bytes, size_t Size, uint32_t Crc = 0);
