// devpath in efibootmgr's place: what was found on real machines' data and side by side
// with efibootmgr, one row each. A row is a folder of variables and a disk image, then
// commands run in turn, each with its exit status and what it must print.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/tools/BootSteps.h"

namespace {

using namespace bootsteps;

// A load option: active, the description, one file-path node \x, then Optional.
std::vector<uint8_t> Option(const std::u16string& Description, const std::vector<uint8_t>& Optional = {}) {
  // The bytes are two nodes. 04 04 opens a file path node whose length 0x000A counts its own
  // 4-byte header and the 6 bytes of \, x and a closing zero, two bytes each with the low one
  // first; 7F FF 04 00 ends the path. A longer name needs a new length byte as well. The 1 sets
  // the active bit, which the listings show as * after Boot0000. Every option built here has this
  // same path, so two of them differ only in Description and Optional: the dedupe row relies on
  // that, and the listings that expect \x do too.
  return LoadOption(1, Description,
                    {0x04, 0x04, 0x0A, 0x00, 0x5C, 0x00, 0x78, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00}, Optional);
}

// A macro, because a run of arguments inside a braced list can be neither a constant nor a
// function's result. It already ends with --efivars and $VARS, so a row adds only what is its own.
// An option given again after it takes the place of the one here: row 10 adds --disk $DISK4K and
// expects the note about that image, and row 14 adds --part 0 to have the 0 refused. It holds
// neither --backup nor --dry-run, so a step that is to write names $BACKUPS itself. The doubled
// backslashes reach the command as \EFI\x.efi.
#define ADD "boot", "add", "--disk", "$DISK", "--part", "1", "--loader", "\\EFI\\x.efi", "--efivars", "$VARS"
// #N turns the bare digit into text and the neighbouring literals join, so BACKUP(2) ends in
// $BACKUP2 and a line end. The leading ~ is part of the text, which lets a row put this straight
// after another expected piece, as row 9 does with its warning. N counts the backups made so far
// in the row, restores included; dry runs, listings and refused commands make none. In row 9 the
// order change is 1, the add 2, the dry run takes no number and the restore is 3. A writing step
// put in between shifts every later number, also in the $BACKUP arguments.
#define BACKUP(N) "~devpath: backup of the variables before the change: $BACKUP" #N "\n"

// Each row holds its name, the variables to start from, a second list that is empty in every row
// here, and the steps: arguments, exit status, standard output, standard error and, where the
// command reads "-", its input. Steps share one folder, so a later one counts on what an earlier
// one wrote. Sizes in the expected texts include the 4 attribute bytes before a variable's data:
// row 9's BootOrder of three entries is 4 + 3 * 2 = 10 bytes. Row 13 is written out by hand: its
// 24 is the length of both paths, each an 8-byte node and a 4-byte end. Names start with a digit,
// which CaseName looks for.
const StepCase DropInCases[] = {
    // 1: the same --backup DIR for three commands in a row.
    {"1 one backup folder for three commands",
     {},
     {},
     {{{ADD, "--label", "One", "--backup", "$BACKUPS"}, 0, "Boot0000\n", BACKUP(1)},
      {{ADD, "--label", "Two", "--backup", "$BACKUPS"}, 0, "Boot0001\n", BACKUP(2)},
      {{"boot", "rm", "0000", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(3)},
      // Each restores, the last first: back to the empty folder.
      {{"boot", "restore", "$BACKUP3", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(4)},
      {{"boot", "restore", "$BACKUP2", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(5)},
      {{"boot", "restore", "$BACKUP1", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(6)},
      {{"boot", "--efivars", "$VARS"}, 0, "", ""},
      // DIR itself is no backup: the message names one that is.
      {{"boot", "restore", "$BACKUPS", "--efivars", "$VARS"},
       1,
       "",
       "~devpath: $BACKUPS: holds backups, one folder for each command: restore one of them, such as the latest, "
       "$BACKUPS/"}}},
    // 2: efibootmgr prints an NVMe EUI-64 in stored order; its dialect reads it so.
    {"2 an NVMe EUI-64 as efibootmgr prints it",
     {},
     {},
     {{{"parse", "--efibootmgr", "NVMe(0x1,00-25-38-4C-F1-B0-BD-A1)"},
       0,
       "03171000010000000025384CF1B0BDA17FFF0400\n",
       ""},
      {{"parse", "NVMe(0x1,A1-BD-B0-F1-4C-38-25-00)"}, 0, "03171000010000000025384CF1B0BDA17FFF0400\n", ""},
      {{"canon", "--line", "Boot0001* Disk\tPciRoot(0x0)/NVMe(0x1,00-25-38-4C-F1-B0-BD-A1)"},
       0,
       "PciRoot(0x0)/NVMe(0x1,A1-BD-B0-F1-4C-38-25-00)\n",
       "~is canonically NVMe(0x1,A1-BD-B0-F1-4C-38-25-00)"},
      {{"print", "03171000010000000025384CF1B0BDA17FFF0400"}, 0, "NVMe(0x1,A1-BD-B0-F1-4C-38-25-00)\n", ""}}},
    // 3: a BootOrder naming an entry that is gone, as on 3 of 5 real folders.
    {"3 an order naming a missing entry",
     {{"BootOrder", Le16({0x3, 0x1})}, {"Boot0001", Option(u"Linux")}},
     {},
     {{{"boot", "--efivars", "$VARS"},
       0,
       "BootOrder: 0003,0001\n"
       "Boot0001* Linux\tactive, category boot\t\\x\n"
       "Boot0003  \tmissing: listed in BootOrder, but there is no Boot0003 variable\n",
       "devpath: warning: Boot0003: listed in BootOrder, but there is no Boot0003 variable\n"},
      {{"boot", "--json", "--efivars", "$VARS"}, 0, "~\"missing\": true", "~warning: Boot0003"}}},
    // 4: efibootmgr users' words for the boot commands.
    {"4 a boot command that is none",
     {},
     {},
     {{{"boot", "list", "--efivars", "$VARS"},
       2,
       "",
       "devpath: unknown boot command 'list': devpath boot alone lists the entries\n"
       "Run 'devpath boot --help' for usage.\n"},
      {{"boot", "remove", "0002", "--efivars", "$VARS"},
       2,
       "",
       "devpath: unknown boot command 'remove': did you mean rm?\nRun 'devpath boot --help' for usage.\n"},
      {{"boot", "ordr", "1", "--efivars", "$VARS"}, 2, "", "~unknown boot command 'ordr': did you mean order?\n"},
      {{"boot", "fnid", "--efivars", "$VARS"}, 2, "", "~unknown boot command 'fnid': did you mean find?\n"},
      {{"boot", "frob", "--efivars", "$VARS"},
       2,
       "",
       "devpath: unknown boot command 'frob' (the commands: add, rm, order, next, timeout, enable, disable, "
       "restore, dedupe, set, copy, firmware-setup, find, backup, diff)\nRun 'devpath boot --help' for usage.\n"},
      // A saved variable file is still read, by any name.
      {{"boot", "$VARS/../disk.img"}, 1, "~error: ", "~disk.img"}}},
    // 5: `hexdump p.bin | devpath print -`, as posted in real reports.
    {"5 a hexdump word dump",
     {},
     {},
     {{{"print", "-"},
       1,
       "",
       "devpath: hex input: a hexdump word dump: use hexdump -C or xxd (its 16-bit words swap each pair of bytes)\n",
       "0000000 0101 0006 1f02 ff7f 0004\n000000a\n"},
      {{"print", "-"},
       0,
       "Pci(0x1F,0x2)\n",
       "",
       "00000000  01 01 06 00 02 1f 7f ff  04 00                    |..........|\n0000000a\n"},
      {{"print", "0101060002 1F7FFF0400"}, 0, "Pci(0x1F,0x2)\n", ""},
      // A line that starts like a dump's and has no line end: the look at it stays within it.
      {{"print", "00000000  01010600021F7FFF0400"}, 1, "", "devpath: offset 0: node Length 0 is below 4\n"}}},
    // 6: `efibootmgr -v | devpath canon --lines -`, header lines and all.
    {"6 efibootmgr's header lines",
     {},
     {},
     {{{"canon", "--lines", "-"},
       0,
       "BootCurrent: 0001\nTimeout: 5 seconds\nBootOrder: 0003,0001\nPciRoot(0x0)\n",
       "devpath: note: line 1: efibootmgr's BootCurrent line, not a path: passed through\n"
       "devpath: note: line 2: efibootmgr's Timeout line, not a path: passed through\n"
       "devpath: note: line 3: efibootmgr's BootOrder line, not a path: passed through\n"
       "devpath: note: line 4: efibootmgr line: Boot0001, active, label \"Linux\"\n",
       "BootCurrent: 0001\nTimeout: 5 seconds\nBootOrder: 0003,0001\nBoot0001* Linux\tPciRoot(0x0)\n"},
      {{"parse", "--lines", "-"},
       0,
       "\n02010C00D041030A000000007FFF0400\n",
       "~line 1: efibootmgr's BootNext line, not a path: an empty line for it\n",
       "BootNext: 0002\nPciRoot(0x0)\n"},
      {{"canon", "--line", "BootOrder: 0003,000a"},
       0,
       "BootOrder: 0003,000A\n",
       "devpath: note: efibootmgr's BootOrder line, not a path\n"},
      {{"parse", "Timeout: 5 seconds"}, 1, "", "~devpath: nothing to convert: devpath canon shows the line\n"},
      // A name that only begins like one is still a file name.
      {{"canon", "BootOrder: x"}, 0, "BootOrder: x\n", ""}}},
    // 7: efibootmgr's pre-UEFI dialect with other nodes than ACPI and PCI.
    {"7 nodes back to back",
     {},
     {},
     {{{"parse", "HD(1,800,f3800,c6bb6c8e-1a5f-4e63-9f5a-8e1c2a1b7d10)File(\\x)"},
       1,
       "",
       "~devpath: offset 0: this is efibootmgr's pre-UEFI dialect (nodes such as ACPI(a0341d0,0)PCI(1f,2) written "
       "back to back, without '/')"},
      {{"parse", "Pci(0x1,0x2)x"}, 1, "", "devpath: offset 12: text after the node's closing parenthesis\n"}}},
    // 8: a display-only form, as firmware prints it.
    {"8 a short form firmware displays",
     {},
     {},
     {{{"parse", "PciRoot(0x0)/IPv4(0.0.0.0)"},
       1,
       "",
       "devpath: offset 13: IPv4: parameter 2 is missing: give UDP, TCP or a number; IPv4(0.0.0.0) is the short form "
       "firmware displays, which leaves parameters out: --lenient reads it with their defaults, as "
       "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)\n"},
      {{"parse", "Scsi(0x1)"}, 1, "", "devpath: offset 0: Scsi: parameter 2 is missing\n"}}},
    // 9: a restore of a backup taken before a later add.
    {"9 a restore that would leave an entry out of BootOrder",
     {{"BootOrder", Le16({0x0, 0x1})}, {"Boot0000", Option(u"Zero")}, {"Boot0001", Option(u"One")}},
     {},
     {{{"boot", "order", "1,0", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(1)},
      {{ADD, "--label", "Two", "--backup", "$BACKUPS"}, 0, "Boot0002\n", BACKUP(2)},
      {{"boot", "restore", "$BACKUP1", "--efivars", "$VARS", "--dry-run"},
       0,
       "~write BootOrder-8be4df61-93ca-11d2-aa0d-00e098032b8c (replacing 10 bytes)",
       "devpath: warning: Boot0002 exists but would be in no BootOrder: the firmware would not offer it (devpath "
       "boot order puts it back)\n"
       "devpath: dry run: nothing was written\n"},
      {{"boot", "restore", "$BACKUP1", "--efivars", "$VARS", "--backup", "$BACKUPS"},
       0,
       "",
       "~devpath: warning: Boot0002 exists but would be in no BootOrder" BACKUP(3)},
      {{"boot", "--efivars", "$VARS"}, 0, "~BootOrder: 0000,0001\n~Boot0002* Two", ""},
      // A backup of the add itself deletes the entry with the order: no warning.
      {{"boot", "restore", "$BACKUP2", "--efivars", "$VARS", "--dry-run"},
       0,
       "~delete Boot0002",
       "devpath: dry run: nothing was written\n"}}},
    // 10: an image of a disk with 4096-byte sectors, given without --sector-size.
    {"10 a disk image of 4096 byte sectors",
     {},
     {},
     {{{ADD, "--label", "Big", "--backup", "$BACKUPS", "--disk", "$DISK4K"},
       0,
       "Boot0000\n",
       "~devpath: note: $DISK4K: its GPT is in sectors of 4096 bytes, not 512: read with them (--sector-size "
       "4096 says so)\n"},
      {{"boot", "--efivars", "$VARS"}, 0, "~\tHD(1,GPT,~,0x6,0x23)/\\EFI\\x.efi\n", ""},
      {{ADD, "--label", "Big", "--dry-run", "--disk", "$DISK4K", "--sector-size", "512"},
       1,
       "",
       "~LBA 1 of sectors of 4096 bytes: give --sector-size 4096\n"}}},
    // 11: an instance without a node, at the end or anywhere, as an empty node is.
    {"11 an empty instance",
     {},
     {},
     {{{"canon", "Pci(0x1,0x2),"}, 1, "", "devpath: offset 13: empty node\n"},
      {{"canon", "PciRoot(0x0)/"}, 1, "", "devpath: offset 13: empty node\n"},
      {{"canon", ",Pci(0x1,0x2)"}, 1, "", "devpath: offset 0: empty node\n"},
      {{"parse", "Pci(0x1,0x2),,Pci(0x1,0x2)"}, 1, "", "devpath: offset 13: empty node\n"},
      {{"parse", "Pci(0x1,0x2),Pci(0x1,0x2)"}, 0, "0101060002017F0104000101060002017FFF0400\n", ""}}},
    // 12: an efistub entry's command line, shown as stored.
    {"12 an efistub command line with backslashes",
     {{"Boot0000", Option(u"Arch", Le16({'i', 'n', 'i', 't', 'r', 'd', '=', '\\', 'a', '.', 'i', 'm', 'g', 0}))}},
     {},
     {{{"boot", "--efivars", "$VARS"},
       0,
       "Boot0000* Arch\tactive, category boot\t\\x\ttext (command line?): initrd=\\a.img\n",
       ""}}},
    // 13: a FilePathList of two paths.
    {"13 two paths in one entry",
     {{"Boot0000", {1, 0,    0,    0,    24,   0,    'T',  0,    0,    0,   0x04, 0x04, 0x08, 0x00, 'a',  0,    0,
                    0, 0x7F, 0xFF, 0x04, 0x00, 0x04, 0x04, 0x08, 0x00, 'b', 0,    0,    0,    0x7F, 0xFF, 0x04, 0x00}}},
     {},
     {{{"boot", "--efivars", "$VARS"}, 0, "Boot0000* T\tactive, category boot\ta;b\n", ""},
      {{"boot", "--help"}, 0, "~several joined by ';'", ""}}},
    // 14: usage errors exit 2, data errors 1, the same everywhere.
    {"14 an option's value is a usage error, what is read a data error",
     {{"BootOrder", Le16({0x0})}, {"Boot0000", Option(u"Zero")}},
     {},
     {{{ADD, "--label", ""}, 2, "", "~--label: the entry needs a name~for usage.\n"},
      {{ADD, "--label", "x", "--part", "0"}, 2, "", "~--part: a partition number from 1~for usage.\n"},
      {{ADD, "--label", "x", "--loader", "EFI\\x.efi"}, 2, "", "~--loader: the path on the partition~for usage.\n"},
      {{ADD, "--label", "x", "--data-hex", "zz"}, 2, "", "~--data-hex: ~for usage.\n"},
      {{"boot", "timeout", "65536", "--efivars", "$VARS"}, 2, "", "~timeout: \"65536\"~for usage.\n"},
      {{"boot", "order", "0,0", "--efivars", "$VARS"}, 2, "", "~listed twice~for usage.\n"},
      {{"boot", "rm", "zz", "--efivars", "$VARS"}, 2, "", "~is not a boot number~for usage.\n"},
      {{"boot", "rm", "5", "--efivars", "$VARS"},
       1,
       "",
       "devpath: Boot0005: no such entry, and neither BootOrder nor BootNext names it\n"},
      {{"boot", "add", "--disk", "$VARS/none.img", "--part", "1", "--loader", "\\x", "--label", "x", "--efivars",
        "$VARS"},
       1,
       "",
       "~none.img"},
      {{"parse", "Pci(0x1FF,0x2)"}, 1, "", "~does not fit the 8-bit field"}}},
};

// efibootmgr's tasks that devpath had no command for, each on a folder built here and
// read back through devpath boot.
#define ENTRIES \
  {"BootOrder", Le16({0x0})}, { "Boot0000", Option(u"Zero") }
// ENTRIES expands to two variables, not one, so a row can add more after it, as the Timeout row
// does. Boot0000 is taken from the start, hence the first add gives Boot0001, while drivers and
// sysprep entries count from 0000 on their own. Dedupe turns the order 0,1,0,2,1 into 0,1,2; with
// --entries Boot0001 goes too, since its path and data equal Boot0000's though its name does not,
// and Boot0002 stays for its data 41 00. The --data-file row reads a whole variable file, so its
// 070000000000 is the 4 attribute bytes and then the single order entry 0000, as they stood before
// that add.
const StepCase NewCommandCases[] = {
    {"add --no-order, as -C does",
     {ENTRIES},
     {},
     {{{ADD, "--label", "Spare", "--no-order", "--backup", "$BACKUPS"}, 0, "Boot0001\n", BACKUP(1)},
      {{"boot", "--efivars", "$VARS"}, 0, "~BootOrder: 0000\n~Boot0001* Spare\t", ""},
      {{"boot", "order", "1,0", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(2)},
      {{"boot", "--efivars", "$VARS"}, 0, "~BootOrder: 0001,0000\n~", ""},
      {{ADD, "--label", "x", "--no-order", "--last"}, 2, "", "~give --last or --no-order, not both~"}}},
    {"add --number, as -b XXXX -c does",
     {ENTRIES},
     {},
     {{{ADD, "--label", "Five", "--number", "5", "--last", "--backup", "$BACKUPS"}, 0, "Boot0005\n", BACKUP(1)},
      {{ADD, "--label", "Again", "--number", "0005"},
       1,
       "",
       "devpath: add: Boot0005 exists (--replace writes the new entry in its place)\n"},
      {{ADD, "--label", "New", "--number", "Boot0005", "--replace", "--backup", "$BACKUPS"},
       0,
       "Boot0005\n",
       "~devpath: note: BootOrder names Boot0005 already: its place is kept\n~"},
      {{"boot", "--efivars", "$VARS"}, 0, "~BootOrder: 0000,0005\n~Boot0005* New\t", ""},
      // Without --number, the entry that means the same target (BootMeaningTest).
      {{ADD, "--label", "x", "--replace", "--dry-run"},
       0,
       "~write Boot0005",
       "~Boot0005 means the same target (same bytes): it is rewritten in its place"},
      {{ADD, "--label", "x", "--number", "12345"}, 2, "", "~--number: \"12345\" is not a number~"}}},
    {"order --delete and timeout --delete, as -O and -T do",
     {ENTRIES, {"Timeout", Le16({5})}},
     {},
     {{{"boot", "timeout", "--delete", "--efivars", "$VARS", "--dry-run"},
       0,
       "~delete Timeout-8be4df61-93ca-11d2-aa0d-00e098032b8c (now 6 bytes)",
       "~dry run: nothing was written\n"},
      {{"boot", "timeout", "--delete", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(1)},
      {{"boot", "order", "--delete", "--efivars", "$VARS", "--backup", "$BACKUPS"},
       0,
       "",
       "~devpath: warning: Boot0000 exists but would be in no BootOrder~" BACKUP(2)},
      {{"boot", "--efivars", "$VARS"}, 0, "Boot0000* Zero\tactive, category boot\t\\x\n", ""},
      {{"boot", "restore", "$BACKUP2", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(3)},
      {{"boot", "restore", "$BACKUP1", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(4)},
      {{"boot", "--efivars", "$VARS"}, 0, "~Timeout: 5 seconds\nBootOrder: 0000\n~", ""}}},
    {"dedupe, as -D does",
     {{"BootOrder", Le16({0x0, 0x1, 0x0, 0x2, 0x1})},
      {"Boot0000", Option(u"Zero")},
      {"Boot0001", Option(u"Same path")},
      {"Boot0002", Option(u"Other data", {0x41, 0x00})}},
     {},
     {{{"boot", "dedupe", "--efivars", "$VARS", "--backup", "$BACKUPS"},
       0,
       "",
       "~devpath: note: BootOrder: the repeats of Boot0000, Boot0001 go\n" BACKUP(1)},
      {{"boot", "--efivars", "$VARS"}, 0, "~BootOrder: 0000,0001,0002\n~", ""},
      {{"boot", "dedupe", "--entries", "--efivars", "$VARS", "--backup", "$BACKUPS"},
       0,
       "",
       "~devpath: note: entries that repeat an earlier one's path and data go: Boot0001 (the same as Boot0000)\n"
       "~devpath: wrote BootOrder, deleted Boot0001\n"},
      {{"boot", "--efivars", "$VARS"}, 0, "~BootOrder: 0000,0002\nBoot0000* Zero\t~Boot0002* Other data\t~", ""},
      {{"boot", "dedupe", "--efivars", "$VARS"}, 0, "", "~nothing to change~"}}},
    {"--data-file, as -@ does",
     {ENTRIES},
     {},
     {{{ADD, "--label", "Data", "--data-file", "$VARS/BootOrder-8be4df61-93ca-11d2-aa0d-00e098032b8c", "--backup",
        "$BACKUPS"},
       0,
       "Boot0001\n",
       BACKUP(1)},
      {{"boot", "--efivars", "$VARS"}, 0, "~Boot0001* Data\tactive, category boot\t~\thex: 070000000000\n", ""},
      {{ADD, "--label", "x", "--data-file", "$VARS/none"}, 1, "", "~--data-file: ~none"},
      {{ADD, "--label", "x", "--data-file", "$VARS/none", "--data-hex", "00"}, 2, "", "~give one of~"}}},
    {"--kind driver and sysprep",
     {ENTRIES},
     {},
     {{{ADD, "--label", "Driver", "--kind", "driver", "--backup", "$BACKUPS"}, 0, "Driver0000\n", BACKUP(1)},
      {{ADD, "--label", "Prep", "--kind", "sysprep", "--backup", "$BACKUPS"}, 0, "SysPrep0000\n", BACKUP(2)},
      {{"boot", "--all", "--efivars", "$VARS"},
       0,
       "~BootOrder: 0000\nDriverOrder: 0000\nSysPrepOrder: 0000\nBoot0000* Zero\t~Driver0000* Driver\t~"
       "SysPrep0000* Prep\t",
       ""},
      {{"boot", "disable", "0", "--kind", "driver", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(3)},
      {{"boot", "--all", "--efivars", "$VARS"}, 0, "~Driver0000  Driver\t", ""},
      {{"boot", "rm", "0", "--kind", "sysprep", "--efivars", "$VARS", "--backup", "$BACKUPS"},
       0,
       "",
       "~devpath: deleted SysPrepOrder, deleted SysPrep0000\n"},
      {{"boot", "restore", "$BACKUP4", "--efivars", "$VARS", "--backup", "$BACKUPS"}, 0, "", BACKUP(5)},
      {{"boot", "--all", "--efivars", "$VARS"}, 0, "~SysPrepOrder: 0000\n~SysPrep0000* Prep\t", ""},
      {{ADD, "--label", "x", "--kind", "app"}, 2, "", "~--kind: boot, driver or sysprep, not \"app\""}}},
};

// The fixture is empty: it only binds the suite to StepCase, so that GetParam() gives a row and
// both tables can share one test body. GoogleTest makes a new DropIn object for each row, so
// nothing can pass from one row to the next through the fixture. What must last from step to step,
// such as the folder of variables and the numbered backups, is a matter for RunSteps within a
// single call.
class DropIn : public ::testing::TestWithParam<StepCase> {};

// One body for all rows of both tables: the whole row goes to RunSteps in one call, because its
// steps build on each other and could not be split into tests of their own. Row 1, for example,
// can restore $BACKUP3 only after three commands have made three backups. A new case therefore
// needs a new row and no new code here, and a failing one shows under its own name, such as
// Efibootmgr/DropIn.GivesWhatItMust/Defect1OneBackupFolderForThreeCommands.
TEST_P(DropIn, GivesWhatItMust) { RunSteps(GetParam()); }

// "Defect1OneBackupFolderForThreeCommands", "AddNoOrderAsCDoes": the row's words, as a
// test name.
std::string CaseName(const ::testing::TestParamInfo<StepCase>& Info) {
  // GoogleTest takes only letters, digits and underscores in a parameter's name and wants each
  // name once within an instantiation, so two rows whose names differ in punctuation alone would
  // clash. A leading digit marks a row of DropInCases and brings the word Defect in front; a row
  // of NewCommandCases must not begin with one, or it would be named as a defect too. The cast is
  // needed because isdigit is undefined for a negative char, which plain char can give for a byte
  // above 0x7F.
  return (std::isdigit((unsigned char)Info.param.Name[0]) ? "Defect" : "") + StepName(Info.param.Name);
}

INSTANTIATE_TEST_SUITE_P(Efibootmgr, DropIn, ::testing::ValuesIn(DropInCases), CaseName);
// The second table needs its own instantiation. Were this line dropped, its rows would silently
// stop running: GoogleTest reports a parameterized suite that has no instantiation at all, and
// DropIn would still have the one above.
INSTANTIATE_TEST_SUITE_P(NewCommands, DropIn, ::testing::ValuesIn(NewCommandCases), CaseName);

}  // namespace
