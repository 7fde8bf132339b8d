// boot set, boot copy, boot add --prefix-from and boot firmware-setup: a table of steps
// each, on folders built here and read back through devpath boot and devpath vars.
#include <gtest/gtest.h>

#include "tests/tools/BootSteps.h"

namespace {

using namespace bootsteps;

// Runs scripted sequences of devpath boot commands that edit boot variables, and checks exit
// status, output and messages after each command. A case gives the starting variables and load
// options, then its steps, and all tables go through the one parameterised test, which hands the
// case to RunSteps. Steps of a case share one set of variables, so a listing shows what the edits
// before it left, and moving or removing a step changes what later ones must expect. The macros
// are string pieces and argument pieces that the compiler joins into paths, command lines and
// expected texts.
#define HD1 "HD(1,GPT,$GUID1,0x28,0x33)"
// Ends in a slash so that SATA HD1 joins into a full hardware path. HD1 on its own is the short
// form, which starts at the partition; the prefix cases depend on that difference.
#define SATA "PciRoot(0x0)/Pci(0x1,0x1)/Sata(0x0,0xFFFF,0x0)/"
// A network path without an HD node. It serves as the base for an appended Uri node, and as the
// entry from which no disk prefix can be taken.
#define NET "PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0,TCP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)"
#define VARS "--efivars", "$VARS"
// Expands to four arguments. Edits that are meant to write name a backup folder this way, and
// later steps restore from it as $BACKUP1 or $BACKUP2. The number counts backups from 1 in the
// order they were made; a dry run, or a command that finds nothing to change, makes none and so
// does not move the count.
#define KEEP VARS, "--backup", "$BACKUPS"
#define LISTING "boot", VARS
#define BACKUP "~devpath: backup of the variables before the change: "
// Active, hidden, category app, and a bit no name is given to.
#define ATTRIBUTES "hidden, category app, other bits 0x10000000"

// The first case edits Boot0001 step by step. --loader replaces the file name and keeps the SATA
// and HD nodes, while --path replaces the whole path, so the SATA prefix is gone from the listing
// after it. The attribute word 0x10000109 is 0x1 active, 0x8 hidden, 0x100 category app and
// 0x10000000 unnamed; --inactive clears the 0x1 and leaves the rest. In the second case a
// semicolon separates paths of the list and a comma separates instances of one path: --loader and
// --append touch the first path or instance, and \initrd.img stays.
const StepCase SetCases[] = {
    {"set changes only what is given",
     {{"BootOrder", Le16({2, 1})}, {"BootNext", Le16({1})}},
     {{"Boot0001", 0x10000109, u"debian", SATA HD1 "/\\EFI\\debian\\shimx64.efi", Utf16Data(u"quiet")},
      {"Boot0002", 1, u"two", HD1 "/\\EFI\\two.efi"}},
     {{{"boot", "set", "1", "--loader", "\\EFI\\debian\\grubx64.efi", VARS, "--dry-run"},
       0,
       "~write Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c (replacing ",
       "~dry run: nothing was written\n"},
      {{"boot", "set", "1", "--loader", "\\EFI\\debian\\grubx64.efi", KEEP}, 0, "", BACKUP},
      {{LISTING},
       0,
       "~BootNext: 0001\n~BootOrder: 0002,0001\nBoot0001* debian\tactive, " ATTRIBUTES "\t" SATA
       "HD(1,GPT,~,0x28,0x33)/\\EFI\\debian\\grubx64.efi\ttext (command line?): quiet\n",
       ""},
      {{"boot", "set", "Boot0001", "--label", "New", "--inactive", KEEP}, 0, "", BACKUP},
      {{LISTING}, 0, "~Boot0001  New\t" ATTRIBUTES "\t" SATA "~\\grubx64.efi\ttext (command line?): quiet\n", ""},
      {{"boot", "set", "1", "--data-hex", "DEADBEEF", "--active", KEEP}, 0, "", BACKUP},
      {{LISTING}, 0, "~Boot0001* New\tactive, " ATTRIBUTES "\t" SATA "~\\grubx64.efi\thex: DEADBEEF\n", ""},
      {{"boot", "set", "1", "--path", HD1 "/\\EFI\\x.efi", "--data-text", "root=/dev/sda1", KEEP}, 0, "", BACKUP},
      {{LISTING}, 0, "~Boot0001* New\t~\tHD(1,GPT,~)/\\EFI\\x.efi\ttext (command line?): root=/dev/sda1\n", ""},
      // The same again changes nothing.
      {{"boot", "set", "1", "--active", KEEP}, 0, "", "~nothing to change"},
      // Every step is undone by its backup: the first puts back the loader.
      {{"boot", "restore", "$BACKUP1", VARS}, 0, "", BACKUP},
      {{LISTING}, 0, "~BootOrder: 0002,0001\n~Boot0001* debian\t~\\shimx64.efi\ttext (command line?): quiet\n", ""},
      {{"boot", "set", "5", "--label", "x", VARS}, 1, "", "devpath: Boot0005: no such entry\n"},
      {{"boot", "set", "1", VARS}, 2, "", "~boot set: give what changes: "},
      {{"boot", "set", VARS, "--label", "x"}, 2, "", "~boot set: missing the boot number XXXX"},
      {{"boot", "set", "1", "--active", "--inactive", VARS}, 2, "", "~give --active or --inactive, not both"},
      {{"boot", "set", "1", "--loader", "\\x", "--path", "\\x", VARS}, 2, "", "~give it or --loader, not both"},
      {{"boot", "set", "1", "--label", "", VARS}, 2, "", "~--label: the entry needs a name"},
      {{"boot", "set", "1", "--disk", "$DISK", VARS}, 2, "", "~--disk does not go with boot set"}}},
    {"set keeps the attribute word and the other paths",
     {{"BootOrder", Le16({1})}},
     {{"Boot0001", 1, u"two paths", HD1 "/\\vmlinuz;\\initrd.img"},
      {"Boot0002", 1, u"two instances", HD1 "/\\vmlinuz,\\initrd.img"}},
     {{{"boot", "set", "1", "--loader", "\\vmlinuz-new", KEEP}, 0, "", BACKUP},
      {{"boot", "set", "2", "--loader", "\\vmlinuz-new", KEEP}, 0, "", BACKUP},
      {{"boot", "copy", "2", "--append", "Offset(0x0,0x10)", KEEP}, 0, "Boot0000\n", BACKUP},
      {{LISTING},
       0,
       "~Boot0000* two instances\tactive, category boot\tHD(1,GPT,~)/\\vmlinuz-new/Offset(0x0,0x10),\\initrd.img\n"
       "Boot0001* two paths\tactive, category boot\tHD(1,GPT,~)/\\vmlinuz-new;\\initrd.img\n"
       "Boot0002* two instances\tactive, category boot\tHD(1,GPT,~)/\\vmlinuz-new,\\initrd.img\n",
       ""}}},
};

// Without --number a copy takes the lowest free number: Boot0000 beside Boot0001, then Boot0002 in
// the dry run, when 0000, 0001 and 0005 are taken. It goes first in BootOrder unless --last is
// given, hence 0000,0001 and then 0000,0001,0005. A request that the present entries rule out
// exits with 1, and a wrong command line with 2. Restoring the second backup undoes the copy to
// Boot0005, so its name must be absent from the last listing.
const StepCase CopyCases[] = {
    {"copy makes a new entry from an existing one",
     {{"BootOrder", Le16({1})}},
     {{"Boot0001", 1, u"UEFI PXEv4", NET}},
     {{{"boot", "copy", "1", "--label", "HTTP boot", "--append", "Uri(http://boot.example/x.efi)", KEEP},
       0,
       "Boot0000\n",
       "~devpath: note: Boot0000 is a copy of Boot0001~" BACKUP},
      {{LISTING},
       0,
       "~BootOrder: 0000,0001\nBoot0000* HTTP boot\tactive, category boot\t" NET
       "/Uri(http://boot.example/x.efi)\nBoot0001* UEFI PXEv4\tactive, category boot\t" NET "\n",
       ""},
      {{"boot", "copy", "1", "--number", "5", "--last", KEEP}, 0, "Boot0005\n", BACKUP},
      {{LISTING}, 0, "~BootOrder: 0000,0001,0005\n~Boot0005* UEFI PXEv4\tactive, category boot\t" NET "\n", ""},
      {{"boot", "copy", "1", "--dry-run", VARS}, 0, "~write Boot0002-", "~dry run: nothing was written\n"},
      {{"boot", "copy", "1", "--number", "5", VARS}, 1, "", "~Boot0005 exists"},
      {{"boot", "copy", "1", "--number", "1", VARS}, 1, "", "~Boot0001 is the entry copied"},
      {{"boot", "copy", "9", VARS}, 1, "", "devpath: Boot0009: no such entry\n"},
      {{"boot", "copy", "1", "--append", "Uri(", VARS}, 2, "", "~--append: offset "},
      {{"boot", "copy", "1", "--loader", "\\x", VARS}, 2, "", "~--loader does not go with boot copy"},
      {{"boot", "restore", "$BACKUP2", VARS}, 0, "", BACKUP},
      {{LISTING}, 0, "!Boot0005", ""}}},
};

// The common start of the add steps. Each row puts its own options after it, so the disk, the
// partition and the backup folder are the same throughout and the rows differ in loader, label and
// prefix source.
#define ADD2 "boot", "add", "--disk", "$DISK", "--part", "2", KEEP
#define HD2 "HD(2,GPT,$GUID2,0x64,0x15)"

// The prefix is what stands before the HD node of the entry named. Boot0001 gives the SATA nodes,
// which are put before the HD node of partition 2; current leads to the same entry because
// BootCurrent is 1. Boot0003 starts at its HD node and Boot0004 has none, so both are refused with
// exit 1, whereas a word that is neither a number nor current is a usage error with exit 2. The
// second case has no BootCurrent, so current has nothing to refer to.
const StepCase PrefixCases[] = {
    {"add --prefix-from an entry or current",
     {{"BootOrder", Le16({1, 3, 4})}, {"BootCurrent", Le16({1})}},
     {{"Boot0001", 1, u"firmware's", SATA HD1 "/\\EFI\\BOOT\\BOOTX64.EFI"},
      {"Boot0003", 1, u"short", HD1 "/\\EFI\\x.efi"},
      {"Boot0004", 1, u"net", NET}},
     {{{ADD2, "--loader", "\\EFI\\x.efi", "--label", "x", "--prefix-from", "1"},
       0,
       "Boot0000\n",
       "~devpath: note: the path's hardware prefix is Boot0001's\n~" BACKUP},
      {{ADD2, "--loader", "\\EFI\\y.efi", "--label", "y", "--prefix-from", "current", "--last"},
       0,
       "Boot0002\n",
       BACKUP},
      {{LISTING},
       0,
       "~Boot0000* x\tactive, category boot\t" SATA "HD(2,GPT,~,0x64,0x15)/\\EFI\\x.efi\n~"
       "Boot0002* y\tactive, category boot\t" SATA "HD(2,GPT,~,0x64,0x15)/\\EFI\\y.efi\n",
       ""},
      {{ADD2, "--loader", "\\x", "--label", "x", "--prefix-from", "3"},
       1,
       "",
       "devpath: --prefix-from Boot0003: its path starts at its HD node (the short form): there is no prefix before "
       "it\n"},
      {{ADD2, "--loader", "\\x", "--label", "x", "--prefix-from", "4"},
       1,
       "",
       "devpath: --prefix-from Boot0004: its path has no HD node, so no prefix before one\n"},
      {{ADD2, "--loader", "\\x", "--label", "x", "--prefix-from", "9"}, 1, "", "devpath: Boot0009: no such entry\n"},
      {{ADD2, "--loader", "\\x", "--label", "x", "--prefix-from", "zz"},
       2,
       "",
       "~--prefix-from: \"zz\" is neither a boot number nor current\n"},
      {{"boot", "add", "--path", "\\x", "--label", "x", "--prefix-from", "1", VARS},
       2,
       "",
       "~--prefix-from goes with --disk, not --path"}}},
    {"add --prefix-from current without BootCurrent",
     {},
     {{"Boot0001", 1, u"firmware's", SATA HD1 "/\\x"}},
     {{{ADD2, "--loader", "\\x", "--label", "x", "--prefix-from", "current"},
       1,
       "",
       "devpath: --prefix-from current: there is no BootCurrent (the firmware did not say what it booted)\n"}}},
};

// The two words of the command, for rows that add --off, --json or KEEP after them.
#define SETUP "boot", "firmware-setup"
// OsIndications as vars --json gives it, its data in hex after the name.
#define INDICATIONS                                                                                        \
  "~{\"name\": \"OsIndications\", \"guid\": \"8be4df61-93ca-11d2-aa0d-00e098032b8c\", \"attributes\": 7, " \
  "\"attributeWords\": \"NV,BS,RT\", \"size\": 8, \"dataHex\": \""

// The data is a little-endian UINT64, so the bytes 04 and a final 80 are 0x8000000000000004;
// setting bit 0 makes the first byte 05 and the last stays 80. The dry run speaks of 12 bytes
// because the file holds a 4-byte attribute word before the 8 of data. INDICATIONS ends inside the
// JSON string, and a row closes it with the hex it expects. Exit 7 means that
// OsIndicationsSupported is absent, lacks bit 0 or has the wrong size; a damaged OsIndications
// exits with 1, since its other bits could not be kept.
const StepCase FirmwareSetupCases[] = {
    {"firmware-setup sets bit 0 and keeps the other bits",
     {{"OsIndicationsSupported", {0x41, 0, 0, 0, 0, 0, 0, 0}}, {"OsIndications", {0x04, 0, 0, 0, 0, 0, 0, 0x80}}},
     {},
     {{{SETUP, KEEP, "--dry-run"},
       0,
       "~write OsIndications-8be4df61-93ca-11d2-aa0d-00e098032b8c (replacing 12 bytes)\n"
       "  hex: 070000000500000000000080\n  attributes: 0x00000007\n  8 bytes of data\n",
       "~note: OsIndications keeps its other bits, 0x8000000000000004\n~"
       "note: the firmware opens its setup at the next boot\n~dry run: nothing was written\n"},
      {{"vars", "--json", VARS}, 0, INDICATIONS "0400000000000080\"", ""},
      {{SETUP, KEEP}, 0, "", "~" BACKUP "~wrote OsIndications\n"},
      {{"vars", "--json", VARS}, 0, INDICATIONS "0500000000000080\"", ""},
      // Again: nothing to write, and what is there is read back.
      {{SETUP, KEEP, "--json"},
       0,
       "~\"command\": \"boot firmware-setup\",\n~\"ok\": true,~\"changes\": [{\"action\": \"write\", \"name\": "
       "\"OsIndications\", \"dataHex\": \"0500000000000080\"}]",
       "~nothing to change"},
      {{SETUP, "--off", KEEP}, 0, "", "~note: the next boot is the usual one\n~wrote OsIndications\n"},
      {{"vars", "--json", VARS}, 0, INDICATIONS "0400000000000080\"", ""},
      // The backup --off made puts the bit back.
      {{"boot", "restore", "$BACKUP2", KEEP}, 0, "", "~wrote OsIndications"},
      {{"vars", "--json", VARS}, 0, INDICATIONS "0500000000000080\"", ""}}},
    {"firmware-setup without OsIndications writes a new one",
     {{"OsIndicationsSupported", {0x01, 0, 0, 0, 0, 0, 0, 0}}},
     {},
     {{{SETUP, "--off", KEEP},
       0,
       "",
       "~there is no OsIndications: the firmware opens no setup at the next boot~nothing"},
      {{"vars", "--json", VARS}, 0, "!\"OsIndications\"", ""},
      {{SETUP, KEEP}, 0, "", "~wrote OsIndications\n"},
      {{"vars", "--json", VARS}, 0, INDICATIONS "0100000000000000\"", ""}}},
    // Exit status 7, nothing written, when the firmware does not offer it; a damaged
    // OsIndications is refused.
    {"firmware-setup when the firmware does not offer it",
     {{"OsIndications", {0x04, 0, 0, 0, 0, 0, 0, 0}}},
     {},
     {{{SETUP, KEEP},
       7,
       "",
       "devpath: the firmware does not offer to boot to its setup: there is no OsIndicationsSupported variable; its "
       "setup is reached by the key it names at power-on\n"},
      {{"vars", "--json", VARS}, 0, INDICATIONS "0400000000000000\"", ""}}},
    {"firmware-setup when OsIndicationsSupported lacks the bit",
     {{"OsIndicationsSupported", {0x40, 0, 0, 0, 0, 0, 0, 0}}},
     {},
     {{{SETUP, KEEP, "--json"},
       7,
       "~\"ok\": false,\n  \"exit\": 7,\n  \"error\": \"the firmware does not offer to boot to its setup: "
       "OsIndicationsSupported is 0x40, without bit 0 (boot to firmware UI); its setup is reached by the key it names "
       "at power-on\",\n",
       "~devpath: the firmware does not offer"},
      {{"vars", "--json", VARS}, 0, "!\"OsIndications\"", ""}}},
    {"firmware-setup with variables of the wrong size",
     {{"OsIndicationsSupported", {0x01, 0, 0, 0}}},
     {},
     {{{SETUP, KEEP},
       7,
       "",
       "~does not offer to boot to its setup: OsIndicationsSupported: 4 bytes of data, not the 8 of a UINT64;"}}},
    {"firmware-setup with a damaged OsIndications",
     {{"OsIndicationsSupported", {0x01, 0, 0, 0, 0, 0, 0, 0}}, {"OsIndications", {0x01, 0}}},
     {},
     {{{SETUP, KEEP},
       1,
       "",
       "devpath: OsIndications: 2 bytes of data, not the 8 of a UINT64 (devpath vars rm "
       "OsIndications-8be4df61-93ca-11d2-aa0d-00e098032b8c deletes it)\n"},
      {{SETUP, "now", KEEP}, 2, "", "~boot firmware-setup takes no argument\n"},
      {{"boot", "add", "--off", "--loader", "\\x", "--label", "x", KEEP},
       2,
       "",
       "~--off does not go with boot add\n"}}},
};

// Holds no state of its own: what a test needs comes from its StepCase, so cases can run in any
// order or alone.
class BootEdit : public ::testing::TestWithParam<StepCase> {};

TEST_P(BootEdit, GivesWhatItMust) { RunSteps(GetParam()); }

// The tables name their cases in plain words with blanks and dashes, which GoogleTest does not
// accept in a test name, so the name goes through StepName first. Names must stay distinct within
// a table, because GoogleTest refuses duplicates in one instantiation.
std::string CaseName(const ::testing::TestParamInfo<StepCase>& Info) { return StepName(Info.param.Name); }

INSTANTIATE_TEST_SUITE_P(Set, BootEdit, ::testing::ValuesIn(SetCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Copy, BootEdit, ::testing::ValuesIn(CopyCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Prefix, BootEdit, ::testing::ValuesIn(PrefixCases), CaseName);
INSTANTIATE_TEST_SUITE_P(FirmwareSetup, BootEdit, ::testing::ValuesIn(FirmwareSetupCases), CaseName);

}  // namespace
