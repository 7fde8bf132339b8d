// What the tool was found doing wrong when tried as a new user would, grouped by the
// behaviour that holds now: each row a command, its input and what it must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/tools/BootSteps.h"
#include "tests/tools/ToolRun.h"

namespace {

std::string Repeat(const std::string& Piece, int Count) {
  std::string Out;
  for (int I = 0; I < Count; I++) {
    Out += Piece;
  }
  return Out;
}

// 600 PCI nodes: more than 4 KiB of text or hex, past stdio's first buffer.
const std::string ManyNodesText = Repeat("Pci(0x1F,0x2)/", 599) + "Pci(0x1F,0x2)";
const std::string ManyNodesHex = Repeat("0101060002 1F", 600) + "7FFF0400";

// A path of one file-path node holding Name.
std::string FilePathHex(const std::u16string& Name) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Hex;
  size_t Length = 4 + 2 * (Name.size() + 1);
  for (unsigned Byte : {4u, 4u, (unsigned)(Length & 0xFF), (unsigned)(Length >> 8)}) {
    Hex += Digits[Byte >> 4];
    Hex += Digits[Byte & 15];
  }
  for (char16_t C : Name + u'\0') {
    for (unsigned Byte : {(unsigned)(C & 0xFF), (unsigned)(C >> 8)}) {
      Hex += Digits[Byte >> 4];
      Hex += Digits[Byte & 15];
    }
  }
  return Hex + "7FFF0400";
}

enum class Sink { File, Full, Closed };

// A file of the directory a case runs on, named for the global variable GUID.
struct CaseFile {
  std::string Variable;
  std::vector<uint8_t> Data;  // after the attribute word
  bool Fifo;
};

struct DefectCase {
  const char* Defect;
  std::vector<std::string> Args;  // "$DIR" is the directory of Files
  std::string Input;
  Sink Output;
  int Exit;
  std::string Out;  // exactly, when Output is File; "$DIR" is the directory
  std::string Err;  // exactly; "$DIR" is the directory
  std::vector<CaseFile> Files = {};
};

// A load option: attributes 1, the description, one file-path node \x.
std::vector<uint8_t> Option(const std::u16string& Description) {
  std::vector<uint8_t> Out = {1, 0, 0, 0, 14, 0};
  for (char16_t C : Description + u'\0') {
    Out.push_back((uint8_t)C);
    Out.push_back((uint8_t)(C >> 8));
  }
  for (uint8_t B : {0x04, 0x04, 0x0A, 0x00, 0x5C, 0x00, 0x78, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00}) {
    Out.push_back(B);
  }
  return Out;
}

std::string Replaced(std::string Text, const std::string& Dir) {
  for (size_t At; (At = Text.find("$DIR")) != std::string::npos;) {
    Text.replace(At, 4, Dir);
  }
  return Text;
}

const std::string Guid = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";

void PrintTo(const DefectCase& Case, std::ostream* Out) { *Out << Case.Defect; }

const std::string NoSpace = "devpath: cannot write the output: No space left on device\n";
const std::string Closed = "devpath: cannot write the output: Bad file descriptor\n";

#define GUID_LOWER "c6bb6c8e-1a5f-4e63-9f5a-8e1c2a1b7d10"
#define GUID_UPPER "C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10"
#define GUID_STORED "8E6CBBC65F1A634E9F5A8E1C2A1B7D10"

// A write that fails is an error, never a success: standard output full or closed.
const DefectCase FailedWriteCases[] = {
    {"print to a full disk", {"print", "-"}, ManyNodesHex, Sink::Full, 1, "", NoSpace},
    {"short print to a full disk", {"print", "01010600021F7FFF0400"}, "", Sink::Full, 1, "", NoSpace},
    {"parse to a full disk", {"parse", "-"}, ManyNodesText, Sink::Full, 1, "", NoSpace},
    {"parse --raw to a full disk", {"parse", "--raw", "-"}, ManyNodesText, Sink::Full, 1, "", NoSpace},
    {"canon to a full disk", {"canon", "-"}, ManyNodesText, Sink::Full, 1, "", NoSpace},
    {"explain to a full disk", {"explain", "-"}, ManyNodesHex, Sink::Full, 1, "", NoSpace},
    {"help to a full disk", {"--help"}, "", Sink::Full, 1, "", NoSpace},
    {"print to a closed output", {"print", "01010600021F7FFF0400"}, "", Sink::Closed, 1, "", Closed},
    {"parse to a closed output", {"parse", "Pci(0x1F,0x2)"}, "", Sink::Closed, 1, "", Closed},
};

// A value its field cannot hold is refused, not zeroed, and blanks lose nothing; --lenient
// names what firmware's reading loses.
const DefectCase StrictValueCases[] = {
    {"a MAC address with colons",
     {"parse", "MAC(00:11:22:33:44:55,0x1)"},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 0: MAC: parameter 1 \"00:11:22:33:44:55\" is not a MAC address: 12 hex digits for interface "
     "type 1, no separators\n"},
    {"a GUID that is none",
     {"parse", "PciRoot(0x0)/HD(1,GPT,zz,0x800,0x100000)"},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 13: HD: parameter 3 \"zz\" is not a GUID\n"},
    {"a device number too large for its field",
     {"parse", "Pci(0x1FF,0x2)"},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 0: Pci: parameter 1 \"0x1FF\" does not fit the 8-bit field (at most 0xFF)\n"},
    {"an IPv4 address out of range",
     {"parse", "IPv4(192.168.1.300)"},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 0: IPv4: parameter 1 \"192.168.1.300\" is not an IPv4 address\n"},
    {"a GUID in braces",
     {"parse", "HD(1,GPT,{" GUID_LOWER "},0x800,0x100000)"},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 0: HD: parameter 3 \"{" GUID_LOWER "}\" is not a GUID: write it without the braces\n"},
    {"canon names a loss as a loss",
     {"canon", "--lenient", "MAC(00:11:22:33:44:55,0x1)"},
     "",
     Sink::File,
     0,
     "MAC(000000000000,0x1)\n",
     "devpath: note: offset 0: MAC(00:11:22:33:44:55,0x1) is read as MAC(000000000000,0x1), which loses what the "
     "text says: parameter 1 \"00:11:22:33:44:55\" is not a MAC address: 12 hex digits for interface type 1, no "
     "separators\n"},
    {"blanks after commas",
     {"canon", "HD(1, GPT, " GUID_LOWER ", 0x800, 0x100000)"},
     "",
     Sink::File,
     0,
     "HD(1,GPT," GUID_UPPER ",0x800,0x100000)\n",
     "devpath: note: offset 0: HD(1, GPT, " GUID_LOWER ", 0x800, 0x100000) is canonically HD(1,GPT," GUID_UPPER
     ",0x800,0x100000)\n"},
    {"blanks read by the library are a loss",
     {"canon", "--lenient", "HD(1, GPT, " GUID_LOWER ", 0x800, 0x100000)"},
     "",
     Sink::File,
     0,
     "HD(1,0,0,0x800,0x100000)\n",
     "devpath: note: offset 0: HD(1, GPT, " GUID_LOWER ", 0x800, 0x100000) is read as HD(1,0,0,0x800,0x100000), "
     "which loses what the text says: the blanks around its parameters are read as part of them\n"},
    {"a GUID broken across blanks",
     {"parse", "HD(1,GPT,c6bb6c8e-1a5f-4e63-9f5a- 8e1c2a1b7d10,0x800,0x100000)"},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 0: HD: parameter 3 \"c6bb6c8e-1a5f-4e63-9f5a- 8e1c2a1b7d10\" is not a GUID\n"},
};

// efibootmgr's forms read as it means them: its old IPv4 form with ports (local
// 192.168.1.5 port 0, remote 192.168.1.1 port 69, protocol 0, not static: the 19-byte
// node of that form) and efibootmgr 18's dp: line.
const DefectCase EfibootmgrFormCases[] = {
    {"the old IPv4 form",
     {"parse", "IPv4(192.168.1.5:0<->192.168.1.1:69,0,0)"},
     "",
     Sink::File,
     0,
     "030C1300"
     "C0A80105"
     "C0A80101"
     "0000"
     "4500"
     "0000"
     "00"
     "7FFF0400\n",
     ""},
    {"the dp line",
     {"print", "-"},
     "dp: 02 01 0c 00 d0 41 03 0a 00 00 00 00 / 01 01 06 00 02 1f / 7f ff 04 00\n",
     Sink::File,
     0,
     "PciRoot(0x0)/Pci(0x1F,0x2)\n",
     ""},
};

// A text that would not read back to the same bytes gets a note, and with --exact is an
// error: a file name holding a separator, an end node with bytes of its own, a file name
// that begins like an efibootmgr line (found by fuzzing).
const DefectCase ReadBackCases[] = {
    {"a parameter of a blank alone",
     {"print", "03180500097FFF0400"},
     "",
     Sink::File,
     0,
     "Uri(\t)\n",
     "devpath: note: offset 0: URI Uri(\\t) would not read back the same: it reads back as 03180400, not as the "
     "node's 0318050009\n"},
    {"a file name holding a comma",
     {"print", FilePathHex(u"\\EFI\\a,b.efi")},
     "",
     Sink::File,
     0,
     "\\EFI\\a,b.efi\n",
     "devpath: note: offset 0: file path \\EFI\\a,b.efi would not read back the same: the text holds ',', which "
     "separates instances\n"},
    {"a file name holding a parenthesis",
     {"print", FilePathHex(u"a(b")},
     "",
     Sink::File,
     0,
     "a(b\n",
     "devpath: note: offset 0: file path a(b would not read back the same: the text holds an unbalanced "
     "parenthesis\n"},
    {"a file name holding a slash, exact",
     {"print", "--exact", FilePathHex(u"\\EFI/x")},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 0: file path \\EFI/x would not read back the same: the text holds '/', which separates "
     "nodes\n"},
    {"canon of a form that does not read back",
     {"canon", "--exact", "IPv4(192.168.1.5:0<->192.168.1.1:69,0,0)"},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 0: the canonical text IPv4(192.168.1.1,0x0,DHCP,192.168.1.5) would not read back the same: it "
     "reads back "
     "as 030C1B00C0A80105C0A80101000000000000000000000000000000, not as the node's "
     "030C1300C0A80105C0A8010100004500000000\n"},
    {"an end node with bytes of its own",
     {"print", "--exact", "01010600021F7FFF0600AABB"},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 6: the end node's Length is 6, and the text reads back with one of 4\n"},
    {"the same without exact",
     {"print", "01010600021F7FFF0600AABB"},
     "",
     Sink::File,
     0,
     "Pci(0x1F,0x2)\n",
     "devpath: note: offset 6: the end node's Length is 6, and the text reads back with one of 4\n"},
    {"a file name that begins like an efibootmgr line",
     {"print", "--exact", "0404180042006F006F00740030003000300031002A0000007FFF0400"},
     "",
     Sink::File,
     1,
     "",
     "devpath: offset 0: file path Boot0001* would not read back the same: the text begins as an efibootmgr line "
     "(Boot#### and '*' or a blank), which the path is then read as\n"},
};

// Input as given: --raw-input - reads standard input, and a long path is read without a
// copy per node and still fails where it should.
const DefectCase InputCases[] = {
    {"--raw-input - reads standard input",
     {"print", "--raw-input", "-"},
     std::string("\x01\x01\x06\x00\x02\x1F\x7F\xFF\x04\x00", 10),
     Sink::File,
     0,
     "Pci(0x1F,0x2)\n",
     ""},
    {"many nodes and a trailing slash",
     {"parse", "-"},
     ManyNodesText + "/",
     Sink::File,
     1,
     "",
     "devpath: offset 8400: empty node\n"},
};

// Variables listed as what they are: a lower-case number is not the entry the firmware
// reads, a FIFO is not read, and a description cannot forge a line or drive the terminal.
const DefectCase VariableCases[] = {
    {"a lower case boot number",
     {"boot", "--efivars", "$DIR"},
     "",
     Sink::File,
     0,
     "Boot000A* Upper\tactive, category boot\t\\x\n"
     "Boot000a" +
         Guid +
         ": not a load option: its number must be four upper-case hex digits, and the firmware "
         "reads Boot000A, another variable\n",
     "",
     {{"Boot000A", Option(u"Upper"), false}, {"Boot000a", Option(u"Lower"), false}}},
    {"a FIFO among the variables",
     {"boot", "--efivars", "$DIR"},
     "",
     Sink::File,
     1,
     "Boot0000* Fine\tactive, category boot\t\\x\n"
     "Boot0001  \terror: $DIR/Boot0001" +
         Guid + ": not read: a FIFO, not a regular file\n",
     "devpath: Boot0001: $DIR/Boot0001" + Guid + ": not read: a FIFO, not a regular file\n",
     {{"Boot0000", Option(u"Fine"), false}, {"Boot0001", {}, true}}},
    {"a description that forges a line and drives the terminal",
     {"boot", "--efivars", "$DIR"},
     "",
     Sink::File,
     0,
     "Boot0000* Linux\\n\\tBoot0000* Windows Boot Manager \\x1B]0;owned\\x07\tactive, category boot\t\\x\n",
     "",
     {{"Boot0000", Option(u"Linux\n\tBoot0000* Windows Boot Manager \x1B]0;owned\a"), false}}},
};

class Defects : public ::testing::TestWithParam<DefectCase> {};

TEST_P(Defects, GiveTheExpectedResult) {
  const DefectCase& Case = GetParam();
  TempDir Dir;
  for (const CaseFile& File : Case.Files) {
    // The attribute word (non-volatile, boot and runtime access), then the data.
    std::vector<uint8_t> Bytes(4 + File.Data.size());
    Bytes[0] = 7;
    std::copy(File.Data.begin(), File.Data.end(), Bytes.begin() + 4);
    ASSERT_FALSE((File.Fifo ? Dir.Fifo(File.Variable + Guid) : Dir.Write(File.Variable + Guid, Bytes)).empty());
  }
  std::vector<std::string> Args;
  for (const std::string& Arg : Case.Args) {
    Args.push_back(Replaced(Arg, Dir.Path()));
  }
  ToolResult Result = Case.Output == Sink::File   ? RunTool(Args, Case.Input)
                      : Case.Output == Sink::Full ? RunToolWithOutput(Args, Case.Input, "/dev/full")
                                                  : RunToolWithOutput(Args, Case.Input, "");
  EXPECT_EQ(Result.Exit, Case.Exit);
  EXPECT_EQ(Result.Out, Replaced(Case.Out, Dir.Path()));
  EXPECT_EQ(Result.Err, Replaced(Case.Err, Dir.Path()));
}

// "ACommaInAFileName": the row's words, as a stable test name.
std::string CaseName(const ::testing::TestParamInfo<DefectCase>& Info) {
  return bootsteps::StepName(Info.param.Defect);
}

INSTANTIATE_TEST_SUITE_P(FailedWrites, Defects, ::testing::ValuesIn(FailedWriteCases), CaseName);
INSTANTIATE_TEST_SUITE_P(StrictValues, Defects, ::testing::ValuesIn(StrictValueCases), CaseName);
INSTANTIATE_TEST_SUITE_P(EfibootmgrForms, Defects, ::testing::ValuesIn(EfibootmgrFormCases), CaseName);
INSTANTIATE_TEST_SUITE_P(ReadBack, Defects, ::testing::ValuesIn(ReadBackCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Input, Defects, ::testing::ValuesIn(InputCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Variables, Defects, ::testing::ValuesIn(VariableCases), CaseName);

}  // namespace
