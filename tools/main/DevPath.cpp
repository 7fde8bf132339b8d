// devpath: UEFI device paths between text and binary, and the machine's boot entries.
// main and the dispatch: the command, then its options through the option table.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/HostBootServices.h"
#include "tools/boot/BootCommands.h"
#include "tools/boot/CommandLine.h"
#include "tools/boot/Output.h"
#include "tools/boot/VarsCommand.h"
#include "tools/main/PathCommands.h"

namespace {

struct CommandRow {
  const char* Name;
  const char* Help;
  int (*Run)(const Options&);
  unsigned Commands;  // the option table's bits of the options it takes
  size_t MaxOperands;
};

const CommandRow CommandTable[] = {
    {"parse", ParseHelp, RunParse, CommandParse, 1},
    {"print", PrintHelp, RunPrint, CommandPrint, 1},
    {"explain", ExplainHelp, RunExplain, CommandExplain, 1},
    {"canon", CanonHelp, RunCanon, CommandCanon, 1},
    {"boot", BootHelp, RunBoot, CommandBoot, 2},
    {"var", VarHelp, RunVar, CommandVar, 1},
    {"vars", VarsHelp, RunVars, CommandVars | CommandVarsRm, 1000},
    {nullptr, nullptr, nullptr, 0, 0},
};

// Writes Text as the whole output and closes it, checked.
int Finish(const char* Text, int Exit) {
  WriteOut(Text, std::strlen(Text));
  std::string Reason;
  if (!CloseOutput(&Reason)) {
    Complain("cannot write the output: " + Reason);
    return ExitRejected;
  }
  return Exit;
}

}  // namespace

int main(int argc, char** argv) {
  HostInstallPlainBootServices();
  if (argc < 2) {
    std::fputs(TopHelp, stderr);
    return ExitUsage;
  }
  std::string Name = argv[1];
  if (Name == "--help" || Name == "-h" || Name == "help") {
    return Finish(TopHelp, ExitOk);
  }
  if (Name == "--version") {
    return Finish("devpath " DEVPATH_VERSION "\n", ExitOk);
  }
  const CommandRow* Command = nullptr;
  for (const CommandRow* Row = CommandTable; Row->Name != nullptr; Row++) {
    if (Name == Row->Name) {
      Command = Row;
    }
  }
  if (Command == nullptr) {
    return Usage("unknown command '" + Name + "'", nullptr);
  }

  Options Opts;
  bool OptionsEnded = false;
  for (int I = 2; I < argc; I++) {
    std::string Arg = argv[I];
    if (OptionsEnded || Arg == "-" || Arg.empty() || Arg[0] != '-') {
      Opts.Operands.push_back(Arg);
      continue;
    }
    if (Arg == "--") {
      OptionsEnded = true;
      continue;
    }
    if (Arg == "--help" || Arg == "-h") {
      return Finish(Command->Help, ExitOk);
    }
    std::string Key = Arg.substr(0, Arg.find('='));
    const OptionRow* Option = FindOption(Key, Command->Commands);
    if (Option == nullptr) {
      return Usage("unknown option '" + Key + "' for " + Command->Name, Command->Name);
    }
    if (Option->Flag != nullptr) {
      if (Key != Arg) {
        return Usage(Key + " takes no value", Command->Name);
      }
      Opts.*(Option->Flag) = true;
      continue;
    }
    if (Key != Arg) {
      Opts.*(Option->Value) = Arg.substr(Key.size() + 1);
    } else if (I + 1 < argc) {
      Opts.*(Option->Value) = argv[++I];
    } else {
      return Usage(Key + " needs a value", Command->Name);
    }
    Opts.*(Option->Seen) = true;
  }
  if (Opts.Operands.size() > Command->MaxOperands) {
    return Usage("too many arguments for " + std::string(Command->Name), Command->Name);
  }
  int Exit = Command->Run(Opts);
  std::string Reason;
  if (!CloseOutput(&Reason)) {
    Complain("cannot write the output: " + Reason);
    return ExitRejected;
  }
  return Exit;
}
