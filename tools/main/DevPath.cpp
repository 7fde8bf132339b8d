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
  // A write error may not show before the output is closed, so success is reported only after that
  // has worked.
  if (!CloseOutput(&Reason)) {
    Complain("cannot write the output: " + Reason);
    return ExitRejected;
  }
  return Exit;
}

// The command a --json run names, or "" when there is none: read from the words before
// the options are checked, so that an error the option parser finds is JSON too. Json is
// whether --json was given (as an option, not the value of another); the command word
// after boot or vars names its command ("boot add") when it is one.
struct JsonRun {
  bool Json = false;
  std::string Command;
};

JsonRun JsonOfWords(int argc, char** argv, const CommandRow* Command) {
  JsonRun Run;
  unsigned Commands = Command != nullptr ? Command->Commands : ~0u;
  std::string Word;
  for (int I = 2; I < argc; I++) {
    std::string Arg = argv[I];
    if (Arg == "--") {
      if (Word.empty() && I + 1 < argc) {
        Word = argv[I + 1];
      }
      break;
    }
    if (Arg == "-" || Arg.empty() || Arg[0] != '-') {
      Word = Word.empty() ? Arg : Word;
      continue;
    }
    const OptionRow* Option = FindOption(Arg, Commands);
    if (Arg == "--json") {
      Run.Json = Option != nullptr || Command == nullptr;
    } else if (Option != nullptr && Option->Value != nullptr) {
      I++;
    }
  }
  if (Command != nullptr) {
    Run.Command = Command->Name;
    for (size_t I = 0; I < CommandNameCount; I++) {
      if (Run.Command + " " + Word == CommandNames[I].Name) {
        Run.Command = CommandNames[I].Name;
      }
    }
  }
  return Run;
}

// With --json, a run that fails before its object is given gives the error object.
int Close(const JsonRun& Run, int Exit) {
  if (Run.Json && Exit != ExitOk && !OutputGiven()) {
    const std::vector<std::string>& Messages = Complaints();
    WriteOut(ErrorJson(Run.Command, Exit, Messages.empty() ? "failed" : Messages.front(), Messages));
  }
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
  JsonRun Run = JsonOfWords(argc, argv, Command);
  if (Command == nullptr) {
    return Close(Run, Usage("unknown command '" + Name + "'", nullptr));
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
      return Close(Run, Usage("unknown option '" + Key + "' for " + Command->Name, Command->Name));
    }
    if (Option->Flag != nullptr) {
      if (Key != Arg) {
        return Close(Run, Usage(Key + " takes no value", Command->Name));
      }
      Opts.*(Option->Flag) = true;
      continue;
    }
    if (Key != Arg) {
      Opts.*(Option->Value) = Arg.substr(Key.size() + 1);
    } else if (I + 1 < argc) {
      Opts.*(Option->Value) = argv[++I];
    } else {
      return Close(Run, Usage(Key + " needs a value", Command->Name));
    }
    Opts.*(Option->Seen) = true;
  }
  if (Opts.Operands.size() > Command->MaxOperands) {
    return Close(Run, Usage("too many arguments for " + std::string(Command->Name), Command->Name));
  }
  return Close(Run, Command->Run(Opts));
}
