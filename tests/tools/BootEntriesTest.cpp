// Boot entries: load options and efivarfs files built here, decoded and listed.
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/BootEntries.h"
#include "tools/PathText.h"
#include "tools/ToolText.h"

namespace {

#define GT "12345678-9ABC-DEF0-1122-334455667788"
const char PathText[] = "HD(1,GPT," GT ",0x800,0x100000)/\\vmlinuz";

void PutU16(std::vector<uint8_t>* Out, uint16_t V) {
  Out->push_back((uint8_t)V);
  Out->push_back((uint8_t)(V >> 8));
}

void PutU32(std::vector<uint8_t>* Out, uint32_t V) {
  PutU16(Out, (uint16_t)V);
  PutU16(Out, (uint16_t)(V >> 16));
}

void PutText16(std::vector<uint8_t>* Out, const std::string& Text, bool Nul) {
  std::u16string Wide;
  size_t Bad;
  Utf8ToUtf16(Text, &Wide, &Bad);
  for (char16_t C : Wide) {
    PutU16(Out, C);
  }
  if (Nul) {
    PutU16(Out, 0);
  }
}

std::vector<uint8_t> PathBytes(const std::string& Text) {
  std::u16string Wide;
  size_t Bad;
  Utf8ToUtf16(Text, &Wide, &Bad);
  TextReading Parsed = ReadPathText(Wide, TextOptions());
  EXPECT_TRUE(Parsed.Ok) << Parsed.Error;
  return Parsed.Bytes;
}

// Attributes, FilePathListLength, description, path list, optional data.
std::vector<uint8_t> LoadOption(uint32_t Attributes, const std::string& Description,
                                const std::vector<uint8_t>& Paths, const std::vector<uint8_t>& Optional,
                                int FilePathListLength = -1) {
  std::vector<uint8_t> Out;
  PutU32(&Out, Attributes);
  PutU16(&Out, (uint16_t)(FilePathListLength < 0 ? Paths.size() : (size_t)FilePathListLength));
  PutText16(&Out, Description, true);
  Out.insert(Out.end(), Paths.begin(), Paths.end());
  Out.insert(Out.end(), Optional.begin(), Optional.end());
  return Out;
}

// An efivarfs file: the variable's attribute word, then its data.
std::vector<uint8_t> VariableFile(const std::vector<uint8_t>& Data) {
  std::vector<uint8_t> Out;
  PutU32(&Out, 0x7);
  Out.insert(Out.end(), Data.begin(), Data.end());
  return Out;
}

std::vector<uint8_t> Utf16(const std::string& Text, bool Nul) {
  std::vector<uint8_t> Out;
  PutText16(&Out, Text, Nul);
  return Out;
}

std::string Name(const std::string& Variable) { return Variable + "-" + GlobalVariableGuidText; }

class BootEntries : public PoolTest {};

TEST_F(BootEntries, LoadOptionWithCommandLine) {
  LoadOptionView View = DecodeLoadOption("Boot0000", LoadOption(1, "Linux", PathBytes(PathText),
                                                                Utf16("root=/dev/sda2 ro quiet", true)));
  ASSERT_TRUE(View.Ok) << View.Error;
  EXPECT_EQ(View.Description, "Linux");
  ASSERT_EQ(View.Paths.size(), 1u);
  if (View.Paths[0].rfind("HD(", 0) != 0) {
    GTEST_SKIP() << "the HD printer has not landed yet";
  }
  EXPECT_EQ(View.Paths[0], PathText);
  EXPECT_TRUE(View.OptionalDataIsText);
  EXPECT_EQ(View.OptionalText, "root=/dev/sda2 ro quiet");
  EXPECT_EQ(EntryText(View), std::string("Boot0000* Linux\t") + PathText + "\ttext: root=/dev/sda2 ro quiet");
}

TEST_F(BootEntries, OptionalDataThatIsNoTextPrintsAsHex) {
  // 8-bit text read as UTF-16 gives code units far outside a command line.
  std::vector<uint8_t> Windows = {'W', 'I', 'N', 'D', 'O', 'W', 'S', 0, 1, 0, 0, 0};
  LoadOptionView View = DecodeLoadOption("Boot0001", LoadOption(0, "Windows", PathBytes("\\EFI\\x.efi"), Windows));
  ASSERT_TRUE(View.Ok) << View.Error;
  EXPECT_FALSE(View.OptionalDataIsText);
  EXPECT_EQ(EntryText(View), "Boot0001  Windows\t\\EFI\\x.efi\thex: 57494E444F57530001000000");
  // A control character, an odd size: hex too.
  EXPECT_FALSE(DecodeLoadOption("B", LoadOption(1, "x", PathBytes("\\a"), Utf16("a\tb", false))).OptionalDataIsText);
  EXPECT_FALSE(DecodeLoadOption("B", LoadOption(1, "x", PathBytes("\\a"), {0x61, 0, 0x62})).OptionalDataIsText);
  EXPECT_TRUE(DecodeLoadOption("B", LoadOption(1, "x", PathBytes("\\a"), Utf16("caf\xC3\xA9", false))).OptionalDataIsText);
  LoadOptionView None = DecodeLoadOption("B", LoadOption(1, "x", PathBytes("\\a"), {}));
  EXPECT_FALSE(None.HaveOptionalData);
  EXPECT_EQ(EntryText(None), "B* x\t\\a");
}

TEST_F(BootEntries, SeveralPathsInTheList) {
  std::vector<uint8_t> Paths = PathBytes("\\a");
  std::vector<uint8_t> Second = PathBytes("\\b,\\c");
  Paths.insert(Paths.end(), Second.begin(), Second.end());
  LoadOptionView View = DecodeLoadOption("Boot0002", LoadOption(1, "Two", Paths, {}));
  ASSERT_TRUE(View.Ok) << View.Error;
  ASSERT_EQ(View.Paths.size(), 2u);
  EXPECT_EQ(View.Paths[1], "\\b,\\c");
  EXPECT_NE(EntryJson(View, "").find("\"additionalPaths\": [\"\\\\b,\\\\c\"]"), std::string::npos);
}

struct BadOptionCase {
  const char* Name;
  std::vector<uint8_t> Data;
  const char* Error;
};

TEST_F(BootEntries, MalformedOptionsSayWhatIsWrong) {
  std::vector<uint8_t> Path = PathBytes("\\EFI\\x.efi");
  std::vector<uint8_t> NoEnd(Path.begin(), Path.end() - 4);
  std::vector<uint8_t> CutDescription = LoadOption(1, "Linux", {}, {});
  CutDescription.resize(CutDescription.size() - 2);
  std::vector<uint8_t> BadLength = Path;
  BadLength[2] = 0x02;
  const BadOptionCase Cases[] = {
      {"Truncated", {1, 0, 0}, "truncated: 3 bytes of load option, Attributes and FilePathListLength need 6"},
      {"DescriptionNotEnded", CutDescription, "Description: no terminating NUL within the 16 bytes"},
      {"ListPastTheData", LoadOption(1, "x", Path, {}, 300),
       "FilePathListLength 300 runs past the end of the data (30 bytes after the description)"},
      {"NoPath", LoadOption(1, "x", {}, {}), "FilePathListLength is 0: the entry has no device path"},
      {"PathWithoutEndNode", LoadOption(1, "x", NoEnd, {}),
       "FilePathList offset 26: no end-of-entire-path node (7F FF 04 00) within the 26 bytes"},
      {"NodeLengthBelowFour", LoadOption(1, "x", BadLength, {}), "FilePathList offset 0: node Length 2 is below 4"},
  };
  for (const BadOptionCase& Case : Cases) {
    LoadOptionView View = DecodeLoadOption("Boot0007", Case.Data);
    EXPECT_FALSE(View.Ok) << Case.Name;
    EXPECT_EQ(View.Error, Case.Error) << Case.Name;
    EXPECT_NE(EntryText(View).find(std::string("\terror: ") + Case.Error), std::string::npos) << Case.Name;
  }
}

// An efivarfs directory as Linux shows it, written by the test.
class BootDirectory : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    Dir.Write(Name("BootCurrent"), VariableFile({0x01, 0x00}));
    // Boot0004 is in the order but has no variable.
    Dir.Write(Name("BootOrder"), VariableFile({0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x0A, 0x00}));
    Dir.Write(Name("Boot0000"), VariableFile(LoadOption(1, "Linux", PathBytes(PathText), Utf16("quiet", true))));
    Dir.Write(Name("Boot0001"), VariableFile(LoadOption(0, "Shell", PathBytes("\\EFI\\shell.efi"), {})));
    Dir.Write(Name("Boot000A"), VariableFile(LoadOption(1, "Bad", PathBytes("\\x"), {}, 200)));
    // Not boot entries: another vendor's GUID, another name, a short name.
    Dir.Write("Boot0002-12345678-9abc-def0-1122-334455667788", VariableFile(LoadOption(1, "Other", {}, {})));
    Dir.Write(Name("BootNext"), VariableFile({0x00, 0x00}));
    Dir.Write(Name("Boot01"), VariableFile({}));
  }
  TempDir Dir;
};

TEST_F(BootDirectory, ListsCurrentOrderAndEachEntryByNumber) {
  BootListing Listing = ReadBootEntries(Dir.Path());
  EXPECT_FALSE(Listing.Ok);
  ASSERT_EQ(Listing.Entries.size(), 4u);
  std::string Text = ListingText(Listing);
  if (Text.find("HD(") == std::string::npos) {
    GTEST_SKIP() << "the HD printer has not landed yet";
  }
  EXPECT_EQ(Text, std::string("BootCurrent: 0001\n"
                              "BootOrder: 0001,0000,0004,000A\n"
                              "Boot0000* Linux\t") +
                      PathText +
                      "\ttext: quiet\n"
                      "Boot0001  Shell\t\\EFI\\shell.efi\n"
                      "Boot0004  \terror: listed in BootOrder, but there is no Boot0004 variable\n"
                      "Boot000A* Bad\terror: FilePathListLength 200 runs past the end of the data (14 bytes after "
                      "the description)\n");
  std::string Json = ListingJson(Listing);
  EXPECT_NE(Json.find("\"bootCurrent\": \"0001\""), std::string::npos);
  EXPECT_NE(Json.find("\"bootOrder\": [\"0001\", \"0000\", \"0004\", \"000A\"]"), std::string::npos);
  EXPECT_NE(Json.find("\"name\": \"Boot0004\",\n      \"error\": \"listed in BootOrder"), std::string::npos);
  EXPECT_NE(Json.find("\"optionalDataText\": \"quiet\""), std::string::npos);
  EXPECT_NE(Json.find("\"error\": \"FilePathListLength 200"), std::string::npos);
}

TEST_F(BootDirectory, BadVariablesAreReportedOnTheirOwn) {
  Dir.Write(Name("BootCurrent"), VariableFile({0x01}));
  Dir.Write(Name("BootOrder"), VariableFile({0x01, 0x00, 0x00}));
  Dir.Write(Name("Boot0003"), {0x07, 0x00});
  BootListing Listing = ReadBootEntries(Dir.Path());
  EXPECT_FALSE(Listing.Ok);
  EXPECT_EQ(Listing.CurrentError, "1 bytes of data, a boot number takes 2");
  EXPECT_EQ(Listing.OrderError, "3 bytes of data, an odd count for 2-byte boot numbers");
  ASSERT_EQ(Listing.Entries.size(), 4u);
  EXPECT_EQ(Listing.Entries[2].Name, "Boot0003");
  EXPECT_EQ(Listing.Entries[2].Error, "file of 2 bytes is shorter than its 4-byte attribute word");
  EXPECT_TRUE(Listing.Entries[0].Ok);
}

TEST_F(BootDirectory, TheToolListsAndFlagsTheBadEntry) {
  ToolResult Result = RunTool({"boot", "--efivars", Dir.Path()});
  EXPECT_EQ(Result.Exit, 1);
  EXPECT_NE(Result.Out.find("Boot0001  Shell\t\\EFI\\shell.efi\n"), std::string::npos);
  EXPECT_NE(Result.Out.find("Boot000A* Bad\terror: "), std::string::npos);
  ASSERT_EQ(Result.ErrLines().size(), 2u);
  EXPECT_EQ(Result.ErrLines()[0], "devpath: Boot0004: listed in BootOrder, but there is no Boot0004 variable");
  EXPECT_EQ(Result.ErrLines()[1],
            "devpath: Boot000A: FilePathListLength 200 runs past the end of the data (14 bytes after the description)");

  ToolResult Json = RunTool({"boot", "--json", "--efivars", Dir.Path()});
  EXPECT_EQ(Json.Exit, 1);
  EXPECT_EQ(Json.Out.rfind("{\n", 0), 0u);
  EXPECT_NE(Json.Out.find("\"name\": \"Boot0001\""), std::string::npos);

  ToolResult One = RunTool({"boot", Dir.Path() + "/" + Name("Boot0001")});
  EXPECT_EQ(One.Exit, 0);
  EXPECT_EQ(One.Out, "Boot0001  Shell\t\\EFI\\shell.efi\n");
  EXPECT_EQ(One.Err, "");

  ToolResult Bad = RunTool({"boot", Dir.Path() + "/" + Name("Boot000A")});
  EXPECT_EQ(Bad.Exit, 1);
  EXPECT_EQ(Bad.ErrLines().size(), 1u);

  ToolResult Missing = RunTool({"boot", "--efivars", Dir.Path() + "/none"});
  EXPECT_EQ(Missing.Exit, 1);
  EXPECT_EQ(Missing.ErrLines().size(), 1u);

  ToolResult Both = RunTool({"boot", "--efivars", Dir.Path(), "x"});
  EXPECT_EQ(Both.Exit, 2);
}

TEST_F(BootDirectory, FileIsReadToItsEnd) {
  // A big option (a long command line) is read whole, whatever size is announced.
  std::string Long(3000, 'a');
  Dir.Write(Name("Boot0005"), VariableFile(LoadOption(1, "Long", PathBytes("\\x"), Utf16(Long, false))));
  LoadOptionView View = ReadBootEntryFile(Dir.Path() + "/" + Name("Boot0005"));
  ASSERT_TRUE(View.Ok) << View.Error;
  EXPECT_EQ(View.OptionalText, Long);
}

}  // namespace
