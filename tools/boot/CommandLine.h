// The tool's command line: every option once, as one row of OptionTable (its name,
// the member it sets, the commands that take it, whether it writes, its help line),
// the options as read, the help texts, and the exit statuses.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/boot/Partitions.h"

constexpr int ExitOk = 0;
constexpr int ExitRejected = 1;
constexpr int ExitUsage = 2;
// boot firmware-setup: the firmware does not offer to boot to its setup.
constexpr int ExitUnsupported = 7;

// Reports a usage error and where the help is; returns ExitUsage.
int Usage(const std::string& Message, const char* Command);

// The error object of --json: schema, command (null when none is known), ok false, the
// exit status, the error and every message; Members ("name": value pairs, each after
// ",\n  ") go after the error.
std::string ErrorJson(const std::string& Command, int Exit, const std::string& Error,
                      const std::vector<std::string>& Messages, const std::string& Members = "");

// --disk, --part and --sector-size are the base, DiskArguments, which the partition's
// lookup takes whole; the table's rows name its members as any other.
struct Options : DiskArguments {
  bool Node = false;
  bool Lenient = false;
  bool Efibootmgr = false;
  bool Line = false;
  bool Exact = false;
  bool Lines = false;
  bool Raw = false;
  bool Force = false;
  bool DisplayOnly = false;
  bool NoShortcuts = false;
  bool Json = false;
  bool HaveRawInput = false;
  std::string RawInput;
  bool All = false;
  bool HaveAs = false;
  std::string As;
  bool HaveEfivars = false;
  std::string Efivars = "/sys/firmware/efi/efivars";
  bool HaveUbootVar = false;
  std::string UbootVar;
  bool DryRun = false;
  bool HaveBackup = false;
  std::string Backup;
  std::string BackupFolder;  // no option: the folder --uboot-var's run made for the backup
  std::string Store;         // no option: U-Boot's variable file, when the folder is its copy
  bool HaveLoader = false;
  std::string Loader;
  bool HaveLabel = false;
  std::string Label;
  bool HaveDataText = false;
  std::string DataText;
  bool HaveDataHex = false;
  std::string DataHex;
  bool Last = false;
  bool Inactive = false;
  bool Clear = false;
  bool NoOrder = false;
  bool HaveNumber = false;
  std::string Number;
  bool Replace = false;
  bool HaveKind = false;
  std::string Kind;
  bool HaveDataFile = false;
  std::string DataFile;
  bool DeleteVariable = false;
  bool Entries = false;
  bool IfAbsent = false;
  bool Missing = false;
  bool Active = false;
  bool HaveAppend = false;
  bool HavePrefixFrom = false;
  std::string PrefixFrom;
  std::string Append;
  bool HavePath = false;
  std::string Path;
  bool Off = false;
  std::vector<std::string> Operands;
};

// The commands an option goes with, one bit each; "boot" alone is the listing.
enum CommandBits : unsigned {
  CommandParse = 1u << 0,
  CommandPrint = 1u << 1,
  CommandExplain = 1u << 2,
  CommandCanon = 1u << 3,
  CommandVar = 1u << 4,
  CommandBootList = 1u << 5,
  CommandBootAdd = 1u << 6,
  CommandBootRm = 1u << 7,
  CommandBootOrder = 1u << 8,
  CommandBootNext = 1u << 9,
  CommandBootTimeout = 1u << 10,
  CommandBootEnable = 1u << 11,
  CommandBootDisable = 1u << 12,
  CommandBootRestore = 1u << 13,
  CommandBootDedupe = 1u << 14,
  CommandBootFind = 1u << 15,
  CommandBootSet = 1u << 16,
  CommandBootCopy = 1u << 17,
  CommandBootBackup = 1u << 18,
  CommandBootDiff = 1u << 19,
  CommandBootFirmwareSetup = 1u << 20,
  CommandVars = 1u << 24,    // vars, the listing
  CommandVarsRm = 1u << 25,  // vars rm
};
// Every boot command that changes the variables, and with the listing, all of boot.
constexpr unsigned CommandBootChanges = CommandBootAdd | CommandBootRm | CommandBootOrder | CommandBootNext |
                                        CommandBootTimeout | CommandBootEnable | CommandBootDisable |
                                        CommandBootRestore | CommandBootDedupe | CommandBootSet | CommandBootCopy |
                                        CommandBootFirmwareSetup;
constexpr unsigned CommandBoot =
    CommandBootList | CommandBootFind | CommandBootBackup | CommandBootDiff | CommandBootChanges;

struct OptionRow {
  const char* Name;
  bool Options::*Flag;          // set by the option, or
  std::string Options::*Value;  // the value that follows it,
  bool Options::*Seen;          // and whether it was given
  unsigned Commands;            // CommandBits
  bool Writes;                  // goes only with a command that changes the variables
  const char* Help;             // one line for people
};

extern const OptionRow OptionTable[];
extern const size_t OptionCount;

// Each command's name as people write it ("boot add") and its bit.
struct CommandName {
  const char* Name;
  unsigned Bit;
};
extern const CommandName CommandNames[];
extern const size_t CommandNameCount;

// The row of the option Name among those Commands take, or null.
const OptionRow* FindOption(const std::string& Name, unsigned Commands);
bool OptionGiven(const Options& Opts, const OptionRow& Row);
// The first option given (in the table's order) that a boot command takes but Command
// (a bit) does not, or null.
const char* GivenBootOptionOutside(const Options& Opts, unsigned Command);
// The first option given that goes only with a command that changes the variables.
const char* GivenWriteOption(const Options& Opts);

extern const char TopHelp[];
extern const char ParseHelp[];
extern const char PrintHelp[];
extern const char ExplainHelp[];
extern const char CanonHelp[];
extern const char BootHelp[];
extern const char VarHelp[];
extern const char VarsHelp[];
