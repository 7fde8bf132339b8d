// The variable store as a whole: every variable of a folder with its size, the space
// the kernel reports for efivarfs, the crash dumps that fill it, and what a failed
// write's error code means for the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A write failure's own exit statuses, one per cause a user can act on.
constexpr int ExitStoreFull = 3;        // ENOSPC
constexpr int ExitReadOnly = 4;         // EROFS
constexpr int ExitNotAllowed = 5;       // EPERM, EACCES
constexpr int ExitFirmwareRefused = 6;  // EINVAL

struct StoredVariable {
  std::string File;  // NAME-GUID
  std::string Name;
  std::string Guid;  // "" when the file's name ends in no GUID
  bool HaveAttributes = false;
  uint32_t Attributes = 0;
  uint64_t Size = 0;  // of the data, without the attribute word
  std::string DataHex;
  bool CrashDump = false;
  std::string Error;  // a variable's file that could not be read, or is cut short
  std::string Note;   // a file that is no variable
};

// The free and total space, where the kernel reports them.
struct StoreSpace {
  bool Known = false;
  uint64_t Total = 0;
  uint64_t Free = 0;    // what the firmware reports
  uint64_t Usable = 0;  // what the kernel lets a write take (it may keep some back)
  std::string Why;      // when not known: why not
};

struct StoreListing {
  bool Ok = false;
  std::string Error;  // the folder could not be read
  bool Efivarfs = false;
  std::vector<StoredVariable> Variables;  // by file name
  uint64_t TotalSize = 0;
  StoreSpace Space;
};

// Store: how to name the store when it is no folder of its own ("" for Directory).
StoreSpace SpaceOf(const std::string& Directory, const std::string& Store = "");
StoreListing ListStore(const std::string& Directory, const std::string& Store = "");

// pstore's crash dumps in the store: dump-type0-..., dump-type1-...
bool IsCrashDumpName(const std::string& Name);

// A name that ends in -GUID, as a variable's file is named.
bool HasGuidSuffix(const std::string& FileName);

std::string StoreAttributeWords(uint32_t Attributes);  // "NV,BS,RT"
std::string StoreListingText(const StoreListing& Listing);
std::string StoreListingJson(const StoreListing& Listing, const std::string& Folder);

// The line that says what a failed write's error means and what to do, "" for a code
// with no advice of its own; and its exit status (1 for the others).
std::string WriteFailureAdvice(int Code, const std::string& Directory, bool Efivarfs);
int WriteFailureExit(int Code);
// What fills the store: its variables' count and data, the free space where known, and
// the crash dumps with the command that deletes them, or else the largest variables.
std::string WhatTakesTheSpace(const std::string& Directory);

// The dry run's line on space: the bytes the changes add (names and data of the
// variables written, less those deleted or replaced), and whether what they write
// fits the free space, where it is known.
std::string SpaceLine(int64_t Added, uint64_t Written, const StoreSpace& Space);
// A variable's bytes in the store as counted above: its name as UTF-16 with its NUL,
// and its data.
uint64_t StoredBytes(const std::string& Name, uint64_t DataSize);
