// U-Boot's variable file: decoding with every check, encoding that keeps what did not
// change byte for byte, and replacing the file whole.
#include "tools/boot/UbootVarFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "tools/boot/BootEntries.h"
#include "tools/boot/Files.h"
#include "tools/boot/Partitions.h"
#include "tools/boot/VariableFiles.h"
#include "tools/reader/ToolText.h"

// Turns the bytes of U-Boot's variable file into a list of variables and back, and puts finished
// bytes in the file's place. Reading goes from ReadUbootVarFile through DecodeUbootVarFile to
// Decode, which checks the header and then walks the entries, keeping the parsed fields and the
// raw bytes side by side. Encoding copies the raw bytes where an entry still has them and lays out
// the rest from the fields, so a caller that edits a variable has to clear Raw or the edit is
// lost. ReplaceFile does not look at what its bytes hold.
const char UbootVarBackupName[] = "ubootefi.var";

namespace {

// Reads byte by byte, so the result does not depend on the host's byte order or on alignment: 18
// 00 00 00 gives 24. The casts come before the shifts to keep a top byte of 0x80 or more out of a
// signed int.
uint32_t U32(const uint8_t* At) {
  return (uint32_t)At[0] | (uint32_t)At[1] << 8 | (uint32_t)At[2] << 16 | (uint32_t)At[3] << 24;
}
uint64_t U64(const uint8_t* At) { return (uint64_t)U32(At) | (uint64_t)U32(At + 4) << 32; }
void PutU32(uint8_t* At, uint32_t Value) {
  for (int I = 0; I < 4; I++) {
    At[I] = (uint8_t)(Value >> (8 * I));
  }
}
void PutU64(uint8_t* At, uint64_t Value) {
  PutU32(At, (uint32_t)Value);
  PutU32(At + 4, (uint32_t)(Value >> 32));
}

// Rounds up to a multiple of 8: 150 gives 157 & ~7 = 152, and 152 stays 152. Decode pads offsets
// and EntryBytes pads sizes; the two agree because the 24-byte header is itself a multiple of 8.
size_t Padded(size_t Size) { return (Size + 7) & ~(size_t)7; }

std::string Offset(size_t At) { return Format("at offset %zu (0x%zX)", At, At); }

// A variable's name for messages: printable ASCII as it is, anything else escaped.
std::string NameForMessage(const std::u16string& Name) {
  std::string Out;
  for (char16_t C : Name) {
    Out += C >= 0x20 && C < 0x7F ? std::string(1, (char)C) : Format("\\u%04X", (unsigned)C);
  }
  return Out;
}

// Lays out one entry from its fields. A name of 8 units with 100 bytes of data takes 32 + 18 + 100
// = 150 bytes, padded to 152; the length field holds the 100, without name or padding.
std::vector<uint8_t> EntryBytes(const UbootVariable& Variable) {
  size_t NameBytes = 2 * (Variable.Name.size() + 1);
  // The zero fill supplies the name's terminating NUL and the padding, which nothing below writes.
  std::vector<uint8_t> Out(Padded(UbootVarEntryHeaderSize + NameBytes + Variable.Data.size()), 0);
  PutU32(&Out[0], (uint32_t)Variable.Data.size());
  PutU32(&Out[4], Variable.Attributes);
  PutU64(&Out[8], Variable.Time);
  std::memcpy(&Out[16], Variable.Guid, 16);
  for (size_t I = 0; I < Variable.Name.size(); I++) {
    Out[UbootVarEntryHeaderSize + 2 * I] = (uint8_t)Variable.Name[I];
    Out[UbootVarEntryHeaderSize + 2 * I + 1] = (uint8_t)(Variable.Name[I] >> 8);
  }
  // With no data the index below can equal the vector's size: a 3-unit name gives 32 + 8 = 40
  // bytes and no padding, so there is no Out[40] to take the address of.
  if (!Variable.Data.empty()) {
    std::memcpy(&Out[UbootVarEntryHeaderSize + NameBytes], Variable.Data.data(), Variable.Data.size());
  }
  return Out;
}

}  // namespace

namespace {

// Fills File entry by entry, so a failure halfway leaves it partly filled; DecodeUbootVarFile
// hides that. The order of the checks matters: each one keeps the reads after it within Size.
bool Decode(const uint8_t* Bytes, size_t Size, UbootVarFile* File, std::string* Error) {
  if (Size < UbootVarHeaderSize) {
    *Error = Format("%zu bytes, shorter than the file's 24-byte header", Size);
    return false;
  }
  if (U64(Bytes + 8) != UbootVarMagic) {
    *Error = Format("not a U-Boot variable file: magic 0x%016llX, not 0x%016llX (\"UbEfiVa\" 0x01)",
                    (unsigned long long)U64(Bytes + 8), (unsigned long long)UbootVarMagic);
    return false;
  }
  const size_t Length = U32(Bytes + 16);
  if (Length < UbootVarHeaderSize) {
    *Error = Format("its header gives a length of %zu bytes, shorter than the header itself", Length);
    return false;
  }
  // The match must be exact: bytes after the stated length are refused as well as a file cut
  // short.
  if (Length != Size) {
    *Error = Format("its header gives a length of %zu bytes, the file has %zu%s", Length, Size,
                    Length > Size ? " (cut short)" : "");
    return false;
  }
  const uint32_t Stored = U32(Bytes + 20);
  // Covers the entries but not the header. A file of just 24 bytes has no entries, skips the loop
  // below and decodes to no variables.
  const uint32_t Computed = Crc32(Bytes + UbootVarHeaderSize, Length - UbootVarHeaderSize);
  if (Stored != Computed) {
    *Error = Format("CRC32 0x%08X in its header, its bytes give 0x%08X", (unsigned)Stored, (unsigned)Computed);
    return false;
  }
  std::memcpy(File->Reserved, Bytes, 8);
  std::set<std::pair<std::string, std::u16string>> Seen;
  size_t At = UbootVarHeaderSize;
  while (At < Length) {
    if (Length - At < UbootVarEntryHeaderSize) {
      *Error = "entry " + Offset(At) + ": " + Format("%zu bytes left, short of an entry's 32-byte header", Length - At);
      return false;
    }
    UbootVariable Variable;
    const size_t DataSize = U32(Bytes + At);
    Variable.Attributes = U32(Bytes + At + 4);
    Variable.Time = U64(Bytes + At + 8);
    std::memcpy(Variable.Guid, Bytes + At + 16, 16);
    size_t Name = At + UbootVarEntryHeaderSize;
    bool Ended = false;
    // Name is a byte offset that moves through the name and ends just past its NUL, where the data
    // starts. A single odd byte left at the end stops the loop with Ended still false.
    for (; Length - Name >= 2; Name += 2) {
      char16_t C = (char16_t)(Bytes[Name] | Bytes[Name + 1] << 8);
      if (C == 0) {
        Ended = true;
        Name += 2;
        break;
      }
      Variable.Name += C;
    }
    if (!Ended) {
      *Error = "entry " + Offset(At) + ": its name runs past the end of the file";
      return false;
    }
    if (Variable.Name.empty()) {
      *Error = "entry " + Offset(At) + ": an empty name";
      return false;
    }
    // Compared with what is left rather than by adding DataSize to Name, so a huge length cannot
    // wrap round.
    if (DataSize > Length - Name) {
      *Error = "entry " + Offset(At) + " (" + NameForMessage(Variable.Name) +
               "): " + Format("%zu bytes of data, %zu left in the file", DataSize, Length - Name);
      return false;
    }
    const size_t End = Name + DataSize;
    // An entry at 24 with an 8-unit name and 100 bytes of data has its data at 74, End at 174 and
    // Next at 176. The padding must be in the file even after the last entry.
    const size_t Next = Padded(End);
    if (Next > Length) {
      *Error = "entry " + Offset(At) + " (" + NameForMessage(Variable.Name) +
               "): the file ends inside its padding to 8 bytes";
      return false;
    }
    // Keyed by GUID and name together: one name under two GUIDs is two variables. Names that
    // differ in case are different too.
    if (!Seen.insert({GuidText(Variable.Guid), Variable.Name}).second) {
      *Error = "entry " + Offset(At) + ": a second entry for " + NameForMessage(Variable.Name) + "-" +
               GuidText(Variable.Guid);
      return false;
    }
    Variable.Data.assign(Bytes + Name, Bytes + End);
    Variable.Raw.assign(Bytes + At, Bytes + Next);
    File->Variables.push_back(std::move(Variable));
    At = Next;
  }
  return true;
}

}  // namespace

// Decodes into a local and moves it over on success, so after a failure File is empty rather than
// half filled.
bool DecodeUbootVarFile(const uint8_t* Bytes, size_t Size, UbootVarFile* File, std::string* Error) {
  UbootVarFile Read;
  *File = UbootVarFile();
  if (!Decode(Bytes, Size, &Read, Error)) {
    return false;
  }
  *File = std::move(Read);
  return true;
}

std::vector<uint8_t> EncodeUbootVarFile(const UbootVarFile& File) {
  std::vector<uint8_t> Out(UbootVarHeaderSize, 0);
  for (const UbootVariable& Variable : File.Variables) {
    // Fresh is a named local so that the reference below stays valid while the entry is copied;
    // for an entry with Raw it is an empty vector.
    const std::vector<uint8_t> Fresh = Variable.Raw.empty() ? EntryBytes(Variable) : std::vector<uint8_t>();
    const std::vector<uint8_t>& Entry = Variable.Raw.empty() ? Fresh : Variable.Raw;
    Out.insert(Out.end(), Entry.begin(), Entry.end());
  }
  std::memcpy(&Out[0], File.Reserved, 8);
  PutU64(&Out[8], UbootVarMagic);
  // The length and the CRC32 depend on the finished entries, so the header, reserved as zeros at
  // the start, is filled in last.
  PutU32(&Out[16], (uint32_t)Out.size());
  PutU32(&Out[20], Crc32(Out.data() + UbootVarHeaderSize, Out.size() - UbootVarHeaderSize));
  return Out;
}

bool ReadUbootVarFile(const std::string& Path, bool MissingIsEmpty, UbootVarFile* File, bool* Missing,
                      std::string* Error) {
  *File = UbootVarFile();
  *Missing = false;
  struct stat Info;
  // lstat sees a dangling link as present, so it is not taken for a missing file. Errors other
  // than ENOENT fall through to the read, which reports them.
  if (MissingIsEmpty && lstat(Path.c_str(), &Info) != 0 && errno == ENOENT) {
    *Missing = true;
    return true;
  }
  std::string Bytes;
  if (!ReadRegularFile(Path, MaxVariableSize, Links::Follow, &Bytes, Error)) {
    return false;
  }
  if (!DecodeUbootVarFile((const uint8_t*)Bytes.data(), Bytes.size(), File, Error)) {
    *Error = Path + ": " + *Error;
    return false;
  }
  return true;
}

bool ReplaceFile(const std::string& Path, const std::vector<uint8_t>& Bytes, std::string* Error) {
  struct stat Info;
  bool Present = lstat(Path.c_str(), &Info) == 0;
  // errno means something here because Present is false, so lstat has just failed. ENOENT is fine:
  // the file is created with mode 0644.
  if (!Present && errno != ENOENT) {
    *Error = Path + ": " + std::strerror(errno);
    return false;
  }
  if (Present && !S_ISREG(Info.st_mode)) {
    *Error = Path + ": " + (S_ISLNK(Info.st_mode) ? std::string("a symbolic link") : KindOfMode(Info.st_mode)) +
             ", not a regular file: not replaced";
    return false;
  }
  size_t Slash = Path.rfind('/');
  // "ubootefi.var" gives ".", "/ubootefi.var" gives "/" and "/boot/efi/ubootefi.var" gives
  // "/boot/efi".
  std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
  // The new file takes the old one's permissions (a FAT mount has its own).
  return WriteWholeFile(Folder, Slash == std::string::npos ? Path : Path.substr(Slash + 1), Bytes, false, false,
                        Present ? (Info.st_mode & 07777) : 0644, Error);
}

// The first three groups are stored little-endian and the last eight bytes in order: 61 DF E4 8B
// CA 93 D2 11 AA 0D ... prints as 8be4df61-93ca-11d2-aa0d-...
std::string GuidText(const uint8_t Guid[16]) {
  return Format("%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", (unsigned)U32(Guid),
                (unsigned)(Guid[4] | Guid[5] << 8), (unsigned)(Guid[6] | Guid[7] << 8), Guid[8], Guid[9], Guid[10],
                Guid[11], Guid[12], Guid[13], Guid[14], Guid[15]);
}

// Takes either case of hex digit, and writes Guid after the whole text has been checked, so a
// refused text leaves it as it was.
bool GuidFromText(const std::string& Text, uint8_t Guid[16]) {
  if (Text.size() != 36) {
    return false;
  }
  uint8_t Bytes[16];
  size_t Count = 0;
  for (size_t I = 0; I < 36;) {
    // Each group between the dashes has an even number of digits, so a pair never straddles a
    // dash, and 36 characters less 4 dashes fill exactly 16 bytes.
    if (I == 8 || I == 13 || I == 18 || I == 23) {
      if (Text[I] != '-') {
        return false;
      }
      I++;
      continue;
    }
    int Value = 0;
    for (int J = 0; J < 2; J++, I++) {
      char C = Text[I];
      int Digit = C >= '0' && C <= '9'   ? C - '0'
                  : C >= 'a' && C <= 'f' ? C - 'a' + 10
                  : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                         : -1;
      if (Digit < 0) {
        return false;
      }
      Value = Value * 16 + Digit;
    }
    Bytes[Count++] = (uint8_t)Value;
  }
  // The text's first three groups are little-endian numbers in the GUID's bytes.
  const int Order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  // Bytes is in text order: "8be4df61" gives 8B E4 DF 61, and Guid[0] takes Bytes[3], 61.
  for (int I = 0; I < 16; I++) {
    Guid[I] = Bytes[Order[I]];
  }
  return true;
}
