// boot backup, boot diff and boot restore --missing: a table of steps on a folder
// built here, read back through devpath boot.
#include <gtest/gtest.h>

#include "tests/tools/BootSteps.h"

namespace {

using namespace bootsteps;

// Follows a snapshot of the boot variables through later changes, comparing with it and restoring
// from it in part or in full. The cases are rows run by RunSteps, each on its own folder, with
// every step acting on what the steps before it left. RunSteps reads each backup's folder from the
// tool's messages and numbers them in order, so adding a step that makes a backup renumbers the
// $BACKUPn after it.
#define HD1 "HD(1,GPT,$GUID1,0x28,0x33)"
// Two list elements, not one string: it only works inside a step's argument list. Steps that read,
// are dry runs or must be refused use it alone.
#define VARS "--efivars", "$VARS"
#define KEEP VARS, "--backup", "$BACKUPS"
// Has its own leading '~', so it can be a whole expectation or the tail of a longer one. After a
// text that already ends in '~' it leaves an empty piece, which matches anywhere. RunSteps looks
// for the same sentence to record the folder, so the wording must agree in both places.
#define BACKUP "~devpath: backup of the variables before the change: "

// In the first case the 5 variables are three entries, BootOrder and Timeout. $BACKUP1 is the full
// snapshot and $BACKUP2 the smaller backup made by the rm step, which diff and restore --missing
// refuse. Restoring with --missing brings back Boot0002 and puts it between 0001 and 0003, but
// leaves the label "uno" and the timeout of 3; the plain restore then resets those too. The second
// case starts without BootOrder, BootNext or Timeout, so a restore must delete them, yet it keeps
// the added Boot0000. The third shows that an empty snapshot still counts as one.
const StepCase SnapshotCases[] = {
    {"backup, diff and restore --missing",
     {{"BootOrder", Le16({1, 2, 3})}, {"Timeout", Le16({5})}},
     {{"Boot0001", 1, u"one", HD1 "/\\a.efi"},
      {"Boot0002", 1, u"two", HD1 "/\\b.efi"},
      {"Boot0003", 1, u"three", HD1 "/\\c.efi"}},
     {{{"boot", "backup", KEEP}, 0, "~$BACKUPS/", "~devpath: snapshot of 5 boot variables in $BACKUPS/"},
      {{"boot", "diff", "$BACKUP1", VARS}, 0, "no change since $BACKUP1\n", ""},
      // What a firmware update and the days after it do.
      {{"boot", "rm", "2", KEEP}, 0, "", BACKUP},
      {{"boot", "set", "1", "--label", "uno", KEEP}, 0, "", BACKUP},
      {{"boot", "timeout", "3", KEEP}, 0, "", BACKUP},
      {{"boot", "add", "--disk", "$DISK", "--part", "1", "--loader", "\\x.efi", "--label", "x", KEEP},
       0,
       "Boot0000\n",
       BACKUP},
      {{"boot", "diff", "$BACKUP1", VARS},
       0,
       "added Boot0000\tx\nremoved Boot0002\ttwo\nchanged Boot0001\tuno\tdescription\n"
       "changed BootOrder\t0001,0002,0003 -> 0000,0001,0003\nchanged Timeout\t0005 -> 0003\n",
       ""},
      {{"boot", "diff", "$BACKUP1", "--json", VARS},
       0,
       "{\n  \"schema\": 1,\n  \"command\": \"boot diff\",\n  \"backup\": \"$BACKUP1\",\n"
       "  \"added\": [{\"name\": \"Boot0000\", \"description\": \"x\"}],\n"
       "  \"removed\": [{\"name\": \"Boot0002\", \"description\": \"two\"}],\n"
       "  \"changed\": [{\"name\": \"Boot0001\", \"description\": \"uno\", \"fields\": [\"description\"]}],\n"
       "  \"numbers\": [{\"name\": \"BootOrder\", \"before\": [\"0001\", \"0002\", \"0003\"], \"after\": [\"0000\", "
       "\"0001\", \"0003\"]}, {\"name\": \"Timeout\", \"before\": [\"0005\"], \"after\": [\"0003\"]}]\n}\n",
       ""},
      // A command's backup holds only what it changed.
      {{"boot", "diff", "$BACKUP2", VARS},
       1,
       "",
       "~not a snapshot of every boot variable~devpath boot backup takes one"},
      {{"boot", "restore", "--missing", "$BACKUP2", VARS}, 1, "", "~not a snapshot of every boot variable"},
      {{"boot", "restore", "--missing", "$BACKUP1", VARS, "--dry-run"},
       0,
       "~write Boot0002-~write BootOrder-",
       "~devpath: note: added back: Boot0002\n~dry run: nothing was written\n"},
      {{"boot", "restore", "--missing", "$BACKUP1", KEEP}, 0, "", BACKUP},
      {{"boot", "--efivars", "$VARS"},
       0,
       "~Timeout: 3 seconds\nBootOrder: 0000,0001,0002,0003\n~Boot0001* uno\t~Boot0002* two\t~",
       ""},
      {{"boot", "restore", "--missing", "$BACKUP1", KEEP},
       0,
       "",
       "~every entry of $BACKUP1 is there~nothing to change"},
      // The snapshot restores as any backup does: what it holds goes back.
      {{"boot", "restore", "$BACKUP1", KEEP}, 0, "", "~Boot0000 exists but would be in no BootOrder~" BACKUP},
      {{"boot", "--efivars", "$VARS"}, 0, "~Timeout: 5 seconds\nBootOrder: 0001,0002,0003\n~Boot0001* one\t", ""},
      {{"boot", "backup", "extra", VARS}, 2, "", "~boot backup takes no argument"},
      {{"boot", "backup", "--dry-run", VARS}, 2, "", "~--dry-run does not go with boot backup"},
      {{"boot", "diff", VARS}, 2, "", "~boot diff takes one snapshot folder"}}},
    // What diff shows as there now and not then, restore takes away, but for entries.
    {"restore brings back what the snapshot did not hold",
     {},
     {{"Boot0001", 1, u"one", HD1 "/\\a.efi"}},
     {{{"boot", "backup", KEEP}, 0, "~$BACKUPS/", "~devpath: snapshot of 1 boot variable in $BACKUPS/"},
      {{"boot", "timeout", "4", KEEP}, 0, "", BACKUP},
      {{"boot", "next", "1", KEEP}, 0, "", BACKUP},
      {{"boot", "order", "1", KEEP}, 0, "", BACKUP},
      {{"boot", "add", "--path", HD1 "/\\x.efi", "--label", "x", "--no-order", KEEP}, 0, "Boot0000\n", BACKUP},
      {{"boot", "diff", "$BACKUP1", VARS},
       0,
       "added Boot0000\tx\nchanged BootNext\t(none) -> 0001\nchanged BootOrder\t(none) -> 0001\n"
       "changed Timeout\t(none) -> 0004\n",
       ""},
      {{"boot", "restore", "$BACKUP1", VARS, "--dry-run"},
       0,
       "~delete BootNext-~delete BootOrder-~delete Timeout-",
       "~devpath: note: not in the snapshot, and kept: Boot0000 (devpath boot rm deletes an entry)\n~dry run"},
      {{"boot", "restore", "$BACKUP1", KEEP},
       0,
       "",
       "~devpath: deleted BootNext, deleted BootOrder, deleted Timeout\n"},
      {{"boot", "diff", "$BACKUP1", VARS}, 0, "added Boot0000\tx\n", ""},
      {{"boot", "--efivars", "$VARS"},
       0,
       "Boot0000* x\tactive, category boot\t" HD1 "/\\x.efi\nBoot0001* one\tactive, category boot\t" HD1 "/\\a.efi\n",
       ""}}},
    {"a snapshot of no variable restores",
     {},
     {},
     {{{"boot", "backup", KEEP}, 0, "~$BACKUPS/", "~devpath: snapshot of 0 boot variables in $BACKUPS/"},
      {{"boot", "restore", "$BACKUP1", KEEP}, 0, "", "~nothing to change"},
      {{"boot", "timeout", "4", KEEP}, 0, "", BACKUP},
      {{"boot", "restore", "$BACKUP1", KEEP}, 0, "", "~devpath: deleted Timeout\n"},
      {{"boot", "diff", "$BACKUP1", VARS}, 0, "no change since $BACKUP1\n", ""}}},
};

class BootSnapshot : public ::testing::TestWithParam<StepCase> {};

// RunSteps reports a failed expectation with the step's number and full command, which is how to
// find the row at fault.
TEST_P(BootSnapshot, GivesWhatItMust) { RunSteps(GetParam()); }

// The name comes from the case's words, so "backup, diff and restore --missing" runs as
// BackupDiffAndRestoreMissing.
INSTANTIATE_TEST_SUITE_P(Snapshots, BootSnapshot, ::testing::ValuesIn(SnapshotCases),
                         [](const ::testing::TestParamInfo<StepCase>& Info) { return StepName(Info.param.Name); });

}  // namespace
