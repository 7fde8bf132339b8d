// Full snapshots of the boot variables and what changed since one: boot backup takes
// every entry, order, BootNext and Timeout into a fresh folder marked as whole; boot
// diff compares the variables with it; boot restore puts it back, and --missing adds
// back only the entries that are gone, each in its old place in its order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/boot/BootWrite.h"

// The boot variables a snapshot holds, by name, each the whole file (attribute word,
// then data).
using BootVariables = std::map<std::string, std::vector<uint8_t>>;

// Boot####, Driver####, SysPrep####, their orders, BootNext and Timeout.
bool IsSnapshotName(const std::string& Name);

// The folder's boot variables; false with the error.
bool ReadBootVariables(const std::string& Directory, BootVariables* Variables, std::string* Error);

// A fresh folder as the commands' backups are made (Settings' Backup, Home and
// StateHome), every boot variable copied into it and the marker written last; false
// with the error, the folder then removed.
bool TakeSnapshot(const std::string& Directory, const ApplySettings& Settings, std::string* Folder, size_t* Count,
                  std::string* Error);

// A snapshot's variables; false with the error, which for a command's own backup
// says that it holds only what that command changed.
bool ReadSnapshot(const std::string& Folder, BootVariables* Variables, std::string* Error);

struct EntryChange {
  std::string Name;
  std::string Description;          // now, or as it was when removed
  std::vector<std::string> Fields;  // changed: "attributes", "description", ...
};

struct OrderChange {
  std::string Name;  // BootOrder, BootNext, Timeout...
  bool Before = false;
  std::vector<uint16_t> BeforeValues;
  bool After = false;
  std::vector<uint16_t> AfterValues;
};

struct SnapshotDiff {
  std::vector<EntryChange> Added;
  std::vector<EntryChange> Removed;
  std::vector<EntryChange> Changed;
  std::vector<OrderChange> Orders;
  bool Empty() const { return Added.empty() && Removed.empty() && Changed.empty() && Orders.empty(); }
};

SnapshotDiff DiffSnapshot(const BootVariables& Before, const BootVariables& After);
std::string DiffText(const SnapshotDiff& Diff, const std::string& Folder);
std::string DiffJson(const SnapshotDiff& Diff, const std::string& Folder);

// A backup folder put back (PlanRestore). A whole snapshot also brings back the absence
// of each order, BootNext and Timeout that it does not hold: the folder's are deleted.
// Entries it does not hold are kept, and a note names them.
BootPlan PlanRestoreFolder(const std::string& Directory, const std::string& Folder);

// The entries of the snapshot that the folder no longer has written back, and each
// put back into its order after the entry it followed there.
BootPlan PlanRestoreMissing(const std::string& Directory, const std::string& Folder);
