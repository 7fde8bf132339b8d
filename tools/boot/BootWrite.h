// Changing the boot variables of an efivarfs folder: load options built for a
// partition and a loader, BootOrder, BootNext and Timeout, each change backed up
// before it is made, written in an order that never leaves an order naming a
// missing entry, and put back from a backup.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Non-volatile, boot-service and run-time access: the attribute word of a new variable.
constexpr uint32_t NewVariableAttributes = 0x7;

// A boot number as the commands take it: one to four hex digits, or Boot####.
bool ParseBootNumber(const std::string& Text, uint16_t* Number);
std::string BootName(uint16_t Number);

// The partition an HD node names.
struct HardDriveTarget {
  bool Gpt = true;
  uint32_t Number = 0;
  uint64_t Start = 0;
  uint64_t Size = 0;
  uint8_t Signature[16] = {};  // the partition's GUID as the table holds it, or the MBR's 4 bytes
};

// The loader's path on the partition, as a file-path node holds it: it starts with
// '\', and no component is empty, "." or "..". A '/' is refused rather than taken for
// a '\', so that what is written is what was typed.
bool LoaderPath(const std::string& Loader, std::u16string* Path, std::string* Error);

// HD(...), the loader's file-path node (a path LoaderPath took), the end node; false
// with a message when there is no memory for them.
bool HardDriveFilePath(const HardDriveTarget& Target, const std::u16string& Loader, std::vector<uint8_t>* Path,
                       std::string* Error);

// The label as a load option's description: valid UTF-8 without control characters;
// false with a message.
bool LabelText(const std::string& Label, std::u16string* Description, std::string* Error);

// A load option: Attributes, FilePathListLength, the label as NUL-terminated UTF-16,
// the path list, the optional data. The label must be valid UTF-8 without control
// characters; false with a message.
bool BuildLoadOption(uint32_t Attributes, const std::string& Label, const std::vector<uint8_t>& Paths,
                     const std::vector<uint8_t>& OptionalData, std::vector<uint8_t>* Option, std::string* Error);

// Text as optional data: UTF-16LE with a terminating NUL, as a kernel command line is.
bool OptionalDataFromText(const std::string& Text, std::vector<uint8_t>* Data, std::string* Error);

// One variable to write or delete. A written variable keeps the attribute word it has,
// or gets NewVariableAttributes when it is new, unless Attributes is given.
struct VariableChange {
  std::string Name;  // "Boot0001", "BootOrder": the global variable GUID is added; or NAME-GUID
  bool Delete = false;
  bool HaveAttributes = false;
  uint32_t Attributes = 0;
  std::vector<uint8_t> Data;  // without the attribute word
};

// A variable as a plan read it: whether it was there, and its bytes when the plan
// depends on them (BootOrder, BootNext, an entry it changes).
struct PlanRead {
  std::string Name;
  bool Present = false;
  bool BytesKnown = false;
  std::vector<uint8_t> File;
};

// What a command would change, or why it changes nothing.
struct BootPlan {
  bool Ok = false;
  std::string Error;
  bool UsageError = false;            // the error is in the command's own arguments
  std::vector<std::string> Notes;     // for standard error
  std::vector<std::string> Warnings;  // for standard error, things the user may not want
  std::string NewEntry;               // the name add gives its entry
  std::vector<VariableChange> Changes;
  // What the plan was made from: read again before the first write, and a plan that
  // no longer holds is refused.
  std::vector<PlanRead> Read;
};

// The kinds of load option the commands write, each with its own order variable.
enum class EntryKind { Boot, Driver, SysPrep };
std::string EntryName(EntryKind Kind, uint16_t Number);  // "Boot0001", "Driver0001"
std::string OrderName(EntryKind Kind);                   // "BootOrder", "DriverOrder"
// "boot", "driver" or "sysprep" as --kind takes them; false for another word.
bool ParseEntryKind(const std::string& Word, EntryKind* Kind);

struct AddRequest {
  HardDriveTarget Target;
  std::u16string Loader;      // as LoaderPath gives it
  std::vector<uint8_t> Path;  // or the whole path, given as is (Target and Loader unused)
  std::string Label;
  std::vector<uint8_t> OptionalData;
  bool Last = false;
  bool Inactive = false;
  EntryKind Kind = EntryKind::Boot;
  bool NoOrder = false;     // the entry alone, its order unchanged
  bool HaveNumber = false;  // this number, refused when its entry exists unless Replace
  uint16_t Number = 0;
  bool Replace = false;
  bool HaveAttributes = false;  // these attributes, not the active bit alone (a copy's)
  uint32_t Attributes = 0;
};

BootPlan PlanAdd(const std::string& Directory, const AddRequest& Request);
BootPlan PlanRemove(const std::string& Directory, uint16_t Number, EntryKind Kind = EntryKind::Boot);
BootPlan PlanOrder(const std::string& Directory, const std::string& List, bool Force, EntryKind Kind = EntryKind::Boot);
// The order variable deleted.
BootPlan PlanOrderDelete(const std::string& Directory, EntryKind Kind = EntryKind::Boot);
// Timeout deleted.
BootPlan PlanTimeoutDelete(const std::string& Directory);
// BootOrder without its repeats (the first of each kept) and, with Entries, without
// the entries whose path list and optional data are byte for byte an earlier one's
// in the order, which are deleted too.
BootPlan PlanDedupe(const std::string& Directory, bool Entries, EntryKind Kind = EntryKind::Boot);
BootPlan PlanNext(const std::string& Directory, uint16_t Number, bool Force);
BootPlan PlanNextClear(const std::string& Directory);
// OsIndications with bit 0 (EFI_OS_INDICATIONS_BOOT_TO_FW_UI) set, or cleared with
// Off, its other bits kept; setting it needs the bit in OsIndicationsSupported, and
// *Unsupported says when that is why the plan failed.
BootPlan PlanFirmwareSetup(const std::string& Directory, bool Off, bool* Unsupported);
// Whether OsIndications holds what the plan wrote, read back; false with the error.
bool FirmwareSetupHolds(const std::string& Directory, const BootPlan& Plan, std::string* Error);
BootPlan PlanTimeout(const std::string& Directory, const std::string& Seconds);
BootPlan PlanActive(const std::string& Directory, uint16_t Number, bool Active, EntryKind Kind = EntryKind::Boot);
// The variables of a backup folder put back, and the ones it records as absent deleted,
// Absent's names too (those a whole snapshot did not hold); a warning names each entry
// of Directory that no BootOrder would name afterwards.
BootPlan PlanRestore(const std::string& Directory, const std::string& Backup,
                     const std::vector<std::string>& Absent = {});

struct ApplySettings {
  bool DryRun = false;
  std::string Backup;  // the folder to make the backup's folder in; "" for the default one
  std::string Folder;  // or the very folder of this change's backup, made already
  std::string Home;    // $HOME and $XDG_STATE_HOME, for the default folder
  std::string StateHome;
  // The store when it is no folder of its own (U-Boot's variable file), for the dry
  // run's line on space; "" for the folder.
  std::string Store;
  // Called after each change made, with the count made so far: a seam for the tests
  // to change the folder between two writes. The tool never sets it.
  std::function<void(size_t)> AfterChange;
};

struct ApplyReport {
  bool Ok = false;
  std::string Out;                    // the dry run's listing
  std::vector<std::string> Messages;  // for standard error, in order
  size_t FirstFault = 0;              // of Messages, the first a failure gives (after the backup's)
  std::string BackupFolder;           // where the previous variables went, when any did
  int FailedCode = 0;                 // the failed write's errno, for its exit status
};

// Reads again what the plan was made from (a change since stops it), checks every
// variable the plan touches (a regular file or nothing, never a link; a damaged one is
// replaced or deleted), drops the changes that change nothing, copies each variable's
// current file (or records that there was none) into the backup folder, then makes
// the changes in the plan's order, each whole or not at all (VariableFiles.h). A
// failure stops there, and the messages say what was and was not done, from a look
// at every variable after it. The caller holds the folder's lock (FolderLock.h).
ApplyReport ApplyPlan(const std::string& Directory, const BootPlan& Plan, const ApplySettings& Settings);

// A fresh folder for a change's backup, named by the time under Settings.Backup or the
// default root, as ApplyPlan makes one; false with a message.
bool MakeBackupFolder(const ApplySettings& Settings, std::string* Folder, std::string* Error);

// The file that marks a backup folder as a whole snapshot (boot backup), which boot
// restore passes over.
extern const char SnapshotMarkerName[];

// $XDG_STATE_HOME/devpath/backup (the state home defaulting to $HOME/.local/state);
// false when neither gives an absolute folder.
bool DefaultBackupRoot(const std::string& Home, const std::string& StateHome, std::string* Root);
