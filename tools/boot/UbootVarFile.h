// U-Boot's file of non-volatile UEFI variables, ubootefi.var at the root of the EFI
// system partition, which U-Boot reads at start and writes on every change:
//   an 8-byte field U-Boot leaves zero, the magic "UbEfiVa" 0x01 (a little-endian
//   u64), the file's length (u32, header included), the CRC32 of the bytes from offset
//   24 to that length (u32, zlib's), then entries, each: data length (u32), attributes
//   (u32), time (u64), the vendor GUID, the NUL-terminated UTF-16 name, the data,
//   padded to a multiple of 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint64_t UbootVarMagic = 0x0161566966456255ull;
constexpr size_t UbootVarHeaderSize = 24;
constexpr size_t UbootVarEntryHeaderSize = 32;
// The name a copy of the old file takes in a backup folder.
extern const char UbootVarBackupName[];

struct UbootVariable {
  uint8_t Guid[16] = {};  // as the file holds it (EFI_GUID's layout)
  std::u16string Name;
  uint32_t Attributes = 0;
  uint64_t Time = 0;
  std::vector<uint8_t> Data;
  // The entry's bytes as read, padding included: written back as they are while the
  // variable is unchanged. Empty for a new or changed variable.
  std::vector<uint8_t> Raw;
};

struct UbootVarFile {
  uint8_t Reserved[8] = {};  // the first field, kept as read
  std::vector<UbootVariable> Variables;
};

// Decodes a whole file; false with what is wrong (the magic, the length, the CRC32, an
// entry that runs past the end, two entries for one variable).
bool DecodeUbootVarFile(const uint8_t* Bytes, size_t Size, UbootVarFile* File, std::string* Error);
// The file's bytes: unchanged entries as read, the others laid out afresh.
std::vector<uint8_t> EncodeUbootVarFile(const UbootVarFile& File);

// Reads and decodes FILE; a missing file is an error unless MissingIsEmpty, when it
// gives no variables and *Missing is set.
bool ReadUbootVarFile(const std::string& Path, bool MissingIsEmpty, UbootVarFile* File, bool* Missing,
                      std::string* Error);
// Replaces FILE with Bytes: a complete new file beside it, synced, renamed over it,
// and the folder synced (WriteWholeFile). A symbolic link at FILE is refused.
bool ReplaceFile(const std::string& Path, const std::vector<uint8_t>& Bytes, std::string* Error);

// The GUID as efivarfs names spell it (lower-case 8-4-4-4-12), and back.
std::string GuidText(const uint8_t Guid[16]);
bool GuidFromText(const std::string& Text, uint8_t Guid[16]);
