// Boot entries found by the target they mean rather than by their bytes: by label,
// loader, partition or a whole path, as boot find lists them and add --if-absent and
// --replace look for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/boot/BootEntries.h"
#include "tools/boot/BootWrite.h"
#include "tools/reader/PathMatch.h"

// What is asked for; each part given must hold.
struct FindQuery {
  EntryKind Kind = EntryKind::Boot;
  bool HaveLabel = false;
  std::string Label;  // the description, exactly
  bool HaveLoader = false;
  std::u16string Loader;  // the file path, compared as FAT compares names
  bool HavePartition = false;
  HardDriveTarget Partition;
  bool HavePath = false;
  std::vector<uint8_t> Path;  // a path that means the same target as the entry's first
};

struct FoundEntry {
  LoadOptionView Entry;
  PathMatch Match = PathMatch::Different;  // of the path asked for, when one was
};

struct FindResult {
  bool Ok = false;
  std::string Error;
  std::vector<FoundEntry> Found;  // in the order the listing gives the entries
};

FindResult FindEntries(const std::string& Directory, const FindQuery& Query);

// "same bytes", "same canonical path", "short form"
const char* MatchWords(PathMatch Match);
// The same as one JSON word: "equal", "canonical", "short-form".
const char* MatchJsonWord(PathMatch Match);

// A device path given as text (--path), read strictly; false with the error.
bool PathFromOption(const std::string& Text, std::vector<uint8_t>* Path, std::string* Error);
