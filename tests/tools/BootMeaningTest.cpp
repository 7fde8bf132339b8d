// Boot entries matched by the target they mean: boot find, add --if-absent, add
// --replace and dedupe --entries, and add --path; a table of steps per command, on
// folders built here and read back through devpath boot.
#include <gtest/gtest.h>

#include "tests/tools/BootSteps.h"

namespace {

using namespace bootsteps;

// Runs devpath boot commands that must decide whether two entries lead to the same file on the
// same partition. Each table row holds starting variables, entries and a list of steps; RunSteps
// builds them in a fresh folder and runs the steps in turn. Steps of a case share that folder, so
// a later step sees what an earlier one wrote, and moving or removing one can break those after
// it. The macros are either pieces of path text joined at compile time or runs of arguments
// spliced into a step's list.
#define HD1 "HD(1,GPT,$GUID1,0x28,0x33)"
// 0x64 is LBA 100 and 0x15 is 21 sectors, 120 - 100 + 1: the second partition RunSteps lays out on
// $DISK. HD1 states 40 and 51 in the same way for sectors 40 to 90, so these texts and that layout
// have to change together.
#define HD2 "HD(2,GPT,$GUID2,0x64,0x15)"
// Ends in its own slash, so it goes straight before HD1 to turn a short path into a full one.
#define SATA "PciRoot(0x0)/Pci(0x1,0x1)/Sata(0x0,0xFFFF,0x0)/"
#define SHIM "\\EFI\\debian\\shimx64.efi"
// Partition 1 is built in, so steps on partition 2, or with --path alone, spell their arguments
// out. One step puts --path after this on purpose, to get the refusal of --path together with
// --disk.
#define ADD "boot", "add", "--disk", "$DISK", "--part", "1", "--efivars", "$VARS", "--backup", "$BACKUPS"
#define FIND "boot", "find", "--efivars", "$VARS"
#define LISTING "boot", "--efivars", "$VARS"
// The first piece of a --json output: the schema's version.
#define SCHEMA "~{\n  \"schema\": 1,\n"

// Boot0001 full, Boot0002 its short form in other case, Boot0003 the same file on the
// other partition, Boot0004 a network entry.
const std::vector<Entry> FourEntries = {
    {"Boot0001", 1, u"debian", SATA HD1 "/" SHIM},
    {"Boot0002", 1, u"debian", HD1 "/\\EFI\\DEBIAN\\SHIMX64.EFI"},
    {"Boot0003", 1, u"other", HD2 "/" SHIM},
    {"Boot0004", 1, u"net", "PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123456,0x1)"},
};

// The one case covers the exit codes: 0 with matches, 1 when no entry matches, 2 for bad
// arguments. Some commands run twice because an expectation can list pieces or name one absent
// text, not both. The word after the entry's name tells how it matched: a --path search says "same
// bytes" or "short form", a search by label, loader or partition just "matches", which --json
// gives as null. Searching for the full path finds Boot0001 by its bytes and Boot0002 as its short
// form, despite the different case.
const StepCase FindCases[] = {
    {"find by partition and loader, by path, label and loader",
     {{"BootOrder", Le16({1, 2, 3, 4})}},
     FourEntries,
     {{{FIND, "--disk", "$DISK", "--part", "1", "--loader", "\\EFI\\Debian\\shimx64.EFI"},
       0,
       "~Boot0001\tmatches\tBoot0001* debian\t~\nBoot0002\tmatches\tBoot0002* debian\t~",
       ""},
      {{FIND, "--disk", "$DISK", "--part", "1", "--loader", "\\EFI\\Debian\\shimx64.EFI"}, 0, "!Boot0003", ""},
      {{FIND, "--path", HD1 "/\\efi\\debian\\SHIMX64.efi"}, 0, "~Boot0001\tshort form\t~\nBoot0002\tshort form\t~", ""},
      {{FIND, "--path", SATA HD1 "/" SHIM}, 0, "~Boot0001\tsame bytes\t~\nBoot0002\tshort form\t~", ""},
      {{FIND, "--path", SATA HD1 "/" SHIM}, 0, "!Boot0003", ""},
      // Another partition, another signature: no match.
      {{FIND, "--path", "HD(1,GPT,$GUID2,0x28,0x33)/" SHIM}, 1, "", "devpath: no entry matches\n"},
      {{FIND, "--path", "HD(2,GPT,$GUID1,0x28,0x33)/" SHIM}, 1, "", "devpath: no entry matches\n"},
      {{FIND, "--label", "other"}, 0, "~Boot0003\tmatches\tBoot0003* other\t", ""},
      {{FIND, "--loader", "\\EFI\\DEBIAN\\shimx64.efi", "--label", "other"}, 0, "~Boot0003\t", ""},
      {{FIND, "--loader", "\\EFI\\DEBIAN\\shimx64.efi"}, 0, "~Boot0001\t~Boot0002\t~Boot0003\t", ""},
      {{FIND, "--disk", "$DISK", "--part", "2"}, 0, "~Boot0003\t", ""},
      {{FIND, "--label", "net", "--json"},
       0,
       SCHEMA "  \"command\": \"boot find\",\n  \"entries\": [\n~\"match\": null,~\"name\": \"Boot0004\"",
       ""},
      {{FIND, "--path", HD2 "/" SHIM, "--json"}, 0, SCHEMA "~\"match\": \"equal\",~\"name\": \"Boot0003\"", ""},
      {{FIND, "--label", "none", "--json"},
       1,
       SCHEMA "  \"command\": \"boot find\",\n  \"entries\": []\n}\n",
       "devpath: no entry matches\n"},
      {{FIND}, 2, "", "~boot find: give --label, --loader, --path or --disk and --part\n"},
      {{FIND, "--path", "Pci(0x1FF,0x2)"}, 2, "", "~--path: offset 0: Pci: parameter 1 \"0x1FF\" does not fit"},
      {{FIND, "--label", "x", "--dry-run"}, 2, "", "~--dry-run does not go with boot find\n"},
      {{FIND, "--loader", "EFI/x"}, 2, "", "~--loader: "}}},
};

// In the first case Boot0001 is taken, so the new entry gets 0000 and goes to the front of
// BootOrder, giving 0000,0001; repeating the command then finds that entry by its bytes. In the
// second, the order starts as 0002,0001 to show that a rewrite keeps its place, and the old entry
// is inactive, so the restored one is listed without a star. $BACKUP1 there comes from the first
// real rewrite, since the dry run makes none. In the third, offset 13 is where IPv4 starts, just
// after the 13 characters of "PciRoot(0x0)/".
const StepCase AddCases[] = {
    {"add --if-absent",
     {{"BootOrder", Le16({1})}},
     {{"Boot0001", 1, u"debian", SATA HD1 "/" SHIM}},
     {{{ADD, "--loader", "\\EFI\\DEBIAN\\SHIMX64.EFI", "--label", "x", "--if-absent"},
       0,
       "Boot0001\n",
       "~devpath: note: Boot0001 means the same target (short form): nothing is added\n~nothing to change"},
      {{ADD, "--loader", "\\EFI\\DEBIAN\\SHIMX64.EFI", "--label", "x", "--if-absent"}, 0, "Boot0001\n", "!backup"},
      {{ADD, "--loader", "\\EFI\\debian\\grubx64.efi", "--label", "grub", "--if-absent"}, 0, "Boot0000\n", "~backup"},
      {{ADD, "--loader", "\\EFI\\debian\\grubx64.efi", "--label", "grub", "--if-absent"},
       0,
       "Boot0000\n",
       "~Boot0000 means the same target (same bytes)"},
      {{LISTING}, 0, "~BootOrder: 0000,0001\n", ""},
      {{ADD, "--loader", "\\x", "--label", "x", "--if-absent", "--number", "5"},
       2,
       "",
       "~give --if-absent or --number, not both"},
      {{ADD, "--loader", "\\x", "--label", "x", "--if-absent", "--replace"},
       2,
       "",
       "~give --if-absent or --replace, not both"}}},
    // The full-path entry replaced keeps its hardware prefix before the new HD and file
    // nodes (the dry run shows it); the short one stays short; a --path is written as is.
    {"add --replace rewrites the entry that means the same target",
     {{"BootOrder", Le16({2, 1})}},
     {{"Boot0001", 0, u"old", SATA HD1 "/" SHIM}, {"Boot0002", 1, u"two", HD2 "/" SHIM}},
     {{{ADD, "--loader", "\\EFI\\DEBIAN\\SHIMX64.EFI", "--label", "New", "--replace", "--dry-run"},
       0,
       "~write Boot0001~" SATA "HD(1,GPT,~)/\\EFI\\DEBIAN\\SHIMX64.EFI",
       "~Boot0001 means the same target (short form): it is rewritten in its place\n~"
       "the rewritten entry keeps Boot0001's hardware prefix, its nodes before the HD node\n~"
       "dry run: nothing was written"},
      {{ADD, "--loader", "\\EFI\\DEBIAN\\SHIMX64.EFI", "--label", "New", "--replace"},
       0,
       "Boot0001\n",
       "~Boot0001 means the same target (short form): it is rewritten in its place\n~"
       "BootOrder names Boot0001 already: its place is kept\n~backup"},
      {{LISTING},
       0,
       "~BootOrder: 0002,0001\n~Boot0001* New\tactive, category boot\t" SATA "HD(1,GPT,~)/\\EFI\\DEBIAN\\SHIMX64.EFI\n",
       ""},
      // Again: the same bytes, nothing written.
      {{ADD, "--loader", "\\EFI\\DEBIAN\\SHIMX64.EFI", "--label", "New", "--replace"},
       0,
       "Boot0001\n",
       "~Boot0001 means the same target (short form)~nothing to change"},
      {{"boot", "add", "--disk", "$DISK", "--part", "2", "--efivars", "$VARS", "--backup", "$BACKUPS", "--loader",
        "\\EFI\\debian\\SHIMX64.EFI", "--label", "Two", "--replace"},
       0,
       "Boot0002\n",
       "!hardware prefix"},
      {{LISTING}, 0, "~Boot0002* Two\tactive, category boot\tHD(2,GPT,~)/\\EFI\\debian\\SHIMX64.EFI\n", ""},
      {{"boot", "add", "--path", HD1 "/" SHIM, "--efivars", "$VARS", "--backup", "$BACKUPS", "--label", "Short",
        "--replace"},
       0,
       "Boot0001\n",
       "!hardware prefix"},
      {{LISTING}, 0, "~Boot0001* Short\tactive, category boot\tHD(1,GPT,~)/" SHIM "\n", ""},
      {{ADD, "--loader", "\\EFI\\other.efi", "--label", "Other", "--replace"}, 0, "Boot0000\n", "!means the same"},
      {{LISTING}, 0, "~BootOrder: 0000,0002,0001\n", ""},
      {{"boot", "restore", "$BACKUP1", "--efivars", "$VARS"}, 0, "", "~backup"},
      {{LISTING}, 0, "~Boot0001  old\t", ""}}},
    {"add --path takes any path, read strictly",
     {},
     {},
     {{{"boot", "add", "--efivars", "$VARS", "--backup", "$BACKUPS", "--label", "Net", "--path",
        "PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0,TCP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)/"
        "Uri(http://boot.example/x.efi)"},
       0,
       "Boot0000\n",
       "~backup"},
      {{LISTING},
       0,
       "~Boot0000* Net\tactive, category boot\tPciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0,TCP,DHCP,"
       "0.0.0.0,0.0.0.0,0.0.0.0)/Uri(http://boot.example/x.efi)\n",
       ""},
      {{"boot", "add", "--efivars", "$VARS", "--label", "Net", "--if-absent", "--path",
        "PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0,TCP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)/"
        "Uri(http://boot.example/x.efi)"},
       0,
       "Boot0000\n",
       "~means the same target (same bytes)"},
      {{"boot", "add", "--efivars", "$VARS", "--label", "x", "--path", "PciRoot(0x0)/IPv4(0.0.0.0)"},
       2,
       "",
       "~--path: offset 13: IPv4: parameter 2 is missing"},
      {{ADD, "--label", "x", "--path", "\\x"}, 2, "", "~--path is the whole path; it does not go with --disk"},
      {{"boot", "add", "--efivars", "$VARS", "--path", "\\x"}, 2, "", "~missing --label TEXT"}}},
};

// Each entry after the first differs from Boot0001 in one respect: case and short form, partition,
// optional data, or file. Only the first kind is a repeat, so Boot0002 goes and its number leaves
// BootOrder. Boot0004 has the same target in short form but stays, because its data "quiet" is
// compared too.
const StepCase DedupeCases[] = {
    {"dedupe --entries matches by meaning",
     {{"BootOrder", Le16({1, 2, 3, 4, 5})}},
     {{"Boot0001", 1, u"full", SATA HD1 "/" SHIM},
      {"Boot0002", 1, u"short", HD1 "/\\EFI\\Debian\\ShimX64.efi"},
      {"Boot0003", 1, u"other partition", HD2 "/" SHIM},
      {"Boot0004", 1, u"other data", HD1 "/" SHIM, Utf16Data(u"quiet")},
      {"Boot0005", 1, u"other file", HD1 "/\\EFI\\debian\\grubx64.efi"}},
     {{{"boot", "dedupe", "--entries", "--efivars", "$VARS", "--backup", "$BACKUPS"},
       0,
       "",
       "~entries that repeat an earlier one's path and data go: Boot0002 (the same as Boot0001)\n"},
      {{LISTING}, 0, "~BootOrder: 0001,0003,0004,0005\n", "!Boot0002"}}},
};

class BootMeaning : public ::testing::TestWithParam<StepCase> {};

// Runs once per table row, and each run gets a new folder, so cases do not depend on each other's
// order, only steps within a case do.
TEST_P(BootMeaning, GivesWhatItMust) { RunSteps(GetParam()); }

// GoogleTest accepts only letters, digits and underscores here and wants names unique within a
// suite, so two cases of one table must differ in more than punctuation or capitals at the start
// of words.
std::string CaseName(const ::testing::TestParamInfo<StepCase>& Info) { return StepName(Info.param.Name); }

INSTANTIATE_TEST_SUITE_P(Find, BootMeaning, ::testing::ValuesIn(FindCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Add, BootMeaning, ::testing::ValuesIn(AddCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Dedupe, BootMeaning, ::testing::ValuesIn(DedupeCases), CaseName);

}  // namespace
