// The boot and var commands of the tool, run on the options as read.
#pragma once

#include <string>
#include <vector>

#include "tools/boot/BootWrite.h"
#include "tools/boot/CommandLine.h"

int RunBoot(const Options& Opts);
int RunVar(const Options& Opts);

// How long a write command waits for another's lock: DEVPATH_LOCK_WAIT seconds, 10
// by default.
unsigned LockWaitSeconds();

// A command's plan and result as JSON (--json): what it would change or changed, its
// messages, and its error and exit status when it failed.
struct CommandJson {
  std::string Command;  // "boot add", "vars rm"
  bool DryRun = false;
  std::vector<std::string> Messages;
  std::string Error;
  std::string NewEntry;
  std::string Backup;
  const BootPlan* Plan = nullptr;
};
std::string JsonOfCommand(const CommandJson& Json, int Exit);

// A command that changes the variables: the plan MakePlan makes from the options,
// applied through the one locked, backed-up write step, with --dry-run and --json.
// Name is the command as its JSON names it; Help the command a usage error points to.
// Holds, when given, reads back what was written and says whether it stands.
int RunPlanned(const Options& Opts, const std::string& Name, const char* Help,
               BootPlan (*MakePlan)(const Options&, int* Exit),
               bool (*Holds)(const std::string& Directory, const BootPlan&, std::string* Error) = nullptr);
