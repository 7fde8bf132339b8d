// devpath: UEFI device paths between text and binary, and the machine's boot entries.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devicepath/core/BootServices.h"
#include "include/devicepath/devicepath.h"
#include "platform/HostBootServices.h"
#include "tools/boot/BootEntries.h"
#include "tools/boot/BootWrite.h"
#include "tools/boot/Files.h"
#include "tools/boot/FolderLock.h"
#include "tools/boot/Output.h"
#include "tools/boot/Partitions.h"
#include "tools/reader/PathPrint.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitRejected = 1;
constexpr int ExitUsage = 2;

// Input beyond this is not a device path anyone wrote; stop instead of reading forever.
constexpr size_t MaxInputSize = 256u << 20;

const char TopHelp[] =
    "usage: devpath COMMAND [OPTIONS] [ARGUMENT]\n"
    "       devpath --version\n"
    "\n"
    "Converts UEFI device paths between their text and binary forms and shows the\n"
    "boot variables that Linux has in efivarfs.\n"
    "\n"
    "commands:\n"
    "  parse TEXT     text path to binary, printed as one line of hex\n"
    "  print HEX      binary path (hex) to text\n"
    "  explain HEX    one line per node of a binary path, with its bytes\n"
    "  canon TEXT     the canonical text of a path, with a note for each node it changes\n"
    "  boot [FILE]    the boot variables of efivarfs, or one saved Boot#### file\n"
    "  var NAME|FILE  one variable: a load option, a device-path variable such as\n"
    "                 ConOut, or a variable of boot numbers\n"
    "\n"
    "Text paths: nodes are separated by '/' and instances by ',' (the text of the\n"
    "end-of-instance node); a node is Keyword(parameters), keywords case-sensitive,\n"
    "or a bare name such as \\EFI\\BOOT\\BOOTX64.EFI, which is a file-path node. A\n"
    "leading '/' is accepted. Every parameter is checked against what its field\n"
    "holds, blanks around parameters are ignored, and a text that would be read\n"
    "other than it says is refused (--lenient reads as firmware does). The text\n"
    "efibootmgr prints is read too: File(NAME) and FvVol(GUID), the fields it\n"
    "writes in hex without 0x, its old IPv4/IPv6 form with ports, and a whole\n"
    "`efibootmgr -v` line. Hex input may be plain, efibootmgr's \"dp:\" line, or a\n"
    "dump of xxd or hexdump -C. An ARGUMENT of '-' is read from standard input.\n"
    "With --lines, parse, print, explain and canon take each line of the input as\n"
    "a path of its own.\n"
    "\n"
    "Run 'devpath COMMAND --help' for the options of a command, and see devpath(1).\n"
    "Exit status: 0 success, 1 input rejected or output not written, 2 usage error.\n";

const char ParseHelp[] =
    "usage: devpath parse [--node] [--lenient] [--efibootmgr] [--raw [--force] | --lines] TEXT|-\n"
    "\n"
    "Converts a text device path to binary and prints it as one line of hex, two\n"
    "upper-case digits a byte, no separators. The binary ends with the\n"
    "end-of-entire-path node (7FFF0400); each ',' becomes an end-of-instance node.\n"
    "\n"
    "  --node        TEXT is one node, converted with the keyword table alone; no end node\n"
    "  --lenient     read the parameters as the library and firmware do: a value that\n"
    "                does not parse reads as 0, blanks are part of the parameter\n"
    "  --efibootmgr  read the text as efibootmgr's, whose fields such as Fibre's are\n"
    "                hex without 0x (on by itself for File(), FvVol() or a whole line)\n"
    "  --raw         write the bytes themselves instead of hex\n"
    "  --force       with --raw, write even when standard output is a terminal\n"
    "  --lines       each line of the input is a path: one line of hex for each, in\n"
    "                order; a line that does not convert gives an empty line here and\n"
    "                its line number and offset on standard error (exit status 1)\n"
    "\n"
    "example: devpath parse 'PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)'\n";

const char PrintHelp[] =
    "usage: devpath print [--node] [--display-only] [--no-shortcuts] [--exact] [--lines] HEX|-\n"
    "       devpath print [OPTIONS] --raw-input FILE\n"
    "\n"
    "Prints the text of a binary device path given as hex (any case; blanks and line\n"
    "breaks are ignored; efibootmgr's dp: line and xxd or hexdump -C dumps are read).\n"
    "The path must end with an end-of-entire-path node. A note on standard error\n"
    "names each node whose text would not read back to the same bytes.\n"
    "\n"
    "  --node             HEX is exactly one node, printed with its printer alone\n"
    "  --display-only     the shorter display forms\n"
    "  --no-shortcuts     vendor messaging nodes as VenMsg(...), not VenVt100() etc.\n"
    "  --exact            a text that would not read back is an error (exit 1)\n"
    "  --lines            each line of the input is a path's hex: one line of text for\n"
    "                     each, in order, an empty one for a line in error\n"
    "  --raw-input FILE   read the binary bytes from FILE (a regular file, or - for\n"
    "                     standard input) instead of hex\n";

const char ExplainHelp[] =
    "usage: devpath explain [--display-only] [--no-shortcuts] [--lines] HEX|-\n"
    "       devpath explain [OPTIONS] --raw-input FILE\n"
    "\n"
    "Prints one line per node of a binary path in aligned columns: its offset, Type,\n"
    "SubType, Length, the name of its kind and its text, then its bytes. A malformed\n"
    "node is shown as such, with its offset, and the walk stops there.\n"
    "\n"
    "  --display-only     the shorter display forms\n"
    "  --no-shortcuts     vendor messaging nodes as VenMsg(...)\n"
    "  --lines            each line of the input is a path's hex: its listing for each,\n"
    "                     in order, each listing ended by an empty line\n"
    "  --raw-input FILE   read the binary bytes from FILE (a regular file, or - for\n"
    "                     standard input) instead of hex\n";

const char CanonHelp[] =
    "usage: devpath canon [--lenient] [--efibootmgr] [--line] [--exact] [--lines] TEXT|-\n"
    "\n"
    "Parses a text device path and prints it back in canonical form. On standard\n"
    "error, a note names each node whose canonical text differs from what was\n"
    "written (a loss, with --lenient, is called one), and each node whose canonical\n"
    "text would not read back to the same bytes.\n"
    "\n"
    "  --lenient     read the parameters as the library and firmware do\n"
    "  --efibootmgr  read the text as efibootmgr's (see devpath parse --help)\n"
    "  --line        TEXT is a whole `efibootmgr -v` line, Boot####* label<TAB>path,\n"
    "                with optional data after the path; its label and optional data\n"
    "                are reported apart from the path (found by itself too)\n"
    "  --exact       a canonical text that would not read back is an error (exit 1)\n"
    "  --lines       each line of the input is a path: one canonical line for each, in\n"
    "                order, an empty one for a line in error; notes and errors name\n"
    "                their line\n";

const char BootHelp[] =
    "usage: devpath boot [--json] [--all] [--display-only] [--no-shortcuts] [--efivars DIR]\n"
    "       devpath boot [--json] [--display-only] [--no-shortcuts] FILE\n"
    "       devpath boot COMMAND [ARGUMENT] [OPTIONS] [--efivars DIR] [--dry-run]\n"
    "                    [--backup DIR]\n"
    "\n"
    "Lists BootCurrent, BootNext, Timeout and BootOrder, then every Boot#### entry of\n"
    "efivarfs: the active flag (*), the description, the attributes in words (active,\n"
    "force-reconnect, hidden, category), the device path and the optional data (as\n"
    "text when it is printable UTF-16, such as a kernel command line, else as hex).\n"
    "Control characters in descriptions, file names and optional data are shown\n"
    "escaped (\\n, \\x1B), and so is a backslash in a description or optional data.\n"
    "Only a regular file is read, without blocking; a file named like an entry that\n"
    "the firmware would not read (Boot000a) is listed as what it is. With FILE, decodes\n"
    "one saved variable file (the 4-byte attribute word, then the load option). A bad\n"
    "entry is reported on its line and on standard error; the others still print and\n"
    "the exit status is 1.\n"
    "\n"
    "  --all             Driver####, SysPrep#### and PlatformRecovery#### too, with\n"
    "                    DriverOrder and SysPrepOrder\n"
    "  --display-only    the shorter display forms of the device paths\n"
    "  --no-shortcuts    vendor messaging nodes as VenMsg(...)\n"
    "  --efivars DIR     read the variables from DIR (default /sys/firmware/efi/efivars)\n"
    "  --json            the same listing as JSON, each path's hex beside its text\n"
    "\n"
    "Commands that change the variables (nothing is written without one):\n"
    "  add --disk DISK --part N --loader '\\EFI\\VENDOR\\LOADER.EFI' --label TEXT\n"
    "      [--data-text TEXT | --data-hex HEX] [--last] [--inactive]\n"
    "      [--sector-size N]\n"
    "                    a new Boot#### entry, the lowest number that no variable,\n"
    "                    BootOrder or BootNext uses, for the loader on partition N of\n"
    "                    DISK (an image file or a block device; GPT or MBR), as\n"
    "                    HD(N,GPT|MBR,signature,start,size)/\\LOADER; first in\n"
    "                    BootOrder, or last with --last. --part /dev/nvme0n1p1 names\n"
    "                    the partition by its device instead. The loader starts with\n"
    "                    '\\' and uses '\\' between names ('/' is refused). --data-text\n"
    "                    is written as UTF-16 with a NUL, on GPT and MBR disks\n"
    "                    alike; --data-hex as the bytes given. --inactive leaves the\n"
    "                    entry off.\n"
    "                    The sector size is the device's, 512 for an image file, or\n"
    "                    --sector-size. The new entry's name is printed.\n"
    "  rm XXXX           deletes Boot#### after taking it out of BootOrder and\n"
    "                    BootNext\n"
    "  order XXXX,YYYY   writes BootOrder; each number must have its entry (--force\n"
    "                    writes missing ones too) and none may repeat\n"
    "  next XXXX         writes BootNext, which must name an entry unless --force\n"
    "  next --clear      deletes BootNext\n"
    "  timeout SECONDS   writes Timeout, 0 to 65535 (65535: wait for a key)\n"
    "  enable XXXX       sets the active bit of Boot####, every other byte kept\n"
    "  disable XXXX      clears it\n"
    "  restore DIR       puts back the variables of a backup folder, and deletes the\n"
    "                    ones it records as absent before the change\n"
    "\n"
    "  --dry-run         print each variable that would be written or deleted, in hex\n"
    "                    and decoded, and write nothing\n"
    "  --backup DIR      the backup folder (default\n"
    "                    $XDG_STATE_HOME/devpath/backup/TIME, $XDG_STATE_HOME being\n"
    "                    ~/.local/state when unset)\n"
    "\n"
    "XXXX is a boot number in hex (1, 0001 or Boot0001). Before anything is\n"
    "changed, each variable the command changes is copied to the backup folder,\n"
    "which is named on standard error; one that did not exist is recorded as\n"
    "NAME.absent. An entry is written before the BootOrder that names it, and\n"
    "BootOrder and BootNext are changed before an entry is deleted. A failure\n"
    "part-way names what was and was not done (exit status 1). A new variable's\n"
    "attributes are 7 (non-volatile, boot service and run-time access); a replaced\n"
    "one keeps its own.\n";

const char VarHelp[] =
    "usage: devpath var [--json] [--as KIND] [--display-only] [--no-shortcuts] [--efivars DIR] NAME|FILE\n"
    "\n"
    "Decodes one variable. NAME is read from the efivarfs directory, with the EFI\n"
    "global variable GUID unless NAME ends with a GUID of its own; an argument\n"
    "holding '/' is a saved variable file. The name tells the kind: Boot####,\n"
    "Driver####, SysPrep#### and PlatformRecovery#### are load options; ConIn,\n"
    "ConOut, ErrOut, ConInDev, ConOutDev and ErrOutDev device paths (their instances\n"
    "joined by ','); BootCurrent, BootNext and Timeout one number; BootOrder,\n"
    "DriverOrder and SysPrepOrder a list of boot numbers.\n"
    "\n"
    "  --as KIND         read the variable as load-option, device-path, number or\n"
    "                    number-list, whatever its name\n"
    "  --display-only    the shorter display forms of the device paths\n"
    "  --no-shortcuts    vendor messaging nodes as VenMsg(...)\n"
    "  --efivars DIR     the directory of NAME (default /sys/firmware/efi/efivars)\n"
    "  --json            the variable as JSON, each path's hex beside its text\n";

struct Options {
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
  bool DryRun = false;
  bool HaveBackup = false;
  std::string Backup;
  bool HaveDisk = false;
  std::string Disk;
  bool HavePart = false;
  std::string Part;
  bool HaveSectorSize = false;
  std::string SectorSize;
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
  std::vector<std::string> Operands;
};

struct OptionRow {
  const char* Name;
  bool Options::*Flag;          // set by the option, or
  std::string Options::*Value;  // the value that follows it
  bool Options::*Seen;
};

struct CommandRow {
  const char* Name;
  const char* Help;
  int (*Run)(const Options&);
  const OptionRow* Options;
  size_t MaxOperands;
};

int Usage(const std::string& Message, const char* Command) {
  Complain(Message);
  std::fprintf(stderr, "Run 'devpath %s--help' for usage.\n",
               Command == nullptr ? "" : (std::string(Command) + " ").c_str());
  return ExitUsage;
}

// The operand itself, or standard input for '-'.
bool OperandText(const Options& Opts, std::string* Text) {
  std::string Error;
  if (Opts.Operands[0] != "-") {
    *Text = Opts.Operands[0];
    return true;
  }
  if (!ReadDescriptor(STDIN_FILENO, MaxInputSize, Text, &Error)) {
    Complain("standard input: " + Error);
    return false;
  }
  return true;
}

// Removes the blanks and line ends around the text, in place: a large input is not copied.
void Trim(std::string* Text) {
  const char* Blanks = " \t\r\n";
  size_t Last = Text->find_last_not_of(Blanks);
  Text->erase(Last == std::string::npos ? 0 : Last + 1);
  Text->erase(0, std::min(Text->find_first_not_of(Blanks), Text->size()));
}

// One path's input and where its messages say it came from: "" for the operand,
// "line N: " for a line of --lines.
struct PathInput {
  std::string Text;
  std::string Where;
};

// The path's text, read as the options say; false with the error reported.
bool ReadPath(const Options& Opts, PathInput* Input, bool Notes, TextReading* Reading) {
  std::u16string Text;
  size_t Bad = 0;
  Trim(&Input->Text);
  bool Valid = Utf8ToUtf16(Input->Text, &Text, &Bad);
  std::string().swap(Input->Text);
  if (!Valid) {
    Complain(Input->Where + "byte " + std::to_string(Bad) + " of the text: not valid UTF-8");
    return false;
  }
  TextOptions Read;
  Read.Lenient = Opts.Lenient;
  Read.NodeOnly = Opts.Node;
  Read.Efibootmgr = Opts.Efibootmgr;
  Read.Line = Opts.Line;
  Read.Notes = Notes;
  *Reading = ReadPathText(std::move(Text), Read);
  if (!Reading->Ok) {
    Complain(Input->Where + Reading->Error);
    return false;
  }
  const EntryLine& Line = Reading->Line;
  if (Line.Present) {
    Complain("note: " + Input->Where + "efibootmgr line: " + Line.Name + (Line.Active ? ", active" : ", inactive") +
             ", label \"" + Line.Label + "\"");
    if (Line.HaveOptionalData) {
      Complain("note: " + Input->Where + "efibootmgr line: the entry's optional data, not part of the path: \"" +
               Line.OptionalData + "\"");
    }
  }
  return true;
}

// The operand's hex (or, with --raw-input, the file's bytes).
bool ReadPathBytes(const Options& Opts, const char* Command, std::vector<uint8_t>* Bytes, int* Exit) {
  *Exit = ExitRejected;
  if (Opts.HaveRawInput) {
    if (!Opts.Operands.empty()) {
      *Exit = Usage("give either HEX or --raw-input FILE, not both", Command);
      return false;
    }
    std::string Data;
    std::string Error;
    bool Read = Opts.RawInput == "-" ? ReadDescriptor(STDIN_FILENO, MaxInputSize, &Data, &Error)
                                     : ReadRegularFile(Opts.RawInput, MaxInputSize, Links::Follow, &Data, &Error);
    if (!Read) {
      Complain(Opts.RawInput == "-" ? "standard input: " + Error : Error);
      return false;
    }
    Bytes->assign(Data.begin(), Data.end());
    return true;
  }
  if (Opts.Operands.empty()) {
    *Exit = Usage("missing HEX (or - for standard input, or --raw-input FILE)", Command);
    return false;
  }
  std::string Hex;
  if (!OperandText(Opts, &Hex)) {
    return false;
  }
  std::string Error;
  if (!HexToBytes(Hex, Bytes, &Error)) {
    Complain("hex input: " + Error);
    return false;
  }
  return true;
}

// A path's bytes from its hex; false with the error reported.
bool HexPath(const PathInput& Input, std::vector<uint8_t>* Bytes) {
  std::string Error;
  if (!HexToBytes(Input.Text, Bytes, &Error)) {
    Complain(Input.Where + "hex input: " + Error);
    return false;
  }
  return true;
}

bool ParseOne(const Options& Opts, PathInput* Input) {
  TextReading Parsed;
  if (!ReadPath(Opts, Input, false, &Parsed)) {
    return false;
  }
  if (Opts.Raw) {
    WriteOut((const char*)Parsed.Bytes.data(), Parsed.Bytes.size());
  } else {
    // In pieces: a large path's hex is not held whole.
    for (size_t At = 0; At < Parsed.Bytes.size(); At += 1 << 16) {
      size_t Count = std::min(Parsed.Bytes.size() - At, (size_t)1 << 16);
      WriteOut(BytesToHex(Parsed.Bytes.data() + At, Count));
    }
    WriteOut("\n");
  }
  for (const std::string& Note : Parsed.Notes) {
    Complain("note: " + Input->Where + Note);
  }
  return true;
}

// Writes the text of a path or node already checked whole, as the C API prints it.
bool WriteApiText(const std::vector<uint8_t>& Bytes, uint64_t PathSize, bool Node, const PrintOptions& Print,
                  const std::string& Where) {
  unsigned Flags =
      DP_LENIENT | (Print.DisplayOnly ? DP_DISPLAY_ONLY : 0) | (Print.AllowShortcuts ? 0 : DP_NO_SHORTCUTS);
  char* Text = nullptr;
  dp_error Error = {};
  int Code = Node ? dp_node_to_text(Bytes.data(), Bytes.size(), Flags, &Text, &Error)
                  : dp_to_text(Bytes.data(), PathSize, Flags, &Text, &Error);
  if (Code != 0) {
    Complain(Where + Format("offset %zu: %s", Error.offset, Error.message));
    return false;
  }
  WriteOut(std::string(Text));
  dp_free(Text);
  return true;
}

// Prints the path to standard output with its notes; with --exact a text that would
// not read back is refused, and nothing is printed.
bool PrintChecked(const std::vector<uint8_t>& Bytes, const Options& Opts, bool Canonical, const std::string& Where,
                  const std::vector<std::string>& ReadingNotes = {}) {
  PrintOptions Print;
  Print.NodeOnly = Opts.Node;
  Print.DisplayOnly = !Canonical && Opts.DisplayOnly;
  Print.AllowShortcuts = Canonical || !Opts.NoShortcuts;
  Print.Escaped = StandardOutputIsTerminal();
  // Canon's text was read back as it was read.
  Print.Check = !Canonical;
  if (Opts.Exact && Print.Check) {
    PrintResult Checked = PrintPath(Bytes, Print, nullptr);
    if (!Checked.Ok || !Checked.Notes.empty()) {
      for (const std::string& Note : Checked.Notes) {
        Complain(Where + Note);
      }
      if (!Checked.Ok) {
        Complain(Where + Checked.Error);
      }
      return false;
    }
    Print.Check = false;
  }
  PrintResult Printed;
  if (Print.Escaped) {
    Printed = PrintPath(Bytes, Print, [](const std::string& Text) { WriteOut(Text); });
  } else {
    // The text from the C API; PrintPath keeps the detailed messages and the notes.
    Printed = PrintPath(Bytes, Print, nullptr);
    if (Printed.Ok && !WriteApiText(Bytes, Printed.PathSize, Opts.Node, Print, Where)) {
      return false;
    }
  }
  if (!Printed.Ok) {
    Complain(Where + Printed.Error);
    return false;
  }
  WriteOut("\n");
  for (const std::string& Note : ReadingNotes) {
    Complain("note: " + Where + Note);
  }
  for (const std::string& Note : Printed.Notes) {
    Complain("note: " + Where + Note);
  }
  if (!Opts.Node && Printed.PathSize < Bytes.size()) {
    Complain("note: " + Where + "the " + std::to_string(Bytes.size() - Printed.PathSize) + " bytes from offset " +
             std::to_string(Printed.PathSize) + " follow the end node and are not printed");
  }
  return true;
}

bool PrintOne(const Options& Opts, PathInput* Input) {
  std::vector<uint8_t> Bytes;
  return HexPath(*Input, &Bytes) && PrintChecked(Bytes, Opts, false, Input->Where);
}

bool ExplainBytes(const Options& Opts, const std::vector<uint8_t>& Bytes, const std::string& Where) {
  PrintOptions Print;
  Print.DisplayOnly = Opts.DisplayOnly;
  Print.AllowShortcuts = !Opts.NoShortcuts;
  Print.Escaped = StandardOutputIsTerminal();
  PrintResult Explained = ExplainPath(Bytes, Print, [](const std::string& Text) { WriteOut(Text); });
  if (!Explained.Ok) {
    Complain(Where + Explained.Error);
    return false;
  }
  return true;
}

bool ExplainOne(const Options& Opts, PathInput* Input) {
  std::vector<uint8_t> Bytes;
  return HexPath(*Input, &Bytes) && ExplainBytes(Opts, Bytes, Input->Where);
}

bool CanonOne(const Options& Opts, PathInput* Input) {
  TextReading Parsed;
  if (!ReadPath(Opts, Input, true, &Parsed)) {
    return false;
  }
  if (Opts.Exact && !Parsed.ReadBackProblems.empty()) {
    for (const std::string& Problem : Parsed.ReadBackProblems) {
      Complain(Input->Where + Problem);
    }
    return false;
  }
  std::vector<std::string> Notes = Parsed.Notes;
  for (const std::string& Problem : Parsed.ReadBackProblems) {
    Notes.push_back(Problem);
  }
  std::vector<uint8_t> Bytes = std::move(Parsed.Bytes);
  Parsed = TextReading();
  return PrintChecked(Bytes, Opts, true, Input->Where, Notes);
}

// --lines: each line of the input is a path of its own, converted by One; a line in
// error still has its place in the output, so that output lines match input lines.
int RunLines(const Options& Opts, const char* Command, bool (*One)(const Options&, PathInput*)) {
  if (Opts.Raw || Opts.HaveRawInput) {
    return Usage(std::string(Opts.Raw ? "--raw" : "--raw-input") + " goes with one path, not --lines", Command);
  }
  std::string Input;
  if (!OperandText(Opts, &Input)) {
    return ExitRejected;
  }
  const bool Listing = One == ExplainOne;
  bool AllConverted = true;
  uint64_t Number = 0;
  for (size_t Start = 0; Start < Input.size();) {
    size_t End = std::min(Input.find('\n', Start), Input.size());
    PathInput Line = {Input.substr(Start, End - Start), "line " + std::to_string(++Number) + ": "};
    Start = End + 1;
    bool Converted = One(Opts, &Line);
    AllConverted = AllConverted && Converted;
    // A listing ends with an empty line, and a line in error gives one.
    if (Listing || !Converted) {
      WriteOut("\n");
    }
  }
  return AllConverted ? ExitOk : ExitRejected;
}

int RunParse(const Options& Opts) {
  if (Opts.Operands.empty()) {
    return Usage("missing TEXT (or - for standard input)", "parse");
  }
  if (Opts.Force && !Opts.Raw) {
    return Usage("--force goes with --raw", "parse");
  }
  if (Opts.Lines) {
    return RunLines(Opts, "parse", ParseOne);
  }
  if (Opts.Raw && !Opts.Force && isatty(STDOUT_FILENO)) {
    return Usage("refusing to write binary to a terminal: redirect the output, or add --force", "parse");
  }
  PathInput Input;
  if (!OperandText(Opts, &Input.Text)) {
    return ExitRejected;
  }
  return ParseOne(Opts, &Input) ? ExitOk : ExitRejected;
}

int RunPrint(const Options& Opts) {
  if (Opts.Lines) {
    if (Opts.Operands.empty() && !Opts.HaveRawInput) {
      return Usage("missing HEX (or - for standard input)", "print");
    }
    return RunLines(Opts, "print", PrintOne);
  }
  std::vector<uint8_t> Bytes;
  int Exit;
  if (!ReadPathBytes(Opts, "print", &Bytes, &Exit)) {
    return Exit;
  }
  return PrintChecked(Bytes, Opts, false, "") ? ExitOk : ExitRejected;
}

int RunExplain(const Options& Opts) {
  if (Opts.Lines) {
    if (Opts.Operands.empty() && !Opts.HaveRawInput) {
      return Usage("missing HEX (or - for standard input)", "explain");
    }
    return RunLines(Opts, "explain", ExplainOne);
  }
  std::vector<uint8_t> Bytes;
  int Exit;
  if (!ReadPathBytes(Opts, "explain", &Bytes, &Exit)) {
    return Exit;
  }
  return ExplainBytes(Opts, Bytes, "") ? ExitOk : ExitRejected;
}

int RunCanon(const Options& Opts) {
  if (Opts.Operands.empty()) {
    return Usage("missing TEXT (or - for standard input)", "canon");
  }
  if (Opts.Lines) {
    return RunLines(Opts, "canon", CanonOne);
  }
  PathInput Input;
  if (!OperandText(Opts, &Input.Text)) {
    return ExitRejected;
  }
  return CanonOne(Opts, &Input) ? ExitOk : ExitRejected;
}

// The commands that change the variables, each with the options it takes.
struct BootCommand {
  const char* Name;
  BootPlan (*Plan)(const Options&, int* Exit);
  const char* Takes;  // its options, each followed by a blank
};

// Which of the boot command's options are given: each name and whether it was.
struct GivenRow {
  const char* Name;
  bool Options::*Given;
};

const GivenRow BootGivenTable[] = {
    {"--json", &Options::Json},
    {"--all", &Options::All},
    {"--display-only", &Options::DisplayOnly},
    {"--no-shortcuts", &Options::NoShortcuts},
    {"--dry-run", &Options::DryRun},
    {"--backup", &Options::HaveBackup},
    {"--disk", &Options::HaveDisk},
    {"--part", &Options::HavePart},
    {"--sector-size", &Options::HaveSectorSize},
    {"--loader", &Options::HaveLoader},
    {"--label", &Options::HaveLabel},
    {"--data-text", &Options::HaveDataText},
    {"--data-hex", &Options::HaveDataHex},
    {"--last", &Options::Last},
    {"--inactive", &Options::Inactive},
    {"--force", &Options::Force},
    {"--clear", &Options::Clear},
    {nullptr, nullptr},
};

const char WriteOptionNames[] =
    "--dry-run --backup --disk --part --sector-size --loader --label --data-text --data-hex --last --inactive "
    "--force --clear ";

// The first option given among Names (blank-separated, each followed by a blank), or
// with Outside, the first one given that is not among them.
const char* GivenOption(const Options& Opts, const char* Names, bool Outside = false) {
  for (const GivenRow* Row = BootGivenTable; Row->Name != nullptr; Row++) {
    bool Listed = std::strstr(Names, (std::string(Row->Name) + " ").c_str()) != nullptr;
    if (Opts.*(Row->Given) && Listed != Outside) {
      return Row->Name;
    }
  }
  return nullptr;
}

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

// The partition of --disk and --part, or of a partition device given as --part.
bool PartitionTarget(const Options& Opts, HardDriveTarget* Target, int* Exit) {
  *Exit = ExitRejected;
  if (!Opts.HavePart) {
    *Exit = Usage("boot add: --part N (with --disk DISK) or --part DEVICE names the partition", "boot");
    return false;
  }
  uint32_t SectorSize = 0;
  if (Opts.HaveSectorSize) {
    char* End = nullptr;
    errno = 0;
    unsigned long Value = std::strtoul(Opts.SectorSize.c_str(), &End, 10);
    bool PowerOfTwo = Value != 0 && (Value & (Value - 1)) == 0;
    if (Opts.SectorSize.empty() || !std::isdigit((unsigned char)Opts.SectorSize[0]) || *End != 0 || errno != 0 ||
        !PowerOfTwo || Value < MinSectorSize || Value > MaxSectorSize) {
      *Exit = Usage("--sector-size: a power of two from 512 to 65536", "boot");
      return false;
    }
    SectorSize = (uint32_t)Value;
  }
  std::string Disk = Opts.Disk;
  uint32_t Number = 0;
  if (Opts.Part.find('/') != std::string::npos) {
    if (Opts.HaveDisk) {
      *Exit = Usage("boot add: give --disk DISK --part N, or --part DEVICE alone", "boot");
      return false;
    }
    PartitionDevice Device = ResolvePartitionDevice(Opts.Part);
    if (!Device.Ok) {
      Complain(Device.Error);
      return false;
    }
    Disk = Device.Disk;
    Number = Device.Number;
  } else {
    char* End = nullptr;
    errno = 0;
    unsigned long long Value = std::strtoull(Opts.Part.c_str(), &End, 10);
    if (Opts.Part.empty() || !std::isdigit((unsigned char)Opts.Part[0]) || *End != 0 || errno != 0 || Value == 0 ||
        Value > 0xFFFFFFFFull) {
      *Exit = Usage("--part: a partition number from 1, or a partition device such as /dev/nvme0n1p1", "boot");
      return false;
    }
    if (!Opts.HaveDisk) {
      *Exit = Usage("boot add: --part N needs --disk DISK", "boot");
      return false;
    }
    Number = (uint32_t)Value;
  }
  Partition Found = FindPartition(Disk, Number, SectorSize);
  for (const std::string& Note : Found.Notes) {
    Complain("note: " + Note);
  }
  if (!Found.Ok) {
    Complain(Found.Error);
    return false;
  }
  Target->Gpt = Found.Kind == TableKind::Gpt;
  Target->Number = Found.Number;
  Target->Start = Found.Start;
  Target->Size = Found.Size;
  std::memcpy(Target->Signature, Found.Signature, sizeof(Target->Signature));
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
  std::u16string Loader;
  if (!LoaderPath(Opts.Loader, &Loader, &Error)) {
    Complain(Error);
    return BootPlan();
  }
  if (!PartitionTarget(Opts, &Request.Target, Exit)) {
    return BootPlan();
  }
  Request.Loader = Opts.Loader;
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
    {"add", PlanAddCommand,
     "--disk --part --sector-size --loader --label --data-text --data-hex --last --inactive --dry-run --backup "},
    {"rm", PlanRemoveCommand, "--dry-run --backup "},
    {"order", PlanOrderCommand, "--force --dry-run --backup "},
    {"next", PlanNextCommand, "--force --clear --dry-run --backup "},
    {"timeout", PlanTimeoutCommand, "--dry-run --backup "},
    {"enable", PlanEnableCommand, "--dry-run --backup "},
    {"disable", PlanDisableCommand, "--dry-run --backup "},
    {"restore", PlanRestoreCommand, "--dry-run --backup "},
    {nullptr, nullptr, nullptr},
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

// How long a write command waits for another's lock: DEVPATH_LOCK_WAIT seconds, 10
// by default.
unsigned LockWaitSeconds() {
  const char* Text = std::getenv("DEVPATH_LOCK_WAIT");
  if (Text == nullptr || *Text == 0 || std::strlen(Text) > 4 || std::strspn(Text, "0123456789") != std::strlen(Text)) {
    return 10;
  }
  return (unsigned)std::atoi(Text);
}

int RunBootCommand(const Options& Opts, const BootCommand& Command) {
  if (const char* Option = GivenOption(Opts, Command.Takes, true)) {
    return Usage(std::string(Option) + " does not go with boot " + Command.Name, "boot");
  }
  if (Opts.HaveBackup && Opts.Backup.empty()) {
    return Usage("--backup needs a folder", "boot");
  }
  // Held from before the plan reads the variables until the last write.
  FolderLock Lock;
  std::string LockError;
  if (!Opts.DryRun && !Lock.Take(Opts.Efivars, LockWaitSeconds(), &LockError)) {
    Complain(LockError);
    return ExitRejected;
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
  std::string Reason;
  if (Report.Ok && !Opts.DryRun && !FlushOutput(&Reason)) {
    // A script that took the failure for "not done" and ran the command again would
    // add a second entry: it is told the change stands.
    Complain("the change above was made, but its output could not be written: " + Reason +
             "; devpath boot shows the variables");
  }
  return Report.Ok ? ExitOk : ExitRejected;
}

PathStyle StyleOf(const Options& Opts) {
  PathStyle Style;
  Style.DisplayOnly = Opts.DisplayOnly;
  Style.AllowShortcuts = !Opts.NoShortcuts;
  return Style;
}

int RunBoot(const Options& Opts) {
  if (!Opts.Operands.empty() && FindBootCommand(Opts.Operands[0]) != nullptr) {
    return RunBootCommand(Opts, *FindBootCommand(Opts.Operands[0]));
  }
  if (const char* Option = GivenOption(Opts, WriteOptionNames)) {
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
      Complain(Entry.Name + ": " + Entry.Error);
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

const OptionRow ParseOptions[] = {
    {"--node", &Options::Node, nullptr, nullptr},
    {"--lenient", &Options::Lenient, nullptr, nullptr},
    {"--efibootmgr", &Options::Efibootmgr, nullptr, nullptr},
    {"--raw", &Options::Raw, nullptr, nullptr},
    {"--force", &Options::Force, nullptr, nullptr},
    {"--lines", &Options::Lines, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const OptionRow PrintCommandOptions[] = {
    {"--node", &Options::Node, nullptr, nullptr},
    {"--exact", &Options::Exact, nullptr, nullptr},
    {"--lines", &Options::Lines, nullptr, nullptr},
    {"--display-only", &Options::DisplayOnly, nullptr, nullptr},
    {"--no-shortcuts", &Options::NoShortcuts, nullptr, nullptr},
    {"--raw-input", nullptr, &Options::RawInput, &Options::HaveRawInput},
    {nullptr, nullptr, nullptr, nullptr},
};

const OptionRow ExplainOptions[] = {
    {"--lines", &Options::Lines, nullptr, nullptr},
    {"--display-only", &Options::DisplayOnly, nullptr, nullptr},
    {"--no-shortcuts", &Options::NoShortcuts, nullptr, nullptr},
    {"--raw-input", nullptr, &Options::RawInput, &Options::HaveRawInput},
    {nullptr, nullptr, nullptr, nullptr},
};

const OptionRow CanonOptions[] = {
    {"--lenient", &Options::Lenient, nullptr, nullptr}, {"--efibootmgr", &Options::Efibootmgr, nullptr, nullptr},
    {"--line", &Options::Line, nullptr, nullptr},       {"--exact", &Options::Exact, nullptr, nullptr},
    {"--lines", &Options::Lines, nullptr, nullptr},     {nullptr, nullptr, nullptr, nullptr},
};

const OptionRow BootOptions[] = {
    {"--json", &Options::Json, nullptr, nullptr},
    {"--all", &Options::All, nullptr, nullptr},
    {"--display-only", &Options::DisplayOnly, nullptr, nullptr},
    {"--no-shortcuts", &Options::NoShortcuts, nullptr, nullptr},
    {"--efivars", nullptr, &Options::Efivars, &Options::HaveEfivars},
    {"--dry-run", &Options::DryRun, nullptr, nullptr},
    {"--backup", nullptr, &Options::Backup, &Options::HaveBackup},
    {"--disk", nullptr, &Options::Disk, &Options::HaveDisk},
    {"--part", nullptr, &Options::Part, &Options::HavePart},
    {"--sector-size", nullptr, &Options::SectorSize, &Options::HaveSectorSize},
    {"--loader", nullptr, &Options::Loader, &Options::HaveLoader},
    {"--label", nullptr, &Options::Label, &Options::HaveLabel},
    {"--data-text", nullptr, &Options::DataText, &Options::HaveDataText},
    {"--data-hex", nullptr, &Options::DataHex, &Options::HaveDataHex},
    {"--last", &Options::Last, nullptr, nullptr},
    {"--inactive", &Options::Inactive, nullptr, nullptr},
    {"--force", &Options::Force, nullptr, nullptr},
    {"--clear", &Options::Clear, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const OptionRow VarOptions[] = {
    {"--json", &Options::Json, nullptr, nullptr},
    {"--as", nullptr, &Options::As, &Options::HaveAs},
    {"--display-only", &Options::DisplayOnly, nullptr, nullptr},
    {"--no-shortcuts", &Options::NoShortcuts, nullptr, nullptr},
    {"--efivars", nullptr, &Options::Efivars, &Options::HaveEfivars},
    {nullptr, nullptr, nullptr, nullptr},
};

const CommandRow CommandTable[] = {
    {"parse", ParseHelp, RunParse, ParseOptions, 1},
    {"print", PrintHelp, RunPrint, PrintCommandOptions, 1},
    {"explain", ExplainHelp, RunExplain, ExplainOptions, 1},
    {"canon", CanonHelp, RunCanon, CanonOptions, 1},
    {"boot", BootHelp, RunBoot, BootOptions, 2},
    {"var", VarHelp, RunVar, VarOptions, 1},
    {nullptr, nullptr, nullptr, nullptr, 0},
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

// The pool as the tool wants it: plain malloc and free. The host adaptor's pool counts
// and poisons every block for the tests, which costs a run of many paths a seventh.
EFI_STATUS EFIAPI ToolAllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer) {
  if (Buffer == nullptr || PoolType != EfiBootServicesData) {
    return EFI_INVALID_PARAMETER;
  }
  *Buffer = std::malloc(Size == 0 ? 1 : Size);
  return *Buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI ToolFreePool(void* Buffer) {
  std::free(Buffer);
  return EFI_SUCCESS;
}

void InstallToolBootServices() {
  HostInstallBootServices();
  static EFI_BOOT_SERVICES Services = *HostBootServices();
  Services.AllocatePool = ToolAllocatePool;
  Services.FreePool = ToolFreePool;
  DriverBootServices = &Services;
}

}  // namespace

int main(int argc, char** argv) {
  InstallToolBootServices();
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
    const OptionRow* Option = nullptr;
    for (const OptionRow* Row = Command->Options; Row->Name != nullptr; Row++) {
      if (Key == Row->Name) {
        Option = Row;
      }
    }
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
