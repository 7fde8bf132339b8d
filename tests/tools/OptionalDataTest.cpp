// Optional data decoded by kind: a row per form, through the listing's decoder, and
// the listing and JSON of the tool on a folder of such entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/BootSteps.h"
#include "tools/boot/BootEntries.h"

namespace {

using namespace bootsteps;

// Windows Boot Manager's marker as its entries carry it: "WINDOWS\0", revision 1, the
// structure's length, its text's offset, then the text.
std::vector<uint8_t> WindowsMarker() {
  std::vector<uint8_t> Data = {'W', 'I', 'N', 'D', 'O', 'W', 'S', 0, 1, 0, 0, 0, 0x88, 0, 0, 0, 0x78, 0, 0, 0};
  std::vector<uint8_t> Text = Utf16Data(u"BCDOBJECT={9dea862c-5cdd-4e70-acc1-f32b344d4795}");
  Data.insert(Data.end(), Text.begin(), Text.end());
  Data.insert(Data.end(), 20, 0);
  return Data;
}

struct DataCase {
  const char* Name;
  std::vector<uint8_t> Data;
  const char* Path;
  DataKind Kind;
  const char* Decoded;
};

void PrintTo(const DataCase& Case, std::ostream* Out) { *Out << Case.Name; }

const DataCase DataCases[] = {
    {"KernelCommandLine", Utf16Data(u"root=/dev/sda2 ro quiet"), "\\vmlinuz", DataKind::CommandLine,
     "root=/dev/sda2 ro quiet"},
    {"CommandLineWithoutNul", Le16({'q', 'u', 'i', 'e', 't'}), "\\vmlinuz", DataKind::CommandLine, "quiet"},
    {"ShimSecondStage", Utf16Data(u"\\EFI\\debian\\grubx64.efi"), "\\EFI\\debian\\shimx64.efi", DataKind::LoaderPath,
     "\\EFI\\debian\\grubx64.efi"},
    {"ShimSecondStageUpperCase", Utf16Data(u"\\GRUBX64.EFI"), "\\shimx64.efi", DataKind::LoaderPath, "\\GRUBX64.EFI"},
    // A path with an argument after it is a command line.
    {"PathAndArgument", Utf16Data(u"\\EFI\\grubx64.efi quiet"), "\\shimx64.efi", DataKind::CommandLine,
     "\\EFI\\grubx64.efi quiet"},
    {"WindowsMarker", WindowsMarker(), "\\EFI\\Microsoft\\Boot\\bootmgfw.efi", DataKind::WindowsBcd,
     "revision 1, BCDOBJECT={9dea862c-5cdd-4e70-acc1-f32b344d4795}"},
    {"WindowsMarkerCutShort",
     {'W', 'I', 'N', 'D', 'O', 'W', 'S', 0, 1, 0, 0, 0},
     "\\x",
     DataKind::WindowsBcd,
     "revision 1"},
    {"WindowsSignatureAlone", {'W', 'I', 'N', 'D', 'O', 'W', 'S', 0}, "\\x", DataKind::WindowsBcd, ""},
    // "WINDOWS" without its NUL is not the marker, and an odd count is no UCS-2 text.
    {"WindowsWithoutNul", {'W', 'I', 'N', 'D', 'O', 'W', 'S'}, "\\x", DataKind::Hex, ""},
    {"BbsEntry", {0x01, 0x00, 0x47, 0x4F}, "BBS(HD,SATA,0x0)", DataKind::Bbs, ""},
    {"ControlCharacters", {0x01, 0x00, 0x02, 0x00}, "\\x", DataKind::Hex, ""},
    {"Binary", {0xDE, 0xAD, 0xBE, 0xEF, 0x00}, "\\x", DataKind::Hex, ""},
};

class OptionalDataKinds : public PoolTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(OptionalDataKinds, GuessesTheKind) {
  const DataCase& Case = GetParam();
  LoadOptionView View = DecodeLoadOption("Boot0001", LoadOption(1, u"x", PathBytes(Case.Path), Case.Data));
  ASSERT_TRUE(View.Ok) << View.Error;
  EXPECT_EQ(DataKindWord(View.OptionalGuess.Kind), std::string(DataKindWord(Case.Kind)));
  EXPECT_EQ(View.OptionalGuess.Decoded, Case.Decoded);
  // The listing names the kind, then the decoded form, or the bytes in hex.
  std::string Text = EntryText(View);
  std::string Column = std::string("\t") + DataKindLabel(Case.Kind) + ": ";
  ASSERT_NE(Text.find(Column), std::string::npos) << Text;
  std::string After = Text.substr(Text.find(Column) + Column.size());
  if (*Case.Decoded != 0) {
    EXPECT_EQ(After, Case.Decoded);
  } else {
    EXPECT_EQ(After.find_first_not_of("0123456789ABCDEF"), std::string::npos) << After;
    EXPECT_EQ(After.size(), 2 * Case.Data.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, OptionalDataKinds, ::testing::ValuesIn(DataCases),
                         [](const ::testing::TestParamInfo<DataCase>& Info) { return std::string(Info.param.Name); });

// The tool's listing and JSON on a folder of such entries.
const StepCase ListingCases[] = {
    {"listing and JSON show each kind",
     {{"BootOrder", Le16({1, 2, 3})}},
     {{"Boot0001", 1, u"Windows Boot Manager", "HD(1,GPT,$GUID1,0x28,0x33)/\\EFI\\Microsoft\\Boot\\bootmgfw.efi",
       WindowsMarker()},
      {"Boot0002", 1, u"debian", "HD(1,GPT,$GUID1,0x28,0x33)/\\EFI\\debian\\shimx64.efi",
       Utf16Data(u"\\EFI\\debian\\grubx64.efi")},
      {"Boot0003", 1, u"legacy", "BBS(HD,SATA,0x0)", {0x01, 0x00}}},
     {{{"boot", "--efivars", "$VARS"},
       0,
       "~Boot0001* Windows Boot Manager\t~\tWINDOWS (BCD marker?): revision 1, "
       "BCDOBJECT={9dea862c-5cdd-4e70-acc1-f32b344d4795}\n"
       "Boot0002* debian\t~\ttext (loader path?): \\EFI\\debian\\grubx64.efi\n"
       "Boot0003* legacy\t~\thex (BBS data?): 0100\n",
       ""},
      {{"boot", "--json", "--efivars", "$VARS"},
       0,
       "~\"optionalDataHex\": \"57494E444F575300~\"optionalDataKind\": \"windows-bcd\",~"
       "\"optionalDataDecoded\": \"revision 1, BCDOBJECT={9dea862c-5cdd-4e70-acc1-f32b344d4795}\"~"
       "\"optionalDataKind\": \"loader-path\",~\"optionalDataDecoded\": \"\\\\EFI\\\\debian\\\\grubx64.efi\",~"
       "\"optionalDataHex\": \"0100\",~\"optionalDataKind\": \"bbs\"",
       ""}}},
};

class OptionalDataListing : public ::testing::TestWithParam<StepCase> {};

TEST_P(OptionalDataListing, GivesWhatItMust) { RunSteps(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Tool, OptionalDataListing, ::testing::ValuesIn(ListingCases),
                         [](const ::testing::TestParamInfo<StepCase>& Info) { return StepName(Info.param.Name); });

}  // namespace
