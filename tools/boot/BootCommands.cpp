// The boot and var commands: the listings, and the commands that change the boot
// variables, from the options as read to the plan and its application.
#include "tools/boot/BootCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/boot/BootEdit.h"
#include "tools/boot/BootEntries.h"
#include "tools/boot/BootFind.h"
#include "tools/boot/BootSnapshot.h"
#include "tools/boot/BootWrite.h"
#include "tools/boot/Files.h"
#include "tools/boot/FolderLock.h"
#include "tools/boot/Output.h"
#include "tools/boot/Partitions.h"
#include "tools/boot/UbootVarStore.h"
#include "tools/boot/VarStore.h"
#include "tools/reader/ToolText.h"

namespace {

// Optional data from a file: a load option holds at most 64 KiB.
constexpr size_t MaxLoadOptionData = 65536;

// The commands that change the variables, each with its bit among the options' commands.
struct BootCommand {
  const char* Name;
  BootPlan (*Plan)(const Options&, int* Exit);
  unsigned Bit;
  bool (*Holds)(const std::string& Directory, const BootPlan&, std::string* Error) = nullptr;
};

// The one operand after the command word, a boot number.
bool NumberOperand(const Options& Opts, const char* Command, uint16_t* Number, int* Exit) {
  if (Opts.Operands.size() < 2) {
    *Exit = Usage(std::string("boot ") + Command + ": missing the boot number XXXX", "boot");
    return false;
  }
  if (!ParseBootNumber(Opts.Operands[1], Number)) {
    *Exit = Usage(std::string("boot ") + Command + ": \"" + Opts.Operands[1] +
                      "\" is not a boot number (one to four hex digits, or Boot####)",
                  "boot");
    return false;
  }
  return true;
}

// --kind, Boot#### by default; false with the usage error reported.
bool KindOf(const Options& Opts, EntryKind* Kind, int* Exit) {
  *Kind = EntryKind::Boot;
  if (Opts.HaveKind && !ParseEntryKind(Opts.Kind, Kind)) {
    *Exit = Usage("--kind: boot, driver or sysprep, not \"" + EscapeForTerminal(Opts.Kind) + "\"", "boot");
    return false;
  }
  return true;
}

// The partition --disk and --part name, as an HD node gives it; false with the error
// reported and *Exit set.
bool TargetOfOptions(const Options& Opts, HardDriveTarget* Target, int* Exit) {
  bool UsageError = false;
  Partition Found = PartitionOfArguments(Opts, &UsageError);
  for (const std::string& Note : Found.Notes) {
    Complain("note: " + Note);
  }
  if (!Found.Ok) {
    if (UsageError) {
      *Exit = Usage(Found.Error, "boot");
    } else {
      Complain(Found.Error);
      *Exit = ExitRejected;
    }
    return false;
  }
  Target->Gpt = Found.Kind == TableKind::Gpt;
  Target->Number = Found.Number;
  Target->Start = Found.Start;
  Target->Size = Found.Size;
  std::memcpy(Target->Signature, Found.Signature, sizeof(Target->Signature));
  return true;
}

// add --if-absent and add --replace without --number: the entry that means the same
// target as the new one (MatchPaths) is left alone, or rewritten in its place.
BootPlan PlanAddByMeaning(const Options& Opts, AddRequest Request) {
  FindQuery Query;
  Query.Kind = Request.Kind;
  Query.HavePath = true;
  std::string Error;
  if (!Request.Path.empty()) {
    Query.Path = Request.Path;
  } else if (!HardDriveFilePath(Request.Target, Request.Loader, &Query.Path, &Error)) {
    BootPlan Failed;
    Failed.Error = Error;
    return Failed;
  }
  FindResult Found = FindEntries(Opts.Efivars, Query);
  if (!Found.Ok) {
    BootPlan Failed;
    Failed.Error = Found.Error;
    return Failed;
  }
  if (Found.Found.empty()) {
    return PlanAdd(Opts.Efivars, Request);
  }
  const LoadOptionView& Same = Found.Found[0].Entry;
  std::string Others;
  for (size_t I = 1; I < Found.Found.size(); I++) {
    Others += (I == 1 ? "" : ", ") + Found.Found[I].Entry.Name;
  }
  if (Opts.IfAbsent) {
    BootPlan Plan;
    Plan.Ok = true;
    Plan.NewEntry = Same.Name;
    Plan.Notes.push_back(Same.Name + " means the same target (" + MatchWords(Found.Found[0].Match) +
                         "): nothing is added");
    return Plan;
  }
  uint16_t Number = 0;
  if (!ParseBootNumber(Same.Name.substr(Same.Name.size() - 4), &Number)) {
    BootPlan Failed;
    Failed.Error = Same.Name + ": not an entry's name";
    return Failed;
  }
  Request.HaveNumber = true;
  Request.Number = Number;
  Request.Replace = true;
  // A path built from --disk keeps the hardware nodes the replaced entry holds before
  // its HD node: firmware that boots only full paths made that entry so. A path given
  // whole (--path, --prefix-from) is written as it is.
  std::string Kept;
  std::vector<uint8_t> Existing;
  std::vector<uint8_t> Prefix;
  std::string Why;
  if (Request.Path.empty() && !Same.Paths.empty() && HexToBytes(Same.Paths[0].Hex, &Existing, &Why) &&
      HardwarePrefix(Existing, &Prefix, &Why)) {
    Request.Path = Prefix;
    Request.Path.insert(Request.Path.end(), Query.Path.begin(), Query.Path.end());
    Kept = "the rewritten entry keeps " + Same.Name + "'s hardware prefix, its nodes before the HD node";
  }
  BootPlan Plan = PlanAdd(Opts.Efivars, Request);
  if (!Kept.empty()) {
    Plan.Notes.insert(Plan.Notes.begin(), Kept);
  }
  Plan.Notes.insert(Plan.Notes.begin(), Same.Name + " means the same target (" + MatchWords(Found.Found[0].Match) +
                                            "): it is rewritten in its place");
  if (!Others.empty()) {
    Plan.Notes.push_back("so do " + Others + ", left as they are (boot dedupe --entries removes them)");
  }
  return Plan;
}

BootPlan PlanAddCommand(const Options& Opts, int* Exit) {
  if (Opts.Operands.size() > 1) {
    *Exit = Usage("boot add takes no argument, only options", "boot");
    return BootPlan();
  }
  if (Opts.HavePath && Opts.HavePrefixFrom) {
    *Exit = Usage("boot add: --prefix-from goes with --disk, not --path", "boot");
    return BootPlan();
  }
  if (Opts.HavePath && (Opts.HaveLoader || Opts.HaveDisk || Opts.HavePart || Opts.HaveSectorSize)) {
    *Exit = Usage(
        std::string("boot add: --path is the whole path; it does not go with ") + (Opts.HaveLoader ? "--loader"
                                                                                   : Opts.HaveDisk ? "--disk"
                                                                                   : Opts.HavePart ? "--part"
                                                                                                   : "--sector-size"),
        "boot");
    return BootPlan();
  }
  if ((!Opts.HaveLoader && !Opts.HavePath) || !Opts.HaveLabel) {
    *Exit =
        Usage(std::string("boot add: missing ") + (Opts.HaveLoader || Opts.HavePath ? "--label TEXT" : "--loader PATH"),
              "boot");
    return BootPlan();
  }
  if ((int)Opts.HaveDataText + (int)Opts.HaveDataHex + (int)Opts.HaveDataFile > 1) {
    *Exit = Usage(Opts.HaveDataFile ? "boot add: give one of --data-text, --data-hex and --data-file"
                                    : "boot add: give --data-text or --data-hex, not both",
                  "boot");
    return BootPlan();
  }
  if (Opts.Last && Opts.NoOrder) {
    *Exit = Usage("boot add: give --last or --no-order, not both", "boot");
    return BootPlan();
  }
  if (Opts.IfAbsent && (Opts.Replace || Opts.HaveNumber)) {
    *Exit =
        Usage(std::string("boot add: give --if-absent or ") + (Opts.Replace ? "--replace" : "--number") + ", not both",
              "boot");
    return BootPlan();
  }
  // The arguments are checked, each a usage error, before the disk is read.
  AddRequest Request;
  if (!KindOf(Opts, &Request.Kind, Exit)) {
    return BootPlan();
  }
  if (Opts.HaveNumber && !ParseBootNumber(Opts.Number, &Request.Number)) {
    *Exit =
        Usage("--number: \"" + EscapeForTerminal(Opts.Number) + "\" is not a number (one to four hex digits)", "boot");
    return BootPlan();
  }
  Request.HaveNumber = Opts.HaveNumber;
  Request.Replace = Opts.Replace;
  Request.NoOrder = Opts.NoOrder;
  std::string Error;
  std::u16string Description;
  bool Given = !Opts.HaveDataText || OptionalDataFromText(Opts.DataText, &Request.OptionalData, &Error);
  if (Given && Opts.HaveDataHex && !HexToBytes(Opts.DataHex, &Request.OptionalData, &Error)) {
    Given = false;
    Error = "--data-hex: " + Error;
  }
  if (Given && Opts.HavePath && !PathFromOption(Opts.Path, &Request.Path, &Error)) {
    Given = false;
  }
  if (!Given || (!Opts.HavePath && !LoaderPath(Opts.Loader, &Request.Loader, &Error)) ||
      !LabelText(Opts.Label, &Description, &Error)) {
    *Exit = Usage(Error, "boot");
    return BootPlan();
  }
  if (Opts.HaveDataFile) {
    std::string Data;
    if (!ReadRegularFile(Opts.DataFile, MaxLoadOptionData, Links::Follow, &Data, &Error)) {
      Complain("--data-file: " + Error);
      return BootPlan();
    }
    Request.OptionalData.assign(Data.begin(), Data.end());
  }
  if (!Opts.HavePath && !TargetOfOptions(Opts, &Request.Target, Exit)) {
    return BootPlan();
  }
  if (Opts.HavePrefixFrom) {
    // The firmware's own hardware nodes before the new HD and file nodes.
    std::string Source;
    std::vector<uint8_t> Path;
    std::vector<uint8_t> Prefix;
    bool Misused = false;
    if (!EntryFirstPath(Opts.Efivars, Opts.PrefixFrom, &Source, &Path, &Error, &Misused)) {
      if (Misused) {
        *Exit = Usage(Error, "boot");
      } else {
        Complain(Error);
      }
      return BootPlan();
    }
    if (!HardwarePrefix(Path, &Prefix, &Error)) {
      Complain("--prefix-from " + Source + ": " + Error);
      return BootPlan();
    }
    if (!HardDriveFilePath(Request.Target, Request.Loader, &Request.Path, &Error)) {
      Complain(Error);
      return BootPlan();
    }
    Request.Path.insert(Request.Path.begin(), Prefix.begin(), Prefix.end());
    Complain("note: the path's hardware prefix is " + Source + "'s");
  }
  Request.Label = Opts.Label;
  Request.Last = Opts.Last;
  Request.Inactive = Opts.Inactive;
  if (Opts.IfAbsent || (Opts.Replace && !Opts.HaveNumber)) {
    return PlanAddByMeaning(Opts, Request);
  }
  return PlanAdd(Opts.Efivars, Request);
}

BootPlan PlanRemoveCommand(const Options& Opts, int* Exit) {
  uint16_t Number;
  EntryKind Kind;
  return KindOf(Opts, &Kind, Exit) && NumberOperand(Opts, "rm", &Number, Exit) ? PlanRemove(Opts.Efivars, Number, Kind)
                                                                               : BootPlan();
}

BootPlan PlanOrderCommand(const Options& Opts, int* Exit) {
  EntryKind Kind;
  if (!KindOf(Opts, &Kind, Exit)) {
    return BootPlan();
  }
  if (Opts.DeleteVariable) {
    if (Opts.Operands.size() > 1 || Opts.Force) {
      *Exit = Usage("boot order --delete takes no numbers", "boot");
      return BootPlan();
    }
    return PlanOrderDelete(Opts.Efivars, Kind);
  }
  if (Opts.Operands.size() < 2) {
    *Exit = Usage("boot order: missing the numbers, XXXX,YYYY,...", "boot");
    return BootPlan();
  }
  return PlanOrder(Opts.Efivars, Opts.Operands[1], Opts.Force, Kind);
}

BootPlan PlanNextCommand(const Options& Opts, int* Exit) {
  if (Opts.Clear) {
    if (Opts.Operands.size() > 1 || Opts.Force) {
      *Exit = Usage("boot next --clear takes no number", "boot");
      return BootPlan();
    }
    return PlanNextClear(Opts.Efivars);
  }
  uint16_t Number;
  return NumberOperand(Opts, "next", &Number, Exit) ? PlanNext(Opts.Efivars, Number, Opts.Force) : BootPlan();
}

BootPlan PlanTimeoutCommand(const Options& Opts, int* Exit) {
  if (Opts.DeleteVariable) {
    if (Opts.Operands.size() > 1) {
      *Exit = Usage("boot timeout --delete takes no seconds", "boot");
      return BootPlan();
    }
    return PlanTimeoutDelete(Opts.Efivars);
  }
  if (Opts.Operands.size() < 2) {
    *Exit = Usage("boot timeout: missing SECONDS", "boot");
    return BootPlan();
  }
  return PlanTimeout(Opts.Efivars, Opts.Operands[1]);
}

// enable (Active) and disable: the entry's active bit set or cleared.
template <bool Active>
BootPlan PlanActiveCommand(const Options& Opts, int* Exit) {
  uint16_t Number;
  EntryKind Kind;
  return KindOf(Opts, &Kind, Exit) && NumberOperand(Opts, Active ? "enable" : "disable", &Number, Exit)
             ? PlanActive(Opts.Efivars, Number, Active, Kind)
             : BootPlan();
}

BootPlan PlanDedupeCommand(const Options& Opts, int* Exit) {
  EntryKind Kind;
  if (!KindOf(Opts, &Kind, Exit)) {
    return BootPlan();
  }
  if (Opts.Operands.size() > 1) {
    *Exit = Usage("boot dedupe takes no argument", "boot");
    return BootPlan();
  }
  return PlanDedupe(Opts.Efivars, Opts.Entries, Kind);
}

BootPlan PlanRestoreCommand(const Options& Opts, int* Exit) {
  if (Opts.Operands.size() < 2) {
    *Exit = Usage("boot restore: missing the backup folder DIR", "boot");
    return BootPlan();
  }
  return Opts.Missing ? PlanRestoreMissing(Opts.Efivars, Opts.Operands[1])
                      : PlanRestoreFolder(Opts.Efivars, Opts.Operands[1]);
}

// The optional data given: --data-text, --data-hex or --data-file; false with *Exit set.
bool DataOfOptions(const Options& Opts, const char* Command, bool* Have, std::vector<uint8_t>* Data, int* Exit) {
  *Have = Opts.HaveDataText || Opts.HaveDataHex || Opts.HaveDataFile;
  if ((int)Opts.HaveDataText + (int)Opts.HaveDataHex + (int)Opts.HaveDataFile > 1) {
    *Exit = Usage(std::string("boot ") + Command + ": give one of --data-text, --data-hex and --data-file", "boot");
    return false;
  }
  std::string Error;
  if (Opts.HaveDataText && !OptionalDataFromText(Opts.DataText, Data, &Error)) {
    *Exit = Usage(Error, "boot");
    return false;
  }
  if (Opts.HaveDataHex && !HexToBytes(Opts.DataHex, Data, &Error)) {
    *Exit = Usage("--data-hex: " + Error, "boot");
    return false;
  }
  if (Opts.HaveDataFile) {
    std::string Bytes;
    if (!ReadRegularFile(Opts.DataFile, MaxLoadOptionData, Links::Follow, &Bytes, &Error)) {
      Complain("--data-file: " + Error);
      *Exit = ExitRejected;
      return false;
    }
    Data->assign(Bytes.begin(), Bytes.end());
  }
  return true;
}

BootPlan PlanSetCommand(const Options& Opts, int* Exit) {
  SetRequest Request;
  if (!KindOf(Opts, &Request.Kind, Exit) || !NumberOperand(Opts, "set", &Request.Number, Exit)) {
    return BootPlan();
  }
  if (Opts.Operands.size() > 2) {
    *Exit = Usage("boot set takes one boot number", "boot");
    return BootPlan();
  }
  if (Opts.Active && Opts.Inactive) {
    *Exit = Usage("boot set: give --active or --inactive, not both", "boot");
    return BootPlan();
  }
  if (Opts.HavePath && Opts.HaveLoader) {
    *Exit = Usage("boot set: --path is the whole first path; give it or --loader, not both", "boot");
    return BootPlan();
  }
  std::string Error;
  Request.HaveLabel = Opts.HaveLabel;
  Request.Label = Opts.Label;
  std::u16string Description;
  Request.HaveLoader = Opts.HaveLoader;
  Request.HavePath = Opts.HavePath;
  if ((Opts.HaveLabel && !LabelText(Opts.Label, &Description, &Error)) ||
      (Opts.HaveLoader && !LoaderPath(Opts.Loader, &Request.Loader, &Error)) ||
      (Opts.HavePath && !PathFromOption(Opts.Path, &Request.Path, &Error))) {
    *Exit = Usage(Error, "boot");
    return BootPlan();
  }
  if (!DataOfOptions(Opts, "set", &Request.HaveData, &Request.OptionalData, Exit)) {
    return BootPlan();
  }
  Request.HaveActive = Opts.Active || Opts.Inactive;
  Request.Active = Opts.Active;
  if (!Request.HaveLabel && !Request.HaveLoader && !Request.HavePath && !Request.HaveData && !Request.HaveActive) {
    *Exit = Usage(
        "boot set: give what changes: --label, --loader, --path, --data-text, --data-hex, --data-file, "
        "--active or --inactive",
        "boot");
    return BootPlan();
  }
  return PlanSet(Opts.Efivars, Request);
}

BootPlan PlanCopyCommand(const Options& Opts, int* Exit) {
  CopyRequest Request;
  if (!KindOf(Opts, &Request.Kind, Exit) || !NumberOperand(Opts, "copy", &Request.Number, Exit)) {
    return BootPlan();
  }
  if (Opts.Operands.size() > 2) {
    *Exit = Usage("boot copy takes one boot number", "boot");
    return BootPlan();
  }
  std::string Error;
  std::u16string Description;
  Request.HaveLabel = Opts.HaveLabel;
  Request.Label = Opts.Label;
  if (Opts.HaveLabel && !LabelText(Opts.Label, &Description, &Error)) {
    *Exit = Usage(Error, "boot");
    return BootPlan();
  }
  if (Opts.HaveAppend && !PathFromOption(Opts.Append, &Request.Append, &Error)) {
    *Exit = Usage("--append: " + Error.substr(Error.find(':') + 2), "boot");
    return BootPlan();
  }
  if (Opts.HaveNumber && !ParseBootNumber(Opts.Number, &Request.NewNumber)) {
    *Exit =
        Usage("--number: \"" + EscapeForTerminal(Opts.Number) + "\" is not a number (one to four hex digits)", "boot");
    return BootPlan();
  }
  Request.HaveNewNumber = Opts.HaveNumber;
  Request.Last = Opts.Last;
  return PlanCopy(Opts.Efivars, Request);
}

BootPlan PlanFirmwareSetupCommand(const Options& Opts, int* Exit) {
  if (Opts.Operands.size() > 1) {
    *Exit = Usage("boot firmware-setup takes no argument", "boot");
    return BootPlan();
  }
  bool Unsupported = false;
  BootPlan Plan = PlanFirmwareSetup(Opts.Efivars, Opts.Off, &Unsupported);
  if (Unsupported) {
    *Exit = ExitUnsupported;
  }
  return Plan;
}

const BootCommand BootCommandTable[] = {
    {"add", PlanAddCommand, CommandBootAdd},
    {"rm", PlanRemoveCommand, CommandBootRm},
    {"order", PlanOrderCommand, CommandBootOrder},
    {"next", PlanNextCommand, CommandBootNext},
    {"timeout", PlanTimeoutCommand, CommandBootTimeout},
    {"enable", PlanActiveCommand<true>, CommandBootEnable},
    {"disable", PlanActiveCommand<false>, CommandBootDisable},
    {"restore", PlanRestoreCommand, CommandBootRestore},
    {"dedupe", PlanDedupeCommand, CommandBootDedupe},
    {"set", PlanSetCommand, CommandBootSet},
    {"copy", PlanCopyCommand, CommandBootCopy},
    {"firmware-setup", PlanFirmwareSetupCommand, CommandBootFirmwareSetup, FirmwareSetupHolds},
    {nullptr, nullptr, 0},
};

const BootCommand* FindBootCommand(const std::string& Word) {
  for (const BootCommand* Row = BootCommandTable; Row->Name != nullptr; Row++) {
    if (Word == Row->Name) {
      return Row;
    }
  }
  return nullptr;
}

std::string Environment(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value == nullptr ? "" : Value;
}

int RunBootCommand(const Options& Opts, const BootCommand& Command) {
  if (const char* Option = GivenBootOptionOutside(Opts, Command.Bit)) {
    return Usage(std::string(Option) + " does not go with boot " + Command.Name, "boot");
  }
  return RunPlanned(Opts, std::string("boot ") + Command.Name, "boot", Command.Plan, Command.Holds);
}

PathStyle StyleOf(const Options& Opts) {
  PathStyle Style;
  Style.DisplayOnly = Opts.DisplayOnly;
  Style.AllowShortcuts = !Opts.NoShortcuts;
  return Style;
}

// boot backup: a snapshot of every boot variable, in a fresh folder named on output.
int RunSnapshot(const Options& Opts) {
  if (const char* Option = GivenBootOptionOutside(Opts, CommandBootBackup)) {
    return Usage(std::string(Option) + " does not go with boot backup", "boot");
  }
  if (Opts.Operands.size() > 1) {
    return Usage("boot backup takes no argument (--backup DIR names where the snapshot goes)", "boot");
  }
  if (Opts.HaveBackup && Opts.Backup.empty()) {
    return Usage("--backup needs a folder", "boot");
  }
  ApplySettings Settings;
  Settings.Backup = Opts.Backup;
  Settings.Home = Environment("HOME");
  Settings.StateHome = Environment("XDG_STATE_HOME");
  std::string Folder;
  std::string Error;
  size_t Count = 0;
  if (!TakeSnapshot(Opts.Efivars, Settings, &Folder, &Count, &Error)) {
    Complain("backup: " + Error);
    return ExitRejected;
  }
  Complain("snapshot of " + std::to_string(Count) + " boot variable" + (Count == 1 ? "" : "s") + " in " + Folder);
  WriteOut(Folder + "\n");
  return ExitOk;
}

// boot diff SNAPSHOT: what changed since it.
int RunDiff(const Options& Opts) {
  if (const char* Option = GivenBootOptionOutside(Opts, CommandBootDiff)) {
    return Usage(std::string(Option) + " does not go with boot diff", "boot");
  }
  if (Opts.Operands.size() != 2) {
    return Usage("boot diff takes one snapshot folder", "boot");
  }
  BootVariables Before;
  BootVariables Now;
  std::string Error;
  if (!ReadSnapshot(Opts.Operands[1], &Before, &Error) || !ReadBootVariables(Opts.Efivars, &Now, &Error)) {
    Complain(Error);
    return ExitRejected;
  }
  SnapshotDiff Diff = DiffSnapshot(Before, Now);
  WriteOut(Opts.Json ? DiffJson(Diff, Opts.Operands[1]) : DiffText(Diff, Opts.Operands[1]));
  return ExitOk;
}

// boot find: the entries that mean what the options ask for, one line each (name,
// how its path matched, the entry as the listing shows it); exit 1 when none does.
int RunFind(const Options& Opts) {
  if (const char* Option = GivenBootOptionOutside(Opts, CommandBootFind)) {
    return Usage(std::string(Option) + " does not go with boot find", "boot");
  }
  if (Opts.Operands.size() > 1) {
    return Usage("boot find takes no argument, only options", "boot");
  }
  if (!Opts.HaveLabel && !Opts.HaveLoader && !Opts.HavePath && !Opts.HaveDisk && !Opts.HavePart) {
    return Usage("boot find: give --label, --loader, --path or --disk and --part", "boot");
  }
  FindQuery Query;
  int Exit = ExitUsage;
  if (!KindOf(Opts, &Query.Kind, &Exit)) {
    return Exit;
  }
  std::string Error;
  Query.HaveLabel = Opts.HaveLabel;
  Query.Label = Opts.Label;
  Query.HaveLoader = Opts.HaveLoader;
  if (Opts.HaveLoader && !LoaderPath(Opts.Loader, &Query.Loader, &Error)) {
    return Usage(Error, "boot");
  }
  Query.HavePath = Opts.HavePath;
  if (Opts.HavePath && !PathFromOption(Opts.Path, &Query.Path, &Error)) {
    return Usage(Error, "boot");
  }
  if (Opts.HaveDisk || Opts.HavePart) {
    if (!TargetOfOptions(Opts, &Query.Partition, &Exit)) {
      return Exit;
    }
    Query.HavePartition = true;
  } else if (Opts.HaveSectorSize) {
    return Usage("--sector-size goes with --disk", "boot");
  }
  FindResult Result = FindEntries(Opts.Efivars, Query);
  if (!Result.Ok) {
    Complain(Result.Error);
    return ExitRejected;
  }
  if (Opts.Json) {
    std::string Out = "{\n  \"schema\": 1,\n  \"command\": \"boot find\",\n  \"entries\": [";
    for (size_t I = 0; I < Result.Found.size(); I++) {
      const FoundEntry& Found = Result.Found[I];
      Out += std::string(I == 0 ? "\n" : ",\n") +
             "    {\n      \"match\": " + (Query.HavePath ? JsonString(MatchJsonWord(Found.Match)) : "null") +
             ",\n      \"entry\":\n" + EntryJson(Found.Entry, "      ") + "\n    }";
    }
    Out += Result.Found.empty() ? "]\n}\n" : "\n  ]\n}\n";
    WriteOut(Out);
  } else {
    for (const FoundEntry& Found : Result.Found) {
      WriteOut(Found.Entry.Name + "\t" + (Query.HavePath ? MatchWords(Found.Match) : "matches") + "\t" +
               EntryText(Found.Entry) + "\n");
    }
  }
  if (Result.Found.empty()) {
    Complain("no entry matches");
    return ExitRejected;
  }
  return ExitOk;
}

// What efibootmgr's users and other tools call the commands.
const std::pair<const char*, const char*> BootCommandAliases[] = {
    {"remove", "rm"},          {"delete", "rm"},       {"del", "rm"},
    {"create", "add"},         {"new", "add"},         {"bootorder", "order"},
    {"bootnext", "next"},      {"activate", "enable"}, {"inactivate", "disable"},
    {"deactivate", "disable"}, {"undo", "restore"},
};

// The edits that take Word to Other, counting a swap of neighbours as one.
size_t Distance(const std::string& Word, const std::string& Other) {
  std::vector<std::vector<size_t>> D(Word.size() + 1, std::vector<size_t>(Other.size() + 1));
  for (size_t I = 0; I <= Word.size(); I++) {
    for (size_t J = 0; J <= Other.size(); J++) {
      if (I == 0 || J == 0) {
        D[I][J] = I + J;
        continue;
      }
      D[I][J] = std::min({D[I - 1][J] + 1, D[I][J - 1] + 1, D[I - 1][J - 1] + (Word[I - 1] == Other[J - 1] ? 0 : 1)});
      if (I > 1 && J > 1 && Word[I - 1] == Other[J - 2] && Word[I - 2] == Other[J - 1]) {
        D[I][J] = std::min(D[I][J], D[I - 2][J - 2] + 1);
      }
    }
  }
  return D[Word.size()][Other.size()];
}

// A word that is no boot command, with what was likely meant.
int UnknownBootCommand(const std::string& Word) {
  std::string Lower;
  for (char C : Word) {
    Lower += (char)std::tolower((unsigned char)C);
  }
  std::string Hint;
  if (Lower == "list" || Lower == "ls" || Lower == "show") {
    Hint = ": devpath boot alone lists the entries";
  }
  for (const auto& [Alias, Command] : BootCommandAliases) {
    if (Hint.empty() && Lower == Alias) {
      Hint = std::string(": did you mean ") + Command + "?";
    }
  }
  for (const BootCommand* Row = BootCommandTable; Hint.empty() && Row->Name != nullptr; Row++) {
    if (Lower == Row->Name || Distance(Lower, Row->Name) <= (std::strlen(Row->Name) > 3 ? 2u : 1u)) {
      Hint = std::string(": did you mean ") + Row->Name + "?";
    }
  }
  // The commands that only read, which the table of changes does not hold.
  for (const char* Name : {"find", "backup", "diff"}) {
    if (Hint.empty() && Distance(Lower, Name) <= (std::strlen(Name) > 3 ? 2u : 1u)) {
      Hint = std::string(": did you mean ") + Name + "?";
    }
  }
  if (Hint.empty()) {
    Hint =
        " (the commands: add, rm, order, next, timeout, enable, disable, restore, dedupe, set, copy, "
        "firmware-setup, find, "
        "backup, diff)";
  }
  return Usage("unknown boot command '" + EscapeForTerminal(Word) + "'" + Hint, "boot");
}

// An operand that is a word of letters and no file is a command misspelt, not a FILE.
bool LooksLikeCommand(const Options& Opts) {
  const std::string& Word = Opts.Operands[0];
  bool Letters = !Word.empty() && std::all_of(Word.begin(), Word.end(),
                                              [](char C) { return std::isalpha((unsigned char)C) || C == '-'; });
  struct stat Info;
  return Letters && (Opts.Operands.size() > 1 || lstat(Word.c_str(), &Info) != 0);
}

}  // namespace

std::string JsonOfCommand(const CommandJson& Json, int Exit) {
  std::string Out = "{\n  \"schema\": 1,\n  \"command\": " + JsonString(Json.Command) +
                    ",\n  \"dryRun\": " + (Json.DryRun ? "true" : "false") +
                    ",\n  \"ok\": " + (Exit == ExitOk ? "true" : "false") + ",\n  \"exit\": " + std::to_string(Exit) +
                    ",\n  \"error\": " + (Json.Error.empty() ? "null" : JsonString(Json.Error)) +
                    ",\n  \"newEntry\": " + (Json.NewEntry.empty() ? "null" : JsonString(Json.NewEntry)) +
                    ",\n  \"backup\": " + (Json.Backup.empty() ? "null" : JsonString(Json.Backup)) +
                    ",\n  \"changes\": [";
  if (Json.Plan != nullptr) {
    for (size_t I = 0; I < Json.Plan->Changes.size(); I++) {
      const VariableChange& Change = Json.Plan->Changes[I];
      Out += std::string(I == 0 ? "" : ", ") + "{\"action\": " + (Change.Delete ? "\"delete\"" : "\"write\"") +
             ", \"name\": " + JsonString(Change.Name) + ", \"dataHex\": " +
             (Change.Delete ? "null" : JsonString(BytesToHex(Change.Data.data(), Change.Data.size()))) + "}";
    }
  }
  Out += "],\n  \"messages\": [";
  for (size_t I = 0; I < Json.Messages.size(); I++) {
    Out += (I == 0 ? "" : ", ") + JsonString(Json.Messages[I]);
  }
  return Out + "]\n}\n";
}

int RunPlanned(const Options& Opts, const std::string& Name, const char* Help,
               BootPlan (*MakePlan)(const Options&, int* Exit),
               bool (*Holds)(const std::string& Directory, const BootPlan&, std::string* Error)) {
  if (Opts.HaveBackup && Opts.Backup.empty()) {
    return Usage("--backup needs a folder", Help);
  }
  CommandJson Json;
  Json.Command = Name;
  Json.DryRun = Opts.DryRun;
  // Every message goes to standard error; with --json also into the object.
  auto Say = [&](const std::string& Message) {
    Complain(Message);
    Json.Messages.push_back(Message);
  };
  auto Done = [&](int Exit) {
    if (Opts.Json) {
      WriteOut(JsonOfCommand(Json, Exit));
    }
    return Exit;
  };
  // Held from before the plan reads the variables until the last write.
  FolderLock Lock;
  std::string LockError;
  if (!Opts.DryRun && !Lock.Take(Opts.Efivars, LockWaitSeconds(), &LockError)) {
    Say(LockError);
    Json.Error = LockError;
    return Done(ExitRejected);
  }
  int Exit = ExitRejected;
  size_t Before = Complaints().size();
  BootPlan Plan = MakePlan(Opts, &Exit);
  if (!Plan.Ok && Plan.UsageError) {
    Json.Error = Plan.Error;
    Json.Messages.push_back(Plan.Error);
    return Done(Usage(Plan.Error, Help));
  }
  if (!Plan.Ok) {
    // The errors the plan reported itself, a usage error among them.
    Json.Messages.insert(Json.Messages.end(), Complaints().begin() + (long)std::min(Before, Complaints().size()),
                         Complaints().end());
    if (!Plan.Error.empty()) {
      Say(Plan.Error);
    }
    Json.Error = !Plan.Error.empty()      ? Plan.Error
                 : !Json.Messages.empty() ? Json.Messages.front()
                                          : "the command's arguments were refused";
    return Done(Exit);
  }
  Json.Plan = &Plan;
  for (const std::string& Note : Plan.Notes) {
    Say("note: " + Note);
  }
  for (const std::string& Warning : Plan.Warnings) {
    Say("warning: " + Warning);
  }
  ApplySettings Settings;
  Settings.DryRun = Opts.DryRun;
  Settings.Backup = Opts.Backup;
  Settings.Folder = Opts.BackupFolder;
  Settings.Home = Environment("HOME");
  Settings.StateHome = Environment("XDG_STATE_HOME");
  Settings.Store = Opts.Store;
  ApplyReport Report = ApplyPlan(Opts.Efivars, Plan, Settings);
  if (!Opts.Json) {
    WriteOut(Report.Out);
  }
  for (const std::string& Message : Report.Messages) {
    Say(Message);
  }
  Json.Backup = Report.BackupFolder;
  if (!Report.Ok) {
    Json.Error = Report.FirstFault < Report.Messages.size() ? Report.Messages[Report.FirstFault] : "the change failed";
  }
  if (Report.Ok && !Opts.DryRun && !Plan.NewEntry.empty()) {
    if (Opts.Json) {
      Json.NewEntry = Plan.NewEntry;
    } else {
      WriteOut(Plan.NewEntry + "\n");
    }
  }
  int Status = Report.Ok ? ExitOk : WriteFailureExit(Report.FailedCode);
  std::string NotHeld;
  if (Report.Ok && !Opts.DryRun && Holds != nullptr && !Holds(Opts.Efivars, Plan, &NotHeld)) {
    Say(NotHeld);
    Json.Error = NotHeld;
    Status = ExitRejected;
  }
  if (Opts.Json) {
    WriteOut(JsonOfCommand(Json, Status));
  }
  std::string Reason;
  if (Report.Ok && !Opts.DryRun && !FlushOutput(&Reason)) {
    // A script that took the failure for "not done" and ran the command again would
    // add a second entry: it is told the change stands.
    Complain("the change above was made, but its output could not be written: " + Reason +
             "; devpath boot find and devpath boot show the variables");
  }
  return Status;
}

unsigned LockWaitSeconds() {
  const char* Text = std::getenv("DEVPATH_LOCK_WAIT");
  if (Text == nullptr || *Text == 0 || std::strlen(Text) > 4 || std::strspn(Text, "0123456789") != std::strlen(Text)) {
    return 10;
  }
  return (unsigned)std::atoi(Text);
}

int RunBoot(const Options& Opts) {
  if (Opts.HaveUbootVar) {
    return RunOnUbootVar(Opts, CommandBoot, RunBoot);
  }
  if (!Opts.Operands.empty() && Opts.Operands[0] == "find") {
    return RunFind(Opts);
  }
  if (!Opts.Operands.empty() && Opts.Operands[0] == "backup") {
    return RunSnapshot(Opts);
  }
  if (!Opts.Operands.empty() && Opts.Operands[0] == "diff") {
    return RunDiff(Opts);
  }
  if (!Opts.Operands.empty() && FindBootCommand(Opts.Operands[0]) != nullptr) {
    return RunBootCommand(Opts, *FindBootCommand(Opts.Operands[0]));
  }
  if (!Opts.Operands.empty() && LooksLikeCommand(Opts)) {
    return UnknownBootCommand(Opts.Operands[0]);
  }
  if (const char* Option = GivenWriteOption(Opts)) {
    return Usage(std::string(Option) +
                     " goes with a command that changes the variables (add, rm, order, next, timeout, enable, "
                     "disable, restore, dedupe, set, copy, firmware-setup)",
                 "boot");
  }
  if (Opts.Operands.size() > 1) {
    return Usage("too many arguments for boot", "boot");
  }
  if (!Opts.Operands.empty()) {
    if (Opts.HaveEfivars || Opts.All) {
      return Usage(std::string("give either ") + (Opts.All ? "--all" : "--efivars DIR") + " or FILE, not both", "boot");
    }
    LoadOptionView Entry = ReadBootEntryFile(Opts.Operands[0], StyleOf(Opts));
    WriteOut(Opts.Json
                 ? "{\n  \"schema\": 1,\n  \"command\": \"boot\",\n  \"entry\":\n" + EntryJson(Entry, "  ") + "\n}\n"
                 : EntryText(Entry) + "\n");
    if (!Entry.Ok) {
      Complain(Entry.Name + ": " + Entry.Error);
      return ExitRejected;
    }
    return ExitOk;
  }
  // Each entry is written as it is decoded: efivarfs may hold tens of thousands.
  size_t Written = 0;
  std::vector<std::string> EntryFaults;
  BootListing Listing = ReadBootEntries(
      Opts.Efivars, Opts.All, StyleOf(Opts),
      [&](const BootListing& Head) { WriteOut(Opts.Json ? ListingHeadJson(Head) : ListingHeadText(Head)); },
      [&](const LoadOptionView& Entry) {
        WriteOut(Opts.Json ? ListingEntryJson(Entry, Written) : ListingEntryText(Entry, Written));
        Written++;
        if (!Entry.Ok) {
          EntryFaults.push_back((Entry.Missing ? "warning: " : "") + Entry.Name + ": " + Entry.Error);
        }
      });
  if (!Listing.DirectoryError.empty()) {
    Complain(Listing.DirectoryError);
    return ExitRejected;
  }
  WriteOut(Opts.Json ? ListingTailJson(Listing, Written) : ListingTailText(Listing, Written));
  const std::pair<const char*, const NumberVariable*> Numbers[] = {
      {"BootCurrent", &Listing.Current},     {"BootNext", &Listing.Next},
      {"Timeout", &Listing.Timeout},         {"BootOrder", &Listing.Order},
      {"DriverOrder", &Listing.DriverOrder}, {"SysPrepOrder", &Listing.SysPrepOrder}};
  for (const auto& [Name, Variable] : Numbers) {
    if (!Variable->Ok) {
      Complain(std::string(Name) + ": " + Variable->Error);
    }
  }
  for (const std::string& Fault : EntryFaults) {
    Complain(Fault);
  }
  return Listing.Ok ? ExitOk : ExitRejected;
}

int RunVar(const Options& Opts) {
  if (Opts.HaveUbootVar) {
    return RunOnUbootVar(Opts, CommandVar, RunVar);
  }
  if (Opts.Operands.empty()) {
    return Usage("missing NAME or FILE", "var");
  }
  VariableKind Kind = VariableKind::FromName;
  if (Opts.HaveAs) {
    const std::pair<const char*, VariableKind> Kinds[] = {{"load-option", VariableKind::LoadOption},
                                                          {"device-path", VariableKind::DevicePath},
                                                          {"number", VariableKind::Number},
                                                          {"number-list", VariableKind::NumberList}};
    auto Found = std::find_if(std::begin(Kinds), std::end(Kinds), [&](const auto& K) { return Opts.As == K.first; });
    if (Found == std::end(Kinds)) {
      return Usage("--as takes load-option, device-path, number or number-list", "var");
    }
    Kind = Found->second;
  }
  VariableView View = ReadVariable(Opts.Operands[0], Opts.Efivars, Kind, StyleOf(Opts));
  if (!View.Ok) {
    if (View.Kind == VariableKind::LoadOption && View.Option.HaveAttributes) {
      WriteOut(Opts.Json ? VariableJson(View) : VariableText(View));
    }
    Complain(View.Error);
    return ExitRejected;
  }
  WriteOut(Opts.Json ? VariableJson(View) : VariableText(View));
  return ExitOk;
}
