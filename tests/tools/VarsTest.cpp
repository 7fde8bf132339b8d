// devpath vars and vars rm on folders the tests build, plain or made to read as
// efivarfs (fault/EfivarfsShim.cc: its space, its immutable files); the dry run's
// line on space; and each failed write's message and exit status, the failure
// injected with fault/FaultShim.cc.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ToolRun.h"
#include "tools/boot/UbootVarFile.h"

namespace {

// Runs the devpath tool on variables the tests write themselves and compares its exit status, its
// output and the bytes left on disk. Most of the work is a table: one parameterized test builds a
// folder from the fixture list, sets environment variables that load the shims, runs the tool,
// then matches text pieces in order and compares folder snapshots taken before and after. Two
// further tests cover a delete followed by a restore, and U-Boot's single variable file. The
// settings must be in place before the tool starts, and the first snapshot must be taken before it
// runs.
#define GLOBAL "8be4df61-93ca-11d2-aa0d-00e098032b8c"
#define CPER "cfc8fc79-be2e-4ddc-97f0-9f98bfe298a0"
#define OTHER "12345678-9abc-def0-1122-334455667788"
// This name and the next are macros rather than constants so that the compiler can join them to
// the GUIDs and to the expected text around them. In the listing they come after Timeout, because
// a lower-case d sorts after the capitals byte for byte.
#define DUMP1 "dump-type0-1-1-1700000000-C"
#define DUMP2 "dump-type0-2-1-1700000000-C"

// One variable as the tests describe it; FileBytes turns it into the content of the file of that
// name.
struct VarFile {
  std::string File;
  // The values used are 7 (NV,BS,RT), 3 (NV,BS) and 0x27, which adds TIME-AUTH and appears as 39
  // in the JSON listing.
  uint32_t Attributes;
  // Values holding a NUL are built with an explicit length: from a bare literal, "\x05\x00" would
  // end at the NUL and give one byte instead of two.
  std::string Data;
};

// The folder of every case: two crash dumps, two variables of one name, boot variables.
const std::vector<VarFile> Folder = {
    {"BootOrder-" GLOBAL, 7, std::string("\x01\x00", 2)},
    {"Timeout-" GLOBAL, 7, std::string("\x05\x00", 2)},
    {DUMP1 "-" CPER, 7, std::string(16, 'A')},
    {DUMP2 "-" CPER, 3, std::string(8, 'B')},
    {"Dup-" GLOBAL, 7, "x"},
    {"Dup-" OTHER, 0x27, "yy"},
};

// A file of a copied folder that is no variable: listed as such, never counted.
const char NotAVariable[] = "README";

// Gives the layout of an efivarfs file: four bytes of attributes, lowest byte first, then the
// data. A file is therefore four bytes longer than its variable's data, which is why the dry run
// shows 20 bytes for the dump that holds 16.
std::string FileBytes(const VarFile& Var) {
  std::string Bytes(4, 0);
  for (int I = 0; I < 4; I++) {
    // Shifting by 0, 8, 16 and 24 bits fixes the byte order whatever the host's is: 0x27 becomes
    // 27 00 00 00. For the first dump it gives the 07000000 that the dry run's hex line starts
    // with, before the 41s of its data.
    Bytes[I] = (char)(Var.Attributes >> (8 * I));
  }
  return Bytes + Var.Data;
}

// Maps each file name in the folder to its whole content, so that two states compare with a single
// ==. The map sorts by name, so the order in which the directory gives its entries does not
// matter.
std::map<std::string, std::string> Snapshot(const std::string& Dir) {
  std::map<std::string, std::string> Files;
  std::error_code Code;
  // With the error code passed, a folder that cannot be opened gives an empty map instead of an
  // exception.
  for (const auto& Item : std::filesystem::directory_iterator(Dir, Code)) {
    std::ifstream In(Item.path(), std::ios::binary);
    std::stringstream Bytes;
    Bytes << In.rdbuf();
    Files[Item.path().filename().string()] = Bytes.str();
  }
  return Files;
}

// Sets or removes one environment variable for the life of the object, then puts back what was
// there. Programs started meanwhile inherit the setting. LD_PRELOAD does not affect the running
// test itself, since the loader reads it when a program starts.
class ScopedEnvironment {
 public:
  // With Set false the variable is removed rather than left alone, so a value from the shell that
  // runs the tests cannot leak into a case that does without it.
  ScopedEnvironment(const char* Name, const std::string& Value, bool Set = true) : Name(Name) {
    const char* Old = getenv(Name);
    Had = Old != nullptr;
    // Copied before the environment changes, because the pointer from getenv may no longer be
    // valid after setenv or unsetenv.
    Saved = Had ? Old : "";
    Set ? setenv(Name, Value.c_str(), 1) : unsetenv(Name);
  }
  // A variable that was absent is removed again, not set to "": the efivarfs shim tests some of
  // its variables for presence alone, so an empty one would still count as set.
  ~ScopedEnvironment() { Had ? setenv(Name, Saved.c_str(), 1) : unsetenv(Name); }

 private:
  // Just the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* Name;
  bool Had;
  std::string Saved;
};

// Replaces each occurrence of Key, working on its own copy of the text. Key must not be empty, as
// an empty one matches at every position and the loop would not end.
std::string Replaced(std::string Text, const std::string& Key, const std::string& Value) {
  // The search resumes after the inserted value, so a Value that contains Key is not expanded
  // again.
  for (size_t At = Text.find(Key); At != std::string::npos; At = Text.find(Key, At + Value.size())) {
    Text.replace(At, Key.size(), Value);
  }
  return Text;
}

// Each piece in Text, in order.
void ExpectPieces(const std::string& Text, const std::vector<std::string>& Pieces, const std::string& What) {
  // The search for a piece starts where the previous one ended, so pieces cannot overlap or swap
  // places, though other text may stand between them. To demand that two lines are adjacent, write
  // them as one piece.
  size_t From = 0;
  for (const std::string& Piece : Pieces) {
    size_t At = Text.find(Piece, From);
    EXPECT_NE(At, std::string::npos) << What << ": missing, in order: " << Piece << "\nin:\n" << Text;
    // After a miss the position stays where it was, so the remaining pieces are still looked for
    // and one run reports every one that is absent.
    From = At == std::string::npos ? From : At + Piece.size();
  }
}

// How the folder reads to the tool.
// PlainImmutable: a plain folder whose files are immutable (chattr +i).
enum class Store { Plain, Efivarfs, EfivarfsImmutable, PlainImmutable };

// One row of the table, filled by position: a new field belongs at the end with a default, or
// every row has to change. Rows that delete, rewrite and leave out nothing stop before the last
// three fields.
struct VarsCase {
  const char* Name;
  std::vector<std::string> Args;  // $VARS: the folder, $BACKUPS: the backups' folder
  Store Kind;
  std::string Space;      // DEVPATH_EFIVARFS_SPACE, "" for none
  std::string FaultCall;  // a call that fails, the first of its kind in the folder
  // Read when FaultCall is set; the other rows give 0.
  int FaultErrno;
  // The rows expect 0 for success, 1 for a name that is missing or ambiguous and for other
  // failures, 2 for a wrong command line, 3 for no space, 4 for a read-only efivarfs, 5 for not
  // allowed and 6 for a refusal by the firmware.
  int Exit;
  // An empty list means that standard output must be empty.
  std::vector<std::string> Out;  // pieces, in order
  // Unlike Out, an empty list here checks nothing: standard error may hold any text.
  std::vector<std::string> Err;
  // Full file names, NAME-GUID, even where the command was given the NAME alone.
  std::vector<std::string> Gone = {};     // files deleted; every other one kept as it was
  // The test checks that the content differs from before, not what the new content is.
  std::vector<std::string> Changed = {};  // files rewritten
  std::vector<std::string> Without = {};  // files of the folder left out for this case
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VarsCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const VarsCase& Case, std::ostream* Out) { *Out << Case.Name; }

// TOTAL:FREE:USABLE as the shim parses it. Free and usable differ on purpose, so that output which
// mixes them up fails: the dry run's "3000 bytes free" is the usable figure.
#define SPACE "65536:4000:3000"
// Ten bytes usable lies between the two figures of the boot order case. BootOrder takes 20 bytes
// as UTF-16 with its NUL and the new order 4, so 24 are written, while the net growth is 2. The
// case expects "do not fit", so it is the bytes written that must be measured against the space.
#define FULL "65536:10:10"

// The figures follow from the Folder list and change with it: 2 + 2 + 16 + 8 + 1 + 2 = 31 bytes in
// six variables, 24 of them in the dumps, and 7 in the four that remain where a row leaves the
// dumps out. The dry run that deletes both dumps frees 56 + 16 + 56 + 8 = 136 bytes, names
// included and attributes not.
const VarsCase Cases[] = {
    // The listing.
    {"list a plain folder",
     {"vars", "--efivars", "$VARS"},
     Store::Plain,
     "",
     "",
     0,
     0,
     // By file name, byte for byte.
     {"BootOrder\t" GLOBAL "\t0x00000007 NV,BS,RT\t2\n", "Dup\t" OTHER "\t0x00000027 NV,BS,RT,TIME-AUTH\t2\n",
      "Dup\t" GLOBAL "\t0x00000007 NV,BS,RT\t1\n", "README\t-\t-\t-\tnote: not a variable: its name ends in no GUID\n",
      "Timeout\t" GLOBAL "\t0x00000007 NV,BS,RT\t2\n", DUMP1 "\t" CPER "\t0x00000007 NV,BS,RT\t16\tcrash dump\n",
      DUMP2 "\t" CPER "\t0x00000003 NV,BS\t8\tcrash dump\n", "total: 6 variables, 31 bytes of data\n",
      "space: not known: $VARS is a plain folder, not efivarfs: it has no store's space to report\n",
      "crash dumps: 2 variables (dump-type*), 24 bytes of data, kept by the kernel's pstore after a crash; devpath "
      "vars rm " DUMP1 "-" CPER " " DUMP2 "-" CPER " deletes them\n"},
     {}},
    {"list efivarfs with its space",
     {"vars", "--efivars", "$VARS"},
     Store::Efivarfs,
     SPACE,
     "",
     0,
     0,
     {"total: 6 variables, 31 bytes of data\n",
      "space: 4000 of 65536 bytes free, as the firmware reports it; 3000 of them the kernel lets a write take\n",
      "crash dumps: 2 variables"},
     {}},
    {"list efivarfs that reports no space",
     {"vars", "--efivars", "$VARS"},
     Store::Efivarfs,
     "",
     "",
     0,
     0,
     {"space: not known: efivarfs reports no space (an older kernel, or firmware that does not tell)\n"},
     {}},
    {"list as JSON",
     {"vars", "--json", "--efivars", "$VARS"},
     Store::Efivarfs,
     SPACE,
     "",
     0,
     0,
     {"{\n  \"schema\": 1,\n  \"command\": \"vars\",\n  \"folder\": \"$VARS\",\n  \"efivarfs\": true,\n",
      "{\"name\": \"Dup\", \"guid\": \"" OTHER
      "\", \"attributes\": 39, \"attributeWords\": \"NV,BS,RT,TIME-AUTH\", \"size\": 2, \"dataHex\": \"7979\", "
      "\"crashDump\": false",
      "\"crashDump\": true", "\"total\": {\"count\": 6, \"size\": 31},\n",
      "\"space\": {\"known\": true, \"total\": 65536, \"free\": 4000, \"usable\": 3000, \"why\": null},\n",
      "\"crashDumps\": {\"count\": 2, \"size\": 24, \"command\": \"devpath vars rm " DUMP1 "-" CPER " " DUMP2 "-" CPER
      "\"}\n}\n"},
     {}},
    {"list, an option of rm",
     {"vars", "--dry-run", "--efivars", "$VARS"},
     Store::Plain,
     "",
     "",
     0,
     2,
     {},
     {"devpath: --dry-run does not go with vars\n"}},
    {"list, a word that is no command",
     {"vars", "list", "--efivars", "$VARS"},
     Store::Plain,
     "",
     "",
     0,
     2,
     {},
     {"devpath: unknown vars command 'list' (the command: rm)\n"}},

    // vars rm.
    {"rm the crash dumps by NAME, immutable on efivarfs",
     {"vars", "rm", DUMP1, DUMP2, "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::EfivarfsImmutable,
     SPACE,
     "",
     0,
     0,
     {},
     {"devpath: backup of the variables before the change: $BACKUPS/",
      "devpath: deleted " DUMP1 "-" CPER ", deleted " DUMP2 "-" CPER "\n"},
     {DUMP1 "-" CPER, DUMP2 "-" CPER}},
    // The immutable flag is efivarfs's to clear: in a plain folder it stays, and the
    // delete it stops is not allowed.
    {"rm an immutable file of a plain folder",
     {"vars", "rm", DUMP1, "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::PlainImmutable,
     "",
     "",
     0,
     5,
     {},
     {"devpath: " DUMP1 "-" CPER ": $VARS/" DUMP1 "-" CPER ": Operation not permitted\n",
      "devpath: not allowed: run devpath as root (sudo) to change the variables\n"}},
    {"rm by NAME-GUID in a plain folder",
     {"vars", "rm", "Dup-" OTHER, "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::Plain,
     "",
     "",
     0,
     0,
     {},
     {"devpath: deleted Dup-" OTHER "\n"},
     {"Dup-" OTHER}},
    {"rm --dry-run: the space it frees",
     {"vars", "rm", DUMP1, DUMP2, "--efivars", "$VARS", "--dry-run"},
     Store::Efivarfs,
     SPACE,
     "",
     0,
     0,
     // Each name is 27 characters: 56 bytes as UTF-16 with its NUL.
     {"delete " DUMP1 "-" CPER " (now 20 bytes)\n  hex: 0700000041414141", "  16 bytes of data\n",
      "delete " DUMP2 "-" CPER " (now 12 bytes)\n",
      "space: the changes free 136 bytes of names and data (0 written); 3000 bytes free: they fit\n"},
     {"devpath: dry run: nothing was written\n"}},
    // vars rm --json: the plan, the result and the error as the boot commands give them.
    {"rm --dry-run as JSON",
     {"vars", "rm", DUMP1, "--efivars", "$VARS", "--dry-run", "--json"},
     Store::Efivarfs,
     SPACE,
     "",
     0,
     0,
     {"{\n  \"schema\": 1,\n  \"command\": \"vars rm\",\n  \"dryRun\": true,\n  \"ok\": true,\n  \"exit\": 0,\n",
      "\"changes\": [{\"action\": \"delete\", \"name\": \"" DUMP1 "-" CPER "\", \"dataHex\": null}],\n",
      "\"messages\": [\"dry run: nothing was written\"]\n}\n"},
     {"devpath: dry run: nothing was written\n"}},
    {"rm as JSON, done",
     {"vars", "rm", "Dup-" OTHER, "--efivars", "$VARS", "--backup", "$BACKUPS", "--json"},
     Store::Plain,
     "",
     "",
     0,
     0,
     {"\"dryRun\": false,\n  \"ok\": true,\n  \"exit\": 0,\n  \"error\": null,\n  \"newEntry\": null,\n",
      "\"backup\": \"$BACKUPS/", "\"messages\": [\"backup of the variables before the change: $BACKUPS/",
      "\"deleted Dup-" OTHER "\"]\n}\n"},
     {"devpath: deleted Dup-" OTHER "\n"},
     {"Dup-" OTHER}},
    {"rm as JSON, not allowed",
     {"vars", "rm", DUMP1, "--efivars", "$VARS", "--backup", "$BACKUPS", "--json"},
     Store::Efivarfs,
     "",
     "unlink",
     EPERM,
     5,
     {"\"ok\": false,\n  \"exit\": 5,\n  \"error\": \"" DUMP1 "-" CPER ": $VARS/" DUMP1 "-" CPER
      ": Operation not permitted\",\n",
      "\"not allowed: run devpath as root (sudo) to change the variables\""},
     {"devpath: not allowed: run devpath as root"}},
    {"rm as JSON, a NAME two variables have",
     {"vars", "rm", "Dup", "--efivars", "$VARS", "--json"},
     Store::Plain,
     "",
     "",
     0,
     1,
     {"\"ok\": false,\n  \"exit\": 1,\n  \"error\": \"Dup: names 2 variables (Dup-" OTHER ", Dup-" GLOBAL
      "): give NAME-GUID; nothing was changed\",\n",
      "\"changes\": [],\n"},
     {"devpath: Dup: names 2 variables"}},
    {"rm as JSON, a path",
     {"vars", "rm", "../BootOrder-" GLOBAL, "--efivars", "$VARS", "--json"},
     Store::Plain,
     "",
     "",
     0,
     2,
     {"\"ok\": false,\n  \"exit\": 2,\n  \"error\": \"vars rm: \\\"../BootOrder-" GLOBAL
      "\\\" is not a variable's name\",\n"},
     {"devpath: vars rm: \"../BootOrder-" GLOBAL "\" is not a variable's name\n"}},
    {"rm a NAME two variables have",
     {"vars", "rm", "Dup", "--efivars", "$VARS"},
     Store::Plain,
     "",
     "",
     0,
     1,
     {},
     {"devpath: Dup: names 2 variables (Dup-" OTHER ", Dup-" GLOBAL "): give NAME-GUID; nothing was changed\n"}},
    {"rm a variable that is not there",
     {"vars", "rm", "Nope", "--efivars", "$VARS"},
     Store::Plain,
     "",
     "",
     0,
     1,
     {},
     {"devpath: Nope: no such variable: nothing was changed\n"}},
    {"rm a file that is no variable",
     {"vars", "rm", "README", "--efivars", "$VARS"},
     Store::Plain,
     "",
     "",
     0,
     1,
     {},
     {"devpath: README: no such variable: nothing was changed\n"}},
    {"rm a path",
     {"vars", "rm", "../BootOrder-" GLOBAL, "--efivars", "$VARS"},
     Store::Plain,
     "",
     "",
     0,
     2,
     {},
     {"devpath: vars rm: \"../BootOrder-" GLOBAL "\" is not a variable's name\n"}},
    {"rm without names",
     {"vars", "rm", "--efivars", "$VARS"},
     Store::Plain,
     "",
     "",
     0,
     2,
     {},
     {"devpath: vars rm: missing the variables' names\n"}},

    // The dry run of a write: the bytes it adds and whether they fit. Timeout's name is
    // 16 bytes as UTF-16, its data 2.
    {"dry run that fits",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--dry-run"},
     Store::Efivarfs,
     SPACE,
     "",
     0,
     0,
     {"write Timeout-", "space: the changes add 0 bytes of names and data (18 written); 3000 bytes free: they fit\n"},
     {"devpath: dry run: nothing was written\n"}},
    {"dry run that does not fit",
     {"boot", "order", "1,2", "--force", "--efivars", "$VARS", "--dry-run"},
     Store::Efivarfs,
     FULL,
     "",
     0,
     0,
     {"space: the changes add 2 bytes of names and data (24 written); 10 bytes free: they do not fit (devpath vars "
      "shows what takes the space)\n"},
     {}},
    {"dry run where the space is not known",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--dry-run"},
     Store::Plain,
     "",
     "",
     0,
     0,
     {"space: the changes add 0 bytes of names and data (18 written); whether they fit is not known: $VARS is a plain "
      "folder"},
     {}},

    // Failed writes: each cause its message and exit status, nothing changed.
    {"write: the store is full",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::Efivarfs,
     SPACE,
     "write",
     ENOSPC,
     3,
     {},
     {"devpath: Timeout: $VARS/Timeout-" GLOBAL ": No space left on device\n",
      "devpath: the firmware's variable store is full: its 6 variables hold 31 bytes of data (4000 of 65536 bytes "
      "free); 2 crash dumps (dump-type*) take 24 bytes of it: devpath vars rm " DUMP1 "-" CPER " " DUMP2 "-" CPER
      " deletes them\n",
      "devpath: done: nothing; not done: write Timeout; devpath boot restore $BACKUPS/"}},
    {"write: a plain folder's file system is full",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::Plain,
     "",
     "write",
     ENOSPC,
     3,
     {},
     // Without crash dumps, the largest variables.
     {"devpath: no space left in $VARS's file system, or the firmware's variable store is full: its 4 variables hold "
      "7 bytes of data; the largest: BootOrder-" GLOBAL " (2 bytes), Dup-" OTHER " (2 bytes), Timeout-" GLOBAL
      " (2 bytes); devpath vars lists them all, devpath vars rm NAME... deletes variables\n"},
     {},
     {},
     {DUMP1 "-" CPER, DUMP2 "-" CPER}},
    {"write: efivarfs read-only",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::Efivarfs,
     "",
     "write",
     EROFS,
     4,
     {},
     {"devpath: efivarfs is mounted read-only: mount -o remount,rw $VARS (as root) makes it writable\n"}},
    {"write: not root (EPERM)",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::Efivarfs,
     "",
     "write",
     EPERM,
     5,
     {},
     {"devpath: not allowed: run devpath as root (sudo) to change the variables\n"}},
    {"write: not root (EACCES)",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::Efivarfs,
     "",
     "write",
     EACCES,
     5,
     {},
     {"devpath: not allowed: run devpath as root"}},
    {"write: the firmware refuses it",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::Efivarfs,
     "",
     "write",
     EINVAL,
     6,
     {},
     {"devpath: the firmware refused the variable"}},
    {"write: another failure keeps status 1",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::Efivarfs,
     "",
     "write",
     EIO,
     1,
     {},
     {"devpath: Timeout: $VARS/Timeout-" GLOBAL ": Input/output error\ndevpath: done: nothing"}},
    {"rm: efivarfs read-only",
     {"vars", "rm", DUMP1, "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::Efivarfs,
     "",
     "unlink",
     EROFS,
     4,
     {},
     {"devpath: efivarfs is mounted read-only", "devpath: done: nothing; not done: delete " DUMP1 "-" CPER}},
    {"a write to an immutable variable clears the flag first",
     {"boot", "timeout", "9", "--efivars", "$VARS", "--backup", "$BACKUPS"},
     Store::EfivarfsImmutable,
     "",
     "",
     0,
     0,
     {},
     {"devpath: wrote Timeout\n"},
     {},
     {"Timeout-" GLOBAL}},
};

// Holds no state: each row builds its own folder, so rows can run alone or in any order.
class VarsCommand : public ::testing::TestWithParam<VarsCase> {};

// Builds the folder, runs the tool once under the row's settings, then checks status, output and
// files. The EXPECT checks let one run report all the differences; the ASSERT on mkdir stops at
// once, since nothing after it would mean anything.
TEST_P(VarsCommand, GivesItsOutputAndStatus) {
  const VarsCase& Case = GetParam();
  TempDir Work;
  std::string Vars = Work.Path() + "/vars";
  // Beside the variables' folder, not inside it, so that a backup does not show up in the
  // snapshots. The test does not create it.
  std::string Backups = Work.Path() + "/backups";
  ASSERT_EQ(mkdir(Vars.c_str(), 0755), 0);
  for (const VarFile& Var : Folder) {
    if (std::find(Case.Without.begin(), Case.Without.end(), Var.File) == Case.Without.end()) {
      // The temporary stream closes at the end of the statement, so the bytes are in the file
      // before the snapshot reads it.
      std::ofstream(Vars + "/" + Var.File, std::ios::binary) << FileBytes(Var);
    }
  }
  std::ofstream(Vars + "/" + NotAVariable) << "notes";
  // Taken after the last fixture file is written, README included, so the final comparison also
  // proves that the tool left README alone.
  std::map<std::string, std::string> Before = Snapshot(Vars);
  std::vector<std::string> Args;
  for (const std::string& Arg : Case.Args) {
    // The rows are fixed text, while the temporary folder's path is known at run time; the
    // expected pieces go through the same replacement below.
    Args.push_back(Replaced(Replaced(Arg, "$VARS", Vars), "$BACKUPS", Backups));
  }
  // An immutable plain folder needs the shim too, as it is the shim that refuses the unlink; just
  // the Plain rows run without it.
  std::string Preload = Case.Kind == Store::Plain ? "" : EFIVARFS_SHIM;
  if (!Case.FaultCall.empty()) {
    // LD_PRELOAD takes a list separated by colons, and the colon is left out when the fault shim
    // stands alone.
    Preload += std::string(Preload.empty() ? "" : ":") + FAULT_SHIM;
  }
  ToolResult Result;
  {
    // The block limits these settings to the one run. Result is declared outside it so that the
    // checks can read it after the old environment is back.
    ScopedEnvironment Shims("LD_PRELOAD", Preload, !Preload.empty());
    // AddressSanitizer's runtime refuses to start when another library is loaded ahead of it, as a
    // preloaded shim is, so in a sanitizer build the tool would stop before doing any work. The
    // leak check is turned off as well.
    ScopedEnvironment Link("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", !Preload.empty());
    ScopedEnvironment Efivarfs("DEVPATH_EFIVARFS_DIR", Vars, Case.Kind != Store::Plain);
    // Left unset for "", in which case the shim reports zero blocks; on efivarfs the listing must
    // then say that no space is reported, not that 0 bytes are free.
    ScopedEnvironment Space("DEVPATH_EFIVARFS_SPACE", Case.Space, !Case.Space.empty());
    // The shim looks at whether this is set, not at its value: "0" would turn immutability on as
    // well.
    ScopedEnvironment Immutable("DEVPATH_EFIVARFS_IMMUTABLE", "1",
                                Case.Kind == Store::EfivarfsImmutable || Case.Kind == Store::PlainImmutable);
    // Keeps the folder's real statfs while its files stay immutable, so the tool sees a plain
    // folder, must not clear the flag, and meets EPERM on the delete.
    ScopedEnvironment Plain("DEVPATH_EFIVARFS_PLAIN", "1", Case.Kind == Store::PlainImmutable);
    ScopedEnvironment FaultDir("DEVPATH_FAULT_DIR", Vars, !Case.FaultCall.empty());
    ScopedEnvironment FaultCall("DEVPATH_FAULT_CALL", Case.FaultCall, !Case.FaultCall.empty());
    ScopedEnvironment FaultNth("DEVPATH_FAULT_NTH", "1", !Case.FaultCall.empty());
    // Passed as a decimal number, since the environment carries text.
    ScopedEnvironment FaultErrno("DEVPATH_FAULT_ERRNO", std::to_string(Case.FaultErrno), !Case.FaultCall.empty());
    Result = RunTool(Args);
  }
  EXPECT_EQ(Result.Exit, Case.Exit) << Result.Err;
  std::vector<std::string> Out;
  std::vector<std::string> Err;
  for (const std::string& Piece : Case.Out) {
    Out.push_back(Replaced(Replaced(Piece, "$VARS", Vars), "$BACKUPS", Backups));
  }
  for (const std::string& Piece : Case.Err) {
    Err.push_back(Replaced(Replaced(Piece, "$VARS", Vars), "$BACKUPS", Backups));
  }
  ExpectPieces(Result.Out, Out, "standard output");
  ExpectPieces(Result.Err, Err, "standard error");
  // ExpectPieces accepts an empty list whatever the text, so the rule that no pieces means no
  // output needs its own check.
  if (Case.Out.empty()) {
    EXPECT_EQ(Result.Out, "");
  }
  std::map<std::string, std::string> After = Snapshot(Vars);
  for (const std::string& File : Case.Gone) {
    EXPECT_EQ(After.count(File), 0u) << File;
    // Dropped from the old state once its absence is checked, so that the comparison at the end
    // covers the remaining files.
    Before.erase(File);
  }
  for (const std::string& File : Case.Changed) {
    EXPECT_NE(After[File], Before[File]) << File;
    Before.erase(File);
    // Removed from both sides, as the new content is not meant to equal the old.
    After.erase(File);
  }
  // Equal maps mean that no other file was changed, lost or added; a stray temporary file in the
  // folder would fail here. For a command that is to fail, both lists are empty and the whole
  // folder must be as it was.
  EXPECT_EQ(After, Before) << "files other than those the case changes";
}

// Derives each test's name from the row's: GoogleTest wants unique names without spaces or
// punctuation. "rm --dry-run as JSON" becomes RmDryRunAsJSON. Two rows whose names differ in
// punctuation alone would collide.
INSTANTIATE_TEST_SUITE_P(Table, VarsCommand, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<VarsCase>& Info) {
                           std::string Name;
                           bool Start = true;
                           for (const char* C = Info.param.Name; *C != 0; C++) {
                             // The cast matters: isalnum is undefined for a negative char other
                             // than EOF.
                             bool Word = std::isalnum((unsigned char)*C) != 0;
                             if (Word) {
                               // The first character of a word is raised and the rest kept, so
                               // capitals such as those in JSON survive.
                               Name += Start ? (char)std::toupper((unsigned char)*C) : *C;
                             }
                             Start = !Word;
                           }
                           return Name;
                         });

// What vars rm deleted, boot restore puts back from its backup, byte for byte.
TEST(VarsRemove, ItsBackupRestores) {
  TempDir Work;
  std::string Vars = Work.Path() + "/vars";
  ASSERT_EQ(mkdir(Vars.c_str(), 0755), 0);
  for (const VarFile& Var : Folder) {
    std::ofstream(Vars + "/" + Var.File, std::ios::binary) << FileBytes(Var);
  }
  std::map<std::string, std::string> Before = Snapshot(Vars);
  ToolResult Rm = RunTool({"vars", "rm", DUMP1, "Dup-" OTHER, "--efivars", Vars, "--backup", Work.Path() + "/b"});
  ASSERT_EQ(Rm.Exit, 0) << Rm.Err;
  // Checks that exactly two files went, so that the restore below has something to put back.
  EXPECT_EQ(Snapshot(Vars).size(), Before.size() - 2);
  std::string Backup;
  // Finds the backup by listing the folder, as its name is not known beforehand. This must happen
  // before the restore, which is given the same backup folder. If the folder does not exist, the
  // iterator throws and the test fails.
  for (const auto& Item : std::filesystem::directory_iterator(Work.Path() + "/b")) {
    Backup = Item.path().string();
  }
  ToolResult Restore = RunTool({"boot", "restore", Backup, "--efivars", Vars, "--backup", Work.Path() + "/b"});
  EXPECT_EQ(Restore.Exit, 0) << Restore.Err;
  // The snapshots hold the attribute bytes as well as the data, so a restore with the right data
  // but other attributes would fail.
  EXPECT_EQ(Snapshot(Vars), Before);
}

// U-Boot's variable file: listed as a folder is, with no space to report; vars rm
// takes the variable out of the file.
TEST(VarsUbootFile, ListsAndRemoves) {
  TempDir Work;
  UbootVarFile File;
  const struct {
    // UTF-16, as the variable file's names are compared below. The empty u"" in front of DUMP1
    // makes the joined literal char16_t, so the same macro serves here and in the narrow strings.
    const char16_t* Name;
    const char* Guid;
    std::vector<uint8_t> Data;
  } Variables[] = {{u"BootOrder", GLOBAL, {1, 0}}, {u"" DUMP1, CPER, {1, 2, 3, 4}}};
  for (const auto& V : Variables) {
    UbootVariable Variable;
    Variable.Name = V.Name;
    ASSERT_TRUE(GuidFromText(V.Guid, Variable.Guid));
    Variable.Attributes = 7;
    Variable.Data = V.Data;
    File.Variables.push_back(Variable);
  }
  // The file is written with the project's own encoder and later read back with its reader, so the
  // test needs no bytes laid out by hand.
  std::string Path = Work.Write("ubootefi.var", EncodeUbootVarFile(File));
  ToolResult List = RunTool({"vars", "--uboot-var", Path});
  EXPECT_EQ(List.Exit, 0) << List.Err;
  // The total is 2 + 4 = 6 bytes: data alone, without names or attributes.
  ExpectPieces(List.Out,
               {"BootOrder\t" GLOBAL "\t0x00000007 NV,BS,RT\t2\n",
                DUMP1 "\t" CPER "\t0x00000007 NV,BS,RT\t4\tcrash dump\n", "total: 2 variables, 6 bytes of data\n",
                "space: not known: U-Boot's variable file " + Path + " reports no free space\n",
                "devpath vars rm " DUMP1 "-" CPER " deletes them\n"},
               "listing");
  // The file's partition full: its own message and status, the file as it was.
  TempDir Backups;
  {
    ScopedEnvironment Preload("LD_PRELOAD", FAULT_SHIM);
    ScopedEnvironment Link("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    // The fault is limited to the folder of the variable file. The backups go to a separate
    // temporary folder, so the write that fails is the one for the variable file and not the
    // backup's.
    ScopedEnvironment Dir("DEVPATH_FAULT_DIR", Work.Path());
    ScopedEnvironment Call("DEVPATH_FAULT_CALL", "write");
    ScopedEnvironment Nth("DEVPATH_FAULT_NTH", "1");
    ScopedEnvironment Errno("DEVPATH_FAULT_ERRNO", std::to_string(ENOSPC));
    // This run and the JSON one below it are both to fail, so the settings cover the two of them.
    ToolResult Full = RunTool({"vars", "rm", DUMP1, "--uboot-var", Path, "--backup", Backups.Path()});
    EXPECT_EQ(Full.Exit, 3) << Full.Err;
    ExpectPieces(Full.Err,
                 {"No space left on device\n", "devpath: no space left on the file system of " + Path +
                                                   " (the EFI system partition): the new file was not written\n"},
                 "a full partition");
    // With --json, the failure is the object given, not the change made in the copy.
    ToolResult Json = RunTool({"vars", "rm", DUMP1, "--uboot-var", Path, "--backup", Backups.Path(), "--json"});
    EXPECT_EQ(Json.Exit, 3) << Json.Err;
    ExpectPieces(Json.Out,
                 {"{\n  \"schema\": 1,\n  \"command\": \"vars rm\",\n  \"ok\": false,\n  \"exit\": 3,\n  \"error\": ",
                  "No space left on device\",\n", "\"messages\": [", "the new file was not written"},
                 "a full partition, as JSON");
    // ExpectPieces tolerates extra text, so a second object reporting success would slip past it;
    // this search rules that out.
    EXPECT_EQ(Json.Out.find("\"ok\": true"), std::string::npos) << Json.Out;
  }
  UbootVarFile Kept;
  bool Missing = false;
  std::string Error;
  ASSERT_TRUE(ReadUbootVarFile(Path, false, &Kept, &Missing, &Error)) << Error;
  // Read back outside the block: after two failed deletes both variables must still be in the
  // file.
  EXPECT_EQ(Kept.Variables.size(), 2u);
  // The same command without the fault, which shows that the failures above came from the injected
  // error and that the file can still be changed.
  ToolResult Rm = RunTool({"vars", "rm", DUMP1, "--uboot-var", Path, "--backup", Backups.Path()});
  EXPECT_EQ(Rm.Exit, 0) << Rm.Err;
  UbootVarFile After;
  ASSERT_TRUE(ReadUbootVarFile(Path, false, &After, &Missing, &Error)) << Error;
  // An ASSERT, because the next line indexes the first element.
  ASSERT_EQ(After.Variables.size(), 1u);
  EXPECT_EQ(After.Variables[0].Name, u"BootOrder");
}

}  // namespace
