// Boot entries found by what they mean.
#include "tools/boot/BootFind.h"

#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

namespace {

const char* PrefixOfKind(EntryKind Kind) {
  return Kind == EntryKind::Boot ? "Boot" : Kind == EntryKind::Driver ? "Driver" : "SysPrep";
}

// The HD node a partition gives, as HardDriveFilePath writes it.
std::vector<uint8_t> DriveNode(const HardDriveTarget& Target) {
  // HardDriveFilePath builds a whole path and wants a loader too, so "\X" fills that place. An
  // empty result means failure, and FindEntries turns it into its error.
  std::vector<uint8_t> Path;
  std::string Error;
  if (!HardDriveFilePath(Target, u"\\X", &Path, &Error)) {
    return {};
  }
  // The HD node comes first in what HardDriveFilePath writes, so cutting to its size drops the
  // file-path node and the end node behind it.
  Path.resize(sizeof(HardDriveNode));
  return Path;
}

}  // namespace

FindResult FindEntries(const std::string& Directory, const FindQuery& Query) {
  FindResult Result;
  BootListing Listing = ReadBootEntries(Directory, Query.Kind != EntryKind::Boot);
  if (!Listing.DirectoryError.empty()) {
    Result.Error = Listing.DirectoryError;
    return Result;
  }
  std::vector<uint8_t> Drive;
  if (Query.HavePartition) {
    Drive = DriveNode(Query.Partition);
    if (Drive.empty()) {
      Result.Error = "no memory for the partition's HD node";
      return Result;
    }
  }
  std::u16string Loader = Query.HaveLoader ? FoldFileName(Query.Loader) : u"";
  std::string Prefix = PrefixOfKind(Query.Kind);
  // Set before the loop: a search that matches no entry still succeeds, with Found empty.
  Result.Ok = true;
  for (const LoadOptionView& Entry : Listing.Entries) {
    // A number of another kind, a missing or unreadable entry: nothing to match.
    if (!Entry.Ok || Entry.Name.size() != Prefix.size() + 4 || Entry.Name.compare(0, Prefix.size(), Prefix) != 0 ||
        Entry.Paths.empty()) {
      continue;
    }
    // Only the entry's first path is compared. The tests below must all hold, and the first that
    // fails drops the entry.
    std::vector<uint8_t> Path;
    std::string Error;
    if (!HexToBytes(Entry.Paths[0].Hex, &Path, &Error)) {
      continue;
    }
    FoundEntry Found;
    Found.Entry = Entry;
    if (Query.HaveLabel && Entry.Description != Query.Label) {
      continue;
    }
    // Without a path in the query Match keeps its default, Different, which then says nothing
    // about the entry: read it only when HavePath was set.
    if (Query.HavePath) {
      Found.Match = MatchPaths(Path, Query.Path);
      if (Found.Match == PathMatch::Different) {
        continue;
      }
    }
    if (Query.HavePartition && !PathHoldsPartition(Path, Drive.data(), Drive.size())) {
      continue;
    }
    // Loader was folded once before the loop, so this is a plain comparison of two names.
    if (Query.HaveLoader && PathFileName(Path) != Loader) {
      continue;
    }
    Result.Found.push_back(Found);
  }
  return Result;
}

const char* MatchWords(PathMatch Match) {
  switch (Match) {
    case PathMatch::Equal:
      return "same bytes";
    case PathMatch::Canonical:
      return "same canonical path";
    case PathMatch::ShortForm:
      return "short form";
    case PathMatch::Different:
      break;
  }
  return "different";
}

const char* MatchJsonWord(PathMatch Match) {
  switch (Match) {
    case PathMatch::Equal:
      return "equal";
    case PathMatch::Canonical:
      return "canonical";
    case PathMatch::ShortForm:
      return "short-form";
    case PathMatch::Different:
      break;
  }
  return "different";
}

// The text goes to UTF-16 first and then through the path reader. Bad is the byte offset at which
// the UTF-8 breaks, for the message. *Path is written only once both stages have succeeded.
bool PathFromOption(const std::string& Text, std::vector<uint8_t>* Path, std::string* Error) {
  std::u16string Wide;
  size_t Bad = 0;
  if (!Utf8ToUtf16(Text, &Wide, &Bad)) {
    *Error = "--path: byte " + std::to_string(Bad) + " is not valid UTF-8";
    return false;
  }
  TextReading Read = ReadPathText(std::move(Wide), TextOptions());
  if (!Read.Ok) {
    *Error = "--path: " + Read.Error;
    return false;
  }
  *Path = std::move(Read.Bytes);
  return true;
}
