// Entries changed in place and copied: boot set changes only the fields given and
// keeps the number, the attribute bits not named and the place in the order; boot
// copy makes a new entry from an existing one, with nodes appended to its path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/boot/BootWrite.h"

struct SetRequest {
  EntryKind Kind = EntryKind::Boot;
  uint16_t Number = 0;
  bool HaveLabel = false;
  std::string Label;
  bool HaveLoader = false;
  std::u16string Loader;  // as LoaderPath gives it: the first path's file nodes
  bool HavePath = false;
  std::vector<uint8_t> Path;  // the first path, whole
  bool HaveData = false;
  std::vector<uint8_t> OptionalData;
  bool HaveActive = false;
  bool Active = false;
};

BootPlan PlanSet(const std::string& Directory, const SetRequest& Request);

struct CopyRequest {
  EntryKind Kind = EntryKind::Boot;
  uint16_t Number = 0;  // the entry copied
  bool HaveLabel = false;
  std::string Label;
  std::vector<uint8_t> Append;  // nodes for the end of the first path (an end node after them)
  bool HaveNewNumber = false;
  uint16_t NewNumber = 0;
  bool Last = false;
};

BootPlan PlanCopy(const std::string& Directory, const CopyRequest& Request);

// The first path of a FilePathList with Path (a path with its end node) in its place,
// the other paths kept; false when the list does not start with a well-formed path.
bool ReplaceFirstPath(const std::vector<uint8_t>& List, const std::vector<uint8_t>& Path, std::vector<uint8_t>* Out);
// The file-path nodes at the end of the first path's first instance replaced by one
// node for Loader, the rest kept; false without a well-formed first path.
bool ReplaceLoader(const std::vector<uint8_t>& List, const std::u16string& Loader, std::vector<uint8_t>* Out,
                   std::string* Error);
// The nodes of Nodes (a path with its end node) added at the end of the list's first
// path's first instance; false when either is not well formed.
bool AppendToFirstPath(const std::vector<uint8_t>& List, const std::vector<uint8_t>& Nodes, std::vector<uint8_t>* Out);

// The nodes of Path (a path with its end node) before its first HD node: the hardware
// prefix the firmware gave the disk. False with the error when there is no HD node or
// nothing before it.
bool HardwarePrefix(const std::vector<uint8_t>& Path, std::vector<uint8_t>* Prefix, std::string* Error);

// The first path of entry Which ("current" for BootCurrent's entry, or a boot number)
// in the folder; false with the error. Name is the entry's name.
bool EntryFirstPath(const std::string& Directory, const std::string& Which, std::string* Name,
                    std::vector<uint8_t>* Path, std::string* Error, bool* UsageError);
