// The tool's command line: the option table and the help texts.
#include "tools/boot/CommandLine.h"

#include <cstdio>

#include "tools/boot/BootEntries.h"
#include "tools/boot/Output.h"

// Reports a misuse of the command line and gives back the exit status for it, so that a caller can
// end with one statement, return Usage(...). The message goes out first and the pointer to the
// help after it, so the cause is read before the advice. Command picks the help to name: with
// "boot" the line reads Run 'devpath boot --help' for usage, and with nullptr it reads Run
// 'devpath --help' for usage. Pass nullptr, not an empty string, when no command is known: an
// empty string would still get the blank added after it.
int Usage(const std::string& Message, const char* Command) {
  Complain(Message);
  // The format has no blank before --help because the command's text brings its own, which keeps
  // the form without a command free of a double blank. Both arms of the conditional become one
  // temporary std::string, which lives until the whole fprintf call is over, so its c_str() is
  // valid while it is printed. Kept in a const char* variable on a line before, the pointer would
  // dangle.
  std::fprintf(stderr, "Run 'devpath %s--help' for usage.\n",
               Command == nullptr ? "" : (std::string(Command) + " ").c_str());
  return ExitUsage;
}

// Builds the JSON object that stands for a failed command and returns it as text; printing it and
// ending with the status are left to the caller, who should pass as Exit the same number the
// process ends with. Members is put in as it is, between the error and the messages, so it must be
// empty or begin with a comma and hold finished JSON members, such as a comma followed by
// "offset": 5. The object is spread over several lines, so it is not the one-object-a-line form
// that --lines describes.
std::string ErrorJson(const std::string& Command, int Exit, const std::string& Error,
                      const std::vector<std::string>& Messages, const std::string& Members) {
  // An empty Command means that the failure came before a command was known, and it is written as
  // a bare null, not as an empty string. The parentheses around that conditional are needed: +
  // binds tighter than ?:, so without them the condition would be a pointer into the literal,
  // never null, and the whole of Out would be just the word null.
  std::string Out = "{\n  \"schema\": 1,\n  \"command\": " + (Command.empty() ? "null" : JsonString(Command)) +
                    ",\n  \"ok\": false,\n  \"exit\": " + std::to_string(Exit) +
                    ",\n  \"error\": " + JsonString(Error) + Members + ",\n  \"messages\": [";
  for (size_t I = 0; I < Messages.size(); I++) {
    // The separator goes before each message but the first, so no comma is left hanging at the
    // end, which JSON does not allow. Two messages a and b give ["a", "b"], and with no messages
    // the loop does not run and the array closes as [].
    Out += (I == 0 ? "" : ", ") + JsonString(Messages[I]);
  }
  return Out + "]\n}\n";
}

// Adjacent literals are joined by the language into one array with a single NUL at its end, so
// each printed line needs its own \n; leaving one out runs two lines together. A backslash meant
// for the reader is written twice. The text is kept by hand and nothing here derives it from
// OptionTable or CommandNames, so a new command has to be added in each place. The exit statuses 3
// to 6 are given again in VarsHelp, and both lists have to agree.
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
    "  vars [rm NAME...]\n"
    "                 every variable with its size, the store's free space and its\n"
    "                 crash dumps; rm deletes variables\n"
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
    "Exit status: 0 success, 1 input rejected or output not written, 2 usage error\n"
    "(the command line itself is wrong, such as an option's value); a write that\n"
    "fails: 3 the variable store is full, 4 read-only, 5 not allowed, 6 refused by\n"
    "the firmware; 7 the firmware does not offer to boot to its setup (boot\n"
    "firmware-setup).\n";

// The options listed are the rows of OptionTable whose mask holds CommandParse, --force among them
// although the boot commands share that row. The usage line sets --raw and --lines apart with a
// bar; a table row has no place for such an exclusion, so it cannot be read from there. The
// 7FFF0400 of the text is type 7F, subtype FF and the length 4 in little-endian order. The example
// path takes 12, 6 and 10 bytes for its nodes and 4 for the end node, 32 in all, and so prints as
// 64 digits.
const char ParseHelp[] =
    "usage: devpath parse [--node] [--lenient] [--efibootmgr] [--raw [--force] | --lines] [--json] TEXT|-\n"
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
    "  --json        the text read and its bytes in hex as one JSON object, or the\n"
    "                error with its offset; with --lines one object a line (JSON Lines)\n"
    "\n"
    "example: devpath parse 'PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)'\n";

// The second usage line has no HEX because --raw-input takes the place of that argument. The rule
// that a path ends with its end node is for whole paths; --node is the form for a single node
// without one. By default a text that would not read back only earns a note, and --exact is what
// turns this into a failure for scripts. The empty line given for a bad input line keeps output
// line N beside input line N, which parse and canon promise too.
const char PrintHelp[] =
    "usage: devpath print [--node] [--display-only] [--no-shortcuts] [--exact] [--lines] [--json] HEX|-\n"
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
    "                     standard input) instead of hex\n"
    "  --json             the text and the bytes in hex as one JSON object, or the\n"
    "                     error with its offset; with --lines one object a line\n";

// With --lines this command cannot promise one output line for each input line as print does,
// since a path of three nodes gives several lines; the empty line after each listing is what lets
// a reader tell where one path ends. The walk stops at a malformed node because the start of the
// next node is known only from the length of the one before it. There is no --exact or --node
// here, in agreement with the masks of those two rows.
const char ExplainHelp[] =
    "usage: devpath explain [--display-only] [--no-shortcuts] [--lines] [--json] HEX|-\n"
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
    "                     standard input) instead of hex\n"
    "  --json             the nodes as one JSON object, each with its offset, type,\n"
    "                     subtype, length, kind, text and bytes in hex, or the error\n"
    "                     and the nodes before it; with --lines one object a line\n";

// --line and --lines are two options that differ by one letter: the first says that the text is a
// whole efibootmgr line with a label, the second that the input holds many paths. FindOption
// compares whole names, so neither is taken for the other. A changed node is called a loss under
// --lenient because a value that does not parse is then read as 0, so the canonical text no longer
// holds what was typed.
const char CanonHelp[] =
    "usage: devpath canon [--lenient] [--efibootmgr] [--line] [--exact] [--lines] [--json] TEXT|-\n"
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
    "                their line\n"
    "  --json        the text given, its canonical text and its bytes in hex as one\n"
    "                JSON object, or the error with its offset; with --lines one\n"
    "                object a line\n";

// One text serves the listing and every boot subcommand, so an option allowed for a further
// subcommand has to be described here as well as in its row's mask. Some numbers repeat what code
// or format fixes: the attributes 7 are NewVariableAttributes (1 + 2 + 4), and 65535 is the
// largest 16-bit value. The sector size matters because a GPT header sits at LBA 1, which is byte
// 512 or byte 4096 depending on it. Keep the doubled backslashes of the escape examples: with a
// single one, \x1B would put a real escape character into the help.
const char BootHelp[] =
    "usage: devpath boot [--json] [--all] [--display-only] [--no-shortcuts]\n"
    "                    [--efivars DIR | --uboot-var FILE]\n"
    "       devpath boot [--json] [--display-only] [--no-shortcuts] FILE\n"
    "       devpath boot COMMAND [ARGUMENT] [OPTIONS] [--efivars DIR | --uboot-var FILE]\n"
    "                    [--dry-run] [--backup DIR]\n"
    "\n"
    "Lists BootCurrent, BootNext, Timeout and BootOrder, then every Boot#### entry of\n"
    "efivarfs: the active flag (*), the description, the attributes in words (active,\n"
    "force-reconnect, hidden, category), the device path (several joined by ';') and\n"
    "the optional data by its kind, guessed from its form and marked '?': text\n"
    "(command line?) or text (loader path?) for printable UTF-16, WINDOWS (BCD\n"
    "marker?) for Windows Boot Manager's, hex (BBS data?) for a legacy entry's, else\n"
    "hex.\n"
    "Control characters in descriptions, file names and optional data are shown\n"
    "escaped (\\n, \\x1B); the rest, backslashes too, is shown as stored.\n"
    "Only a regular file is read, without blocking; a file named like an entry that\n"
    "the firmware would not read (Boot000a) is listed as what it is. With FILE, decodes\n"
    "one saved variable file (the 4-byte attribute word, then the load option). A bad\n"
    "entry is reported on its line and on standard error; the others still print and\n"
    "the exit status is 1. A number an order names without its entry is listed as\n"
    "missing, with a warning on standard error, and the exit status stays 0.\n"
    "\n"
    "  --all             Driver####, SysPrep#### and PlatformRecovery#### too, with\n"
    "                    DriverOrder and SysPrepOrder\n"
    "  --display-only    the shorter display forms of the device paths\n"
    "  --no-shortcuts    vendor messaging nodes as VenMsg(...)\n"
    "  --efivars DIR     read the variables from DIR (default /sys/firmware/efi/efivars)\n"
    "  --uboot-var FILE  the variables of U-Boot's file ubootefi.var instead, for the\n"
    "                    listing and every command below\n"
    "  --json            the same listing as JSON, each path's hex beside its text\n"
    "\n"
    "Commands that change the variables (nothing is written without one):\n"
    "  add --disk DISK --part N --loader '\\EFI\\VENDOR\\LOADER.EFI' --label TEXT\n"
    "      [--data-text TEXT | --data-hex HEX | --data-file FILE]\n"
    "      [--last | --no-order] [--inactive] [--number XXXX [--replace]]\n"
    "      [--kind boot|driver|sysprep]\n"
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
    "                    The sector size is the device's, 512 for an image file (or\n"
    "                    the one size whose LBA 1 holds its GPT), or --sector-size.\n"
    "                    The new entry's name is printed. --data-file writes a file's\n"
    "                    bytes as the data. --no-order leaves the order as it is.\n"
    "                    --number XXXX takes that number, refused when its entry\n"
    "                    exists unless --replace. --kind driver or sysprep writes a\n"
    "                    Driver#### or SysPrep#### entry and DriverOrder or\n"
    "                    SysPrepOrder (also for rm, order, enable, disable, dedupe,\n"
    "                    set, copy, find).\n"
    "                    --if-absent adds nothing when an entry means the same target\n"
    "                    (see find) and prints that entry's name; --replace without\n"
    "                    --number rewrites that entry in its place, or adds one when\n"
    "                    none does; the entry's hardware nodes before its HD node,\n"
    "                    when it has them, stay before the new HD and file nodes.\n"
    "                    Both leave the variables as they are when run a second\n"
    "                    time.\n"
    "                    --prefix-from XXXX puts before the HD node every node that\n"
    "                    comes before the HD node of Boot####'s path (current: of\n"
    "                    BootCurrent's entry), for firmware that boots only full\n"
    "                    hardware paths.\n"
    "  add --path TEXT --label TEXT [OPTIONS]\n"
    "                    the same with any device path, read strictly, instead of\n"
    "                    --disk, --part and --loader: MAC(...)/IPv4(...)/Uri(...), or\n"
    "                    a full hardware path\n"
    "  rm XXXX           deletes Boot#### after taking it out of BootOrder and\n"
    "                    BootNext\n"
    "  order XXXX,YYYY   writes BootOrder; each number must have its entry (--force\n"
    "                    writes missing ones too) and none may repeat\n"
    "  next XXXX         writes BootNext, which must name an entry unless --force\n"
    "  next --clear      deletes BootNext\n"
    "  order --delete    deletes BootOrder\n"
    "  timeout SECONDS   writes Timeout, 0 to 65535 (65535: wait for a key)\n"
    "  timeout --delete  deletes Timeout\n"
    "  dedupe [--entries]\n"
    "                    takes the repeats out of BootOrder, the first of each kept;\n"
    "                    with --entries also the entries that mean the same target as\n"
    "                    an earlier one (see find), with the same optional data and\n"
    "                    any further paths the same bytes, which are deleted\n"
    "  set XXXX [--label TEXT] [--loader PATH | --path TEXT] [--data-text TEXT |\n"
    "      --data-hex HEX | --data-file FILE] [--active | --inactive]\n"
    "                    changes only what is given of Boot####: its number, its\n"
    "                    other attribute bits, its place in BootOrder and every\n"
    "                    other byte stay. --loader replaces the file-path nodes at\n"
    "                    the end of its first path; --path the first path whole.\n"
    "  copy XXXX [--label TEXT] [--append TEXT] [--number YYYY] [--last]\n"
    "                    a new entry with Boot####'s attributes, path list and\n"
    "                    optional data (and label, unless --label), placed as add\n"
    "                    places one; --append adds nodes, read strictly, at the end\n"
    "                    of its first path, such as Uri(http://...) after MAC(...)/\n"
    "                    IPv4(...)\n"
    "  enable XXXX       sets the active bit of Boot####, every other byte kept\n"
    "  disable XXXX      clears it\n"
    "  restore DIR       puts back the variables of a backup folder, and deletes the\n"
    "                    ones it records as absent before the change; a warning names\n"
    "                    each entry that would then be in no BootOrder\n"
    "  firmware-setup [--off]\n"
    "                    asks the firmware to open its setup at the next boot: sets\n"
    "                    bit 0 (boot to firmware UI) of OsIndications, the other\n"
    "                    bits kept, once OsIndicationsSupported says the firmware\n"
    "                    has it (exit status 7 when it does not), and reads it back;\n"
    "                    --off clears the bit\n"
    "\n"
    "  restore --missing SNAPSHOT\n"
    "                    adds back only the entries of a snapshot (boot backup) that\n"
    "                    are gone, such as after a firmware update, each put back in\n"
    "                    its order after the entry it followed there\n"
    "\n"
    "Snapshots:\n"
    "  backup [--backup DIR]\n"
    "                    copies every entry, order, BootNext and Timeout into a fresh\n"
    "                    folder DIR/TIME (named on standard output), marked as a\n"
    "                    whole snapshot; boot restore puts it back like any backup\n"
    "                    and deletes the orders, BootNext and Timeout it does not\n"
    "                    hold (entries it does not hold are kept, and named)\n"
    "  diff SNAPSHOT [--json]\n"
    "                    what changed since the snapshot: entries added, removed or\n"
    "                    changed (and which fields), and orders, BootNext and Timeout\n"
    "\n"
    "A command that only reads:\n"
    "  find [--label TEXT] [--loader PATH] [--path TEXT] [--disk DISK --part N]\n"
    "       [--sector-size N] [--kind KIND] [--json]\n"
    "                    the entries that match every option given, one line each:\n"
    "                    the name, how the path matched, the entry as listed; exit\n"
    "                    status 1 when none does. --label is the description exactly;\n"
    "                    --loader the file path, without regard to case as FAT reads\n"
    "                    it; --disk and --part the partition (its number and\n"
    "                    signature) of an HD node; --path a path that means the same\n"
    "                    target as the entry's first: the same once both are in\n"
    "                    canonical form, or one the short form of the other (it\n"
    "                    starts at an HD node of the same partition number and\n"
    "                    signature, and the file paths after the two HD nodes are the\n"
    "                    same but for case). --json gives the entries as the listing\n"
    "                    does, each with its match: equal, canonical or short-form.\n"
    "\n"
    "  --json            with a command, its plan and result as one JSON object:\n"
    "                    the changes, the messages, the new entry, the backup folder,\n"
    "                    and the error and exit status when it failed\n"
    "  --dry-run         print each variable that would be written or deleted, in hex\n"
    "                    and decoded, and write nothing; a last line gives the bytes\n"
    "                    the changes add, and whether they fit the free space where\n"
    "                    it is known (see devpath vars)\n"
    "  --backup DIR      make each command's backup folder, DIR/TIME, in DIR (default\n"
    "                    $XDG_STATE_HOME/devpath/backup, $XDG_STATE_HOME being\n"
    "                    ~/.local/state when unset)\n"
    "\n"
    "XXXX is a boot number in hex (1, 0001 or Boot0001). Before anything is\n"
    "changed, each variable the command changes is copied to the backup folder,\n"
    "which is named on standard error; one that did not exist is recorded as\n"
    "NAME.absent. An entry is written before the BootOrder that names it, and\n"
    "BootOrder and BootNext are changed before an entry is deleted. A failure\n"
    "part-way names what was and was not done (exit status 1). A new variable's\n"
    "attributes are 7 (non-volatile, boot service and run-time access); a replaced\n"
    "one keeps its own.\n"
    "\n"
    "With --uboot-var FILE, the file (U-Boot's variables on the EFI system partition)\n"
    "is read whole and refused when its magic, length or CRC32 is wrong. A command\n"
    "that changes something replaces it whole: a new file beside it, synced, renamed\n"
    "over it. The backup folder then also holds a copy of the old file, named\n"
    "ubootefi.var. Variables not changed keep their bytes, those of other vendors\n"
    "included; a command that fails changes nothing in the file. A missing FILE is\n"
    "created by a command that writes.\n";

// By this text a '/' in the argument is what makes it a file, so a saved Boot0001 in the current
// folder has to be given as ./Boot0001; without the slash it is looked up as a variable. The
// second usage line offers NAME alone, since with --uboot-var the variable comes out of that one
// file. --as is there for a variable whose name does not tell its kind, and it overrides the name
// when both say something.
const char VarHelp[] =
    "usage: devpath var [--json] [--as KIND] [--display-only] [--no-shortcuts] [--efivars DIR] NAME|FILE\n"
    "       devpath var [OPTIONS] --uboot-var FILE NAME\n"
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
    "  --uboot-var FILE  NAME from U-Boot's variable file ubootefi.var instead\n"
    "  --json            the variable as JSON, each path's hex beside its text\n";

// Covers two commands with different masks in OptionTable: the listing, CommandVars, takes --json,
// --efivars and --uboot-var, while CommandVarsRm takes these and also --dry-run and --backup. The
// statuses 3 to 6 repeat those of TopHelp because a full or read-only store is what a user of rm
// is likely to meet; 7 is left out since it belongs to boot firmware-setup.
const char VarsHelp[] =
    "usage: devpath vars [--json] [--efivars DIR | --uboot-var FILE]\n"
    "       devpath vars rm NAME... [--dry-run] [--backup DIR] [--json]\n"
    "                       [--efivars DIR | --uboot-var FILE]\n"
    "\n"
    "Lists every variable of the store, one line each: its name, its GUID, its\n"
    "attribute word (NV non-volatile, BS boot service, RT run-time, HW-ERROR, AUTH,\n"
    "TIME-AUTH, APPEND) and the size of its data; then the total, and the free and\n"
    "total space as the firmware reports it through efivarfs (a plain folder and\n"
    "U-Boot's file report none, and the listing says so). Crash dumps, the kernel's\n"
    "dump-type* variables, are marked, and the command that deletes them is named.\n"
    "\n"
    "  rm NAME...        deletes the variables, each named NAME-GUID as its file is,\n"
    "                    or NAME alone when one variable has it; each is copied to a\n"
    "                    backup folder first (see devpath boot --help), and on\n"
    "                    efivarfs its immutable flag is cleared first\n"
    "  --dry-run         print what would be deleted and the space it frees, and\n"
    "                    delete nothing\n"
    "  --backup DIR      the folder to make the backup folder in\n"
    "  --efivars DIR     the variables' folder (default /sys/firmware/efi/efivars)\n"
    "  --uboot-var FILE  the variables of U-Boot's file ubootefi.var instead\n"
    "  --json            the listing as JSON; with rm, its plan and result as the\n"
    "                    boot commands give theirs (see devpath boot --help)\n"
    "\n"
    "A write that fails gives its own exit status: 3 the firmware's variable store is\n"
    "full, 4 efivarfs is mounted read-only, 5 not allowed (run as root), 6 the\n"
    "firmware refused the variable (see devpath(1)).\n";

// Rows are filled by position, so the order of the fields matters. A plain switch names its bool
// member first and leaves the next two null; an option with a value has null there, then the
// member for the value and the Have member that records it was given. OptionGiven relies on each
// row having one of these two shapes. Next come the mask of commands that take the option, the
// Writes mark and a short description. Names must not repeat: an option shared by commands has one
// row with a wider mask, as --force has for parse, boot order and boot next.
const OptionRow OptionTable[] = {
    {"--node", &Options::Node, nullptr, nullptr, CommandParse | CommandPrint, false,
     "the text or hex is one node, without an end node"},
    {"--lenient", &Options::Lenient, nullptr, nullptr, CommandParse | CommandCanon, false,
     "read the parameters as the library and firmware do"},
    {"--efibootmgr", &Options::Efibootmgr, nullptr, nullptr, CommandParse | CommandCanon, false,
     "read the text as efibootmgr prints it"},
    {"--line", &Options::Line, nullptr, nullptr, CommandCanon, false, "the text is a whole efibootmgr -v line"},
    {"--exact", &Options::Exact, nullptr, nullptr, CommandPrint | CommandCanon, false,
     "a text that would not read back is an error"},
    {"--lines", &Options::Lines, nullptr, nullptr, CommandParse | CommandPrint | CommandExplain | CommandCanon, false,
     "each line of the input is a path of its own"},
    {"--raw", &Options::Raw, nullptr, nullptr, CommandParse, false, "write the bytes themselves instead of hex"},
    {"--raw-input", nullptr, &Options::RawInput, &Options::HaveRawInput, CommandPrint | CommandExplain, false,
     "read the binary bytes from a file"},
    {"--json", &Options::Json, nullptr, nullptr,
     CommandParse | CommandPrint | CommandExplain | CommandCanon | CommandBootList | CommandVar | CommandBootFind |
         CommandVars | CommandVarsRm | CommandBootDiff | CommandBootChanges,
     false, "the output, and any error, as JSON"},
    {"--all", &Options::All, nullptr, nullptr, CommandBootList, false,
     "Driver####, SysPrep#### and PlatformRecovery#### too"},
    {"--as", nullptr, &Options::As, &Options::HaveAs, CommandVar, false, "read the variable as this kind"},
    {"--display-only", &Options::DisplayOnly, nullptr, nullptr,
     CommandPrint | CommandExplain | CommandBootList | CommandVar, false, "the shorter display forms"},
    {"--no-shortcuts", &Options::NoShortcuts, nullptr, nullptr,
     CommandPrint | CommandExplain | CommandBootList | CommandVar, false, "vendor messaging nodes as VenMsg(...)"},
    {"--efivars", nullptr, &Options::Efivars, &Options::HaveEfivars,
     CommandBoot | CommandVar | CommandVars | CommandVarsRm, false, "the efivarfs folder"},
    {"--uboot-var", nullptr, &Options::UbootVar, &Options::HaveUbootVar,
     CommandBoot | CommandVar | CommandVars | CommandVarsRm, false,
     "U-Boot's variable file (ubootefi.var) instead of efivarfs"},
    {"--dry-run", &Options::DryRun, nullptr, nullptr, CommandBootChanges | CommandVarsRm, true,
     "print what would be written, write nothing"},
    {"--backup", nullptr, &Options::Backup, &Options::HaveBackup,
     CommandBootChanges | CommandVarsRm | CommandBootBackup, true,
     "the folder to make each command's backup folder in"},
    {"--disk", nullptr, &Options::Disk, &Options::HaveDisk, CommandBootAdd | CommandBootFind, true,
     "the disk whose partition table names the partition"},
    {"--part", nullptr, &Options::Part, &Options::HavePart, CommandBootAdd | CommandBootFind, true,
     "the partition number, or a partition device"},
    {"--sector-size", nullptr, &Options::SectorSize, &Options::HaveSectorSize, CommandBootAdd | CommandBootFind, true,
     "the disk's sector size"},
    {"--loader", nullptr, &Options::Loader, &Options::HaveLoader, CommandBootAdd | CommandBootFind | CommandBootSet,
     true, "the loader's path on the partition"},
    {"--label", nullptr, &Options::Label, &Options::HaveLabel,
     CommandBootAdd | CommandBootFind | CommandBootSet | CommandBootCopy, true, "the entry's description"},
    {"--data-text", nullptr, &Options::DataText, &Options::HaveDataText, CommandBootAdd | CommandBootSet, true,
     "optional data, as UTF-16 text"},
    {"--data-hex", nullptr, &Options::DataHex, &Options::HaveDataHex, CommandBootAdd | CommandBootSet, true,
     "optional data, as the bytes given"},
    {"--last", &Options::Last, nullptr, nullptr, CommandBootAdd | CommandBootCopy, true,
     "the new entry last in BootOrder"},
    {"--inactive", &Options::Inactive, nullptr, nullptr, CommandBootAdd | CommandBootSet, true,
     "the new entry inactive, or the entry's active bit cleared"},
    {"--force", &Options::Force, nullptr, nullptr, CommandParse | CommandBootOrder | CommandBootNext, true,
     "with --raw, write to a terminal; write numbers without their entry"},
    {"--clear", &Options::Clear, nullptr, nullptr, CommandBootNext, true, "delete BootNext"},
    {"--no-order", &Options::NoOrder, nullptr, nullptr, CommandBootAdd, true,
     "the new entry in no order (efibootmgr -C)"},
    {"--number", nullptr, &Options::Number, &Options::HaveNumber, CommandBootAdd | CommandBootCopy, true,
     "the new entry's number (efibootmgr -b XXXX -c)"},
    {"--replace", &Options::Replace, nullptr, nullptr, CommandBootAdd, true,
     "write over the entry of --number, or the one that means the same target"},
    {"--kind", nullptr, &Options::Kind, &Options::HaveKind,
     CommandBootAdd | CommandBootRm | CommandBootOrder | CommandBootEnable | CommandBootDisable | CommandBootDedupe |
         CommandBootFind | CommandBootSet | CommandBootCopy,
     true, "boot, driver or sysprep: Boot####, Driver#### or SysPrep#### and its order"},
    {"--data-file", nullptr, &Options::DataFile, &Options::HaveDataFile, CommandBootAdd | CommandBootSet, true,
     "optional data, the bytes of a file (efibootmgr -@)"},
    {"--delete", &Options::DeleteVariable, nullptr, nullptr, CommandBootOrder | CommandBootTimeout, true,
     "delete the variable (efibootmgr -O, -T)"},
    {"--if-absent", &Options::IfAbsent, nullptr, nullptr, CommandBootAdd, true,
     "add nothing when an entry means the same target; print its name"},
    {"--path", nullptr, &Options::Path, &Options::HavePath, CommandBootAdd | CommandBootFind | CommandBootSet, true,
     "a whole device path, read strictly"},
    {"--active", &Options::Active, nullptr, nullptr, CommandBootSet, true, "set the entry's active bit"},
    {"--append", nullptr, &Options::Append, &Options::HaveAppend, CommandBootCopy, true,
     "nodes, read strictly, added at the end of the copy's path"},
    {"--prefix-from", nullptr, &Options::PrefixFrom, &Options::HavePrefixFrom, CommandBootAdd, true,
     "the hardware nodes before the HD node of this entry's path, or of current's"},
    {"--missing", &Options::Missing, nullptr, nullptr, CommandBootRestore, true,
     "only the entries that are gone, each in its old place in its order"},
    {"--entries", &Options::Entries, nullptr, nullptr, CommandBootDedupe, true,
     "entries with an earlier one's path and data go too"},
    {"--off", &Options::Off, nullptr, nullptr, CommandBootFirmwareSetup, true,
     "take the request back: the next boot is the usual one"},
};
// Counted from the array itself, so adding a row needs no second edit. The division works only
// where the array's full type is known, as here; code that sees just a declaration without a size
// can neither take its sizeof nor loop over it with a range-for, and needs this number.
const size_t OptionCount = sizeof(OptionTable) / sizeof(OptionTable[0]);

// Ties each command as it is typed to its bit, subcommands as two words with one blank between.
// Plain "boot" is the listing, CommandBootList; CommandBoot and CommandBootChanges, which the
// option table uses as masks, have no name of their own here. Look names up by the whole text:
// "var" is also the start of "vars", and "boot" of "boot add". A new command needs its row here
// and its bit in the mask of each option it takes.
const CommandName CommandNames[] = {
    {"parse", CommandParse},
    {"print", CommandPrint},
    {"explain", CommandExplain},
    {"canon", CommandCanon},
    {"var", CommandVar},
    {"boot", CommandBootList},
    {"boot add", CommandBootAdd},
    {"boot rm", CommandBootRm},
    {"boot order", CommandBootOrder},
    {"boot next", CommandBootNext},
    {"boot timeout", CommandBootTimeout},
    {"boot enable", CommandBootEnable},
    {"boot disable", CommandBootDisable},
    {"boot restore", CommandBootRestore},
    {"boot dedupe", CommandBootDedupe},
    {"boot find", CommandBootFind},
    {"boot set", CommandBootSet},
    {"boot copy", CommandBootCopy},
    {"boot backup", CommandBootBackup},
    {"boot diff", CommandBootDiff},
    {"boot firmware-setup", CommandBootFirmwareSetup},
    {"vars", CommandVars},
    {"vars rm", CommandVarsRm},
};
const size_t CommandNameCount = sizeof(CommandNames) / sizeof(CommandNames[0]);

// Looks an option up by its exact name among those that the given commands take. Commands may be
// one bit or several joined, and a row fits when it shares at least one of them. The result points
// into OptionTable, so it stays valid and is not to be freed. nullptr means either an unknown name
// or one that these commands do not take; asking again with every bit set tells the two apart.
// With Commands 0 nothing is found.
const OptionRow* FindOption(const std::string& Name, unsigned Commands) {
  for (const OptionRow& Row : OptionTable) {
    // The comparison is between a std::string and the row's text, so it is by content and over the
    // full length. "--raw" asked for CommandPrint finds nothing: its own row has only
    // CommandParse, and "--raw-input", which print does take, is a different name. For the same
    // reason a form such as --label=TEXT has to be split at the '=' before the name is passed in.
    if ((Row.Commands & Commands) != 0 && Name == Row.Name) {
      return &Row;
    }
  }
  return nullptr;
}

// Tells whether Opts holds the option of a row, through the row's member pointers, so the checks
// below need no list of members of their own. It sees only the values in Opts: a switch that
// starts out true, or that code turns on by itself, counts as given just like one that was typed.
bool OptionGiven(const Options& Opts, const OptionRow& Row) {
  // A value option is judged by its Have member and not by its text, so --label with an empty
  // string still counts as given. When Flag is null, Seen must be set, because reading through a
  // null member pointer is undefined behaviour; a row with neither would break here and in both
  // functions that follow.
  return Row.Flag != nullptr ? Opts.*(Row.Flag) : Opts.*(Row.Seen);
}

// Finds an option that some boot command takes but the chosen one does not, for an error message
// that can name it. This is needed when options were accepted for the boot commands as a group,
// since FindOption with the CommandBoot mask lets through what the subcommand may have no use for.
// nullptr means that there is none. The name returned is the table's own literal, so it can be
// kept without a copy.
const char* GivenBootOptionOutside(const Options& Opts, unsigned Command) {
  for (const OptionRow& Row : OptionTable) {
    // For boot rm with --last, the row's mask holds the add and copy bits: it meets CommandBoot,
    // misses CommandBootRm, and "--last" is returned. An option that no boot command takes, such
    // as --raw, fails the first test and is passed over, so nullptr does not speak for those. When
    // several options are out of place, the first in table order is named, not the first typed:
    // with --last and --disk both given to rm, the answer is "--disk".
    if ((Row.Commands & CommandBoot) != 0 && (Row.Commands & Command) == 0 && OptionGiven(Opts, Row)) {
      return Row.Name;
    }
  }
  return nullptr;
}

// Gives the first option in table order that is marked as belonging to the writing side, or
// nullptr when none was given. It takes no command, so a caller must ask only where no such option
// is allowed. --efivars, --uboot-var and --json are unmarked and do not count, though commands
// that write take them too.
const char* GivenWriteOption(const Options& Opts) {
  for (const OptionRow& Row : OptionTable) {
    // The mark is on the option, not on what a run does. boot find only reads, yet its --disk,
    // --label and --loader are marked because boot add shares those rows, and --force is marked
    // even when it goes with parse --raw. A check made for those commands would therefore name
    // options that they rightly take.
    if (Row.Writes && OptionGiven(Opts, Row)) {
      return Row.Name;
    }
  }
  return nullptr;
}
