// The boot commands' step tables: the folder, the disk, and each step checked.
#include "tests/tools/BootSteps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "platform/HostBootServices.h"
#include "tests/support/DiskImages.h"
#include "tests/tools/ToolRun.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

namespace bootsteps {

// Turns a table row into real files and tool runs. RunSteps writes the variables and load options
// as efivarfs-style files, adds two GPT disk images, then runs each step through RunTool and
// checks exit status, output and errors. The byte builders make the file contents, while Replaced
// fills in the $ names with paths and GUIDs that are known only at run time. The list of backup
// folders grows as steps run, so a step can name only those made before it, or by it in its
// expected text.
const std::string Guid = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";

// Low byte first, whatever the host's own order: {1, 2} gives 01 00 02 00. The test tables call
// this while static objects are being set up, so it must not rely on globals of this file such as
// Guid.
std::vector<uint8_t> Le16(std::vector<uint16_t> Values) {
  std::vector<uint8_t> Out;
  for (uint16_t V : Values) {
    Out.push_back((uint8_t)V);
    Out.push_back((uint8_t)(V >> 8));
  }
  return Out;
}

// Works on UTF-16 units, so a surrogate pair stays two units. The text u"quiet" gives 12 bytes,
// five units and the NUL.
std::vector<uint8_t> Utf16Data(const std::u16string& Text) {
  std::vector<uint16_t> Units(Text.begin(), Text.end());
  Units.push_back(0);
  return Le16(Units);
}

std::vector<uint8_t> LoadOption(uint32_t Attributes, const std::u16string& Description,
                                const std::vector<uint8_t>& Path, const std::vector<uint8_t>& Optional) {
  // Four bytes of attributes, then the path's length in two, all little-endian: attributes 1 and a
  // 100-byte path start 01 00 00 00 64 00. The length has 16 bits, so the path must stay under
  // 65536 bytes. It is also what separates the path from the optional data, which has no length of
  // its own.
  std::vector<uint8_t> Out = {(uint8_t)Attributes,         (uint8_t)(Attributes >> 8), (uint8_t)(Attributes >> 16),
                              (uint8_t)(Attributes >> 24), (uint8_t)Path.size(),       (uint8_t)(Path.size() >> 8)};
  std::vector<uint8_t> Text = Utf16Data(Description);
  Out.insert(Out.end(), Text.begin(), Text.end());
  Out.insert(Out.end(), Path.begin(), Path.end());
  Out.insert(Out.end(), Optional.begin(), Optional.end());
  return Out;
}

std::vector<uint8_t> PathBytes(const std::string& Text) {
  std::u16string Wide;
  size_t Bad = 0;
  // EXPECT and not ASSERT, because GoogleTest's ASSERT macros can only return from a void
  // function. A failure is recorded and the caller still gets a result, so RunSteps checks for
  // empty bytes itself.
  EXPECT_TRUE(Utf8ToUtf16(Text, &Wide, &Bad)) << Text;
  TextReading Read = ReadPathText(Wide, TextOptions());
  EXPECT_TRUE(Read.Ok) << Text << ": " << Read.Error;
  return Read.Bytes;
}

std::string PartitionGuid(uint32_t N) {
  std::vector<uint8_t> G = diskimages::UniqueGuid(N);
  char Text[40];
  // The first three groups are stored little-endian, so their bytes print in reverse: 3 2 1 0, 5
  // 4, 7 6. The last eight bytes print as stored.
  std::snprintf(Text, sizeof(Text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", G[3], G[2],
                G[1], G[0], G[5], G[4], G[7], G[6], G[8], G[9], G[10], G[11], G[12], G[13], G[14], G[15]);
  return Text;
}

std::string ReplaceWord(std::string Text, const std::string& Name, const std::string& Value) {
  for (size_t At = Text.find(Name); At != std::string::npos; At = Text.find(Name, At)) {
    size_t End = At + Name.size();
    // A longer name that merely starts with this one is left alone: $DISK does not touch $DISK4K,
    // nor $BACKUP1 a $BACKUP12.
    if (End < Text.size() && std::isalnum(static_cast<unsigned char>(Text[End]))) {
      At = End;
      continue;
    }
    Text.replace(At, Name.size(), Value);
    // Goes on after the inserted value, so a value that contains the name is not replaced again
    // without end.
    At += Value.size();
  }
  return Text;
}

void ExpectPrinted(const std::string& What, const std::string& Printed, const std::string& Expected) {
  // All that follows the '!' is one text; a '~' in it has no special meaning.
  if (!Expected.empty() && Expected[0] == '!') {
    EXPECT_EQ(Printed.find(Expected.substr(1)), std::string::npos)
        << What << " holds \"" << Expected.substr(1) << "\":\n"
        << Printed;
    return;
  }
  if (Expected.empty() || Expected[0] != '~') {
    EXPECT_EQ(Printed, Expected) << What;
    return;
  }
  size_t At = 0;
  // The bound includes the size itself, so a trailing '~' yields one last empty piece, which
  // matches at once.
  for (size_t Start = 1; Start <= Expected.size();) {
    size_t End = std::min(Expected.find('~', Start), Expected.size());
    std::string Piece = Expected.substr(Start, End - Start);
    // Each search starts where the last piece ended, so pieces must come in order and cannot
    // overlap.
    At = Printed.find(Piece, At);
    // Leaves this function only; RunSteps goes on with its other checks and steps.
    ASSERT_NE(At, std::string::npos) << What << " lacks \"" << Piece << "\" in:\n" << Printed;
    At += Piece.size();
    Start = End + 1;
  }
}

namespace {

std::string Replaced(std::string Text, const std::string& Root, const std::vector<std::string>& Backups) {
  // Counts down to 1 so the unsigned index never wraps, and an empty list is skipped. A $BACKUPn
  // not made yet stays in the text as written.
  for (size_t N = Backups.size(); N >= 1; N--) {
    Text = ReplaceWord(Text, "$BACKUP" + std::to_string(N), Backups[N - 1]);
  }
  Text = ReplaceWord(Text, "$BACKUPS", Root + "/backups");
  Text = ReplaceWord(Text, "$VARS", Root + "/vars");
  Text = ReplaceWord(Text, "$DISK", Root + "/disk.img");
  Text = ReplaceWord(Text, "$DISK4K", Root + "/disk4k.img");
  Text = ReplaceWord(Text, "$GUID1", PartitionGuid(1));
  Text = ReplaceWord(Text, "$GUID2", PartitionGuid(2));
  return ReplaceWord(Text, "$ROOT", Root);
}

}  // namespace

void RunSteps(const StepCase& Case) {
  // Must come before the entries are built, since PathBytes needs these services.
  HostInstallPlainBootServices();
  TempDir Dir;
  ASSERT_EQ(mkdir((Dir.Path() + "/vars").c_str(), 0755), 0);
  for (const Variable& Var : Case.Variables) {
    std::vector<uint8_t> File = {7, 0, 0, 0};
    File.insert(File.end(), Var.Data.begin(), Var.Data.end());
    ASSERT_FALSE(Dir.Write("vars/" + Var.Name + Guid, File).empty());
  }
  for (const Entry& One : Case.Entries) {
    // The paths of the list, separated by ';' as the listing shows them.
    std::string Text = Replaced(One.Path, Dir.Path(), {});
    std::vector<uint8_t> Path;
    // Each ';'-separated path is read on its own and its bytes are appended, so a text without ';'
    // takes one pass.
    for (size_t From = 0; From <= Text.size();) {
      size_t To = std::min(Text.find(';', From), Text.size());
      std::vector<uint8_t> Part = PathBytes(Text.substr(From, To - From));
      ASSERT_FALSE(Part.empty()) << Text;
      Path.insert(Path.end(), Part.begin(), Part.end());
      From = To + 1;
    }
    std::vector<uint8_t> File = {7, 0, 0, 0};
    std::vector<uint8_t> Data = LoadOption(One.Attributes, One.Description, Path, One.Optional);
    File.insert(File.end(), Data.begin(), Data.end());
    ASSERT_FALSE(Dir.Write("vars/" + One.Name + Guid, File).empty());
  }
  diskimages::GptLayout Layout;
  Layout.Sectors = 256;
  // Number, first and last sector, both included: 40 to 90 is 51 sectors, the 0x33 in the tables'
  // HD texts.
  Layout.Parts = {{1, 40, 90}, {2, 100, 120}};
  ASSERT_FALSE(Dir.Write("disk.img", diskimages::GptDisk(Layout)).empty());
  diskimages::GptLayout Big;
  Big.SectorSize = 4096;
  Big.Sectors = 64;
  Big.Parts = {{1, 6, 40}};
  ASSERT_FALSE(Dir.Write("disk4k.img", diskimages::GptDisk(Big)).empty());

  std::vector<std::string> Backups;
  const std::string Made = "devpath: backup of the variables before the change: ";
  const std::string Snapshot = "devpath: snapshot of ";
  for (size_t I = 0; I < Case.Steps.size(); I++) {
    const Step& One = Case.Steps[I];
    std::vector<std::string> Args;
    for (const std::string& Arg : One.Args) {
      Args.push_back(Replaced(Arg, Dir.Path(), Backups));
    }
    ToolResult Result = RunTool(Args, One.Input);
    // The folder is recorded before the checks, so a step's expected output can already name the
    // backup it has just made. The arguments were expanded earlier and see only older ones.
    size_t Said = Result.Err.find(Made);
    if (Said != std::string::npos) {
      size_t From = Said + Made.size();
      Backups.push_back(Result.Err.substr(From, Result.Err.find('\n', From) - From));
    } else if (Result.Err.rfind(Snapshot, 0) == 0 && Result.Err.find(" in ") != std::string::npos) {
      size_t From = Result.Err.find(" in ") + 4;
      Backups.push_back(Result.Err.substr(From, Result.Err.find('\n', From) - From));
    }
    std::string What = "step " + std::to_string(I + 1) + ": devpath";
    for (const std::string& Arg : Args) {
      What += " " + Arg;
    }
    // A wrong exit status does not stop the case, so later failures may just follow from this one.
    EXPECT_EQ(Result.Exit, One.Exit) << What << "\n" << Result.Err;
    ExpectPrinted(What + " (output)", Result.Out, Replaced(One.Out, Dir.Path(), Backups));
    ExpectPrinted(What + " (errors)", Result.Err, Replaced(One.Err, Dir.Path(), Backups));
  }
}

std::string StepName(const char* Words) {
  std::string Name;
  bool WordStart = true;
  for (const char* C = Words; *C != 0; C++) {
    if (!std::isalnum((unsigned char)*C)) {
      WordStart = true;
      continue;
    }
    // Only the first character of a word is raised; the others keep their case.
    Name += WordStart ? (char)std::toupper((unsigned char)*C) : *C;
    WordStart = false;
  }
  return Name;
}

}  // namespace bootsteps
