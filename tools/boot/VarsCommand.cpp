// devpath vars: every variable of the store with its size and the store's space, and
// vars rm, which deletes variables through the boot commands' backed-up writes.
#include "tools/boot/VarsCommand.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/boot/BootCommands.h"
#include "tools/boot/BootWrite.h"
#include "tools/boot/Output.h"
#include "tools/boot/UbootVarStore.h"
#include "tools/boot/VarStore.h"
#include "tools/boot/VariableFiles.h"
#include "tools/reader/ToolText.h"

namespace {

// The options a vars command does not take, though main read them for the other.
const char* OptionOutside(const Options& Opts, unsigned Command) {
  for (size_t I = 0; I < OptionCount; I++) {
    const OptionRow& Row = OptionTable[I];
    if ((Row.Commands & (CommandVars | CommandVarsRm)) != 0 && (Row.Commands & Command) == 0 &&
        OptionGiven(Opts, Row)) {
      return Row.Name;
    }
  }
  return nullptr;
}

int List(const Options& Opts) {
  if (Opts.Operands.size() > 0) {
    return Usage("unknown vars command '" + EscapeForTerminal(Opts.Operands[0]) + "' (the command: rm)", "vars");
  }
  StoreListing Listing = ListStore(Opts.Efivars, Opts.Store);
  if (!Listing.Error.empty()) {
    Complain(Listing.Error);
    return ExitRejected;
  }
  WriteOut(Opts.Json ? StoreListingJson(Listing, Opts.Store.empty() ? Opts.Efivars : Opts.Store)
                     : StoreListingText(Listing));
  for (const StoredVariable& Variable : Listing.Variables) {
    if (!Variable.Error.empty()) {
      Complain(Variable.File + ": " + Variable.Error);
    }
  }
  return Listing.Ok ? ExitOk : ExitRejected;
}

// Each NAME as the file of one variable: NAME-GUID as given, or NAME alone when one
// variable of the store has it. False with the error, usage or not.
bool Resolve(const Options& Opts, const StoreListing& Listing, std::vector<std::string>* Files, bool* UsageError,
             std::string* Error) {
  for (size_t I = 1; I < Opts.Operands.size(); I++) {
    const std::string& Name = Opts.Operands[I];
    if (Name.empty() || Name.find('/') != std::string::npos || Name == "." || Name == ".." || IsTemporaryName(Name)) {
      *UsageError = true;
      *Error = "vars rm: \"" + EscapeForTerminal(Name) + "\" is not a variable's name";
      return false;
    }
    std::vector<std::string> Found;
    for (const StoredVariable& Variable : Listing.Variables) {
      // A file whose name ends in no GUID is no variable, and never deleted.
      if (!Variable.Guid.empty() && (Variable.File == Name || (!HasGuidSuffix(Name) && Variable.Name == Name))) {
        Found.push_back(Variable.File);
      }
    }
    if (Found.empty()) {
      *Error = EscapeForTerminal(Name) + ": no such variable: nothing was changed";
      return false;
    }
    if (Found.size() > 1) {
      std::string All;
      for (const std::string& File : Found) {
        All += (All.empty() ? "" : ", ") + EscapeForTerminal(File, true);
      }
      *Error = EscapeForTerminal(Name) + ": names " + std::to_string(Found.size()) + " variables (" + All +
               "): give NAME-GUID; nothing was changed";
      return false;
    }
    bool Twice = false;
    for (const std::string& File : *Files) {
      Twice = Twice || File == Found[0];
    }
    if (!Twice) {
      Files->push_back(Found[0]);
    }
  }
  return true;
}

// vars rm: the deletes, made into a plan for the write step of the boot commands.
BootPlan PlanRemoveVariables(const Options& Opts, int*) {
  BootPlan Plan;
  if (Opts.Operands.size() < 2) {
    Plan.UsageError = true;
    Plan.Error = "vars rm: missing the variables' names";
    return Plan;
  }
  StoreListing Listing = ListStore(Opts.Efivars, Opts.Store);
  if (!Listing.Error.empty()) {
    Plan.Error = Listing.Error + ": nothing was changed";
    return Plan;
  }
  std::vector<std::string> Files;
  if (!Resolve(Opts, Listing, &Files, &Plan.UsageError, &Plan.Error)) {
    return Plan;
  }
  for (const std::string& File : Files) {
    VariableState Now = ReadVariableState(Opts.Efivars + "/" + File);
    if (!Now.Error.empty()) {
      Plan.Error = Now.Error + ": nothing was changed";
      Plan.Changes.clear();
      return Plan;
    }
    PlanRead Read;
    Read.Name = File;
    Read.Present = Now.Present;
    Read.BytesKnown = true;
    Read.File = Now.File;
    Plan.Read.push_back(Read);
    VariableChange Change;
    Change.Name = File;
    Change.Delete = true;
    Plan.Changes.push_back(Change);
  }
  Plan.Ok = true;
  return Plan;
}

}  // namespace

int RunVars(const Options& Opts) {
  bool Rm = !Opts.Operands.empty() && Opts.Operands[0] == "rm";
  if (const char* Option = OptionOutside(Opts, Rm ? CommandVarsRm : CommandVars)) {
    return Usage(std::string(Option) + " does not go with vars" + (Rm ? " rm" : ""), "vars");
  }
  if (Opts.HaveUbootVar) {
    return RunOnUbootVar(Opts, Rm ? CommandVarsRm : CommandVars, RunVars);
  }
  return Rm ? RunPlanned(Opts, "vars rm", "vars", PlanRemoveVariables) : List(Opts);
}
