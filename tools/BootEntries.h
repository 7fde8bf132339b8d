// Boot entries as Linux shows them in efivarfs: the variable files, the load option
// layout, and the listing in text and JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The EFI global variable GUID as efivarfs spells it in file names.
extern const char GlobalVariableGuidText[];

// Reads a whole variable file (its directory size may be stale): the 4-byte
// attribute word, then the data. False with a message.
bool ReadVariableFile(const std::string& Path, uint32_t* Attributes, std::vector<uint8_t>* Data,
                      std::string* Error);

struct LoadOptionView {
  std::string Name;  // "Boot0001", or the file's name
  bool Ok = true;
  std::string Error;  // what is wrong, when not Ok
  bool HaveAttributes = false;
  uint32_t Attributes = 0;
  uint16_t FilePathListLength = 0;
  bool HaveDescription = false;
  std::string Description;
  std::vector<std::string> Paths;  // the path list, one text per device path
  bool HaveOptionalData = false;
  std::vector<uint8_t> OptionalData;
  bool OptionalDataIsText = false;
  std::string OptionalText;
};

// Decodes a load option: attributes, FilePathListLength, UTF-16 description,
// path list, optional data. What is bad is reported in the view, never thrown.
LoadOptionView DecodeLoadOption(const std::string& Name, const std::vector<uint8_t>& Data);

struct BootListing {
  bool Ok = true;  // false when any part was bad
  std::string DirectoryError;
  bool HaveCurrent = false;
  uint16_t Current = 0;
  std::string CurrentError;
  bool HaveOrder = false;
  std::vector<uint16_t> Order;
  std::string OrderError;
  std::vector<LoadOptionView> Entries;  // by number
};

BootListing ReadBootEntries(const std::string& Directory);
LoadOptionView ReadBootEntryFile(const std::string& Path);

std::string EntryText(const LoadOptionView& Entry);
std::string EntryJson(const LoadOptionView& Entry, const std::string& Indent);
std::string ListingText(const BootListing& Listing);
std::string ListingJson(const BootListing& Listing);
