// Boot variables: load options, an efivarfs-like directory built here, the listings
// in text and JSON, and single variables through `devpath var`.
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/boot/BootEntries.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

namespace {

// Checks how boot variables are decoded and shown, from single load options up to whole
// directories read by the devpath tool. The helpers build the bytes of a load option, wrap them in
// an attribute word as an efivarfs file has it, and write them under the variable's name.
// BootEntries tests pass such bytes straight to the decoder, while BootDirectory tests fill a
// directory first and then compare library results and tool output on it. JsonText separately
// checks that JSON output is well formed. The fixture's directory, its expected listing and the
// entry counts in the tests belong together, so a variable added to one changes the others.
#define GT "12345678-9ABC-DEF0-1122-334455667788"
// Serves both as input to PathBytes and as the expected printed text, so it has to be spelled
// exactly as the printer writes it.
const char PathText[] = "HD(1,GPT," GT ",0x800,0x100000)/\\vmlinuz";

// Low byte first, as UEFI stores its integers: 0x1234 goes out as 34 12. The order is written out
// by hand so that fixtures do not depend on the host.
void PutU16(std::vector<uint8_t>* Out, uint16_t V) {
  Out->push_back((uint8_t)V);
  Out->push_back((uint8_t)(V >> 8));
}

// The low half goes first, so 0x10B becomes 0B 01 00 00.
void PutU32(std::vector<uint8_t>* Out, uint32_t V) {
  PutU16(Out, (uint16_t)V);
  PutU16(Out, (uint16_t)(V >> 16));
}

// Nul is a choice because a description has to be terminated, while optional data may end without
// a NUL and is tested both ways.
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

// Builds a path through the tool's own text reader. The bytes end with the 4-byte
// end-of-entire-path node, which later tests rely on when they cut it off or join two paths. A
// text that does not parse fails the test but does not stop it.
std::vector<uint8_t> PathBytes(const std::string& Text) {
  std::u16string Wide;
  size_t Bad;
  Utf8ToUtf16(Text, &Wide, &Bad);
  TextReading Parsed = ReadPathText(Wide, TextOptions());
  EXPECT_TRUE(Parsed.Ok) << Parsed.Error;
  return Parsed.Bytes;
}

// Attributes, FilePathListLength, description, path list, optional data.
std::vector<uint8_t> LoadOption(uint32_t Attributes, const std::string& Description, const std::vector<uint8_t>& Paths,
                                const std::vector<uint8_t>& Optional, int FilePathListLength = -1) {
  std::vector<uint8_t> Out;
  PutU32(&Out, Attributes);
  // A negative argument means the true size of Paths. Any other value is written as given, which
  // lets a test announce 300 bytes where 30 follow.
  PutU16(&Out, (uint16_t)(FilePathListLength < 0 ? Paths.size() : (size_t)FilePathListLength));
  PutText16(&Out, Description, true);
  Out.insert(Out.end(), Paths.begin(), Paths.end());
  Out.insert(Out.end(), Optional.begin(), Optional.end());
  return Out;
}

// An efivarfs file: the variable's attribute word, then its data.
std::vector<uint8_t> VariableFileBytes(const std::vector<uint8_t>& Data) {
  std::vector<uint8_t> Out;
  // Non-volatile, boot-service and runtime access, the usual attributes of a boot variable.
  PutU32(&Out, 0x7);
  Out.insert(Out.end(), Data.begin(), Data.end());
  return Out;
}

std::vector<uint8_t> Utf16(const std::string& Text, bool Nul) {
  std::vector<uint8_t> Out;
  PutText16(&Out, Text, Nul);
  return Out;
}

// The file name efivarfs uses: the variable, a dash, and the GUID of the global variables.
std::string Name(const std::string& Variable) { return Variable + "-" + GlobalVariableGuidText; }

// A JSON checker, for the listings: the grammar of RFC 8259 and UTF-8 strings.
class JsonText {
 public:
  // Keeps a reference, so the text must outlive the checker. A temporary is fine when Valid is
  // called in the same expression, as the tests do.
  explicit JsonText(const std::string& Text) : T(Text) {}
  // The text must be one value with nothing but blanks around it; the final comparison catches
  // anything left over. The position is not reset, so an object checks its text once.
  bool Valid() {
    Blanks();
    if (!Value()) {
      return false;
    }
    Blanks();
    return I == T.size();
  }

 private:
  void Blanks() {
    while (I < T.size() && (T[I] == ' ' || T[I] == '\n' || T[I] == '\t' || T[I] == '\r')) {
      I++;
    }
  }
  // Skips blanks before the character, and moves past the character only on a match, so a caller
  // can try a comma and then the closing bracket at the same place.
  bool Eat(char C) {
    Blanks();
    if (I < T.size() && T[I] == C) {
      I++;
      return true;
    }
    return false;
  }
  // Compares at the current position and leaves it alone on a mismatch, which lets Value try true,
  // false and null in turn. The position must not be past the end of the text, or compare throws;
  // Value checks that beforehand.
  bool Word(const char* W) {
    size_t N = std::char_traits<char>::length(W);
    if (T.compare(I, N, W) != 0) {
      return false;
    }
    I += N;
    return true;
  }
  bool String() {
    if (!Eat('"')) {
      return false;
    }
    // Gathers the bytes that are not part of an escape, so that the string can be tested as UTF-8
    // once its end is found.
    std::string Raw;
    while (I < T.size() && T[I] != '"') {
      unsigned char C = (unsigned char)T[I];
      // JSON forbids raw control characters in a string, so a newline that reached the output
      // unescaped is caught here.
      if (C < 0x20) {
        return false;
      }
      if (C == '\\') {
        I++;
        if (I >= T.size() || std::string("\"\\/bfnrtu").find(T[I]) == std::string::npos) {
          return false;
        }
        if (T[I] == 'u') {
          I += 4;
        }
      } else {
        Raw += (char)C;
      }
      I++;
    }
    std::u16string Wide;
    size_t Bad;
    // The bound is tested before the closing quote is read, because a text cut off inside a string
    // ends the loop too. The quote is consumed, then the UTF-8 check decides.
    return I < T.size() && T[I++] == '"' && Utf8ToUtf16(Raw, &Wide, &Bad);
  }
  // Calls itself for the members of objects and arrays, so nesting is followed by recursion. The
  // first character selects the kind of value.
  bool Value() {
    Blanks();
    if (I >= T.size()) {
      return false;
    }
    char C = T[I];
    if (C == '"') {
      return String();
    }
    if (C == '{' || C == '[') {
      I++;
      char Close = C == '{' ? '}' : ']';
      // An empty object or array is accepted here, since the loop below demands at least one
      // member.
      if (Eat(Close)) {
        return true;
      }
      // After a comma another member must follow. In [1,] the second pass finds the closing
      // bracket where a value should be, and Value returns false.
      do {
        if (C == '{' && !(String() && Eat(':'))) {
          return false;
        }
        if (!Value()) {
          return false;
        }
      } while (Eat(','));
      return Eat(Close);
    }
    if (Word("true") || Word("false") || Word("null")) {
      return true;
    }
    size_t Start = I;
    while (I < T.size() && (std::isdigit((unsigned char)T[I]) || T[I] == '-')) {
      I++;
    }
    // An empty run means that the character starts no value at all.
    return I > Start;
  }
  const std::string& T;
  size_t I = 0;
};

// Inherits the pool check, so a decoder that keeps a pool block fails its test even when its
// result is right.
class BootEntries : public PoolTest {};

// Follows one option through the fields of the view and then through the line made from them. The
// star after the number marks an active entry, and tabs separate attributes, path and optional
// data.
TEST_F(BootEntries, LoadOptionWithCommandLine) {
  LoadOptionView View =
      DecodeLoadOption("Boot0000", LoadOption(1, "Linux", PathBytes(PathText), Utf16("root=/dev/sda2 ro quiet", true)));
  ASSERT_TRUE(View.Ok) << View.Error;
  EXPECT_EQ(View.Description, "Linux");
  ASSERT_EQ(View.Paths.size(), 1u);
  EXPECT_EQ(View.Paths[0].Text, PathText);
  EXPECT_EQ(View.Paths[0].Hex, BytesToHex(PathBytes(PathText).data(), PathBytes(PathText).size()));
  EXPECT_TRUE(View.OptionalDataIsText);
  EXPECT_EQ(View.OptionalText, "root=/dev/sda2 ro quiet");
  EXPECT_EQ(EntryText(View), std::string("Boot0000* Linux\tactive, category boot\t") + PathText +
                                 "\ttext (command line?): root=/dev/sda2 ro quiet");
}

// Bits 0x1, 0x2 and 0x8 have names, and the bits in 0x1F00 form a category number: 0 is boot,
// 0x100 is app, and another value is printed as a number. What remains is shown in hex: 0x10000031
// less the active bit leaves 0x10000030.
TEST_F(BootEntries, AttributesInWords) {
  const struct {
    uint32_t Attributes;
    const char* Names;
  } Cases[] = {
      {0x0, "category boot"},
      {0x1, "active, category boot"},
      {0x2, "force-reconnect, category boot"},
      {0x9, "active, hidden, category boot"},
      {0x101, "active, category app"},
      {0x1F00, "category 0x1F00"},
      {0x10000031, "active, category boot, other bits 0x10000030"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(AttributeNames(Case.Attributes), Case.Names) << Case.Attributes;
  }
}

TEST_F(BootEntries, OptionalDataThatIsNoTextPrintsAsHex) {
  // 8-bit text read as UTF-16 gives code units far outside a command line.
  std::vector<uint8_t> Windows = {'W', 'I', 'N', 'D', 'O', 'W', 'S', 0, 1, 0, 0, 0};
  // The 12 bytes are the word WINDOWS with its NUL and a little-endian 1, which is where revision
  // 1 in the text comes from. Attributes of 0 print two blanks after the number in place of the
  // star.
  LoadOptionView View = DecodeLoadOption("Boot0001", LoadOption(0, "Windows", PathBytes("\\EFI\\x.efi"), Windows));
  ASSERT_TRUE(View.Ok) << View.Error;
  EXPECT_FALSE(View.OptionalDataIsText);
  EXPECT_EQ(EntryText(View), "Boot0001  Windows\tcategory boot\t\\EFI\\x.efi\tWINDOWS (BCD marker?): revision 1");
  // A control character, an odd size: hex too.
  EXPECT_FALSE(DecodeLoadOption("B", LoadOption(1, "x", PathBytes("\\a"), Utf16("a\tb", false))).OptionalDataIsText);
  // Three bytes are not a whole number of UTF-16 code units.
  EXPECT_FALSE(DecodeLoadOption("B", LoadOption(1, "x", PathBytes("\\a"), {0x61, 0, 0x62})).OptionalDataIsText);
  EXPECT_TRUE(
      DecodeLoadOption("B", LoadOption(1, "x", PathBytes("\\a"), Utf16("caf\xC3\xA9", false))).OptionalDataIsText);
  // Empty optional data counts as none, and the line then ends at the path without a further tab.
  LoadOptionView None = DecodeLoadOption("B", LoadOption(1, "x", PathBytes("\\a"), {}));
  EXPECT_FALSE(None.HaveOptionalData);
  EXPECT_EQ(EntryText(None), "B* x\tactive, category boot\t\\a");
}

TEST_F(BootEntries, SeveralPathsInTheList) {
  std::vector<uint8_t> Paths = PathBytes("\\a");
  std::vector<uint8_t> Second = PathBytes("\\b,\\c");
  // Each part brings its own end-of-entire-path node, and that node is what separates the two
  // paths. The comma in the second separates instances, so it does not make a third.
  Paths.insert(Paths.end(), Second.begin(), Second.end());
  LoadOptionView View = DecodeLoadOption("Boot0002", LoadOption(1, "Two", Paths, {}));
  ASSERT_TRUE(View.Ok) << View.Error;
  ASSERT_EQ(View.Paths.size(), 2u);
  EXPECT_EQ(View.Paths[1].Text, "\\b,\\c");
  // The JSON holds two backslashes for each one in the path, and this literal doubles them again.
  EXPECT_NE(EntryJson(View, "").find("{\"text\": \"\\\\b,\\\\c\", \"hex\": \"" + View.Paths[1].Hex + "\"}"),
            std::string::npos);
}

// What a description, a file name and optional data could forge on a terminal.
TEST_F(BootEntries, ControlCharactersAreEscaped) {
  std::string Forged = "Setup\nBoot0000* Windows Boot Manager\t\x1B[2J\a\\";
  std::vector<uint8_t> Name = PathBytes("\\a");
  // A file name holding an escape, written as its node.
  std::vector<uint8_t> Escape = {0x04, 0x04, 0x0A, 0x00, 0x1B, 0x00, 'x', 0x00, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00};
  // Escape is a file path node of length 10: 4 bytes of header, then the code units 1B, x and NUL.
  // The end node follows it.
  LoadOptionView View = DecodeLoadOption("Boot0003", LoadOption(1, Forged, Escape, Utf16("a\\b", false)));
  ASSERT_TRUE(View.Ok) << View.Error;
  std::string Line = EntryText(View);
  // Newline, tab, escape and bell come out as visible sequences, while a backslash is printed as
  // it is. In the JSON below the backslash is doubled, since a JSON string requires it.
  EXPECT_EQ(Line,
            "Boot0003* Setup\\nBoot0000* Windows Boot Manager\\t\\x1B[2J\\x07\\\tactive, category boot\t"
            "\\x1Bx\ttext (command line?): a\\b");
  // One entry must stay one line, or a description could pass for a second entry.
  EXPECT_EQ(Line.find('\n'), std::string::npos);
  std::string Json = EntryJson(View, "");
  EXPECT_TRUE(JsonText(Json).Valid()) << Json;
  EXPECT_NE(Json.find("\"description\": \"Setup\\u000aBoot0000* Windows Boot Manager\\u0009\\u001b[2J\\u0007\\\\\""),
            std::string::npos)
      << Json;
  EXPECT_NE(Json.find("\"optionalDataText\": \"a\\\\b\""), std::string::npos) << Json;
}

struct BadOptionCase {
  const char* Name;
  std::vector<uint8_t> Data;
  const char* Error;
};

TEST_F(BootEntries, MalformedOptionsSayWhatIsWrong) {
  std::vector<uint8_t> Path = PathBytes("\\EFI\\x.efi");
  // The last four bytes are the end node. The path takes 30 bytes with it and 26 without, which is
  // the count in the expected message.
  std::vector<uint8_t> NoEnd(Path.begin(), Path.end() - 4);
  std::vector<uint8_t> CutDescription = LoadOption(1, "Linux", {}, {});
  // The option has 6 bytes of header and 12 of description, 18 together. Dropping the final NUL
  // leaves the 16 that the message names.
  CutDescription.resize(CutDescription.size() - 2);
  std::vector<uint8_t> BadLength = Path;
  // The low byte of the first node's Length, which follows its type and subtype bytes.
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

// An efivarfs directory as Linux shows it, written by the test, with what a machine
// can hold: every kind of boot variable, bad ones and hostile ones.
class BootDirectory : public PoolTest {
 protected:
  void SetUp() override {
    // Has to come first: it installs the boot services and takes the block count before PathBytes
    // builds any path.
    PoolTest::SetUp();
    Dir.Write(Name("BootCurrent"), VariableFileBytes({0x01, 0x00}));
    Dir.Write(Name("BootNext"), VariableFileBytes({0x03, 0x00}));
    Dir.Write(Name("Timeout"), VariableFileBytes({0x05, 0x00}));
    // Boot0004 is in the order but has no variable.
    Dir.Write(Name("BootOrder"), VariableFileBytes({0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x0A, 0x00}));
    Dir.Write(Name("Boot0000"), VariableFileBytes(LoadOption(1, "Linux", PathBytes(PathText), Utf16("quiet", true))));
    Dir.Write(Name("Boot0001"), VariableFileBytes(LoadOption(0, "Shell", PathBytes("\\EFI\\shell.efi"), {})));
    Dir.Write(Name("Boot0003"), VariableFileBytes(LoadOption(0x10B, "Setup", PathBytes("FvFile(" GT ")"), {})));
    // Announces 200 bytes where the path has 14: a node of 10 for \x and the end node of 4. The
    // listing quotes both numbers.
    Dir.Write(Name("Boot000A"), VariableFileBytes(LoadOption(1, "Bad", PathBytes("\\x"), {}, 200)));
    // A different variable from Boot000A: the firmware reads upper-case digits only.
    Dir.Write(Name("Boot000a"), VariableFileBytes(LoadOption(1, "Lower", PathBytes("\\x"), {})));
    // Not boot entries: another vendor's GUID, another name, a short name.
    Dir.Write("Boot0002-12345678-9abc-def0-1122-334455667788", VariableFileBytes(LoadOption(1, "Other", {}, {})));
    Dir.Write(Name("Boot01"), VariableFileBytes({}));
    // Listed only with --all.
    Dir.Write(Name("DriverOrder"), VariableFileBytes({0x00, 0x00}));
    Dir.Write(Name("Driver0000"), VariableFileBytes(LoadOption(1, "Driver", PathBytes("\\drv.efi"), {})));
    Dir.Write(Name("SysPrep0001"), VariableFileBytes(LoadOption(1, "Prep", PathBytes("\\prep.efi"), {})));
    Dir.Write(Name("PlatformRecovery0000"), VariableFileBytes(LoadOption(1, "Recovery", PathBytes("\\r.efi"), {})));
    Dir.Write(Name("ConOut"), VariableFileBytes(PathBytes("PciRoot(0x0)/Pci(0x2,0x0)/AcpiAdr(0x80010100),"
                                                          "PciRoot(0x0)/Pci(0x1F,0x0)/Serial(0x0)/VenPcAnsi()")));
  }
  TempDir Dir;
};

// Entries stand in order of their number, not in boot order, and the missing Boot0004 takes its
// place among them. Boot0003 shows 0x10B as active, force-reconnect, hidden and category app. The
// lower-case file comes last, because it is no entry.
const std::string ListingOfTheDirectory =
    std::string(
        "BootCurrent: 0001\n"
        "BootNext: 0003\n"
        "Timeout: 5 seconds\n"
        "BootOrder: 0001,0000,0004,000A\n"
        "Boot0000* Linux\tactive, category boot\t") +
    PathText +
    "\ttext (command line?): quiet\n"
    "Boot0001  Shell\tcategory boot\t\\EFI\\shell.efi\n"
    "Boot0003* Setup\tactive, force-reconnect, hidden, category app\tFvFile(" GT
    ")\n"
    "Boot0004  \tmissing: listed in BootOrder, but there is no Boot0004 variable\n"
    "Boot000A* Bad\terror: FilePathListLength 200 runs past the end of the data "
    "(14 bytes after the description)\n"
    "Boot000a-8be4df61-93ca-11d2-aa0d-00e098032b8c: not a load option: its "
    "number must be four upper-case hex digits, and the firmware reads "
    "Boot000A, another variable\n";

TEST_F(BootDirectory, ListsTheNumbersAndEachEntryByNumber) {
  BootListing Listing = ReadBootEntries(Dir.Path());
  EXPECT_FALSE(Listing.Ok);
  // 0000, 0001, 0003, the missing 0004 and 000A. Boot000a is reported apart and not counted.
  ASSERT_EQ(Listing.Entries.size(), 5u);
  EXPECT_EQ(ListingText(Listing), ListingOfTheDirectory);
  std::string Json = ListingJson(Listing);
  EXPECT_TRUE(JsonText(Json).Valid()) << Json;
  EXPECT_NE(Json.find("\"bootCurrent\": \"0001\""), std::string::npos);
  EXPECT_NE(Json.find("\"bootNext\": \"0003\""), std::string::npos);
  EXPECT_NE(Json.find("\"timeout\": 5"), std::string::npos);
  EXPECT_NE(Json.find("\"bootOrder\": [\"0001\", \"0000\", \"0004\", \"000A\"]"), std::string::npos);
  EXPECT_NE(Json.find("\"name\": \"Boot0004\",\n      \"missing\": true,\n      \"warning\": \"listed in BootOrder"),
            std::string::npos);
  EXPECT_NE(Json.find("\"attributeNames\": [\"active\", \"force-reconnect\", \"hidden\", \"category app\"]"),
            std::string::npos);
  EXPECT_NE(Json.find("\"devicePathHex\": \"" + BytesToHex(PathBytes(PathText).data(), PathBytes(PathText).size())),
            std::string::npos);
  EXPECT_NE(Json.find("\"optionalDataText\": \"quiet\""), std::string::npos);
  EXPECT_NE(Json.find("\"file\": \"Boot000a-"), std::string::npos);
}

TEST_F(BootDirectory, AllAddsDriverSysPrepAndPlatformRecovery) {
  BootListing Listing = ReadBootEntries(Dir.Path(), true);
  std::string Text = ListingText(Listing);
  // Searching across the line breaks also pins the order: DriverOrder directly after BootOrder,
  // and the entries right after that.
  EXPECT_NE(Text.find("BootOrder: 0001,0000,0004,000A\nDriverOrder: 0000\nBoot0000*"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Boot000A* Bad\terror: FilePathListLength 200 runs past the end of the data (14 bytes after "
                      "the description)\n"
                      "Driver0000* Driver\tactive, category boot\t\\drv.efi\n"
                      "SysPrep0001* Prep\tactive, category boot\t\\prep.efi\n"
                      "PlatformRecovery0000* Recovery\tactive, category boot\t\\r.efi\n"),
            std::string::npos)
      << Text;
}

TEST_F(BootDirectory, BadVariablesAreReportedOnTheirOwn) {
  Dir.Write(Name("BootCurrent"), VariableFileBytes({0x01}));
  Dir.Write(Name("BootOrder"), VariableFileBytes({0x01, 0x00, 0x00}));
  Dir.Write(Name("Boot0003"), {0x07, 0x00});
  BootListing Listing = ReadBootEntries(Dir.Path());
  EXPECT_FALSE(Listing.Ok);
  EXPECT_EQ(Listing.Current.Error, "1 bytes of data, the number takes 2");
  EXPECT_EQ(Listing.Order.Error, "3 bytes of data, an odd count for 2-byte numbers");
  // One fewer than usual: with BootOrder unreadable nothing asks for Boot0004, so there is no
  // missing entry, and Boot0003 is at index 2.
  ASSERT_EQ(Listing.Entries.size(), 4u);
  EXPECT_EQ(Listing.Entries[2].Name, "Boot0003");
  EXPECT_EQ(Listing.Entries[2].Error, "file of 2 bytes is shorter than its 4-byte attribute word");
  EXPECT_TRUE(Listing.Entries[0].Ok);
}

// devpath boot writes each entry as it reads it: what it writes is the listing read
// whole, in text and JSON, with a second file for one number (its GUID in upper case),
// a missing entry and a bad one among them.
TEST_F(BootDirectory, TheToolWritesTheListingReadWhole) {
  std::string Upper = GlobalVariableGuidText;
  for (char& C : Upper) {
    C = (char)std::toupper((unsigned char)C);
  }
  // The same number as an existing entry under a second file name, which a case-sensitive file
  // system keeps apart.
  Dir.Write("Boot0001-" + Upper, VariableFileBytes(LoadOption(1, "Twin", PathBytes("\\twin.efi"), {})));
  for (bool All : {false, true}) {
    BootListing Listing = ReadBootEntries(Dir.Path(), All);
    std::vector<std::string> Args = {"boot", "--efivars", Dir.Path()};
    if (All) {
      Args.push_back("--all");
    }
    ToolResult Text = RunTool(Args);
    EXPECT_EQ(Text.Out, ListingText(Listing));
    // The directory holds a bad entry, so the status is 1 even though the listing is complete.
    EXPECT_EQ(Text.Exit, 1);
    Args.push_back("--json");
    ToolResult Json = RunTool(Args);
    EXPECT_EQ(Json.Out, ListingJson(Listing));
    EXPECT_NE(Text.Out.find("Boot0001* Twin"), std::string::npos) << Text.Out;
  }
}

// An order may list a number twice, and list numbers the directory has or lacks in any
// order: each missing one is one entry in error, each present one is listed once.
TEST_F(BootDirectory, AnOrderListsEachNumberOnce) {
  // The order reads 0004, 0001, 0004, 0007, 0001, 0007, 0000. Boot0003 and Boot000A are not in it
  // but have variables, so they are listed as well.
  Dir.Write(Name("BootOrder"),
            VariableFileBytes({0x04, 0x00, 0x01, 0x00, 0x04, 0x00, 0x07, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00}));
  BootListing Listing = ReadBootEntries(Dir.Path());
  std::vector<std::string> Names;
  for (const LoadOptionView& Entry : Listing.Entries) {
    Names.push_back(Entry.Name);
  }
  const std::vector<std::string> Expected = {"Boot0000", "Boot0001", "Boot0003", "Boot0004", "Boot0007", "Boot000A"};
  EXPECT_EQ(Names, Expected);
  ASSERT_EQ(Listing.Entries.size(), Expected.size());
  EXPECT_EQ(Listing.Entries[3].Error, "listed in BootOrder, but there is no Boot0004 variable");
  EXPECT_EQ(Listing.Entries[4].Error, "listed in BootOrder, but there is no Boot0007 variable");
  EXPECT_TRUE(Listing.Entries[1].Ok);
}

TEST_F(BootDirectory, HostileFilesAreReportedOnTheirEntryAndNeverBlock) {
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end. A reader
  // that did not look at the kind of file first would hang this test.
  std::string Fifo = Dir.Fifo(Name("Boot0005"));
  ASSERT_FALSE(Fifo.empty());
  ASSERT_FALSE(Dir.Link(Name("Boot0006"), "/dev/zero").empty());
  ToolResult Result = RunTool({"boot", "--efivars", Dir.Path()});
  EXPECT_EQ(Result.Exit, 1);
  EXPECT_NE(Result.Out.find("Boot0005  \terror: " + Fifo + ": not read: a FIFO, not a regular file\n"),
            std::string::npos)
      << Result.Out;
  EXPECT_NE(Result.Out.find("Boot0006  \terror: " + Dir.Path() + "/" + Name("Boot0006") +
                            ": not read: a symbolic link, not a regular file\n"),
            std::string::npos)
      << Result.Out;
  // A file named directly on the command line gets the same check as one found in a directory.
  ToolResult One = RunTool({"boot", Fifo});
  EXPECT_EQ(One.Exit, 1);
  EXPECT_EQ(One.ErrLines().size(), 1u);
}

TEST_F(BootDirectory, JsonIsValidForAnyFileName) {
  TempDir Odd;
  // Bytes FF and FE do not occur in UTF-8, but a Linux file name may hold them. The FIFO inside
  // makes the tool print an error with this path in it.
  std::string Bad = Odd.Path() + "/efi\xFF\xFE";
  ASSERT_EQ(mkdir(Bad.c_str(), 0700), 0);
  std::string Fifo = Bad + "/" + Name("Boot0005");
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  ToolResult Result = RunTool({"boot", "--json", "--efivars", Bad});
  EXPECT_EQ(Result.Exit, 1);
  EXPECT_TRUE(JsonText(Result.Out).Valid()) << Result.Out;
  // In JSON each of the two bytes is replaced by U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_NE(Result.Out.find("efi\xEF\xBF\xBD\xEF\xBF\xBD/Boot0005"), std::string::npos) << Result.Out;
  // The same name on standard error is escaped.
  EXPECT_NE(Result.Err.find("efi\\xFF\\xFE/Boot0005"), std::string::npos) << Result.Err;
}

TEST_F(BootDirectory, TheToolListsAndFlagsTheBadEntry) {
  ToolResult Result = RunTool({"boot", "--efivars", Dir.Path()});
  EXPECT_EQ(Result.Exit, 1);
  EXPECT_EQ(Result.Out, ListingOfTheDirectory);
  // The missing Boot0004 is a warning and Boot000A an error; the lower-case file appears in the
  // listing alone.
  ASSERT_EQ(Result.ErrLines().size(), 2u);
  EXPECT_EQ(Result.ErrLines()[0], "devpath: warning: Boot0004: listed in BootOrder, but there is no Boot0004 variable");
  EXPECT_EQ(Result.ErrLines()[1],
            "devpath: Boot000A: FilePathListLength 200 runs past the end of the data (14 bytes after the description)");

  ToolResult Json = RunTool({"boot", "--json", "--efivars", Dir.Path()});
  EXPECT_EQ(Json.Exit, 1);
  EXPECT_TRUE(JsonText(Json.Out).Valid()) << Json.Out;

  // Naming one good file exits with 0, although the directory around it has bad entries.
  ToolResult One = RunTool({"boot", Dir.Path() + "/" + Name("Boot0001")});
  EXPECT_EQ(One.Exit, 0);
  EXPECT_EQ(One.Out, "Boot0001  Shell\tcategory boot\t\\EFI\\shell.efi\n");
  EXPECT_EQ(One.Err, "");

  ToolResult Display = RunTool({"boot", "--display-only", Dir.Path() + "/" + Name("Boot0000")});
  EXPECT_EQ(Display.Exit, 0);
  EXPECT_EQ(Display.Out, "Boot0000* Linux\tactive, category boot\tHD(1,GPT," GT
                         ",0x800,0x100000)/\\vmlinuz\ttext (command line?): quiet\n");

  ToolResult Bad = RunTool({"boot", Dir.Path() + "/" + Name("Boot000A")});
  EXPECT_EQ(Bad.Exit, 1);
  EXPECT_EQ(Bad.ErrLines().size(), 1u);

  ToolResult Missing = RunTool({"boot", "--efivars", Dir.Path() + "/none"});
  EXPECT_EQ(Missing.Exit, 1);
  EXPECT_EQ(Missing.ErrLines().size(), 1u);

  // A directory and a file together are a usage error, hence 2 and not 1.
  ToolResult Both = RunTool({"boot", "--efivars", Dir.Path(), "x"});
  EXPECT_EQ(Both.Exit, 2);
}

TEST_F(BootDirectory, FileIsReadToItsEnd) {
  // A big option (a long command line) is read whole, whatever size is announced.
  std::string Long(3000, 'a');
  Dir.Write(Name("Boot0005"), VariableFileBytes(LoadOption(1, "Long", PathBytes("\\x"), Utf16(Long, false))));
  LoadOptionView View = ReadBootEntryFile(Dir.Path() + "/" + Name("Boot0005"));
  ASSERT_TRUE(View.Ok) << View.Error;
  EXPECT_EQ(View.OptionalText, Long);
}

struct VarCase {
  std::vector<std::string> Args;  // after "var --efivars DIR"
  int Exit;
  std::string Out;
  std::string Err;
};

// The variable's name decides how its data is read, and --as overrides that: Timeout prints as 5
// seconds by name but as 0005 when taken for a number list. BootOrder taken for a device path
// starts 01 00 00 00, where the last two bytes are the node's Length, so it is refused as 0.
TEST_F(BootDirectory, VarDecodesEachKindOfVariable) {
  const VarCase Cases[] = {
      {{"ConOut"},
       0,
       "PciRoot(0x0)/Pci(0x2,0x0)/AcpiAdr(0x80010100),PciRoot(0x0)/Pci(0x1F,0x0)/Serial(0x0)/VenPcAnsi()\n",
       ""},
      {{"BootOrder"}, 0, "0001,0000,0004,000A\n", ""},
      {{"BootNext"}, 0, "0003\n", ""},
      {{"Timeout"}, 0, "5 seconds\n", ""},
      {{"Boot0001"}, 0, "Boot0001  Shell\tcategory boot\t\\EFI\\shell.efi\n", ""},
      {{"Boot0001-" + std::string(GlobalVariableGuidText)},
       0,
       "Boot0001  Shell\tcategory boot\t\\EFI\\shell.efi\n",
       ""},
      {{"--as", "number-list", "Timeout"}, 0, "0005\n", ""},
      {{"Boot000a"},
       1,
       "",
       "devpath: Boot000a: not a variable whose kind its name tells (Boot####, Driver####, SysPrep####, "
       "PlatformRecovery####, ConIn, ConOut, ErrOut, ConInDev, ConOutDev, ErrOutDev, BootCurrent, BootNext, "
       "Timeout, BootOrder, DriverOrder, SysPrepOrder); give --as KIND\n"},
      {{"--as", "load-option", "Boot000a"}, 0, "Boot000a* Lower\tactive, category boot\t\\x\n", ""},
      {{"--as", "device-path", "BootOrder"}, 1, "", "devpath: offset 0: node Length 0 is below 4\n"},
      {{"--as", "frog", "BootOrder"},
       2,
       "",
       "devpath: --as takes load-option, device-path, number or number-list\nRun 'devpath var --help' for usage.\n"},
  };
  for (const VarCase& Case : Cases) {
    std::vector<std::string> Args = {"var", "--efivars", Dir.Path()};
    Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
    ToolResult Result = RunTool(Args);
    EXPECT_EQ(Result.Exit, Case.Exit) << Case.Args.back();
    EXPECT_EQ(Result.Out, Case.Out) << Case.Args.back();
    EXPECT_EQ(Result.Err, Case.Err) << Case.Args.back();
  }
  ToolResult File = RunTool({"var", "--json", Dir.Path() + "/" + Name("ConOut")});
  EXPECT_EQ(File.Exit, 0);
  EXPECT_TRUE(JsonText(File.Out).Valid()) << File.Out;
  EXPECT_NE(File.Out.find("\"kind\": \"device-path\""), std::string::npos) << File.Out;
  // The PciRoot(0x0) node: type 2, subtype 1, Length 12, then the hardware ID and a UID of 0.
  EXPECT_NE(File.Out.find("\"devicePathHex\": \"02010C00D041030A00000000"), std::string::npos) << File.Out;
}

// A view that failed has empty lists: its text and JSON show its error, not a value
// read from past the end of one.
TEST_F(BootDirectory, FailedVariablesPrintTheirError) {
  const struct {
    const char* Name;
    VariableKind Kind;
    std::vector<uint8_t> Data;
    const char* Text;
  } Cases[] = {
      {"BootNext", VariableKind::Number, {0x01}, "error: 1 bytes of data, the number takes 2\n"},
      {"Timeout", VariableKind::Number, {}, "error: 0 bytes of data, the number takes 2\n"},
      {"BootOrder", VariableKind::NumberList, {1, 0, 2}, "error: 3 bytes of data, an odd count for 2-byte numbers\n"},
      {"ConOut",
       VariableKind::DevicePath,
       {0x7F, 0xFF},
       "error: offset 0: node header cut off (2 of its 4 bytes present)\n"},
  };
  // Decodes the bytes directly, without a file, so that the error is the decoder's own and not one
  // from reading.
  for (const auto& Case : Cases) {
    VariableView View = DecodeVariable(Case.Name, Case.Kind, 7, Case.Data);
    EXPECT_FALSE(View.Ok) << Case.Name;
    EXPECT_EQ(VariableText(View), Case.Text) << Case.Name;
    std::string Json = VariableJson(View);
    EXPECT_TRUE(JsonText(Json).Valid()) << Json;
    // The expected text goes through JsonString so that it carries the same escapes as the output.
    EXPECT_NE(Json.find("\"error\": " + JsonString(View.Error)), std::string::npos) << Json;
  }
  // A variable that is not there at all.
  VariableView Missing = ReadVariable("Timeout", Dir.Path() + "/none", VariableKind::FromName, PathStyle());
  EXPECT_FALSE(Missing.Ok);
  EXPECT_EQ(VariableText(Missing), "error: " + Missing.Error + "\n");
  EXPECT_TRUE(JsonText(VariableJson(Missing)).Valid());
}

}  // namespace
