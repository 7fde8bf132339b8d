// devpath in efibootmgr's place: what was found on real machines' data and side by side
// with efibootmgr, one row each. A row is a folder of variables and a disk image, then
// commands run in turn, each with its exit status and what it must print.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/DiskImages.h"
#include "tests/tools/ToolRun.h"

namespace {

const std::string Guid = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";

// A variable of the row's folder: its name and data after the attribute word 7.
struct Variable {
  std::string Name;
  std::vector<uint8_t> Data;
};

// One command. Its arguments may name $VARS (the folder), $DISK (a GPT disk whose
// partition 1 is at LBA 40), $BACKUPS (a folder for backups) and $BACKUPn, the backup
// folder the row's nth backup went to. Out and Err are what it prints exactly, or with
// a leading '~', each '~'-separated piece in order.
struct Step {
  std::vector<std::string> Args;
  int Exit;
  std::string Out;
  std::string Err;
};

struct DropInCase {
  const char* Defect;
  std::vector<Variable> Variables;
  std::vector<Step> Steps;
};

std::vector<uint8_t> Le16(std::vector<uint16_t> Values) {
  std::vector<uint8_t> Out;
  for (uint16_t V : Values) {
    Out.push_back((uint8_t)V);
    Out.push_back((uint8_t)(V >> 8));
  }
  return Out;
}

// A load option: active, the description, one file-path node \x, then Optional.
std::vector<uint8_t> Option(const std::u16string& Description, const std::vector<uint8_t>& Optional = {}) {
  std::vector<uint8_t> Out = {1, 0, 0, 0, 14, 0};
  std::vector<uint8_t> Text = Le16(std::vector<uint16_t>(Description.begin(), Description.end()));
  Out.insert(Out.end(), Text.begin(), Text.end());
  for (uint8_t B : {0, 0, 0x04, 0x04, 0x0A, 0x00, 0x5C, 0x00, 0x78, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00}) {
    Out.push_back(B);
  }
  Out.insert(Out.end(), Optional.begin(), Optional.end());
  return Out;
}

#define ADD "boot", "add", "--disk", "$DISK", "--part", "1", "--loader", "\\EFI\\x.efi", "--efivars", "$VARS"
#define BACKUP(N) "~devpath: backup of the variables before the change: $BACKUP" #N "\n"

const DropInCase DropInCases[] = {
    // 1: the same --backup DIR for three commands in a row.
    {"1 one backup folder for three commands",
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
    // 3: a BootOrder naming an entry that is gone, as on 3 of 5 real folders.
    {"3 an order naming a missing entry",
     {{"BootOrder", Le16({0x3, 0x1})}, {"Boot0001", Option(u"Linux")}},
     {{{"boot", "--efivars", "$VARS"},
       0,
       "BootOrder: 0003,0001\n"
       "Boot0001* Linux\tactive, category boot\t\\x\n"
       "Boot0003  \tmissing: listed in BootOrder, but there is no Boot0003 variable\n",
       "devpath: warning: Boot0003: listed in BootOrder, but there is no Boot0003 variable\n"},
      {{"boot", "--json", "--efivars", "$VARS"}, 0, "~\"missing\": true", "~warning: Boot0003"}}},
};

// Text with $VARS, $DISK, $BACKUPS and $BACKUPn put in.
std::string Replaced(std::string Text, const std::string& Root, const std::vector<std::string>& Backups) {
  for (size_t N = Backups.size(); N >= 1; N--) {
    Text = std::regex_replace(Text, std::regex("\\$BACKUP" + std::to_string(N) + "\\b"), Backups[N - 1]);
  }
  Text = std::regex_replace(Text, std::regex("\\$BACKUPS"), Root + "/backups");
  Text = std::regex_replace(Text, std::regex("\\$VARS"), Root + "/vars");
  return std::regex_replace(Text, std::regex("\\$DISK"), Root + "/disk.img");
}

void ExpectPrinted(const std::string& What, const std::string& Printed, const std::string& Expected) {
  if (Expected.empty() || Expected[0] != '~') {
    EXPECT_EQ(Printed, Expected) << What;
    return;
  }
  size_t At = 0;
  for (size_t Start = 1; Start <= Expected.size();) {
    size_t End = std::min(Expected.find('~', Start), Expected.size());
    std::string Piece = Expected.substr(Start, End - Start);
    At = Printed.find(Piece, At);
    ASSERT_NE(At, std::string::npos) << What << " lacks \"" << Piece << "\" in:\n" << Printed;
    At += Piece.size();
    Start = End + 1;
  }
}

void PrintTo(const DropInCase& Case, std::ostream* Out) { *Out << Case.Defect; }

class DropIn : public ::testing::TestWithParam<DropInCase> {};

TEST_P(DropIn, GivesWhatItMust) {
  const DropInCase& Case = GetParam();
  TempDir Dir;
  ASSERT_EQ(mkdir((Dir.Path() + "/vars").c_str(), 0755), 0);
  for (const Variable& Var : Case.Variables) {
    std::vector<uint8_t> File = {7, 0, 0, 0};
    File.insert(File.end(), Var.Data.begin(), Var.Data.end());
    ASSERT_FALSE(Dir.Write("vars/" + Var.Name + Guid, File).empty());
  }
  diskimages::GptLayout Layout;
  Layout.Parts = {{1, 40, 90}};
  ASSERT_FALSE(Dir.Write("disk.img", diskimages::GptDisk(Layout)).empty());

  std::vector<std::string> Backups;
  const std::regex Made("devpath: backup of the variables before the change: (.*)\n");
  for (size_t I = 0; I < Case.Steps.size(); I++) {
    const Step& One = Case.Steps[I];
    std::vector<std::string> Args;
    for (const std::string& Arg : One.Args) {
      Args.push_back(Replaced(Arg, Dir.Path(), Backups));
    }
    ToolResult Result = RunTool(Args);
    std::smatch Match;
    if (std::regex_search(Result.Err, Match, Made)) {
      Backups.push_back(Match[1].str());
    }
    std::string What = "step " + std::to_string(I + 1) + ": devpath";
    for (const std::string& Arg : Args) {
      What += " " + Arg;
    }
    EXPECT_EQ(Result.Exit, One.Exit) << What << "\n" << Result.Err;
    ExpectPrinted(What + " (output)", Result.Out, Replaced(One.Out, Dir.Path(), Backups));
    ExpectPrinted(What + " (errors)", Result.Err, Replaced(One.Err, Dir.Path(), Backups));
  }
}

// "Defect1OneBackupFolderForThreeCommands": the row's words, as a test name.
std::string CaseName(const ::testing::TestParamInfo<DropInCase>& Info) {
  std::string Name = "Defect";
  bool WordStart = true;
  for (const char* C = Info.param.Defect; *C != 0; C++) {
    if (!std::isalnum((unsigned char)*C)) {
      WordStart = true;
      continue;
    }
    Name += WordStart ? (char)std::toupper((unsigned char)*C) : *C;
    WordStart = false;
  }
  return Name;
}

INSTANTIATE_TEST_SUITE_P(Efibootmgr, DropIn, ::testing::ValuesIn(DropInCases), CaseName);

}  // namespace
