// The boot variables as Linux shows them in efivarfs: the variable files, the load
// option layout, the boot numbers, device-path variables, and listings in text and JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "loadoption/LoadOption.h"
#include "tools/boot/OptionalData.h"

// The EFI global variable GUID as efivarfs spells it in file names.
extern const char GlobalVariableGuidText[];

// Firmware variables are small; a bigger file is not one.
constexpr size_t MaxVariableSize = 16 << 20;

// An efivarfs file: the 4-byte variable attribute word, then the data. Only a regular
// file is read, opened without blocking; a symbolic link is followed only when the
// file was named by the user.
struct VariableFile {
  bool Ok = false;
  std::string Error;
  uint32_t Attributes = 0;
  std::vector<uint8_t> Data;
};
// The values of a boot-number variable's data: one 2-byte number (List false) or a list
// of them; false with what is wrong.
bool DecodeNumbers(const uint8_t* Data, size_t Size, bool List, std::vector<uint16_t>* Values, std::string* Error);

VariableFile ReadVariableFile(const std::string& Path, bool FollowLinks, bool ListedRegular = false);

// How device paths are printed in the listings.
struct PathStyle {
  bool DisplayOnly = false;
  bool AllowShortcuts = true;
};

struct PathView {
  std::string Text;
  std::string Hex;
};

struct LoadOptionView {
  std::string Name;  // "Boot0001", or the file's name
  bool Ok = true;
  std::string Error;     // what is wrong, when not Ok
  bool Missing = false;  // named by an order but not there: Error says so, and the listing is still Ok
  bool HaveAttributes = false;
  uint32_t Attributes = 0;
  uint16_t FilePathListLength = 0;
  bool HaveDescription = false;
  std::string Description;
  std::vector<PathView> Paths;  // the path list, one per device path
  bool HaveOptionalData = false;
  std::vector<uint8_t> OptionalData;
  bool OptionalDataIsText = false;
  std::string OptionalText;
  DataGuess OptionalGuess;  // what the data holds, guessed from its form
};

// Decodes a load option: attributes, FilePathListLength, UTF-16 description, path
// list, optional data. What is bad is reported in the view, never thrown.
LoadOptionView DecodeLoadOption(const std::string& Name, const std::vector<uint8_t>& Data,
                                const PathStyle& Style = PathStyle());

// The load option attribute bits in words: "active, force-reconnect, hidden, category app".
std::string AttributeNames(uint32_t Attributes);

// A variable of 16-bit numbers: BootCurrent, BootNext and Timeout hold one, BootOrder,
// DriverOrder and SysPrepOrder a list.
struct NumberVariable {
  bool Present = false;
  bool Ok = true;
  std::string Error;
  std::vector<uint16_t> Values;
};

// A file named like a load option that is not one, and why.
struct NotAnEntry {
  std::string FileName;
  std::string Reason;
};

struct BootListing {
  bool Ok = true;  // false when any part was bad
  std::string DirectoryError;
  NumberVariable Current;
  NumberVariable Next;
  NumberVariable Timeout;
  NumberVariable Order;
  NumberVariable DriverOrder;           // with All
  NumberVariable SysPrepOrder;          // with All
  std::vector<LoadOptionView> Entries;  // Boot####, then with All Driver####, SysPrep#### and
                                        // PlatformRecovery####, each kind by number
  std::vector<NotAnEntry> NotEntries;
};

BootListing ReadBootEntries(const std::string& Directory, bool All = false, const PathStyle& Style = PathStyle());
// The listing read entry by entry, each entry given to Each as it is decoded and then
// let go: Head is given the listing before the first entry, with the number variables and
// the files that are not entries. The listing returned holds no entries; its Ok covers them.
BootListing ReadBootEntries(const std::string& Directory, bool All, const PathStyle& Style,
                            const std::function<void(const BootListing&)>& Head,
                            const std::function<void(const LoadOptionView&)>& Each);
LoadOptionView ReadBootEntryFile(const std::string& Path, const PathStyle& Style = PathStyle());

std::string EntryText(const LoadOptionView& Entry);
std::string EntryJson(const LoadOptionView& Entry, const std::string& Indent);
std::string ListingText(const BootListing& Listing);
std::string ListingJson(const BootListing& Listing);
// The listings in parts, for a listing written as it is read: the head, each entry by
// its place, and the tail after EntryCount entries.
std::string ListingHeadText(const BootListing& Listing);
std::string ListingEntryText(const LoadOptionView& Entry, size_t Index);
std::string ListingTailText(const BootListing& Listing, size_t EntryCount);
std::string ListingHeadJson(const BootListing& Listing);
std::string ListingEntryJson(const LoadOptionView& Entry, size_t Index);
std::string ListingTailJson(const BootListing& Listing, size_t EntryCount);

// Any one variable, decoded by the kind its name says (or the one given).
enum class VariableKind { FromName, LoadOption, DevicePath, Number, NumberList };

struct VariableView {
  std::string Name;  // the variable's name, without its GUID
  VariableKind Kind = VariableKind::FromName;
  bool Ok = false;
  std::string Error;
  uint32_t VariableAttributes = 0;
  LoadOptionView Option;        // LoadOption
  std::vector<PathView> Paths;  // DevicePath: one per instance
  NumberVariable Numbers;       // Number, NumberList
};

// Reads NAME from the directory (the global GUID unless NAME carries one), or the
// file at a path that holds a '/'.
VariableView ReadVariable(const std::string& NameOrPath, const std::string& Directory, VariableKind Kind,
                          const PathStyle& Style);
// The variable's data decoded as Kind, which the name has told (not FromName).
VariableView DecodeVariable(const std::string& Name, VariableKind Kind, uint32_t Attributes,
                            const std::vector<uint8_t>& Data, const PathStyle& Style = PathStyle());
// The kind a variable's name tells, or FromName when it tells none.
VariableKind VariableKindOfName(const std::string& Name);
// The decoded variable; a view that failed shows what it holds and its error.
std::string VariableText(const VariableView& View);
std::string VariableJson(const VariableView& View);

// A string for JSON: quoted, escaped, and valid UTF-8 whatever bytes it held.
std::string JsonString(const std::string& Text);
