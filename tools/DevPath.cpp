// devpath: UEFI device paths between text and binary, and the machine's boot entries.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/HostBootServices.h"
#include "tools/BootEntries.h"
#include "tools/Files.h"
#include "tools/Output.h"
#include "tools/PathPrint.h"
#include "tools/PathText.h"
#include "tools/ToolText.h"

namespace {

// Runs one command per invocation. main finds its row in CommandTable, fills a single Options
// through that row's option table and calls the row's Run function, which returns one of the exit
// statuses below. parse and canon turn text into node bytes through ReadOperandPath, print and
// explain get their bytes from ReadPathBytes, and print and canon share PrintChecked for the way
// back to text; boot uses neither reader and formats a listing instead. Results go out through
// WriteOut and messages through Complain, so the two do not mix. Closing the output has to come
// last, because a failure reported there turns the exit status into ExitRejected.
constexpr int ExitOk = 0;
constexpr int ExitRejected = 1;
constexpr int ExitUsage = 2;

// Input beyond this is not a device path anyone wrote; stop instead of reading forever.
constexpr size_t MaxInputSize = 256u << 20;

// Reaches standard output with status 0 when help is asked for, but standard error with status 2
// when no command is given. Neither route treats the help texts as a format string, so a percent
// sign in them would need no doubling.
const char TopHelp[] =
    "usage: devpath COMMAND [OPTIONS] [ARGUMENT]\n"
    "\n"
    "Converts UEFI device paths between their text and binary forms and lists the\n"
    "boot entries that Linux shows in efivarfs.\n"
    "\n"
    "commands:\n"
    "  parse TEXT     text path to binary, printed as one line of hex\n"
    "  print HEX      binary path (hex) to text\n"
    "  explain HEX    one line per node of a binary path\n"
    "  canon TEXT     the canonical text of a path, with a note for each node it changes\n"
    "  boot [FILE]    the boot entries of efivarfs, or one saved Boot#### variable file\n"
    "\n"
    "Text paths: nodes are separated by '/' and instances by ',' (the text of the\n"
    "end-of-instance node); a node is Keyword(parameters), keywords case-sensitive,\n"
    "or a bare name such as \\EFI\\BOOT\\BOOTX64.EFI, which is a file-path node. A\n"
    "leading '/' is accepted. What `efibootmgr -v` prints is read too: File(NAME) is\n"
    "a file-path node holding NAME, FvVol(GUID) is Fv(GUID), and lower-case hex digits\n"
    "and GUIDs read as upper-case ones. Output is always the canonical form.\n"
    "An ARGUMENT of '-' is read from standard input.\n"
    "\n"
    "Run 'devpath COMMAND --help' for the options of a command.\n"
    "Exit status: 0 success, 1 input rejected, 2 usage error.\n";

const char ParseHelp[] =
    "usage: devpath parse [--node] [--raw [--force]] TEXT|-\n"
    "\n"
    "Converts a text device path to binary and prints it as one line of hex, two\n"
    "upper-case digits a byte, no separators. The binary ends with the\n"
    "end-of-entire-path node (7FFF0400); each ',' becomes an end-of-instance node.\n"
    "\n"
    "  --node    TEXT is one node, converted with the keyword table alone; no end node\n"
    "  --raw     write the bytes themselves instead of hex\n"
    "  --force   with --raw, write even when standard output is a terminal\n"
    "\n"
    "example: devpath parse 'PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)'\n";

const char PrintHelp[] =
    "usage: devpath print [--node] [--display-only] [--no-shortcuts] HEX|-\n"
    "       devpath print [OPTIONS] --raw-input FILE\n"
    "\n"
    "Prints the text of a binary device path given as hex (any case; blanks and line\n"
    "breaks are ignored). The path must end with an end-of-entire-path node.\n"
    "\n"
    "  --node             HEX is exactly one node, printed with its printer alone\n"
    "  --display-only     the shorter display forms\n"
    "  --no-shortcuts     vendor messaging nodes as VenMsg(...), not VenVt100() etc.\n"
    "  --raw-input FILE   read the binary bytes from FILE (a regular file, or - for\n"
    "                     standard input) instead of hex\n";

const char ExplainHelp[] =
    "usage: devpath explain [--display-only] [--no-shortcuts] HEX|-\n"
    "       devpath explain [OPTIONS] --raw-input FILE\n"
    "\n"
    "Prints one line per node of a binary path: its offset, Type, SubType, Length,\n"
    "the name of its kind and its text. A malformed node is shown as such, with its\n"
    "offset, and the walk stops there.\n"
    "\n"
    "  --display-only     the shorter display forms\n"
    "  --no-shortcuts     vendor messaging nodes as VenMsg(...)\n"
    "  --raw-input FILE   read the binary bytes from FILE (a regular file, or - for\n"
    "                     standard input) instead of hex\n";

const char CanonHelp[] =
    "usage: devpath canon TEXT|-\n"
    "\n"
    "Parses a text device path and prints it back in canonical form. On standard\n"
    "error, a note names each node whose canonical text differs from what was written.\n";

const char BootHelp[] =
    "usage: devpath boot [--json] [--efivars DIR]\n"
    "       devpath boot [--json] FILE\n"
    "\n"
    "Lists BootCurrent, BootOrder and every Boot#### entry of efivarfs: the active\n"
    "flag (*), the description, the device path and the optional data (as text when\n"
    "it is printable UTF-16, such as a kernel command line, else as hex). With FILE,\n"
    "decodes one saved variable file (the 4-byte attribute word, then the load option).\n"
    "A bad entry is reported on its line and on standard error; the others still\n"
    "print and the exit status is 1.\n"
    "\n"
    "  --efivars DIR   read the variables from DIR (default /sys/firmware/efi/efivars)\n"
    "  --json          the same listing as JSON\n";

// One structure serves all the commands. A command's option table decides which fields its command
// line can change; the others keep the defaults given here, so shared helpers can read a field
// that the running command has no option for.
struct Options {
  bool Node = false;
  bool Lenient = false;
  bool Efibootmgr = false;
  bool Line = false;
  bool Exact = false;
  bool Raw = false;
  bool Force = false;
  bool DisplayOnly = false;
  bool NoShortcuts = false;
  bool Json = false;
  bool HaveRawInput = false;
  std::string RawInput;
  // Efivars starts with a usable folder, so its value cannot show whether the option was given.
  // This flag does, and RunBoot needs it to refuse --efivars together with FILE.
  bool HaveEfivars = false;
  std::string Efivars = "/sys/firmware/efi/efivars";
  std::vector<std::string> Operands;
};

// Ties an option's name to the Options members it sets, as pointers to members, so main can parse
// the options of all commands with one loop. A row has either Flag set, or both Value and Seen;
// main tests Flag first and uses the other two without a null check.
struct OptionRow {
  const char* Name;
  bool Options::*Flag;         // set by the option, or
  std::string Options::*Value;  // the value that follows it
  bool Options::*Seen;
};

struct CommandRow {
  const char* Name;
  const char* Help;
  int (*Run)(const Options&);
  const OptionRow* Options;
  // An upper limit only, checked by main. Whether an operand is required is left to the Run
  // function, since boot works without one and --raw-input takes the place of one.
  size_t MaxOperands;
};

int Usage(const std::string& Message, const char* Command) {
  Complain(Message);
  // Command is null when no valid command is known. The hint then reads 'devpath --help', and for
  // "parse" it reads 'devpath parse --help'. The temporary string lives until fprintf returns, so
  // its c_str() is valid for the call.
  std::fprintf(stderr, "Run 'devpath %s--help' for usage.\n", Command == nullptr ? "" : (std::string(Command) + " ").c_str());
  return ExitUsage;
}

// The operand itself, or standard input for '-'.
bool OperandText(const Options& Opts, std::string* Text) {
  std::string Error;
  // Operands must not be empty here; the callers check that first. A '-' means standard input even
  // after "--", because main stores it as the same operand either way.
  if (Opts.Operands[0] != "-") {
    *Text = Opts.Operands[0];
    return true;
  }
  // The size limit applies to what is read from the descriptor; an operand from the command line
  // is taken as it is.
  if (!ReadDescriptor(STDIN_FILENO, MaxInputSize, Text, &Error)) {
    Complain("standard input: " + Error);
    return false;
  }
  return true;
}

// Removes the blanks and line ends around the text, in place: a large input is not copied.
void Trim(std::string* Text) {
  const char* Blanks = " \t\r\n";
  // For text made only of blanks, Last is npos and the erase starts at 0, which empties the
  // string. For " ab\n", Last is 2, so the erase from 3 drops the line end, and the next step
  // drops the leading blank.
  size_t Last = Text->find_last_not_of(Blanks);
  Text->erase(Last == std::string::npos ? 0 : Last + 1);
  Text->erase(0, Text->find_first_not_of(Blanks) == std::string::npos ? Text->size() : Text->find_first_not_of(Blanks));
}

// The operand's text, read as the options say; false with the error reported.
bool ReadOperandPath(const Options& Opts, bool Notes, TextReading* Reading) {
  std::string Utf8;
  if (!OperandText(Opts, &Utf8)) {
    return false;
  }
  std::u16string Text;
  size_t Bad = 0;
  // Trimmed before the conversion, so the line end that a pipe or an echo leaves on standard input
  // is not taken as part of the path. The offset in Bad therefore counts from the first byte that
  // is not a blank.
  Trim(&Utf8);
  bool Valid = Utf8ToUtf16(Utf8, &Text, &Bad);
  // Swapping with an empty string releases the buffer, which clear() need not do. It happens
  // before the parse, so the UTF-8 copy of a large input is not held beside the UTF-16 one and the
  // result.
  std::string().swap(Utf8);
  if (!Valid) {
    Complain("byte " + std::to_string(Bad) + " of the text: not valid UTF-8");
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
    Complain(Reading->Error);
    return false;
  }
  // When the input was a whole entry line, the path is only part of it. The name, active state,
  // label and optional data are reported as notes, so they are not lost silently, and they do not
  // change the result.
  const EntryLine& Line = Reading->Line;
  if (Line.Present) {
    Complain("note: efibootmgr line: " + Line.Name + (Line.Active ? ", active" : ", inactive") + ", label \"" +
             Line.Label + "\"");
    if (Line.HaveOptionalData) {
      Complain("note: efibootmgr line: the text after the path is the entry's optional data, not part of the "
               "path: \"" + Line.OptionalData + "\"");
    }
  }
  return true;
}

// On false the error has been reported and Exit holds the status to return: ExitRejected by
// default, or ExitUsage where the command line itself is wrong. Exit is preset to ExitRejected
// even when the call succeeds, so callers may use it only after false.
bool ReadPathBytes(const Options& Opts, const char* Command, std::vector<uint8_t>* Bytes, int* Exit) {
  *Exit = ExitRejected;
  if (Opts.HaveRawInput) {
    if (!Opts.Operands.empty()) {
      *Exit = Usage("give either HEX or --raw-input FILE, not both", Command);
      return false;
    }
    std::string Data;
    std::string Error;
    // A FILE of '-' selects standard input, as it does for an operand; both sources have the same
    // size limit. The bytes are taken unchanged, with no trimming and no hex decoding.
    bool Read = Opts.RawInput == "-" ? ReadDescriptor(STDIN_FILENO, MaxInputSize, &Data, &Error)
                                     : ReadRegularFile(Opts.RawInput, MaxInputSize, Links::Follow, &Data, &Error);
    if (!Read) {
      Complain(Opts.RawInput == "-" ? "standard input: " + Error : Error);
      return false;
    }
    Bytes->assign(Data.begin(), Data.end());
    return true;
  }
  // Checked before OperandText, which reads the first operand without looking whether there is
  // one.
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

// The option checks come before the operand is read, so a usage error does not first wait for or
// consume standard input.
int RunParse(const Options& Opts) {
  if (Opts.Operands.empty()) {
    return Usage("missing TEXT (or - for standard input)", "parse");
  }
  if (Opts.Force && !Opts.Raw) {
    return Usage("--force goes with --raw", "parse");
  }
  // isatty looks at standard output alone, so --raw into a pipe or file needs no --force.
  if (Opts.Raw && !Opts.Force && isatty(STDOUT_FILENO)) {
    return Usage("refusing to write binary to a terminal: redirect the output, or add --force", "parse");
  }
  TextReading Parsed;
  if (!ReadOperandPath(Opts, false, &Parsed)) {
    return ExitRejected;
  }
  if (Opts.Raw) {
    WriteOut((const char*)Parsed.Bytes.data(), Parsed.Bytes.size());
  } else {
    // In pieces: a large path's hex is not held whole.
    for (size_t At = 0; At < Parsed.Bytes.size(); At += 1 << 16) {
      // A piece is at most 65536 bytes, or 131072 digits. A path of 70000 bytes goes out as pieces
      // of 65536 and 4464 bytes with nothing between them, and the one line end follows the loop.
      // Empty bytes give just the line end.
      size_t Count = std::min(Parsed.Bytes.size() - At, (size_t)1 << 16);
      WriteOut(BytesToHex(Parsed.Bytes.data() + At, Count));
    }
    WriteOut("\n");
  }
  return ExitOk;
}

// Prints the path to standard output with its notes; with --exact a text that would
// not read back is refused, and nothing is printed.
int PrintChecked(const std::vector<uint8_t>& Bytes, const Options& Opts, bool Canonical,
                 const std::vector<std::string>& ReadingNotes = {}) {
  PrintOptions Print;
  Print.NodeOnly = Opts.Node;
  // Canonical, set by canon, overrides the display options: full forms with shortcuts allowed,
  // whatever Opts holds. print passes false and follows its options.
  Print.DisplayOnly = !Canonical && Opts.DisplayOnly;
  Print.AllowShortcuts = Canonical || !Opts.NoShortcuts;
  Print.Escaped = StandardOutputIsTerminal();
  if (Opts.Exact) {
    // A first pass without a sink, so the verdict is known before the first byte is written. A
    // note alone is enough to refuse here, whereas without --exact it is only reported after the
    // text.
    PrintResult Checked = PrintPath(Bytes, Print, nullptr);
    if (!Checked.Ok || !Checked.Notes.empty()) {
      for (const std::string& Note : Checked.Notes) {
        Complain(Note);
      }
      if (!Checked.Ok) {
        Complain(Checked.Error);
      }
      return ExitRejected;
    }
    // The pass above has already made the check, so the printing pass does not repeat it.
    Print.Check = false;
  }
  PrintResult Printed = PrintPath(Bytes, Print, [](const std::string& Text) { WriteOut(Text); });
  if (!Printed.Ok) {
    Complain(Printed.Error);
    return ExitRejected;
  }
  WriteOut("\n");
  // The notes follow the text and its line end. Those from reading the input come first, then
  // those from printing, in the order in which the two stages ran.
  for (const std::string& Note : ReadingNotes) {
    Complain("note: " + Note);
  }
  for (const std::string& Note : Printed.Notes) {
    Complain("note: " + Note);
  }
  // PathSize is how far the printed path reached. With 20 bytes given and a PathSize of 16, the
  // note speaks of the 4 bytes from offset 16. A single node has no end node to follow, so --node
  // skips this; the remainder changes neither the output nor the status.
  if (!Opts.Node && Printed.PathSize < Bytes.size()) {
    Complain("note: the " + std::to_string(Bytes.size() - Printed.PathSize) + " bytes from offset " +
             std::to_string(Printed.PathSize) + " follow the end node and are not printed");
  }
  return ExitOk;
}

int RunPrint(const Options& Opts) {
  std::vector<uint8_t> Bytes;
  int Exit;
  if (!ReadPathBytes(Opts, "print", &Bytes, &Exit)) {
    return Exit;
  }
  return PrintChecked(Bytes, Opts, false);
}

// Unlike print, it has no --node and adds no line end of its own: the text goes out just as
// ExplainPath hands it to the sink. A failure is reported after whatever lines were already
// delivered, so the readable part of a malformed path stays visible.
int RunExplain(const Options& Opts) {
  std::vector<uint8_t> Bytes;
  int Exit;
  if (!ReadPathBytes(Opts, "explain", &Bytes, &Exit)) {
    return Exit;
  }
  PrintOptions Print;
  Print.DisplayOnly = Opts.DisplayOnly;
  Print.AllowShortcuts = !Opts.NoShortcuts;
  Print.Escaped = StandardOutputIsTerminal();
  PrintResult Explained = ExplainPath(Bytes, Print, [](const std::string& Text) { WriteOut(Text); });
  if (!Explained.Ok) {
    Complain(Explained.Error);
    return ExitRejected;
  }
  return ExitOk;
}

int RunCanon(const Options& Opts) {
  if (Opts.Operands.empty()) {
    return Usage("missing TEXT (or - for standard input)", "canon");
  }
  TextReading Parsed;
  if (!ReadOperandPath(Opts, true, &Parsed)) {
    return ExitRejected;
  }
  // Parsed.Notes is filled because ReadOperandPath was asked for notes; PrintChecked holds them
  // back until the text is printed, and drops them if the text is refused.
  return PrintChecked(Parsed.Bytes, Opts, true, Parsed.Notes);
}

int RunBoot(const Options& Opts) {
  if (!Opts.Operands.empty()) {
    if (Opts.HaveEfivars) {
      return Usage("give either --efivars DIR or FILE, not both", "boot");
    }
    LoadOptionView Entry = ReadBootEntryFile(Opts.Operands[0]);
    // The entry is written before its Ok is tested, so a bad one still appears in the output, with
    // the complaint and status 1 after it. The line end is added here for both forms; the listing
    // below is written without one being added.
    WriteOut(Opts.Json ? EntryJson(Entry, "") + "\n" : EntryText(Entry) + "\n");
    if (!Entry.Ok) {
      Complain(Entry.Name + ": " + Entry.Error);
      return ExitRejected;
    }
    return ExitOk;
  }
  BootListing Listing = ReadBootEntries(Opts.Efivars);
  // Without a readable folder there is nothing to list, so this one error stops before any output.
  // Errors in BootCurrent, BootOrder or single entries are reported after the listing and leave
  // the rest of it in place.
  if (!Listing.DirectoryError.empty()) {
    Complain(Listing.DirectoryError);
    return ExitRejected;
  }
  WriteOut(Opts.Json ? ListingJson(Listing) : ListingText(Listing));
  if (!Listing.CurrentError.empty()) {
    Complain("BootCurrent: " + Listing.CurrentError);
  }
  if (!Listing.OrderError.empty()) {
    Complain("BootOrder: " + Listing.OrderError);
  }
  for (const LoadOptionView& Entry : Listing.Entries) {
    if (!Entry.Ok) {
      Complain(Entry.Name + ": " + Entry.Error);
    }
  }
  // The status comes from Listing.Ok, not from the complaints above, so a new kind of error must
  // also clear that flag to change the exit status.
  return Listing.Ok ? ExitOk : ExitRejected;
}

// The option tables end with a row whose Name is null, which is what stops the search in main; a
// new row has to go before it. An option missing from a command's table is a usage error for that
// command, even if another command accepts it.
const OptionRow ParseOptions[] = {
    {"--node", &Options::Node, nullptr, nullptr},
    {"--lenient", &Options::Lenient, nullptr, nullptr},
    {"--efibootmgr", &Options::Efibootmgr, nullptr, nullptr},
    {"--raw", &Options::Raw, nullptr, nullptr},
    {"--force", &Options::Force, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const OptionRow PrintCommandOptions[] = {
    {"--node", &Options::Node, nullptr, nullptr},
    {"--exact", &Options::Exact, nullptr, nullptr},
    {"--display-only", &Options::DisplayOnly, nullptr, nullptr},
    {"--no-shortcuts", &Options::NoShortcuts, nullptr, nullptr},
    {"--raw-input", nullptr, &Options::RawInput, &Options::HaveRawInput},
    {nullptr, nullptr, nullptr, nullptr},
};

const OptionRow ExplainOptions[] = {
    {"--display-only", &Options::DisplayOnly, nullptr, nullptr},
    {"--no-shortcuts", &Options::NoShortcuts, nullptr, nullptr},
    {"--raw-input", nullptr, &Options::RawInput, &Options::HaveRawInput},
    {nullptr, nullptr, nullptr, nullptr},
};

const OptionRow CanonOptions[] = {
    {"--lenient", &Options::Lenient, nullptr, nullptr},
    {"--efibootmgr", &Options::Efibootmgr, nullptr, nullptr},
    {"--line", &Options::Line, nullptr, nullptr},
    {"--exact", &Options::Exact, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const OptionRow BootOptions[] = {
    {"--json", &Options::Json, nullptr, nullptr},
    {"--efivars", nullptr, &Options::Efivars, &Options::HaveEfivars},
    {nullptr, nullptr, nullptr, nullptr},
};

// Adding a command takes a row here, before the null row, with its help text, Run function and
// option table. The names are matched exactly and in full, with no abbreviations.
const CommandRow CommandTable[] = {
    {"parse", ParseHelp, RunParse, ParseOptions, 1},
    {"print", PrintHelp, RunPrint, PrintCommandOptions, 1},
    {"explain", ExplainHelp, RunExplain, ExplainOptions, 1},
    {"canon", CanonHelp, RunCanon, CanonOptions, 1},
    {"boot", BootHelp, RunBoot, BootOptions, 1},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// Writes Text as the whole output and closes it, checked.
int Finish(const char* Text, int Exit) {
  WriteOut(Text, std::strlen(Text));
  std::string Reason;
  // Buffered output can fail as late as the close, for instance on a full disk, so success is
  // reported only after it.
  if (!CloseOutput(&Reason)) {
    Complain("cannot write the output: " + Reason);
    return ExitRejected;
  }
  return Exit;
}

}  // namespace

int main(int argc, char** argv) {
  // Done before the arguments are looked at, so the boot services are in place for whichever
  // command runs.
  HostInstallBootServices();
  if (argc < 2) {
    std::fputs(TopHelp, stderr);
    return ExitUsage;
  }
  std::string Name = argv[1];
  if (Name == "--help" || Name == "-h" || Name == "help") {
    return Finish(TopHelp, ExitOk);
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
    // A lone '-' and an empty argument are operands, not options; testing for empty first keeps
    // Arg[0] meaningful. Options and operands may come in any order until "--", after which
    // something like "-x" is an operand too.
    if (OptionsEnded || Arg == "-" || Arg.empty() || Arg[0] != '-') {
      Opts.Operands.push_back(Arg);
      continue;
    }
    if (Arg == "--") {
      OptionsEnded = true;
      continue;
    }
    // Arguments are handled from left to right, so help wins over later mistakes but not over an
    // earlier one, and a --help standing where an option expects its value is taken as that value.
    if (Arg == "--help" || Arg == "-h") {
      return Finish(Command->Help, ExitOk);
    }
    // Splits "--efivars=DIR" at the first '='. Without one, find gives npos and Key is the whole
    // argument, so Key differing from Arg means that a value was attached.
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
      // For "--efivars=/tmp/x", Key has 9 characters and the value starts at 10, after the '='. An
      // empty value is accepted in this form, and a later use of the option replaces an earlier
      // one.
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
  // Done whatever the command returned: if the close fails, the status is ExitRejected even where
  // the command reported success, so a script does not trust a truncated output.
  if (!CloseOutput(&Reason)) {
    Complain("cannot write the output: " + Reason);
    return ExitRejected;
  }
  return Exit;
}
