// Boot entries from efivarfs: variable files, load options, text and JSON listings.
#include "tools/BootEntries.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "devicepath/Pool.h"
#include "path/DevicePath.h"
#include "tools/ToolText.h"

// Reads Boot#### variables from an efivarfs directory and shows them as text or JSON.
// ReadBootEntries collects the file names ParseEntryNumber accepts, reads BootCurrent and
// BootOrder, then sends each entry file through ReadBootEntryFile, which chains ReadVariableFile
// and DecodeLoadOption. Faults are stored as text in the views and clear Ok, so one bad entry does
// not stop the rest of the listing. The text and JSON functions only read those finished views and
// share no state with the readers.
const char GlobalVariableGuidText[] = "8be4df61-93ca-11d2-aa0d-00e098032b8c";

namespace {

// Firmware variables are small; a bigger file is not one, and a device that never
// ends must not keep the tool reading.
constexpr size_t MaxVariableSize = 16 << 20;

// Bit 0 of a load option's Attributes: the star after the name in EntryText, "active" in
// EntryJson.
constexpr uint32_t LoadOptionActive = 0x00000001;

// Upper case and zero-padded, as in variable names: 26 gives "001A".
std::string Hex4(uint16_t Value) {
  char Buffer[8];
  std::snprintf(Buffer, sizeof(Buffer), "%04X", (unsigned)Value);
  return Buffer;
}

// Built byte by byte, so P needs no alignment and the host's byte order does not matter: 34 12
// gives 0x1234. The caller must have checked that two bytes are there.
uint16_t ReadLe16(const uint8_t* P) { return (uint16_t)(P[0] | P[1] << 8); }
uint32_t ReadLe32(const uint8_t* P) { return (uint32_t)P[0] | (uint32_t)P[1] << 8 | (uint32_t)P[2] << 16 | (uint32_t)P[3] << 24; }

// Printable text as a kernel command line is: no control characters, and no code
// units from the ranges that 8-bit text read as UTF-16 falls into.
bool IsPrintableUnit(char16_t C) { return (C >= 0x20 && C <= 0x7E) || (C >= 0xA0 && C <= 0x2FFF); }

// Accepts only a non-empty, even-sized run of printable UTF-16 units; *Text is left alone on
// false. The bytes 71 00 75 00 00 00 give "qu", while the 8-bit text "qu" (71 75) reads as the
// single unit 0x7571, above 0x2FFF, and is refused.
bool OptionalDataAsText(const std::vector<uint8_t>& Data, std::string* Text) {
  if (Data.size() < 2 || Data.size() % 2 != 0) {
    return false;
  }
  std::u16string Units;
  for (size_t I = 0; I < Data.size(); I += 2) {
    Units.push_back((char16_t)ReadLe16(&Data[I]));
  }
  // Only trailing NULs are dropped. One between other units stays and fails the printable check
  // below.
  while (!Units.empty() && Units.back() == 0) {
    Units.pop_back();
  }
  if (Units.empty()) {
    return false;
  }
  for (char16_t C : Units) {
    if (!IsPrintableUnit(C)) {
      return false;
    }
  }
  *Text = Utf16ToUtf8(Units);
  return true;
}

// Bytes from 0x80 up pass through unescaped, so Text has to be UTF-8 already for the JSON to be
// valid. The loop variable is unsigned because a signed char would put those bytes below 0x20 and
// escape them.
std::string JsonString(const std::string& Text) {
  std::string Out = "\"";
  for (unsigned char C : Text) {
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += (char)C;
    } else if (C < 0x20) {
      char Buffer[8];
      std::snprintf(Buffer, sizeof(Buffer), "\\u%04x", (unsigned)C);
      Out += Buffer;
    } else {
      Out += (char)C;
    }
  }
  return Out + "\"";
}

// Accepts "Boot", four hex digits in either case and the GUID suffix; *Number is set only on
// success. "Boot001a-" plus the GUID gives 0x001A. BootOrder and BootCurrent fail on length,
// BootNext on its first non-hex letter.
bool ParseEntryNumber(const std::string& FileName, uint16_t* Number) {
  // BootXXXX-<guid>
  std::string Suffix = std::string("-") + GlobalVariableGuidText;
  if (FileName.size() != 8 + Suffix.size() || FileName.compare(0, 4, "Boot") != 0) {
    return false;
  }
  std::string Tail = FileName.substr(8);
  // GlobalVariableGuidText is lower case, so lowering the tail makes the GUID match in either
  // case. The "Boot" prefix stays case-sensitive.
  std::transform(Tail.begin(), Tail.end(), Tail.begin(), [](unsigned char C) { return (char)std::tolower(C); });
  if (Tail != Suffix) {
    return false;
  }
  unsigned Value = 0;
  for (size_t I = 4; I < 8; I++) {
    char C = FileName[I];
    int Digit = C >= '0' && C <= '9' ? C - '0' : C >= 'A' && C <= 'F' ? C - 'A' + 10 : C >= 'a' && C <= 'f' ? C - 'a' + 10 : -1;
    if (Digit < 0) {
      return false;
    }
    Value = Value << 4 | (unsigned)Digit;
  }
  *Number = (uint16_t)Value;
  return true;
}

std::string VariablePath(const std::string& Directory, const std::string& Name) {
  return Directory + "/" + Name + "-" + GlobalVariableGuidText;
}

}  // namespace

// Reads in chunks until the end instead of asking for a size. *Attributes and *Data are written
// only on success; a file of exactly 4 bytes succeeds with empty Data.
bool ReadVariableFile(const std::string& Path, uint32_t* Attributes, std::vector<uint8_t>* Data,
                      std::string* Error) {
  std::error_code Code;
  // On Linux, fopen can open a directory for reading and only the read then fails, so this check
  // gives the clearer message. If the check itself fails it returns false, and fopen reports the
  // reason.
  if (std::filesystem::is_directory(Path, Code)) {
    *Error = Path + ": is a directory";
    return false;
  }
  std::FILE* File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr) {
    *Error = Path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> Bytes;
  uint8_t Chunk[4096];
  for (;;) {
    size_t Got = std::fread(Chunk, 1, sizeof(Chunk), File);
    Bytes.insert(Bytes.end(), Chunk, Chunk + Got);
    // Tested after each chunk, so an endless source is dropped at most 4096 bytes past the limit.
    if (Bytes.size() > MaxVariableSize) {
      std::fclose(File);
      *Error = Path + ": larger than any firmware variable";
      return false;
    }
    // A short count means end of file or an error; ferror below tells which.
    if (Got < sizeof(Chunk)) {
      break;
    }
  }
  // Has to be asked before fclose, which ends the life of File.
  bool Failed = std::ferror(File) != 0;
  std::fclose(File);
  if (Failed) {
    *Error = Path + ": read error";
    return false;
  }
  if (Bytes.size() < 4) {
    *Error = "file of " + std::to_string(Bytes.size()) + " bytes is shorter than its 4-byte attribute word";
    return false;
  }
  *Attributes = ReadLe32(Bytes.data());
  Data->assign(Bytes.begin() + 4, Bytes.end());
  return true;
}

// Data starts after the efivarfs attribute word: Attributes at 0, FilePathListLength at 4, the
// description from 6 up to its NUL, then the path list, then optional data. Decoding stops at the
// first fault.
LoadOptionView DecodeLoadOption(const std::string& Name, const std::vector<uint8_t>& Data) {
  LoadOptionView View;
  View.Name = Name;
  // Returns the view with the fields decoded so far, so a listing can still show attributes or a
  // description beside the error.
  auto Bad = [&](const std::string& What) {
    View.Ok = false;
    View.Error = What;
    return View;
  };
  if (Data.size() < 6) {
    return Bad("truncated: " + std::to_string(Data.size()) +
               " bytes of load option, Attributes and FilePathListLength need 6");
  }
  View.HaveAttributes = true;
  View.Attributes = ReadLe32(Data.data());
  View.FilePathListLength = ReadLe16(Data.data() + 4);

  size_t End = 6;
  // Steps over whole 16-bit units. For the description "A" (41 00 00 00 from offset 6) End stops
  // at 8, and the path list starts at 10.
  while (End + 1 < Data.size() && ReadLe16(&Data[End]) != 0) {
    End += 2;
  }
  std::u16string Description;
  // Runs even when no NUL was found. The partial description is then kept with HaveDescription
  // false: EntryText prints it, EntryJson leaves it out.
  for (size_t I = 6; I + 1 < Data.size() && I < End; I += 2) {
    Description.push_back((char16_t)ReadLe16(&Data[I]));
  }
  View.Description = Utf16ToUtf8(Description);
  if (End + 1 >= Data.size()) {
    return Bad("Description: no terminating NUL within the " + std::to_string(Data.size()) + " bytes");
  }
  View.HaveDescription = true;

  size_t ListStart = End + 2;
  // Cannot wrap below zero: the check above ensures that the two bytes of the NUL lie within Data.
  size_t Left = Data.size() - ListStart;
  if (View.FilePathListLength > Left) {
    return Bad("FilePathListLength " + std::to_string(View.FilePathListLength) +
               " runs past the end of the data (" + std::to_string(Left) + " bytes after the description)");
  }
  if (View.FilePathListLength == 0) {
    return Bad("FilePathListLength is 0: the entry has no device path");
  }
  const uint8_t* List = Data.data() + ListStart;
  uint64_t Offset = 0;
  // The list may hold several device paths back to back. Each is measured, printed and stepped
  // over: with a list of 60 bytes and a first path of 40, the second is measured within the
  // remaining 20. The loop relies on a successful DevicePathSize giving a nonzero size.
  while (Offset < View.FilePathListLength) {
    const EFI_DEVICE_PATH_PROTOCOL* Path = (const EFI_DEVICE_PATH_PROTOCOL*)(List + Offset);
    uint64_t Size = View.FilePathListLength - Offset;
    uint64_t PathSize = 0;
    PathReport Report = {};
    CHAR16* Text = nullptr;
    if (EFI_ERROR(DevicePathSize(Path, Size, &PathSize, &Report)) ||
        EFI_ERROR(DevicePathToText(Path, PathSize, 0, 1, &Text, &Report))) {
      // The report counts from the current path, while DescribeBinaryFault indexes List from its
      // start, so the paths already passed are added.
      Report.Offset += Offset;
      return Bad("FilePathList " + DescribeBinaryFault(Report, List, View.FilePathListLength));
    }
    View.Paths.push_back(Utf16ToUtf8(std::u16string(Text)));
    // The view holds its own UTF-8 copy, so the pool text can be released here.
    PoolFree(Text);
    Offset += PathSize;
  }
  View.OptionalData.assign(Data.begin() + ListStart + View.FilePathListLength, Data.end());
  View.HaveOptionalData = !View.OptionalData.empty();
  View.OptionalDataIsText = OptionalDataAsText(View.OptionalData, &View.OptionalText);
  return View;
}

// A boot entry's name is normalised, so "Boot001a-" plus the GUID shows as "Boot001A"; another
// file name is kept whole. A file that cannot be read still yields a view, with Ok false and the
// reason in Error.
LoadOptionView ReadBootEntryFile(const std::string& Path) {
  std::string FileName = std::filesystem::path(Path).filename().string();
  uint16_t Number;
  std::string Name = ParseEntryNumber(FileName, &Number) ? "Boot" + Hex4(Number) : FileName;
  uint32_t Attributes;
  std::vector<uint8_t> Data;
  std::string Error;
  if (!ReadVariableFile(Path, &Attributes, &Data, &Error)) {
    LoadOptionView View;
    View.Name = Name;
    View.Ok = false;
    View.Error = Error;
    return View;
  }
  return DecodeLoadOption(Name, Data);
}

// Only a directory that cannot be opened ends the work early. Later faults are recorded, clear Ok
// and let the listing go on.
BootListing ReadBootEntries(const std::string& Directory) {
  BootListing Listing;
  std::error_code Code;
  std::vector<std::pair<uint16_t, std::string>> Found;
  std::filesystem::directory_iterator It(Directory, Code);
  if (Code) {
    Listing.Ok = false;
    Listing.DirectoryError = Directory + ": " + Code.message();
    return Listing;
  }
  for (const auto& Entry : It) {
    uint16_t Number;
    std::string FileName = Entry.path().filename().string();
    if (ParseEntryNumber(FileName, &Number)) {
      Found.push_back({Number, Entry.path().string()});
    }
  }

  uint32_t Attributes;
  std::vector<uint8_t> Data;
  std::string Error;
  std::string CurrentPath = VariablePath(Directory, "BootCurrent");
  // A missing BootCurrent is no fault. HaveCurrent is set before reading, so that a variable which
  // exists but is bad shows up as an error in the listing.
  if (std::filesystem::exists(CurrentPath, Code)) {
    Listing.HaveCurrent = true;
    if (!ReadVariableFile(CurrentPath, &Attributes, &Data, &Error)) {
      Listing.CurrentError = Error;
    } else if (Data.size() != 2) {
      Listing.CurrentError = std::to_string(Data.size()) + " bytes of data, a boot number takes 2";
    } else {
      Listing.Current = ReadLe16(Data.data());
    }
  }
  std::string OrderPath = VariablePath(Directory, "BootOrder");
  if (std::filesystem::exists(OrderPath, Code)) {
    Listing.HaveOrder = true;
    if (!ReadVariableFile(OrderPath, &Attributes, &Data, &Error)) {
      Listing.OrderError = Error;
    } else if (Data.size() % 2 != 0) {
      Listing.OrderError = std::to_string(Data.size()) + " bytes of data, an odd count for 2-byte boot numbers";
    } else {
      for (size_t I = 0; I < Data.size(); I += 2) {
        Listing.Order.push_back(ReadLe16(&Data[I]));
      }
    }
  }
  if (!Listing.CurrentError.empty() || !Listing.OrderError.empty()) {
    Listing.Ok = false;
  }
  // A number in BootOrder without its variable is an entry the firmware cannot boot.
  for (uint16_t Number : Listing.Order) {
    bool Listed = std::any_of(Found.begin(), Found.end(), [&](const auto& Entry) { return Entry.first == Number; });
    if (!Listed) {
      // The empty path marks an entry without a file. As Found grows inside the loop, a missing
      // number that BootOrder repeats is added just once.
      Found.push_back({Number, ""});
    }
  }
  // Directory order is unspecified, and missing entries were appended last, so sorting has to come
  // after both steps. Pairs sort by number, then path.
  std::sort(Found.begin(), Found.end());
  for (const auto& [Number, Path] : Found) {
    if (Path.empty()) {
      LoadOptionView Missing;
      Missing.Name = "Boot" + Hex4(Number);
      Missing.Ok = false;
      Missing.Error = "listed in BootOrder, but there is no " + Missing.Name + " variable";
      Listing.Entries.push_back(Missing);
    } else {
      Listing.Entries.push_back(ReadBootEntryFile(Path));
    }
    if (!Listing.Entries.back().Ok) {
      Listing.Ok = false;
    }
  }
  return Listing;
}

// One line without a newline: name, star or spaces, description, a tab, the paths joined by ";",
// then optional data as text or hex after another tab. A bad entry ends in its error instead, even
// if some paths were decoded.
std::string EntryText(const LoadOptionView& Entry) {
  bool Active = Entry.HaveAttributes && (Entry.Attributes & LoadOptionActive) != 0;
  std::string Line = Entry.Name + (Active ? "* " : "  ") + Entry.Description;
  if (!Entry.Ok) {
    return Line + "\terror: " + Entry.Error;
  }
  Line += "\t";
  for (size_t I = 0; I < Entry.Paths.size(); I++) {
    Line += (I == 0 ? "" : ";") + Entry.Paths[I];
  }
  if (Entry.HaveOptionalData) {
    Line += Entry.OptionalDataIsText ? "\ttext: " + Entry.OptionalText
                                     : "\thex: " + BytesToHex(Entry.OptionalData.data(), Entry.OptionalData.size());
  }
  return Line;
}

// Keys appear only as far as decoding got, and "error" replaces the path and optional data keys.
// No newline follows the closing brace, so ListingJson can put a comma there.
std::string EntryJson(const LoadOptionView& Entry, const std::string& Indent) {
  std::string In = Indent + "  ";
  std::string Out = Indent + "{\n" + In + "\"name\": " + JsonString(Entry.Name);
  if (Entry.HaveAttributes) {
    Out += ",\n" + In + "\"active\": " + ((Entry.Attributes & LoadOptionActive) ? "true" : "false");
    Out += ",\n" + In + "\"attributes\": " + std::to_string(Entry.Attributes);
    Out += ",\n" + In + "\"filePathListLength\": " + std::to_string(Entry.FilePathListLength);
  }
  if (Entry.HaveDescription) {
    Out += ",\n" + In + "\"description\": " + JsonString(Entry.Description);
  }
  if (Entry.Ok) {
    Out += ",\n" + In + "\"devicePath\": " + JsonString(Entry.Paths.empty() ? "" : Entry.Paths[0]);
    if (Entry.Paths.size() > 1) {
      Out += ",\n" + In + "\"additionalPaths\": [";
      for (size_t I = 1; I < Entry.Paths.size(); I++) {
        Out += (I == 1 ? "" : ", ") + JsonString(Entry.Paths[I]);
      }
      Out += "]";
    }
    Out += ",\n" + In + "\"optionalDataHex\": " +
           JsonString(BytesToHex(Entry.OptionalData.data(), Entry.OptionalData.size()));
    if (Entry.OptionalDataIsText) {
      Out += ",\n" + In + "\"optionalDataText\": " + JsonString(Entry.OptionalText);
    }
  } else {
    Out += ",\n" + In + "\"error\": " + JsonString(Entry.Error);
  }
  return Out + "\n" + Indent + "}";
}

// DirectoryError is not printed: a listing that failed there gives an empty string, and the caller
// has to report it.
std::string ListingText(const BootListing& Listing) {
  std::string Out;
  if (Listing.HaveCurrent) {
    Out += "BootCurrent: " + (Listing.CurrentError.empty() ? Hex4(Listing.Current) : "error: " + Listing.CurrentError) +
           "\n";
  }
  if (Listing.HaveOrder) {
    Out += "BootOrder: ";
    if (!Listing.OrderError.empty()) {
      Out += "error: " + Listing.OrderError;
    }
    // Order stays empty when OrderError is set, so no numbers follow an error text.
    for (size_t I = 0; I < Listing.Order.size(); I++) {
      Out += (I == 0 ? "" : ",") + Hex4(Listing.Order[I]);
    }
    Out += "\n";
  }
  for (const LoadOptionView& Entry : Listing.Entries) {
    Out += EntryText(Entry) + "\n";
  }
  return Out;
}

// "entries" is written last and without condition, which lets the optional keys before it each end
// in a comma. DirectoryError is left out here too.
std::string ListingJson(const BootListing& Listing) {
  std::string Out = "{\n";
  if (Listing.HaveCurrent) {
    Out += Listing.CurrentError.empty() ? "  \"bootCurrent\": " + JsonString(Hex4(Listing.Current)) + ",\n"
                                        : "  \"bootCurrentError\": " + JsonString(Listing.CurrentError) + ",\n";
  }
  if (Listing.HaveOrder) {
    if (!Listing.OrderError.empty()) {
      Out += "  \"bootOrderError\": " + JsonString(Listing.OrderError) + ",\n";
    } else {
      Out += "  \"bootOrder\": [";
      for (size_t I = 0; I < Listing.Order.size(); I++) {
        Out += (I == 0 ? "" : ", ") + JsonString(Hex4(Listing.Order[I]));
      }
      Out += "],\n";
    }
  }
  Out += "  \"entries\": [";
  for (size_t I = 0; I < Listing.Entries.size(); I++) {
    Out += (I == 0 ? "\n" : ",\n") + EntryJson(Listing.Entries[I], "    ");
  }
  // With no entries the bracket closes on the same line, giving "entries": [].
  Out += Listing.Entries.empty() ? "]\n" : "\n  ]\n";
  return Out + "}\n";
}
