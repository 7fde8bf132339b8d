// Boot variables from efivarfs: variable files, load options, boot numbers,
// device-path variables, and their text and JSON listings.
#include "tools/boot/BootEntries.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>

#include "devicepath/core/Bytes.h"
#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"
#include "print/HexText.h"
#include "tools/boot/Files.h"
#include "tools/reader/PathPrint.h"
#include "tools/reader/ToolText.h"

// Kept in lower case: SplitFileName lowers the GUID it finds, and the comparisons with this text
// are exact.
const char GlobalVariableGuidText[] = "8be4df61-93ca-11d2-aa0d-00e098032b8c";

namespace {

// 32 hex digits and 4 hyphens.
constexpr size_t GuidTextLength = 36;

// The kinds of load option, in the order they are listed; only Boot#### without --all.
const char* const LoadOptionPrefixes[] = {"Boot", "Driver", "SysPrep", "PlatformRecovery"};

// "%04X" of the number, without a formatted print: a listing writes one per entry.
std::string Hex4(uint16_t Value) {
  // One digit for each 4 bits, highest first: 0x002A gives 0, 0, 2 and 10, so "002A".
  return {DigitChars[Value >> 12], DigitChars[Value >> 8 & 15], DigitChars[Value >> 4 & 15], DigitChars[Value & 15]};
}

// Printable text as a kernel command line is: no control characters, and no code
// units from the ranges that 8-bit text read as UTF-16 falls into.
bool IsPrintableUnit(char16_t C) { return (C >= 0x20 && C <= 0x7E) || (C >= 0xA0 && C <= 0x2FFF); }

// Takes the data as UTF-16 only when all of it reads so. 61 00 62 00 00 00 gives "ab". The 8-bit
// text "abcd" makes the units 0x6261 and 0x6463, above the accepted range, and is refused. Text is
// written only on success.
bool OptionalDataAsText(const std::vector<uint8_t>& Data, std::string* Text) {
  if (Data.size() < 2 || Data.size() % 2 != 0) {
    return false;
  }
  std::u16string Units;
  for (size_t I = 0; I < Data.size(); I += 2) {
    Units.push_back((char16_t)ReadU16(&Data[I]));
  }
  // NULs at the end are taken as terminators and dropped. One in the middle stays and fails the
  // printable test below, and data of nothing but NULs is not text.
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

bool IsUpperHex(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F'); }
bool IsAnyHex(char C) { return IsUpperHex(C) || (C >= 'a' && C <= 'f'); }

// The parameter is unsigned char because tolower is undefined for negative values, which a plain
// char above 0x7F may be.
std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return (char)std::tolower(C); });
  return Text;
}

// "NAME-GUID": the name before the GUID, when the file name ends with one.
bool SplitFileName(const std::string& File, std::string* Name, std::string* Guid) {
  // The smallest name is one character, a hyphen and the GUID, 38 in all. Counting from the end
  // lets the name itself contain hyphens: in a 45-character "Boot0001-GUID" the hyphen tested is
  // at 45 - 36 - 1 = 8. Only the place of the GUID is checked here; callers that need a certain
  // one compare it.
  if (File.size() < GuidTextLength + 2 || File[File.size() - GuidTextLength - 1] != '-') {
    return false;
  }
  *Name = File.substr(0, File.size() - GuidTextLength - 1);
  *Guid = Lower(File.substr(File.size() - GuidTextLength));
  return true;
}

// A load option's name: one of the prefixes and four hex digits. *Upper says whether
// the digits are upper-case, which alone makes a name the firmware reads.
bool LoadOptionName(const std::string& Name, size_t* Kind, uint16_t* Number, bool* Upper) {
  for (size_t K = 0; K < sizeof(LoadOptionPrefixes) / sizeof(LoadOptionPrefixes[0]); K++) {
    std::string Prefix = LoadOptionPrefixes[K];
    // The length must match exactly, so "BootOrder" is no load option, being one character too
    // long.
    if (Name.size() != Prefix.size() + 4 || Name.compare(0, Prefix.size(), Prefix) != 0) {
      continue;
    }
    unsigned Value = 0;
    bool AllUpper = true;
    for (size_t I = Prefix.size(); I < Name.size(); I++) {
      char C = Name[I];
      // "BootNext" has the right prefix and length and is turned away here, at its N. No other
      // prefix could match a name that matched this one, so the search ends.
      if (!IsAnyHex(C)) {
        return false;
      }
      AllUpper = AllUpper && IsUpperHex(C);
      // Setting bit 0x20 turns an upper-case letter into its lower-case one, so one subtraction
      // serves both. "00aF" runs through 0, 0, 10 and 175.
      Value = Value << 4 | (unsigned)(C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10);
    }
    *Kind = K;
    *Number = (uint16_t)Value;
    *Upper = AllUpper;
    return true;
  }
  return false;
}

std::string VariablePath(const std::string& Directory, const std::string& Name) {
  return Directory + "/" + Name + "-" + GlobalVariableGuidText;
}

// True when something is at Path, without following a symbolic link.
bool Exists(const std::string& Path) {
  // The overload with an error code does not throw for a failed lookup; an error counts as nothing
  // there. A link whose target is gone still counts as present, so that ReadNumbers goes on to
  // read it and reports the failure.
  std::error_code Code;
  return std::filesystem::symlink_status(Path, Code).type() != std::filesystem::file_type::not_found && !Code;
}

// Whether the library's whole-path printer gives the text PrintPath gives: it does but
// for a file-path node named ",", which it would take for the end of an instance.
bool PrintsWhole(const uint8_t* Bytes, uint64_t Size) {
  // Walks the node headers: type, subtype, then a 2-byte length that includes the 4-byte header.
  for (uint64_t At = 0; At + 4 <= Size;) {
    uint16_t Length = ReadU16(Bytes + At + 2);
    // A length below 4 could not move the walk on properly, and one past the end would read
    // outside the bytes. True hands such a path to the library's printer, whose report tells the
    // fault.
    if (Length < 4 || Length > Size - At) {
      return true;
    }
    // 8 bytes are the header, the comma and its NUL.
    if (Bytes[At] == MediaDevicePathType && Bytes[At + 1] == MediaFilePathSubType && Length == 8 &&
        ReadU16(Bytes + At + 4) == u',' && ReadU16(Bytes + At + 6) == 0) {
      return false;
    }
    At += Length;
  }
  return true;
}

// The path's text, as the style says, and its hex. The text is wanted whole, so the
// library prints it in one call rather than node by node.
PathView ViewOfPath(const uint8_t* Bytes, uint64_t Size, const PathStyle& Style, std::string* Error) {
  // Fills the hex even when printing fails, and Error is written only then, so callers start with
  // an empty one and test it afterwards.
  PathView View;
  if (!PrintsWhole(Bytes, Size)) {
    std::vector<uint8_t> Path(Bytes, Bytes + Size);
    PrintOptions Print;
    Print.DisplayOnly = Style.DisplayOnly;
    Print.AllowShortcuts = Style.AllowShortcuts;
    Print.Check = false;
    // The text arrives in pieces and is put together here.
    PrintResult Printed = PrintPath(Path, Print, [&](const std::string& Text) { View.Text += Text; });
    if (!Printed.Ok) {
      *Error = Printed.Error;
    }
  } else {
    CHAR16* Text = nullptr;
    PathReport Report = {};
    // Running out of memory is told apart from a fault in the bytes, since DescribeBinaryFault
    // explains the path's contents.
    if (EFI_ERROR(DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes, Size, Style.DisplayOnly,
                                   Style.AllowShortcuts, &Text, &Report))) {
      *Error = Report.Fault == PathFaultOutOfResources
                   ? Format("offset %llu: out of memory", (unsigned long long)Report.Offset)
                   : DescribeBinaryFault(Report, Bytes, Size);
    } else {
      View.Text = Utf16ToUtf8(Text, std::char_traits<char16_t>::length(Text));
      // The printer's text comes from the pool; it is freed once the UTF-8 copy is made.
      PoolFree(Text);
    }
  }
  View.Hex = BytesToHex(Bytes, Size);
  return View;
}

}  // namespace

// Reads 2-byte numbers stored low byte first: 01 00 03 00 as a list gives 1 and 3. A list may be
// empty. A single number must be exactly 2 bytes, which is what lets callers use Values[0] after
// success. On failure Values is empty.
bool DecodeNumbers(const uint8_t* Data, size_t Size, bool List, std::vector<uint16_t>* Values, std::string* Error) {
  Values->clear();
  if (List ? Size % 2 != 0 : Size != 2) {
    *Error = std::to_string(Size) +
             (List ? " bytes of data, an odd count for 2-byte numbers" : " bytes of data, the number takes 2");
    return false;
  }
  for (size_t I = 0; I < Size; I += 2) {
    Values->push_back(ReadU16(Data + I));
  }
  return true;
}

namespace {

// An absent variable leaves Out as it came, which is not an error. Present is set before the read,
// so a variable that is there but cannot be read shows up with its error instead of vanishing from
// the listing.
void ReadNumbers(const std::string& Directory, const std::string& Name, bool List, NumberVariable* Out) {
  std::string Path = VariablePath(Directory, Name);
  if (!Exists(Path)) {
    return;
  }
  Out->Present = true;
  VariableFile File = ReadVariableFile(Path, false);
  if (!File.Ok) {
    Out->Ok = false;
    Out->Error = File.Error;
    return;
  }
  if (!DecodeNumbers(File.Data.data(), File.Data.size(), List, &Out->Values, &Out->Error)) {
    Out->Ok = false;
  }
}

// 1 and 10 give "0001,000A", and an empty list gives an empty text.
std::string NumberListText(const NumberVariable& Numbers) {
  std::string Out;
  for (size_t I = 0; I < Numbers.Values.size(); I++) {
    Out += (I == 0 ? "" : ",") + Hex4(Numbers.Values[I]);
  }
  return Out;
}

// 0xFFFF is a marker for waiting without end, not a count of seconds.
std::string TimeoutText(uint16_t Seconds) {
  if (Seconds == 0xFFFF) {
    return "65535 (wait for a key)";
  }
  return std::to_string(Seconds) + (Seconds == 1 ? " second" : " seconds");
}

// "Name: value" for a listing, or nothing when the variable is absent.
std::string NumberLine(const char* Name, const NumberVariable& Numbers, bool Timeout) {
  if (!Numbers.Present) {
    return "";
  }
  // Ok is asked first because Values may be empty after an error. A Timeout that is Ok holds
  // exactly one number.
  std::string Value = !Numbers.Ok ? "error: " + Numbers.Error
                      : Timeout   ? TimeoutText(Numbers.Values[0])
                                  : NumberListText(Numbers);
  return std::string(Name) + ": " + EscapeForTerminal(Value) + "\n";
}

// One member of the listing's object, ending in a comma: this fits only because ListingHeadJson
// puts "entries" after it. An absent variable gives no member at all.
std::string NumberJson(const char* Name, const NumberVariable& Numbers, bool List, bool Timeout) {
  if (!Numbers.Present) {
    return "";
  }
  if (!Numbers.Ok) {
    // The error goes under a key of its own, such as "bootNextError", so that "bootNext" itself
    // keeps one type.
    return "  " + JsonString(std::string(Name) + "Error") + ": " + JsonString(Numbers.Error) + ",\n";
  }
  std::string Value;
  if (Timeout) {
    // The timeout is a quantity and goes out as a JSON number; boot numbers go out as four-digit
    // strings, as in the variables' names.
    Value = std::to_string(Numbers.Values[0]);
  } else if (!List) {
    Value = JsonString(Hex4(Numbers.Values[0]));
  } else {
    Value = "[";
    for (size_t I = 0; I < Numbers.Values.size(); I++) {
      Value += (I == 0 ? "" : ", ") + JsonString(Hex4(Numbers.Values[I]));
    }
    Value += "]";
  }
  return "  " + JsonString(Name) + ": " + Value + ",\n";
}

// The category bits are compared where they stand, without a shift, and an unknown category is
// shown as that masked value.
std::string CategoryName(uint32_t Attributes) {
  uint32_t Category = Attributes & LoadOptionCategory;
  return Category == 0 ? "boot" : Category == LoadOptionCategoryApp ? "app" : Format("0x%X", (unsigned)Category);
}

// The category is named even when it is 0, so the list is not empty: an option with only the
// active bit gives "active" and "category boot".
std::vector<std::string> AttributeList(uint32_t Attributes) {
  std::vector<std::string> Names;
  if (Attributes & LoadOptionActive) {
    Names.push_back("active");
  }
  if (Attributes & LoadOptionForceReconnect) {
    Names.push_back("force-reconnect");
  }
  if (Attributes & LoadOptionHidden) {
    Names.push_back("hidden");
  }
  Names.push_back("category " + CategoryName(Attributes));
  // Bits without a name here are kept together as one hex value, so that nothing set in the option
  // goes unshown.
  uint32_t Other = Attributes & ~(LoadOptionActive | LoadOptionForceReconnect | LoadOptionHidden | LoadOptionCategory);
  if (Other != 0) {
    Names.push_back(Format("other bits 0x%X", (unsigned)Other));
  }
  return Names;
}

}  // namespace

// Gives a quoted JSON string. The text is made valid UTF-8 first, since a description or file name
// may hold bytes that are not, and the escapes below then look at whole sequences.
std::string JsonString(const std::string& Text) {
  std::string Valid = ValidUtf8(Text);
  std::string Out = "\"";
  for (size_t I = 0; I < Valid.size(); I++) {
    unsigned char C = (unsigned char)Valid[I];
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += (char)C;
    } else if (C < 0x20 || C == 0x7F) {
      Out += Format("\\u%04x", (unsigned)C);
    } else if (C == 0xC2 && I + 1 < Valid.size() && (unsigned char)Valid[I + 1] < 0xA0) {
      // C1 controls, escaped so that the JSON shown on a terminal cannot drive it.
      Out += Format("\\u%04x", (unsigned)(unsigned char)Valid[I + 1]);
      // The second byte is already in the escape and must not be written again.
      I++;
    } else {
      Out += (char)C;
    }
  }
  return Out + "\"";
}

std::string AttributeNames(uint32_t Attributes) {
  std::string Out;
  for (const std::string& Name : AttributeList(Attributes)) {
    if (!Out.empty()) {
      Out += ", ";
    }
    Out += Name;
  }
  return Out;
}

// Takes the attribute word off the front: 07 00 00 00 01 00 gives Attributes 7 and the data 01 00.
// A file of exactly 4 bytes succeeds with empty data, and it is left to the decoders to accept or
// refuse that. Ok is set last, so each early return leaves only the error.
VariableFile ReadVariableFile(const std::string& Path, bool FollowLinks, bool ListedRegular) {
  VariableFile File;
  std::string Raw;
  if (!ReadRegularFile(Path, MaxVariableSize, FollowLinks ? Links::Follow : Links::Refuse, &Raw, &File.Error,
                       ListedRegular)) {
    return File;
  }
  if (Raw.size() < 4) {
    File.Error = "file of " + std::to_string(Raw.size()) + " bytes is shorter than its 4-byte attribute word";
    return File;
  }
  File.Attributes = ReadU32((const uint8_t*)Raw.data());
  File.Data.assign(Raw.begin() + 4, Raw.end());
  File.Ok = true;
  return File;
}

// Fills the view in the order the option is stored and stops at the first fault, so that a damaged
// entry still shows the fields before it. HaveAttributes and HaveDescription tell the writers
// which fields were reached.
LoadOptionView DecodeLoadOption(const std::string& Name, const std::vector<uint8_t>& Data, const PathStyle& Style) {
  LoadOptionView View;
  View.Name = Name;
  // Captures the view by reference and returns a copy of it, with whatever has been filled in so
  // far.
  auto Bad = [&](const std::string& What) {
    View.Ok = false;
    View.Error = What;
    return View;
  };
  LoadOptionLayout Layout;
  LoadOptionFault Fault = ReadLoadOption(Data.data(), Data.size(), &Layout);
  if (Fault == LoadOptionFault::Truncated) {
    return Bad("truncated: " + std::to_string(Data.size()) +
               " bytes of load option, Attributes and FilePathListLength need 6");
  }
  View.HaveAttributes = true;
  View.Attributes = Layout.Attributes;
  View.FilePathListLength = Layout.FilePathListLength;
  std::u16string Description;
  // DescriptionUnits does not count the NUL. The units are collected before the unterminated case
  // is refused, so the text listing can still show them; the JSON leaves them out because
  // HaveDescription is not yet set.
  for (uint64_t I = 0; I < Layout.DescriptionUnits; I++) {
    Description.push_back(LoadOptionDescriptionUnit(Data.data(), I));
  }
  View.Description = Utf16ToUtf8(Description);
  if (Fault == LoadOptionFault::DescriptionUnterminated) {
    return Bad("Description: no terminating NUL within the " + std::to_string(Data.size()) + " bytes");
  }
  View.HaveDescription = true;
  if (Fault == LoadOptionFault::PathListPastEnd) {
    // The + 1 is the NUL. For 40 bytes of data and a description of 4 units, 40 - (6 + 5 * 2) = 24
    // bytes are left.
    size_t Left = Data.size() - (LoadOptionDescriptionOffset + (Layout.DescriptionUnits + 1) * 2);
    return Bad("FilePathListLength " + std::to_string(View.FilePathListLength) + " runs past the end of the data (" +
               std::to_string(Left) + " bytes after the description)");
  }
  if (Fault == LoadOptionFault::PathListEmpty) {
    return Bad("FilePathListLength is 0: the entry has no device path");
  }
  const uint8_t* List = Data.data() + Layout.FilePathListOffset;
  uint64_t Offset = 0;
  // The list may hold several paths one after another. Each is measured against the bytes left in
  // the list, so the walk cannot run into the optional data.
  while (Offset < View.FilePathListLength) {
    const EFI_DEVICE_PATH_PROTOCOL* Path = (const EFI_DEVICE_PATH_PROTOCOL*)(List + Offset);
    uint64_t PathSize = 0;
    PathReport Report = {};
    if (EFI_ERROR(DevicePathSize(Path, View.FilePathListLength - Offset, &PathSize, &Report))) {
      // The report counts from the start of this path, while the description is made against the
      // whole list. A fault at 8 in a path that starts at 40 is at 48.
      Report.Offset += Offset;
      return Bad("FilePathList " + DescribeBinaryFault(Report, List, View.FilePathListLength));
    }
    std::string Error;
    View.Paths.push_back(ViewOfPath(List + Offset, PathSize, Style, &Error));
    if (!Error.empty()) {
      return Bad("FilePathList " + Error);
    }
    Offset += PathSize;
  }
  View.OptionalData.assign(Data.begin() + Layout.OptionalDataOffset, Data.end());
  View.HaveOptionalData = !View.OptionalData.empty();
  View.OptionalDataIsText = OptionalDataAsText(View.OptionalData, &View.OptionalText);
  uint64_t FirstSize = 0;
  PathReport Report = {};
  // The guess is given the first path alone, so its size is measured again here; PathSize in the
  // loop was that of each path in turn.
  bool HaveFirst =
      !EFI_ERROR(DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)List, View.FilePathListLength, &FirstSize, &Report));
  // The text is passed only when the data passed as text; otherwise a null pointer says there is
  // none.
  View.OptionalGuess = GuessOptionalData(View.OptionalData, View.OptionalDataIsText ? &View.OptionalText : nullptr,
                                         HaveFirst ? List : nullptr, HaveFirst ? FirstSize : 0);
  return View;
}

LoadOptionView ReadBootEntryFile(const std::string& Path, const PathStyle& Style) {
  std::string FileName = std::filesystem::path(Path).filename().string();
  std::string Name;
  std::string Guid;
  size_t Kind;
  uint16_t Number;
  bool Upper;
  // The short name is used only for a file the firmware would read as a load option. Any other
  // file, such as a saved copy, goes by its whole file name but is decoded the same way.
  if (!SplitFileName(FileName, &Name, &Guid) || Guid != GlobalVariableGuidText ||
      !LoadOptionName(Name, &Kind, &Number, &Upper) || !Upper) {
    Name = FileName;
  }
  // Links are followed for a file named outright; the folder listing refuses them.
  VariableFile File = ReadVariableFile(Path, true);
  if (!File.Ok) {
    LoadOptionView View;
    View.Name = Name;
    View.Ok = false;
    View.Error = File.Error;
    return View;
  }
  return DecodeLoadOption(Name, File.Data, Style);
}

// Finds the entries by name first, reads the number variables, adds the numbers an order lists
// without a variable, sorts, and only then reads and decodes one entry at a time. Head is called
// once before the first entry, and Each once for every entry. The listing returned has no Entries:
// they went to Each.
BootListing ReadBootEntries(const std::string& Directory, bool All, const PathStyle& Style,
                            const std::function<void(const BootListing&)>& Head,
                            const std::function<void(const LoadOptionView&)>& Each) {
  BootListing Listing;
  // Read with readdir: efivarfs may hold thousands of variables, and the library's
  // directory iterator builds a path object for each.
  DIR* Handle = opendir(Directory.c_str());
  // When the folder cannot be opened neither callback runs, so the caller must look at
  // DirectoryError.
  if (Handle == nullptr) {
    Listing.Ok = false;
    Listing.DirectoryError = Directory + ": " + std::strerror(errno);
    return Listing;
  }
  const std::string Prefix = !Directory.empty() && Directory.back() == '/' ? Directory : Directory + "/";
  // Each entry found by its kind and number alone, a few bytes, since efivarfs may hold
  // tens of thousands: the file's name is made again from them, and kept only where
  // its GUID is spelled otherwise.
  struct Found {
    uint32_t Key;      // kind << 16 | number
    uint32_t Spelled;  // index in OtherSpellings, or NoSpelling
    bool Missing;      // an order lists the number, and there is no variable
    bool ListedRegular;
  };
  constexpr uint32_t NoSpelling = ~(uint32_t)0;
  std::vector<Found> Entries;
  std::vector<std::string> OtherSpellings;
  for (const dirent* Entry; (Entry = readdir(Handle)) != nullptr;) {
    std::string FileName = Entry->d_name;
    if (FileName == "." || FileName == "..") {
      continue;
    }
    std::string Name;
    std::string Guid;
    size_t Kind;
    uint16_t Number;
    bool Upper;
    // Kind 0 is Boot####, the first of LoadOptionPrefixes; the others count only with All.
    if (!SplitFileName(FileName, &Name, &Guid) || !LoadOptionName(Name, &Kind, &Number, &Upper) ||
        (Kind != 0 && !All)) {
      continue;
    }
    // The same name under another GUID is a different variable, not a boot entry.
    if (Guid != GlobalVariableGuidText) {
      continue;
    }
    // "Boot000a" is set aside with a reason that names Boot000A, the variable the firmware would
    // read.
    if (!Upper) {
      Listing.NotEntries.push_back(
          {FileName, "not a load option: its number must be four upper-case hex digits, and the firmware reads " +
                         std::string(LoadOptionPrefixes[Kind]) + Format("%04X", (unsigned)Number) +
                         ", another variable"});
      continue;
    }
    uint32_t Spelled = NoSpelling;
    // SplitFileName lowered its copy of the GUID, so the name as found is compared again. A file
    // with an upper-case GUID can be opened only by its own spelling, which is therefore kept.
    if (FileName.compare(Name.size() + 1, std::string::npos, GlobalVariableGuidText) != 0) {
      Spelled = (uint32_t)OtherSpellings.size();
      OtherSpellings.push_back(FileName);
    }
    // Driver0002 gets the key 1 << 16 | 2 = 65538. The file type readdir gave is passed on to the
    // read later.
    Entries.push_back({(uint32_t)(Kind << 16 | Number), Spelled, false, Entry->d_type == DT_REG});
  }
  closedir(Handle);
  // readdir promises no order, so these are sorted to make the listing the same each time.
  std::sort(Listing.NotEntries.begin(), Listing.NotEntries.end(),
            [](const NotAnEntry& A, const NotAnEntry& B) { return A.FileName < B.FileName; });

  ReadNumbers(Directory, "BootCurrent", false, &Listing.Current);
  ReadNumbers(Directory, "BootNext", false, &Listing.Next);
  ReadNumbers(Directory, "Timeout", false, &Listing.Timeout);
  ReadNumbers(Directory, "BootOrder", true, &Listing.Order);
  // Without All these two stay absent, with no numbers, so the search for missing entries below
  // passes over them.
  if (All) {
    ReadNumbers(Directory, "DriverOrder", true, &Listing.DriverOrder);
    ReadNumbers(Directory, "SysPrepOrder", true, &Listing.SysPrepOrder);
  }
  for (const NumberVariable* Numbers : {&Listing.Current, &Listing.Next, &Listing.Timeout, &Listing.Order,
                                        &Listing.DriverOrder, &Listing.SysPrepOrder}) {
    Listing.Ok = Listing.Ok && Numbers->Ok;
  }
  // A number in an order without its variable is an entry the firmware cannot load. The
  // numbers seen are marked, one bit per kind and number, so that an order of n numbers
  // costs n steps, not n times the entries.
  const std::pair<size_t, const NumberVariable*> Orders[] = {
      {0, &Listing.Order}, {1, &Listing.DriverOrder}, {2, &Listing.SysPrepOrder}};
  // Three kinds of 65536 numbers each, indexed by the same key as the entries.
  std::vector<bool> Seen(std::size(Orders) << 16);
  for (const Found& Entry : Entries) {
    // PlatformRecovery#### has kind 3 and no order variable, so its keys would lie past the end of
    // Seen.
    if ((Entry.Key >> 16) < std::size(Orders)) {
      Seen[Entry.Key] = true;
    }
  }
  for (const auto& KindAndOrder : Orders) {
    for (uint16_t Number : KindAndOrder.second->Values) {
      if (!Seen[KindAndOrder.first << 16 | Number]) {
        // Marked at once, so a number listed twice is reported once: the order 0001,0005,0005 with
        // only Boot0001 present adds a single missing Boot0005.
        Seen[KindAndOrder.first << 16 | Number] = true;
        Entries.push_back({(uint32_t)(KindAndOrder.first << 16 | Number), NoSpelling, true, false});
      }
    }
  }
  // In order of kind and number; two spellings of one name keep the order readdir gave.
  std::stable_sort(Entries.begin(), Entries.end(), [](const Found& A, const Found& B) { return A.Key < B.Key; });
  // Head sees the numbers, the misplaced names and an Ok that covers the numbers alone; the
  // entries have yet to be read, and their faults show only in the listing returned.
  Head(Listing);
  for (const Found& Entry : Entries) {
    size_t Kind = Entry.Key >> 16;
    uint16_t Number = (uint16_t)Entry.Key;
    std::string Name = LoadOptionPrefixes[Kind] + Hex4(Number);
    LoadOptionView View;
    // Kind is 0, 1 or 2 for a missing entry, since only those have an order to be listed in.
    if (Entry.Missing) {
      View.Name = Name;
      View.Ok = false;
      View.Missing = true;
      View.Error = std::string("listed in ") +
                   (Kind == 0   ? "BootOrder"
                    : Kind == 1 ? "DriverOrder"
                                : "SysPrepOrder") +
                   ", but there is no " + Name + " variable";
    } else {
      std::string Path =
          Prefix + (Entry.Spelled == NoSpelling ? Name + "-" + GlobalVariableGuidText : OtherSpellings[Entry.Spelled]);
      // The folder was closed before this read, so a variable deleted meanwhile ends up here as an
      // entry with an error, and the listing goes on.
      VariableFile File = ReadVariableFile(Path, false, Entry.ListedRegular);
      if (File.Ok) {
        View = DecodeLoadOption(Name, File.Data, Style);
      } else {
        View.Name = Name;
        View.Ok = false;
        View.Error = File.Error;
      }
    }
    // An order naming an entry that is gone is common and harmless: firmware skips it.
    Listing.Ok = Listing.Ok && (View.Ok || View.Missing);
    // The view is handed over and not kept, so memory does not grow with the number of entries.
    Each(View);
  }
  return Listing;
}

BootListing ReadBootEntries(const std::string& Directory, bool All, const PathStyle& Style) {
  std::vector<LoadOptionView> Entries;
  // Gathers the views through the callback and puts them in the listing afterwards, because
  // Listing itself is only assigned when the call returns.
  BootListing Listing = ReadBootEntries(
      Directory, All, Style, [](const BootListing&) {}, [&](const LoadOptionView& View) { Entries.push_back(View); });
  Listing.Entries = std::move(Entries);
  return Listing;
}

// One line with fields separated by tabs: name and description, attributes, paths joined by
// semicolons, then any optional data. An active entry starts "Boot0001* " and an inactive one
// "Boot0001  ", so the descriptions line up.
std::string EntryText(const LoadOptionView& Entry) {
  bool Active = Entry.HaveAttributes && (Entry.Attributes & LoadOptionActive) != 0;
  std::string Line =
      EscapeForTerminal(Entry.Name, true) + (Active ? "* " : "  ") + EscapeForTerminal(Entry.Description);
  // A failed entry ends after its error: paths decoded before the fault are not shown.
  if (!Entry.Ok) {
    return Line + (Entry.Missing ? "\tmissing: " : "\terror: ") + EscapeForTerminal(Entry.Error);
  }
  Line += "\t" + AttributeNames(Entry.Attributes) + "\t";
  for (size_t I = 0; I < Entry.Paths.size(); I++) {
    Line += (I == 0 ? "" : ";") + EscapeForTerminal(Entry.Paths[I].Text);
  }
  if (Entry.HaveOptionalData) {
    const DataGuess& Guess = Entry.OptionalGuess;
    // The decoded form is preferred, and hex stands in when the guess decoded nothing.
    Line += std::string("\t") + DataKindLabel(Guess.Kind) + ": " +
            (Guess.Decoded.empty() ? BytesToHex(Entry.OptionalData.data(), Entry.OptionalData.size())
                                   : EscapeForTerminal(Guess.Decoded));
  }
  return Line;
}

// The name is written first without condition, so each later member can begin with its own comma
// whatever fields follow. The text starts with Indent and ends without a newline, which
// ListingEntryJson and VariableJson both count on.
std::string EntryJson(const LoadOptionView& Entry, const std::string& Indent) {
  std::string In = Indent + "  ";
  std::string Out = Indent + "{\n" + In + "\"name\": " + JsonString(Entry.Name);
  if (Entry.HaveAttributes) {
    Out += ",\n" + In + "\"active\": " + ((Entry.Attributes & LoadOptionActive) ? "true" : "false");
    Out += ",\n" + In + "\"attributes\": " + std::to_string(Entry.Attributes);
    Out += ",\n" + In + "\"attributeNames\": [";
    std::vector<std::string> Names = AttributeList(Entry.Attributes);
    for (size_t I = 0; I < Names.size(); I++) {
      Out += (I == 0 ? "" : ", ") + JsonString(Names[I]);
    }
    Out += "]";
    Out += ",\n" + In + "\"category\": " + JsonString(CategoryName(Entry.Attributes));
    Out += ",\n" + In + "\"filePathListLength\": " + std::to_string(Entry.FilePathListLength);
  }
  if (Entry.HaveDescription) {
    Out += ",\n" + In + "\"description\": " + JsonString(Entry.Description);
  }
  if (Entry.Ok) {
    // The first path is given by itself and again as the first item of "devicePaths", which holds
    // them all.
    Out += ",\n" + In + "\"devicePath\": " + JsonString(Entry.Paths.empty() ? "" : Entry.Paths[0].Text);
    Out += ",\n" + In + "\"devicePathHex\": " + JsonString(Entry.Paths.empty() ? "" : Entry.Paths[0].Hex);
    Out += ",\n" + In + "\"devicePaths\": [";
    for (size_t I = 0; I < Entry.Paths.size(); I++) {
      Out += (I == 0 ? "" : ", ") + std::string("{\"text\": ") + JsonString(Entry.Paths[I].Text) +
             ", \"hex\": " + JsonString(Entry.Paths[I].Hex) + "}";
    }
    Out += "]";
    Out += ",\n" + In +
           "\"optionalDataHex\": " + JsonString(BytesToHex(Entry.OptionalData.data(), Entry.OptionalData.size()));
    Out += ",\n" + In + "\"optionalDataKind\": " + JsonString(DataKindWord(Entry.OptionalGuess.Kind));
    if (!Entry.OptionalGuess.Decoded.empty()) {
      Out += ",\n" + In + "\"optionalDataDecoded\": " + JsonString(Entry.OptionalGuess.Decoded);
    }
    if (Entry.OptionalDataIsText) {
      Out += ",\n" + In + "\"optionalDataText\": " + JsonString(Entry.OptionalText);
    }
  } else if (Entry.Missing) {
    // A missing entry gets a warning and not an error, in step with ReadBootEntries, which does
    // not let it clear the listing's Ok.
    Out += ",\n" + In + "\"missing\": true,\n" + In + "\"warning\": " + JsonString(Entry.Error);
  } else {
    Out += ",\n" + In + "\"error\": " + JsonString(Entry.Error);
  }
  return Out + "\n" + Indent + "}";
}

std::string ListingHeadText(const BootListing& Listing) {
  return NumberLine("BootCurrent", Listing.Current, false) + NumberLine("BootNext", Listing.Next, false) +
         NumberLine("Timeout", Listing.Timeout, true) + NumberLine("BootOrder", Listing.Order, false) +
         NumberLine("DriverOrder", Listing.DriverOrder, false) +
         NumberLine("SysPrepOrder", Listing.SysPrepOrder, false);
}

// The index is not needed for text; the parameter matches ListingEntryJson, where it decides the
// comma.
std::string ListingEntryText(const LoadOptionView& Entry, size_t) { return EntryText(Entry) + "\n"; }

std::string ListingTailText(const BootListing& Listing, size_t) {
  std::string Out;
  for (const NotAnEntry& Other : Listing.NotEntries) {
    Out += EscapeForTerminal(Other.FileName, true) + ": " + Other.Reason + "\n";
  }
  return Out;
}

// The whole text made from the same head, entry and tail pieces that can be written one by one as
// ReadBootEntries reports them.
std::string ListingText(const BootListing& Listing) {
  std::string Out = ListingHeadText(Listing);
  for (size_t I = 0; I < Listing.Entries.size(); I++) {
    Out += ListingEntryText(Listing.Entries[I], I);
  }
  return Out + ListingTailText(Listing, Listing.Entries.size());
}

// Leaves the object and its "entries" array open: the entries and then ListingTailJson must follow
// to make valid JSON.
std::string ListingHeadJson(const BootListing& Listing) {
  return "{\n  \"schema\": 1,\n  \"command\": \"boot\",\n" + NumberJson("bootCurrent", Listing.Current, false, false) +
         NumberJson("bootNext", Listing.Next, false, false) + NumberJson("timeout", Listing.Timeout, false, true) +
         NumberJson("bootOrder", Listing.Order, true, false) +
         NumberJson("driverOrder", Listing.DriverOrder, true, false) +
         NumberJson("sysPrepOrder", Listing.SysPrepOrder, true, false) + "  \"entries\": [";
}

// The comma is put before an entry rather than after it, because when an entry is written it is
// not known whether another follows.
std::string ListingEntryJson(const LoadOptionView& Entry, size_t Index) {
  return (Index == 0 ? "\n" : ",\n") + EntryJson(Entry, "    ");
}

// EntryCount must be the number of entries really written: with 0 the bracket closes on the same
// line as it opened, and otherwise on a line of its own.
std::string ListingTailJson(const BootListing& Listing, size_t EntryCount) {
  std::string Out = EntryCount == 0 ? "],\n" : "\n  ],\n";
  Out += "  \"notEntries\": [";
  for (size_t I = 0; I < Listing.NotEntries.size(); I++) {
    Out += std::string(I == 0 ? "\n" : ",\n") + "    {\"file\": " + JsonString(Listing.NotEntries[I].FileName) +
           ", \"reason\": " + JsonString(Listing.NotEntries[I].Reason) + "}";
  }
  Out += Listing.NotEntries.empty() ? "]\n" : "\n  ]\n";
  return Out + "}\n";
}

std::string ListingJson(const BootListing& Listing) {
  std::string Out = ListingHeadJson(Listing);
  for (size_t I = 0; I < Listing.Entries.size(); I++) {
    Out += ListingEntryJson(Listing.Entries[I], I);
  }
  return Out + ListingTailJson(Listing, Listing.Entries.size());
}

namespace {

const char* const DevicePathVariables[] = {"ConIn", "ConOut", "ErrOut", "ConInDev", "ConOutDev", "ErrOutDev"};
const char* const NumberVariables[] = {"BootCurrent", "BootNext", "Timeout"};
const char* const NumberListVariables[] = {"BootOrder", "DriverOrder", "SysPrepOrder"};

// Taking the array by reference lets the compiler find N, so the lists above can grow without a
// count to keep up.
template <size_t N>
bool IsOneOf(const std::string& Name, const char* const (&Names)[N]) {
  return std::find(std::begin(Names), std::end(Names), Name) != std::end(Names);
}

const char* KindName(VariableKind Kind) {
  switch (Kind) {
    case VariableKind::LoadOption:
      return "load-option";
    case VariableKind::DevicePath:
      return "device-path";
    case VariableKind::Number:
      return "number";
    case VariableKind::NumberList:
      return "number-list";
    default:
      return "unknown";
  }
}

}  // namespace

// Load options are tried first, and only with upper-case digits: "Boot000a" falls through to
// FromName, which here means that the name tells no kind. The names in the lists must match
// exactly, case included.
VariableKind VariableKindOfName(const std::string& Name) {
  size_t OptionKind;
  uint16_t Number;
  bool Upper = false;
  return LoadOptionName(Name, &OptionKind, &Number, &Upper) && Upper ? VariableKind::LoadOption
         : IsOneOf(Name, DevicePathVariables)                        ? VariableKind::DevicePath
         : IsOneOf(Name, NumberVariables)                            ? VariableKind::Number
         : IsOneOf(Name, NumberListVariables)                        ? VariableKind::NumberList
                                                                     : VariableKind::FromName;
}

VariableView ReadVariable(const std::string& NameOrPath, const std::string& Directory, VariableKind Kind,
                          const PathStyle& Style) {
  VariableView View;
  std::string Path;
  std::string FileName;
  // A slash makes it a path, used as given. Otherwise it is a variable's name in Directory, with
  // the global GUID added unless it already ends in one: "Timeout" and "Timeout-GUID" both work.
  if (NameOrPath.find('/') != std::string::npos) {
    Path = NameOrPath;
    FileName = std::filesystem::path(Path).filename().string();
  } else {
    std::string Name;
    std::string Guid;
    FileName = SplitFileName(NameOrPath, &Name, &Guid) ? NameOrPath : NameOrPath + "-" + GlobalVariableGuidText;
    Path = Directory + "/" + FileName;
  }
  std::string Guid;
  // The GUID is split off but not compared, so the kind follows from the name whatever the GUID.
  if (!SplitFileName(FileName, &View.Name, &Guid)) {
    View.Name = FileName;
  }
  if (Kind == VariableKind::FromName) {
    Kind = VariableKindOfName(View.Name);
  }
  View.Kind = Kind;
  // Decided before the file is touched, so an unknown name is reported even when there is no such
  // file.
  if (Kind == VariableKind::FromName) {
    View.Error = View.Name +
                 ": not a variable whose kind its name tells (Boot####, Driver####, SysPrep####, "
                 "PlatformRecovery####, ConIn, ConOut, ErrOut, ConInDev, ConOutDev, ErrOutDev, BootCurrent, "
                 "BootNext, Timeout, BootOrder, DriverOrder, SysPrepOrder); give --as KIND";
    return View;
  }
  VariableFile File = ReadVariableFile(Path, true);
  if (!File.Ok) {
    View.Error = File.Error;
    return View;
  }
  return DecodeVariable(View.Name, Kind, File.Attributes, File.Data, Style);
}

// Decodes data already separated from its attribute word, according to Kind alone; the name is
// only carried along.
VariableView DecodeVariable(const std::string& Name, VariableKind Kind, uint32_t Attributes,
                            const std::vector<uint8_t>& Data, const PathStyle& Style) {
  VariableView View;
  View.Name = Name;
  View.Kind = Kind;
  View.VariableAttributes = Attributes;
  switch (Kind) {
    case VariableKind::LoadOption:
      View.Option = DecodeLoadOption(View.Name, Data, Style);
      View.Ok = View.Option.Ok;
      View.Error = View.Option.Error;
      break;
    case VariableKind::DevicePath: {
      uint64_t Size = 0;
      PathReport Report = {};
      if (EFI_ERROR(DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)Data.data(), Data.size(), &Size, &Report))) {
        View.Error = DescribeBinaryFault(Report, Data.data(), Data.size());
        break;
      }
      // The variable must be one path and nothing more. A path of 30 bytes in 34 bytes of data
      // gives "offset 30: 4 bytes after the end node".
      if (Size != Data.size()) {
        View.Error = Format("offset %llu: %llu bytes after the end node", (unsigned long long)Size,
                            (unsigned long long)(Data.size() - Size));
        break;
      }
      View.Paths.push_back(ViewOfPath(Data.data(), Size, Style, &View.Error));
      // ViewOfPath leaves the error empty when the text was made, so the error decides Ok. The
      // view is in Paths either way, with its hex.
      View.Ok = View.Error.empty();
      break;
    }
    // Numbers and lists share this branch; a kind that is not a list is read as a single number of
    // exactly 2 bytes.
    default: {
      bool List = Kind == VariableKind::NumberList;
      View.Numbers.Present = true;
      if (List ? Data.size() % 2 != 0 : Data.size() != 2) {
        View.Error = std::to_string(Data.size()) +
                     (List ? " bytes of data, an odd count for 2-byte numbers" : " bytes of data, the number takes 2");
        break;
      }
      for (size_t I = 0; I < Data.size(); I += 2) {
        View.Numbers.Values.push_back(ReadU16(&Data[I]));
      }
      View.Ok = true;
      break;
    }
  }
  return View;
}

std::string VariableText(const VariableView& View) {
  // A view that failed holds what could be read, perhaps nothing: its error says why.
  std::string Failed = View.Ok ? "" : "error: " + EscapeForTerminal(View.Error);
  switch (View.Kind) {
    case VariableKind::LoadOption:
      // EntryText writes the option's own error, so Failed is not used here.
      return EntryText(View.Option) + "\n";
    case VariableKind::DevicePath:
      return (View.Paths.empty() ? Failed : EscapeForTerminal(View.Paths[0].Text)) + "\n";
    case VariableKind::Number:
      // Values is empty when the data had the wrong size, and must be tested before Values[0] is
      // read.
      if (View.Numbers.Values.empty()) {
        return Failed + "\n";
      }
      return (View.Name == "Timeout" ? TimeoutText(View.Numbers.Values[0]) : Hex4(View.Numbers.Values[0])) + "\n";
    default:
      // Ok decides here and not an empty list: an order with no numbers is valid and prints an
      // empty line.
      return (View.Ok ? NumberListText(View.Numbers) : Failed) + "\n";
  }
}

std::string VariableJson(const VariableView& View) {
  std::string Out = "{\n  \"schema\": 1,\n  \"command\": \"var\",\n  \"name\": " + JsonString(View.Name) +
                    ",\n  \"kind\": " + JsonString(KindName(View.Kind)) +
                    ",\n  \"variableAttributes\": " + std::to_string(View.VariableAttributes);
  switch (View.Kind) {
    case VariableKind::LoadOption:
      // EntryJson begins with its two-space indent; substr(2) drops it so that the brace stands
      // right after the key.
      Out += ",\n  \"loadOption\": " + EntryJson(View.Option, "  ").substr(2);
      break;
    case VariableKind::DevicePath:
      if (!View.Paths.empty()) {
        Out += ",\n  \"devicePath\": " + JsonString(View.Paths[0].Text) +
               ",\n  \"devicePathHex\": " + JsonString(View.Paths[0].Hex);
      }
      break;
    case VariableKind::Number:
      if (!View.Numbers.Values.empty()) {
        Out += ",\n  \"value\": " + (View.Name == "Timeout" ? std::to_string(View.Numbers.Values[0])
                                                            : JsonString(Hex4(View.Numbers.Values[0])));
      }
      break;
    default:
      // The array is written even after a failure, then empty, and the error follows it.
      Out += ",\n  \"values\": [";
      for (size_t I = 0; I < View.Numbers.Values.size(); I++) {
        Out += (I == 0 ? "" : ", ") + JsonString(Hex4(View.Numbers.Values[I]));
      }
      Out += "]";
      break;
  }
  // A load option carries its error inside its own object, so it is not repeated at this level.
  if (!View.Ok && View.Kind != VariableKind::LoadOption) {
    Out += ",\n  \"error\": " + JsonString(View.Error);
  }
  return Out + "\n}\n";
}
