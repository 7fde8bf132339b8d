// The tool's command line read in process: devpath's main on fuzzed arguments, every
// command running as the tool runs it, except that boot, var and vars read a fixed
// folder of variables and never write (a change is a dry run, a U-Boot variable file
// is not used): the parser gives each command only the arguments and option values it
// was given, and every run ends with status 0, 1 or 2, or 7 for boot firmware-setup
// on the folder, whose firmware offers no setup.
//
// Input: the arguments after "devpath", separated by NUL bytes, 32 at most.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef DEVPATH_VERSION
#define DEVPATH_VERSION "fuzz"
#endif
#define main DevpathMain
#define RunBoot FuzzRunBoot
#define RunVar FuzzRunVar
#define RunVars FuzzRunVars
#include "tools/main/DevPath.cpp"
#undef main
#undef RunBoot
#undef RunVar
#undef RunVars

#include "fuzz/FuzzSupport.h"
#include "tools/boot/BootEntries.h"

int RunBoot(const Options& Opts);
int RunVar(const Options& Opts);
int RunVars(const Options& Opts);

namespace {

std::vector<std::string> Given;
std::string Folder;
int Quiet = -1;
int Loud = -1;

bool WasGiven(const std::string& Value) {
  for (const std::string& Arg : Given) {
    if (Arg == Value) {
      return true;
    }
    size_t Equals = Arg.find('=');
    if (Equals != std::string::npos && Arg.compare(Equals + 1, std::string::npos, Value) == 0) {
      return true;
    }
  }
  return false;
}

// What the parser handed the command came from the command line.
void CheckOptions(const Options& Opts) {
  for (const std::string& Operand : Opts.Operands) {
    FUZZ_CHECK(WasGiven(Operand));
  }
  for (size_t I = 0; I < OptionCount; I++) {
    const OptionRow& Row = OptionTable[I];
    if (Row.Value != nullptr && Opts.*(Row.Seen)) {
      FUZZ_CHECK(WasGiven(Opts.*(Row.Value)));
    }
  }
}

// boot and var on the fixed folder, changing nothing.
Options Contained(const Options& Given) {
  CheckOptions(Given);
  Options Opts = Given;
  Opts.Efivars = Folder;
  Opts.HaveUbootVar = false;
  if (!Opts.Operands.empty()) {
    Opts.DryRun = true;
  }
  return Opts;
}

}  // namespace

int FuzzRunBoot(const Options& Opts) { return RunBoot(Contained(Opts)); }
int FuzzRunVar(const Options& Opts) { return RunVar(Contained(Opts)); }
int FuzzRunVars(const Options& Opts) { return RunVars(Contained(Opts)); }

// The tool's final close of standard output, without the close: the next run writes
// to it again.
extern "C" bool __wrap__Z11CloseOutputPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(std::string* Reason) {
  return FlushOutput(Reason);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char Template[] = "/tmp/fuzz-arguments-XXXXXX";
  FUZZ_CHECK(mkdtemp(Template) != nullptr);
  Folder = Template;
  const std::string Guid = std::string("-") + GlobalVariableGuidText;
  std::ofstream(Folder + "/Boot0000" + Guid, std::ios::binary)
      << std::string("\x07\x00\x00\x00\x01\x00\x00\x00\x04\x00\x45\x00\x00\x00\x7F\xFF\x04\x00", 18);
  std::ofstream(Folder + "/BootOrder" + Guid, std::ios::binary) << std::string("\x07\x00\x00\x00\x00\x00", 6);
  std::ofstream(Folder + "/Timeout" + Guid, std::ios::binary) << std::string("\x07\x00\x00\x00\x05\x00", 6);
  std::atexit([] {
    std::error_code Code;
    std::filesystem::remove_all(Folder, Code);
  });
  // Standard input empty, standard output and the tool's messages to /dev/null; the
  // sanitizers' reports to the real standard error.
  FUZZ_CHECK(std::freopen("/dev/null", "r", stdin) != nullptr);
  FUZZ_CHECK(std::freopen("/dev/null", "w", stdout) != nullptr);
  Loud = dup(2);
  Quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  FUZZ_CHECK(Loud >= 0 && Quiet >= 0);
  __sanitizer_set_report_fd((void*)(intptr_t)Loud);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  Given.clear();
  std::string Text((const char*)Data, Size);
  for (size_t Start = 0; Given.size() < 32;) {
    size_t End = std::min(Text.find('\0', Start), Text.size());
    Given.push_back(Text.substr(Start, End - Start));
    if (End == Text.size()) {
      break;
    }
    Start = End + 1;
  }
  std::vector<char*> Argv;
  std::string Name = "devpath";
  Argv.push_back(&Name[0]);
  for (std::string& Arg : Given) {
    Argv.push_back(&Arg[0]);
  }
  Argv.push_back(nullptr);
  dup2(Quiet, 2);
  int Exit = DevpathMain((int)Argv.size() - 1, Argv.data());
  dup2(Loud, 2);
  FUZZ_CHECK(Exit == ExitOk || Exit == ExitRejected || Exit == ExitUsage || Exit == ExitUnsupported);
  return 0;
}
