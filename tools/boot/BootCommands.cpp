// The boot and var commands: the listings, and the commands that change the boot
// variables, from the options as read to the plan and its application.
#include "tools/boot/BootCommands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/boot/BootEntries.h"
#include "tools/boot/BootWrite.h"
#include "tools/boot/Output.h"
#include "tools/boot/Partitions.h"
#include "tools/reader/ToolText.h"

namespace {

// The commands that change the variables, each with its bit among the options' commands.
struct BootCommand {
  const char* Name;
  BootPlan (*Plan)(const Options&, int* Exit);
  unsigned Bit;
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

BootPlan PlanAddCommand(const Options& Opts, int* Exit) {
  if (Opts.Operands.size() > 1) {
    *Exit = Usage("boot add takes no argument, only options", "boot");
    return BootPlan();
  }
  if (!Opts.HaveLoader || !Opts.HaveLabel) {
    *Exit = Usage(std::string("boot add: missing ") + (Opts.HaveLoader ? "--label TEXT" : "--loader PATH"), "boot");
    return BootPlan();
  }
  if (Opts.HaveDataText && Opts.HaveDataHex) {
    *Exit = Usage("boot add: give --data-text or --data-hex, not both", "boot");
    return BootPlan();
  }
  AddRequest Request;
  std::string Error;
  if (Opts.HaveDataText && !OptionalDataFromText(Opts.DataText, &Request.OptionalData, &Error)) {
    Complain(Error);
    return BootPlan();
  }
  if (Opts.HaveDataHex && !HexToBytes(Opts.DataHex, &Request.OptionalData, &Error)) {
    Complain("--data-hex: " + Error);
    return BootPlan();
  }
  // The inputs that need no disk are checked before the disk is read.
  if (!LoaderPath(Opts.Loader, &Request.Loader, &Error)) {
    Complain(Error);
    return BootPlan();
  }
  bool UsageError = false;
  Partition Found = PartitionOfArguments(
      {Opts.HaveDisk, Opts.Disk, Opts.HavePart, Opts.Part, Opts.HaveSectorSize, Opts.SectorSize}, &UsageError);
  for (const std::string& Note : Found.Notes) {
    Complain("note: " + Note);
  }
  if (!Found.Ok) {
    if (UsageError) {
      *Exit = Usage(Found.Error, "boot");
    } else {
      Complain(Found.Error);
    }
    return BootPlan();
  }
  Request.Target.Gpt = Found.Kind == TableKind::Gpt;
  Request.Target.Number = Found.Number;
  Request.Target.Start = Found.Start;
  Request.Target.Size = Found.Size;
  std::memcpy(Request.Target.Signature, Found.Signature, sizeof(Request.Target.Signature));
  Request.Label = Opts.Label;
  Request.Last = Opts.Last;
  Request.Inactive = Opts.Inactive;
  return PlanAdd(Opts.Efivars, Request);
}

BootPlan PlanRemoveCommand(const Options& Opts, int* Exit) {
  uint16_t Number;
  return NumberOperand(Opts, "rm", &Number, Exit) ? PlanRemove(Opts.Efivars, Number) : BootPlan();
}

BootPlan PlanOrderCommand(const Options& Opts, int* Exit) {
  if (Opts.Operands.size() < 2) {
    *Exit = Usage("boot order: missing the numbers, XXXX,YYYY,...", "boot");
    return BootPlan();
  }
  return PlanOrder(Opts.Efivars, Opts.Operands[1], Opts.Force);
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
  if (Opts.Operands.size() < 2) {
    *Exit = Usage("boot timeout: missing SECONDS", "boot");
    return BootPlan();
  }
  return PlanTimeout(Opts.Efivars, Opts.Operands[1]);
}

BootPlan PlanEnableCommand(const Options& Opts, int* Exit) {
  uint16_t Number;
  return NumberOperand(Opts, "enable", &Number, Exit) ? PlanActive(Opts.Efivars, Number, true) : BootPlan();
}

BootPlan PlanDisableCommand(const Options& Opts, int* Exit) {
  uint16_t Number;
  return NumberOperand(Opts, "disable", &Number, Exit) ? PlanActive(Opts.Efivars, Number, false) : BootPlan();
}

BootPlan PlanRestoreCommand(const Options& Opts, int* Exit) {
  if (Opts.Operands.size() < 2) {
    *Exit = Usage("boot restore: missing the backup folder DIR", "boot");
    return BootPlan();
  }
  return PlanRestore(Opts.Operands[1]);
}

const BootCommand BootCommandTable[] = {
    {"add", PlanAddCommand, CommandBootAdd},
    {"rm", PlanRemoveCommand, CommandBootRm},
    {"order", PlanOrderCommand, CommandBootOrder},
    {"next", PlanNextCommand, CommandBootNext},
    {"timeout", PlanTimeoutCommand, CommandBootTimeout},
    {"enable", PlanEnableCommand, CommandBootEnable},
    {"disable", PlanDisableCommand, CommandBootDisable},
    {"restore", PlanRestoreCommand, CommandBootRestore},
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
  if (Opts.HaveBackup && Opts.Backup.empty()) {
    return Usage("--backup needs a folder", "boot");
  }
  int Exit = ExitRejected;
  BootPlan Plan = Command.Plan(Opts, &Exit);
  if (!Plan.Ok) {
    if (!Plan.Error.empty()) {
      Complain(Plan.Error);
    }
    return Exit;
  }
  for (const std::string& Note : Plan.Notes) {
    Complain("note: " + Note);
  }
  ApplySettings Settings;
  Settings.DryRun = Opts.DryRun;
  Settings.Backup = Opts.Backup;
  Settings.Home = Environment("HOME");
  Settings.StateHome = Environment("XDG_STATE_HOME");
  ApplyReport Report = ApplyPlan(Opts.Efivars, Plan, Settings);
  WriteOut(Report.Out);
  for (const std::string& Message : Report.Messages) {
    Complain(Message);
  }
  if (Report.Ok && !Opts.DryRun && !Plan.NewEntry.empty()) {
    WriteOut(Plan.NewEntry + "\n");
  }
  return Report.Ok ? ExitOk : ExitRejected;
}

PathStyle StyleOf(const Options& Opts) {
  PathStyle Style;
  Style.DisplayOnly = Opts.DisplayOnly;
  Style.AllowShortcuts = !Opts.NoShortcuts;
  return Style;
}

}  // namespace

int RunBoot(const Options& Opts) {
  if (!Opts.Operands.empty() && FindBootCommand(Opts.Operands[0]) != nullptr) {
    return RunBootCommand(Opts, *FindBootCommand(Opts.Operands[0]));
  }
  if (const char* Option = GivenWriteOption(Opts)) {
    return Usage(std::string(Option) +
                     " goes with a command that changes the variables (add, rm, order, next, timeout, enable, "
                     "disable, restore)",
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
    WriteOut(Opts.Json ? EntryJson(Entry, "") + "\n" : EntryText(Entry) + "\n");
    if (!Entry.Ok) {
      Complain(Entry.Name + ": " + Entry.Error);
      return ExitRejected;
    }
    return ExitOk;
  }
  BootListing Listing = ReadBootEntries(Opts.Efivars, Opts.All, StyleOf(Opts));
  if (!Listing.DirectoryError.empty()) {
    Complain(Listing.DirectoryError);
    return ExitRejected;
  }
  WriteOut(Opts.Json ? ListingJson(Listing) : ListingText(Listing));
  const std::pair<const char*, const NumberVariable*> Numbers[] = {
      {"BootCurrent", &Listing.Current},     {"BootNext", &Listing.Next},
      {"Timeout", &Listing.Timeout},         {"BootOrder", &Listing.Order},
      {"DriverOrder", &Listing.DriverOrder}, {"SysPrepOrder", &Listing.SysPrepOrder}};
  for (const auto& [Name, Variable] : Numbers) {
    if (!Variable->Ok) {
      Complain(std::string(Name) + ": " + Variable->Error);
    }
  }
  for (const LoadOptionView& Entry : Listing.Entries) {
    if (!Entry.Ok) {
      Complain((Entry.Missing ? "warning: " : "") + Entry.Name + ": " + Entry.Error);
    }
  }
  return Listing.Ok ? ExitOk : ExitRejected;
}

int RunVar(const Options& Opts) {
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
