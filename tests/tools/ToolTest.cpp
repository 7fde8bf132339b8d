// The devpath binary: its commands, exit statuses and messages.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ToolRun.h"

namespace {

// Checks the command-line tool from the outside, running the binary through the ToolRun helpers
// and comparing exit status, standard output and standard error. The ToolCases table holds runs of
// parse, print, explain and canon with their exact output, and each row becomes one Tool test. The
// separate tests cover the rest: help texts matched against the manual, usage errors, the JSON
// error object, output to a terminal, input from a raw file, and pseudo-random input. Across them,
// status 0 is success, 1 a failed run and 2 a misuse of the command line.
#define GT "12345678-9ABC-DEF0-1122-334455667788"
// The same GUID as GT in lower case, for rows that show the reader taking either case and canon
// writing capitals. GH is its stored form: the first three groups are numbers with their low byte
// first, so 12345678 becomes 78563412, 9ABC becomes BC9A and DEF0 becomes F0DE, while the last
// eight bytes keep their order.
#define GL "12345678-9abc-def0-1122-334455667788"
// The GUID as stored.
#define GH "78563412BC9AF0DE1122334455667788"

struct ToolCase {
  // Without the program name, which the run helper puts in front.
  std::vector<std::string> Args;
  // Given on standard input in each run, whether or not the arguments ask for it with "-". A
  // std::string built with an explicit length can carry a NUL, as one parse row needs: its 12
  // characters have the NUL at offset 8 and would otherwise be cut to the 8 before it.
  std::string Input;
  int Exit;
  std::string Out;  // exactly
  std::string Err;  // exactly
};

// Names a case by its command line; the default printer would dump the struct's
// bytes, padding included.
void PrintTo(const ToolCase& Case, std::ostream* Out) {
  for (const std::string& Arg : Case.Args) {
    *Out << Arg << ' ';
  }
}

// Worked offsets: in USB(0x1,0x2)/usb(0x1,0x2) the first node takes 12 characters and the slash
// one more, hence 13. JSON counts bytes of the text as given, standard error UTF-16 units after
// the leading blanks. For the JSON row with Foo(1), that is 2 + 12 + 1 + 2 + 1 = 18 bytes for the
// blanks, PciRoot(0x0), a slash, the two-byte letter and a slash, but 12 + 1 + 1 + 1 = 15 units.
const ToolCase ToolCases[] = {
    // parse
    {{"parse", "USB(0x1,0x2)/Ata(Primary,Master,0x0)"},
     "",
     0,
     "0305060001020301080000000000"
     "7FFF0400\n",
     ""},
    {{"parse", "USB(0x1,0x2),\\EFI"},
     "",
     0,
     "0305060001027F0104000404"
     "0E005C00450046004900"
     "0000"
     "7FFF0400\n",
     ""},
    {{"parse", "--node", "USB(0x1,0x2)"}, "", 0, "030506000102\n", ""},
    // Two 64-bit fields side by side, each in its own place.
    {{"parse", "CDROM(0x1,0x10,0x20)"}, "", 0, "0402180001000000100000000000000020000000000000007FFF0400\n", ""},
    {{"print", "0402180001000000100000000000000020000000000000007FFF0400"}, "", 0, "CDROM(0x1,0x10,0x20)\n", ""},
    {{"parse", "-"}, "  USB(0x1,0x2)\n", 0, "0305060001027FFF0400\n", ""},
    {{"parse", ""}, "", 0, "7FFF0400\n", ""},
    {{"parse", "Foo(1)"}, "", 1, "", "devpath: offset 0: unknown keyword 'Foo' (keywords are case-sensitive)\n"},
    {{"parse", "USB(0x1,0x2)/usb(0x1,0x2)"},
     "",
     1,
     "",
     "devpath: offset 13: unknown keyword 'usb' (keywords are case-sensitive: did you mean USB?)\n"},
    {{"parse", "USB(0x1,0x2"}, "", 1, "", "devpath: offset 3: unbalanced parenthesis\n"},
    {{"parse", "USB(0x1,0x2)//USB(0x1,0x2)"}, "", 1, "", "devpath: offset 13: empty node\n"},
    {{"parse", "USB(0x1,0x2)x"}, "", 1, "", "devpath: offset 12: text after the node's closing parenthesis\n"},
    {{"parse", "Dns()"}, "", 1, "", "devpath: offset 0: Dns: parameter 1 is missing\n"},
    {{"parse", "--lenient", "Dns()"}, "", 1, "", "devpath: offset 0: 'Dns' builds no node from empty parameters\n"},
    {{"parse", "--node", "USB(0x1,0x2)/USB(0x1,0x2)"},
     "",
     1,
     "",
     "devpath: offset 12: text after the node's closing parenthesis\n"},
    {{"parse", std::string("\xC3(", 2)}, "", 1, "", "devpath: byte 0 of the text: not valid UTF-8\n"},
    {{"parse", "-"}, std::string("USB(0x1,\0x2)", 12), 1, "", "devpath: offset 8: NUL character in the text\n"},
    // What efibootmgr -v prints.
    {{"parse", "File(\\EFI\\x)"},
     "",
     0,
     "040412005C004500460049005C0078000000"
     "7FFF0400\n",
     ""},
    {{"parse", "File(\\a/b)"},
     "",
     0,
     "04040E005C0061002F0062000000"
     "7FFF0400\n",
     ""},
    {{"parse", "FvVol(" GL ")/FvFile(" GL ")"}, "", 0, "04071400" GH "04061400" GH "7FFF0400\n", ""},
    {{"parse", "--node", "File(\\x(1))"}, "", 0, "040410005C0078002800310029000000\n", ""},
    {{"parse", "--node", "File(\\a)(b)"}, "", 1, "", "devpath: offset 8: text after the node's closing parenthesis\n"},
    // print
    {{"print", "0305060001027fff0400"}, "", 0, "USB(0x1,0x2)\n", ""},
    {{"print", "03 05 06 00 01 02\n7F FF 04 00"}, "", 0, "USB(0x1,0x2)\n", ""},
    {{"print", "-"}, "030506000102 7FFF0400\n", 0, "USB(0x1,0x2)\n", ""},
    {{"print", "--node", "030506000102"}, "", 0, "USB(0x1,0x2)\n", ""},
    {{"print", "--node", "0305060001027FFF0400"}, "", 1, "", "devpath: offset 6: 4 bytes after the node\n"},
    {{"print", "--display-only", "03010800010103007FFF0400"},
     "",
     0,
     "Ata(0x3)\n",
     "devpath: note: offset 0: ATAPI Ata(0x3) would not read back the same: it reads back as an error: Ata: "
     "parameter 2 is missing: give Master, Slave or a number\n"},
    {{"print", "0305060001027FFF04000000"},
     "",
     0,
     "USB(0x1,0x2)\n",
     "devpath: note: the 2 bytes from offset 10 follow the end node and are not printed\n"},
    {{"print", "030506000102"},
     "",
     1,
     "",
     "devpath: offset 6: no end-of-entire-path node (7F FF 04 00) within the 6 bytes\n"},
    {{"print", "030502000102"}, "", 1, "", "devpath: offset 0: node Length 2 is below 4\n"},
    {{"print", "030520000102"}, "", 1, "", "devpath: offset 0: node Length 32 runs past the end (6 bytes left)\n"},
    {{"print", "03050"}, "", 1, "", "devpath: hex input: odd number of hex digits (5): each byte takes two\n"},
    {{"print", "0305zz"}, "", 1, "", "devpath: hex input: character 4: 'z' is not a hex digit\n"},
    {{"print", ""}, "", 1, "", "devpath: offset 0: no end-of-entire-path node (7F FF 04 00) within the 0 bytes\n"},
    // explain
    {{"explain",
      "0305060001020404080078000000"
      "7FFF0400"},
     "",
     0,
     "offset  type  subtype  length  kind                text\n"
     "     0  0x03  0x05          6  USB                 USB(0x1,0x2)\n"
     "                               03 05 06 00 01 02\n"
     "     6  0x04  0x04          8  file path           x\n"
     "                               04 04 08 00 78 00 00 00\n"
     "    14  0x7F  0xFF          4  end of entire path\n"
     "                               7F FF 04 00\n",
     ""},
    {{"explain",
      "030506000102"
      "7F010400"
      "0363050000"
      "7FFF0400"},
     "",
     0,
     "offset  type  subtype  length  kind                    text\n"
     "     0  0x03  0x05          6  USB                     USB(0x1,0x2)\n"
     "                               03 05 06 00 01 02\n"
     "     6  0x7F  0x01          4  end of instance         ,\n"
     "                               7F 01 04 00\n"
     "    10  0x03  0x63          5  unknown messaging node  Msg(99,00)\n"
     "                               03 63 05 00 00\n"
     "    15  0x7F  0xFF          4  end of entire path\n"
     "                               7F FF 04 00\n",
     ""},
    {{"explain", "030506000102040406004100"},
     "",
     1,
     "offset  type  subtype  length  kind       text\n"
     "     0  0x03  0x05          6  USB        USB(0x1,0x2)\n"
     "                               03 05 06 00 01 02\n"
     "     6  0x04  0x04          6  file path  MediaPath(4,4100)\n"
     "                               04 04 06 00 41 00\n"
     "                               (short or malformed for its kind: shown in generic form)\n"
     "    12  malformed: no end-of-entire-path node (7F FF 04 00) within the 12 bytes\n",
     "devpath: offset 12: no end-of-entire-path node (7F FF 04 00) within the 12 bytes\n"},
    {{"explain", "0305060001020404020078000000"},
     "",
     1,
     "offset  type  subtype  length  kind  text\n"
     "     0  0x03  0x05          6  USB   USB(0x1,0x2)\n"
     "                               03 05 06 00 01 02\n"
     "     6  malformed: node Length 2 is below 4\n"
     "                               04 04 02 00 78 00 00 00\n",
     "devpath: offset 6: node Length 2 is below 4\n"},
    // canon
    {{"canon", "USB(0x1,0x2)/File(\\EFI\\x)"},
     "",
     0,
     "USB(0x1,0x2)/\\EFI\\x\n",
     "devpath: note: offset 13: File(\\EFI\\x) is canonically \\EFI\\x\n"},
    {{"canon", "/USB(1,2),Sata(0,65535,0)"},
     "",
     0,
     "USB(0x1,0x2),Sata(0x0,0xFFFF,0x0)\n",
     "devpath: note: offset 1: USB(1,2) is canonically USB(0x1,0x2)\n"
     "devpath: note: offset 10: Sata(0,65535,0) is canonically Sata(0x0,0xFFFF,0x0)\n"},
    {{"canon", "Fv(" GL ")"}, "", 0, "Fv(" GT ")\n", "devpath: note: offset 0: Fv(" GL ") is canonically Fv(" GT ")\n"},
    {{"canon", "USB(0x1,0x2)"}, "", 0, "USB(0x1,0x2)\n", ""},
    {{"canon", "USB(0x1,0x2)/Bogus(1)"},
     "",
     1,
     "",
     "devpath: offset 13: unknown keyword 'Bogus' (keywords are case-sensitive)\n"},
    // --lines: a line per path, in order; a line in error keeps its place, empty, and
    // its message names the line. Carriage returns and blanks around a line go.
    {{"parse", "--lines", "-"},
     "USB(0x1,0x2)\r\nFoo(1)\n  Pci(0x1,0x2)  \n",
     1,
     "0305060001027FFF0400\n\n0101060002017FFF0400\n",
     "devpath: line 2: offset 0: unknown keyword 'Foo' (keywords are case-sensitive)\n"},
    {{"parse", "--lines", "--node", "-"}, "USB(0x1,0x2)\nPci(0x1,0x2)", 0, "030506000102\n010106000201\n", ""},
    {{"parse", "--lines", "-"}, "", 0, "", ""},
    {{"parse", "--lines", "-"},
     "\xFF\n\n",
     1,
     "\n7FFF0400\n",
     "devpath: line 1: byte 0 of the text: not valid UTF-8\n"},
    {{"parse", "--lines", "USB(0x1,0x2)\nUSB(0x1,0x3)"}, "", 0, "0305060001027FFF0400\n0305060001037FFF0400\n", ""},
    {{"canon", "--lines", "-"},
     "USB(1,2)\nUSB(0x1,0x2)/usb(0x1,0x2)\nPciRoot(0x0)\n",
     1,
     "USB(0x1,0x2)\n\nPciRoot(0x0)\n",
     "devpath: note: line 1: offset 0: USB(1,2) is canonically USB(0x1,0x2)\n"
     "devpath: line 2: offset 13: unknown keyword 'usb' (keywords are case-sensitive: did you mean USB?)\n"},
    {{"print", "--lines", "-"},
     "0305060001027FFF0400\n03050600\n7\n0101060002017FFF0400\n",
     1,
     "USB(0x1,0x2)\n\n\nPci(0x1,0x2)\n",
     "devpath: line 2: offset 0: node Length 6 runs past the end (4 bytes left)\n"
     "devpath: line 3: hex input: odd number of hex digits (1): each byte takes two\n"},
    {{"explain", "--lines", "-"},
     "0305060001027FFF0400\n",
     0,
     "offset  type  subtype  length  kind                text\n"
     "     0  0x03  0x05          6  USB                 USB(0x1,0x2)\n"
     "                               03 05 06 00 01 02\n"
     "     6  0x7F  0xFF          4  end of entire path\n"
     "                               7F FF 04 00\n"
     "\n",
     ""},
    // --json: one object a path, the text beside its hex; an error with where it is, in
    // bytes of the text as given (two blanks and a two-byte letter before Foo, which
    // standard error counts in UTF-16 units).
    {{"parse", "--json", "USB(0x1,0x2)"},
     "",
     0,
     "{\n  \"schema\": 1,\n  \"command\": \"parse\",\n  \"ok\": true,\n  \"text\": \"USB(0x1,0x2)\",\n"
     "  \"hex\": \"0305060001027FFF0400\",\n  \"notes\": []\n}\n",
     ""},
    {{"parse", "--json", "  PciRoot(0x0)/\xC3\xA9/Foo(1)"},
     "",
     1,
     "{\n  \"schema\": 1,\n  \"command\": \"parse\",\n  \"ok\": false,\n  \"exit\": 1,\n"
     "  \"error\": \"unknown keyword 'Foo' (keywords are case-sensitive)\",\n  \"offset\": 18,\n"
     "  \"fault\": \"unknown-keyword\",\n"
     "  \"messages\": [\"offset 15: unknown keyword 'Foo' (keywords are case-sensitive)\"]\n}\n",
     "devpath: offset 15: unknown keyword 'Foo' (keywords are case-sensitive)\n"},
    {{"parse", "--json", "Pci(0x1FF,0x2)"},
     "",
     1,
     "{\n  \"schema\": 1,\n  \"command\": \"parse\",\n  \"ok\": false,\n  \"exit\": 1,\n"
     "  \"error\": \"Pci: parameter 1 \\\"0x1FF\\\" does not fit the 8-bit field (at most 0xFF)\",\n"
     "  \"offset\": 0,\n  \"fault\": \"invalid-parameter\",\n  \"keyword\": \"Pci\",\n  \"parameter\": 1,\n"
     "  \"parameterText\": \"0x1FF\",\n  \"expected\": \"a number of 8 bits at most (decimal, or hex after "
     "\\\"0x\\\")\",\n"
     "  \"messages\": [\"offset 0: Pci: parameter 1 \\\"0x1FF\\\" does not fit the 8-bit field (at most 0xFF)\"]\n}\n",
     "devpath: offset 0: Pci: parameter 1 \"0x1FF\" does not fit the 8-bit field (at most 0xFF)\n"},
    {{"print", "--json", "--exact", "04040A00410000D800007FFF0400"},
     "",
     1,
     "{\n  \"schema\": 1,\n  \"command\": \"print\",\n  \"ok\": false,\n  \"exit\": 1,\n"
     "  \"error\": \"file path A\xEF\xBF\xBD would not read back the same: it holds a character that UTF-8 cannot "
     "carry (a lone surrogate)\",\n  \"offset\": 0,\n  \"fault\": \"read-back\",\n"
     "  \"hex\": \"04040A00410000D800007FFF0400\",\n"
     "  \"messages\": [\"offset 0: file path A\xEF\xBF\xBD would not read back the same: it holds a character that "
     "UTF-8 cannot carry (a lone surrogate)\"]\n}\n",
     "devpath: offset 0: file path A\xEF\xBF\xBD would not read back the same: it holds a character that UTF-8 cannot "
     "carry (a lone surrogate)\n"},
    // A malformed node: the nodes before it in the error object.
    {{"explain", "--json", "0305060001020101"},
     "",
     1,
     "{\n  \"schema\": 1,\n  \"command\": \"explain\",\n  \"ok\": false,\n  \"exit\": 1,\n"
     "  \"error\": \"node header cut off (2 of its 4 bytes present)\",\n  \"offset\": 6,\n"
     "  \"fault\": \"length-past-end\",\n  \"hex\": \"0305060001020101\",\n  \"nodes\": [\n"
     "    {\"offset\": 0, \"type\": 3, \"subtype\": 5, \"length\": 6, \"kind\": \"USB\", \"text\": \"USB(0x1,0x2)\", "
     "\"hex\": \"030506000102\"}\n  ],\n"
     "  \"messages\": [\"offset 6: node header cut off (2 of its 4 bytes present)\"]\n}\n",
     "devpath: offset 6: node header cut off (2 of its 4 bytes present)\n"},
    // With --lines, JSON Lines: an object on each line, a line in error its error object
    // in its place, an efibootmgr header passed through with no bytes.
    {{"print", "--lines", "--json", "-"},
     "0305060001027FFF0400\n03050600\n",
     1,
     "{\"schema\": 1, \"command\": \"print\", \"ok\": true, \"line\": 1, \"text\": \"USB(0x1,0x2)\", "
     "\"hex\": \"0305060001027FFF0400\", \"notes\": []}\n"
     "{\"schema\": 1, \"command\": \"print\", \"ok\": false, \"exit\": 1, \"error\": \"node Length 6 runs past the end "
     "(4 bytes left)\", \"line\": 2, \"offset\": 0, \"fault\": \"length-past-end\", \"hex\": \"03050600\", "
     "\"messages\": [\"offset 0: node Length 6 runs past the end (4 bytes left)\"]}\n",
     "devpath: line 2: offset 0: node Length 6 runs past the end (4 bytes left)\n"},
    {{"canon", "--lines", "--json", "-"},
     "USB(1,2)\nBootOrder: 0001,0002\n",
     0,
     "{\"schema\": 1, \"command\": \"canon\", \"ok\": true, \"line\": 1, \"input\": \"USB(1,2)\", \"text\": "
     "\"USB(0x1,0x2)\", \"hex\": \"0305060001027FFF0400\", \"notes\": [\"offset 0: USB(1,2) is canonically "
     "USB(0x1,0x2)\"]}\n"
     "{\"schema\": 1, \"command\": \"canon\", \"ok\": true, \"line\": 2, \"text\": \"BootOrder: 0001,0002\", \"hex\": "
     "null, \"efibootmgrHeader\": \"BootOrder\", \"notes\": [\"efibootmgr's BootOrder line, not a path: passed "
     "through\"]}\n",
     "devpath: note: line 1: offset 0: USB(1,2) is canonically USB(0x1,0x2)\n"
     "devpath: note: line 2: efibootmgr's BootOrder line, not a path: passed through\n"},
};

// A plain TestWithParam is enough here, with no set-up for the library: the code under test runs
// in another process.
class Tool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(Tool, ExitStatusAndOutput) {
  const ToolCase& Case = GetParam();
  ToolResult Result = RunTool(Case.Args, Case.Input);
  EXPECT_EQ(Result.Exit, Case.Exit);
  EXPECT_EQ(Result.Out, Case.Out);
  EXPECT_EQ(Result.Err, Case.Err);
}

INSTANTIATE_TEST_SUITE_P(Commands, Tool, ::testing::ValuesIn(ToolCases));

TEST(ToolUsage, HelpForTheToolAndEachCommand) {
  ToolResult Top = RunTool({"--help"});
  EXPECT_EQ(Top.Exit, 0);
  // rfind with a start of 0 can match only at the beginning, so this asks that the help start with
  // these words and not merely contain them.
  EXPECT_EQ(Top.Out.rfind("usage: devpath COMMAND", 0), 0u);
  EXPECT_NE(Top.Out.find("instances by ','"), std::string::npos);
  for (const char* Command : {"parse", "print", "explain", "canon", "boot", "var"}) {
    ToolResult Help = RunTool({Command, "--help"});
    EXPECT_EQ(Help.Exit, 0) << Command;
    EXPECT_EQ(Help.Out.rfind(std::string("usage: devpath ") + Command, 0), 0u) << Command;
    // Help that was asked for belongs on standard output alone.
    EXPECT_EQ(Help.Err, "") << Command;
  }
}

std::string ReadManual() {
  std::ifstream In(DEVPATH_MANUAL);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// Every command and every option a command's help names is in the manual, and the
// manual carries the version the program reports.
TEST(ToolUsage, TheManualCoversEveryCommandAndOption) {
  std::string Manual = ReadManual();
  // ReadManual gives an empty string for a file it cannot open; stopping here reports that once
  // instead of once for each option not found.
  ASSERT_FALSE(Manual.empty());
  ToolResult Version = RunTool({"--version"});
  EXPECT_EQ(Version.Exit, 0);
  EXPECT_EQ(Version.Out, "devpath " DEVPATH_VERSION "\n");
  EXPECT_NE(Manual.find("\"devpath " DEVPATH_VERSION "\""), std::string::npos);
  for (const char* Command : {"parse", "print", "explain", "canon", "boot", "var"}) {
    EXPECT_NE(Manual.find(std::string(".B devpath ") + Command), std::string::npos) << Command;
    std::string Help = RunTool({Command, "--help"}).Out;
    // Picks the options out of the help by their two hyphens. Each search resumes 2 characters on,
    // past the hyphens just found, so a name such as --raw-input, with single hyphens inside,
    // gives one match for each mention.
    for (size_t At = Help.find("--"); At != std::string::npos; At = Help.find("--", At + 2)) {
      // The name ends at the first character that is neither a lowercase letter nor a hyphen, such
      // as a blank or an equals sign. If the help ends with the name, End is npos and substr takes
      // all that is left.
      size_t End = Help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", At + 2);
      std::string Option = Help.substr(At, End - At);
      std::string Roff;
      for (char C : Option) {
        // The manual's source writes a hyphen as \-, so --raw-input is looked up as
        // \-\-raw\-input.
        Roff += C == '-' ? "\\-" : std::string(1, C);
      }
      // An option without a value has a .B line of its own, one with a value a .BI line that goes
      // on after a blank. The newline or blank at the end is needed: without it --raw would pass
      // on the strength of an entry for --raw-input.
      bool Described = Manual.find("\n.B " + Roff + "\n") != std::string::npos ||
                       Manual.find("\n.BI " + Roff + " ") != std::string::npos;
      EXPECT_TRUE(Described) << Command << " " << Option;
    }
  }
  // These phrases are searched in the manual's source form, which is why the last one has its
  // hyphen escaped.
  for (const char* Section : {".SH EXIT STATUS", ".SH DIALECTS", "efibootmgr dp: lines", "xxd and hexdump",
                              "pre-UEFI dialect", "efibootmgr \\-v lines"}) {
    EXPECT_NE(Manual.find(Section), std::string::npos) << Section;
  }
}

TEST(ToolUsage, UsageErrorsExitWithTwo) {
  // Each row is a whole command line, the first one empty. They cover unknown commands and
  // options, missing or surplus arguments, a value given to a plain switch (--node=1), an option
  // name cut short (--line) and options that do not go together, such as --lines beside --raw.
  const std::vector<std::vector<std::string>> Cases = {
      {},
      {"frob"},
      {"parse"},
      {"parse", "--bogus", "x"},
      {"parse", "a", "b"},
      {"parse", "--force", "x"},
      {"parse", "--lines", "--raw", "x"},
      {"print", "--lines"},
      {"print", "--lines", "--raw-input", "f"},
      {"explain", "--lines"},
      {"canon", "--lines"},
      {"parse", "--node=1", "x"},
      {"print"},
      {"print", "--raw-input"},
      {"print", "--raw-input", "f", "00"},
      {"explain", "-x", "00"},
      {"canon"},
      {"boot", "--efivars"},
      {"boot", "--all", "file"},
      {"var"},
      {"var", "--as"},
      {"var", "--as", "frog", "ConOut"},
      {"canon", "--line"},
      {"print", "--exact"},
  };
  for (const std::vector<std::string>& Args : Cases) {
    ToolResult Result = RunTool(Args);
    std::string Shown;
    for (const std::string& Arg : Args) {
      Shown += Arg + " ";
    }
    EXPECT_EQ(Result.Exit, 2) << Shown;
    // Nothing may reach standard output, so that a caller piping it onward does not take usage
    // text or a partial result for data.
    EXPECT_EQ(Result.Out, "") << Shown;
    EXPECT_FALSE(Result.Err.empty()) << Shown;
  }
}

// The error object a --json run gives on standard output when it fails before its own
// object: usage errors the option parser finds, as much as those of the commands.
#define ERROR_OBJECT(COMMAND, EXIT, ERROR)                                                                            \
  "{\n  \"schema\": 1,\n  \"command\": " COMMAND ",\n  \"ok\": false,\n  \"exit\": " #EXIT ",\n  \"error\": \"" ERROR \
  "\",\n  \"messages\": [\"" ERROR "\"]\n}\n"

// COMMAND is passed with its own quotation marks because an unknown command is reported as a bare
// null. EXIT becomes text through #, so a row with an object gives the status twice, once as the
// number to compare and once for the object. ERROR appears twice in the result, as the error and
// as the only message.
TEST(ToolUsage, WithJsonErrorsAreTheErrorObject) {
  // The command named in the object goes as far as the words were understood: null for frob alone,
  // "boot" for boot frob, "boot add" when only an option is wrong. The row with /nonexistent has a
  // proper command line and fails only when run, so it gives 1 instead of 2. In the last two rows
  // --json is the label's value or an ordinary word, and standard output stays empty.
  const struct {
    std::vector<std::string> Args;
    int Exit;
    std::string Out;
  } Cases[] = {
      {{"frob", "--json"}, 2, ERROR_OBJECT("null", 2, "unknown command 'frob'")},
      {{"boot", "add", "--bogus", "--json"}, 2, ERROR_OBJECT("\"boot add\"", 2, "unknown option '--bogus' for boot")},
      // --json is asked for wherever it stands among the options, before or after the error.
      {{"boot", "--json", "--efivars"}, 2, ERROR_OBJECT("\"boot\"", 2, "--efivars needs a value")},
      {{"boot", "--efivars", "/", "next", "--clear=1", "--json"},
       2,
       ERROR_OBJECT("\"boot next\"", 2, "--clear takes no value")},
      {{"boot", "frob", "--json"},
       2,
       ERROR_OBJECT("\"boot\"", 2,
                    "unknown boot command 'frob' (the commands: add, rm, order, next, timeout, enable, disable, "
                    "restore, dedupe, set, copy, firmware-setup, find, backup, diff)")},
      {{"vars", "list", "--json"}, 2, ERROR_OBJECT("\"vars\"", 2, "unknown vars command 'list' (the command: rm)")},
      {{"var", "--json", "--as", "frog", "ConOut"},
       2,
       ERROR_OBJECT("\"var\"", 2, "--as takes load-option, device-path, number or number-list")},
      {{"boot", "backup", "--json"}, 2, ERROR_OBJECT("\"boot backup\"", 2, "--json does not go with boot backup")},
      {{"vars", "--json", "--efivars", "/nonexistent"},
       1,
       ERROR_OBJECT("\"vars\"", 1, "/nonexistent: No such file or directory")},
      // A value that reads "--json" and a word after "--" ask for no JSON.
      {{"boot", "add", "--loader", "\\a", "--label", "--json"}, 2, ""},
      {{"var", "--as", "frog", "--", "--json"}, 2, ""},
  };
  for (const auto& Case : Cases) {
    ToolResult Result = RunTool(Case.Args);
    std::string Shown;
    for (const std::string& Arg : Case.Args) {
      Shown += Arg + " ";
    }
    EXPECT_EQ(Result.Exit, Case.Exit) << Shown;
    EXPECT_EQ(Result.Out, Case.Out) << Shown;
    // The message is on standard error too, as without --json.
    EXPECT_NE(Result.Err.find("devpath: "), std::string::npos) << Shown;
  }
}

TEST(ToolRaw, BytesGoToFilesButNotToATerminal) {
  ToolResult Raw = RunTool({"parse", "--raw", "USB(0x1,0x2)"});
  EXPECT_EQ(Raw.Exit, 0);
  // The explicit length keeps the zero bytes: a plain literal would end at the fourth byte, 00.
  EXPECT_EQ(Raw.Out, std::string("\x03\x05\x06\x00\x01\x02\x7F\xFF\x04\x00", 10));

  ToolResult Refused = RunToolOnTerminal({"parse", "--raw", "USB(0x1,0x2)"});
  // The refusal counts as misuse, and the empty output shows that it comes before any byte is
  // written.
  EXPECT_EQ(Refused.Exit, 2);
  EXPECT_EQ(Refused.Out, "");
  EXPECT_NE(Refused.Err.find("refusing to write binary to a terminal"), std::string::npos);

  ToolResult Forced = RunToolOnTerminal({"parse", "--raw", "--force", "USB(0x1,0x2)"});
  EXPECT_EQ(Forced.Exit, 0);
  EXPECT_EQ(Forced.Err, "");
}

// A file name holding an escape: exact into a file or a pipe, escaped on a terminal.
TEST(ToolTerminal, ControlCharactersReachNoTerminal) {
  // A file-path node of type 04, subtype 04 and length 0C 00, that is 12: 4 bytes of header, three
  // UTF-16 units of 2 bytes each (1B 00, 5B 00, 32 00) and a 2-byte terminator. The units spell an
  // escape character followed by [2, the start of a terminal control sequence. The end-of-path
  // node follows.
  const std::string Hex =
      "04040C00"
      "1B005B003200"
      "0000"
      "7FFF0400";
  ToolResult Piped = RunTool({"print", Hex});
  EXPECT_EQ(Piped.Exit, 0);
  EXPECT_EQ(Piped.Out, "\x1B[2\n");
  ToolResult Shown = RunToolOnTerminal({"print", Hex});
  EXPECT_EQ(Shown.Exit, 0);
  // The escape arrives as four visible characters, a backslash and x1B. The carriage return comes
  // from the terminal, which turns each newline written to it into a pair.
  EXPECT_EQ(Shown.Out, "\\x1B[2\r\n");
  ToolResult Explained = RunToolOnTerminal({"explain", Hex});
  EXPECT_EQ(Explained.Exit, 0);
  // Looks through the entire output, since explain shows the text inside a table; the next check
  // makes sure that the name was escaped and not dropped.
  EXPECT_EQ(Explained.Out.find('\x1B'), std::string::npos);
  EXPECT_NE(Explained.Out.find("  \\x1B[2\r\n"), std::string::npos) << Explained.Out;
}

TEST(ToolRaw, RawInputFile) {
  TempDir Dir;
  // The same ten bytes as in the --raw test above, but as a binary file, so no hex is decoded on
  // the way.
  std::string File = Dir.Write("path.bin", {0x03, 0x05, 0x06, 0x00, 0x01, 0x02, 0x7F, 0xFF, 0x04, 0x00});
  ToolResult Printed = RunTool({"print", "--raw-input", File});
  EXPECT_EQ(Printed.Exit, 0);
  EXPECT_EQ(Printed.Out, "USB(0x1,0x2)\n");
  // Here the value is joined with an equals sign and above it is a separate argument, so both
  // spellings are tried.
  ToolResult Explained = RunTool({"explain", "--raw-input=" + File});
  EXPECT_EQ(Explained.Exit, 0);
  ToolResult Missing = RunTool({"print", "--raw-input", Dir.Path() + "/none"});
  EXPECT_EQ(Missing.Exit, 1);
  EXPECT_EQ(Missing.ErrLines().size(), 1u);
}

TEST(ToolRobustness, NoInputCrashesIt) {
  // The seed is fixed and the numbers are used directly with %, because the standard defines this
  // generator's output exactly but not that of its distributions. The inputs are thus the same in
  // each run, and a failure can be repeated.
  std::mt19937 Random(20240611);
  // Favors hex digits, separators and letters found in keywords, to give the texts a better chance
  // of getting beyond the parser's first checks.
  const std::string Alphabet = "0123456789ABCDEFabcdef(),/\\ xX-.\"PciUSBHDFile";
  for (int Round = 0; Round < 40; Round++) {
    // From 0 to 63 bytes, so the empty path is within range.
    std::vector<uint8_t> Bytes(Random() % 64);
    for (uint8_t& B : Bytes) {
      B = (uint8_t)Random();
    }
    // In even rounds the bytes end with a proper end-of-path node, which makes room for failures
    // other than its absence; in odd rounds it is missing save by chance. Inputs below 4 bytes,
    // too short for a header, stay as they are.
    if (Bytes.size() >= 4 && Round % 2 == 0) {
      Bytes.insert(Bytes.end(), {0x7F, 0xFF, 0x04, 0x00});
    }
    static const char Digits[] = "0123456789ABCDEF";
    std::string Hex;
    for (uint8_t B : Bytes) {
      Hex += Digits[B >> 4];
      Hex += Digits[B & 15];
    }
    std::string Text;
    for (size_t I = Random() % 40; I > 0; I--) {
      Text += Alphabet[Random() % Alphabet.size()];
    }
    // Six runs a round, 240 in all. The first list spells out its type, from which the type of the
    // others follows. The random texts may begin with a hyphen, so they stand after "--" and are
    // not taken for options; the hex strings hold digits and the letters A to F alone and need no
    // such guard.
    for (const std::vector<std::string>& Args : {std::vector<std::string>{"print", Hex},
                                                 {"explain", Hex},
                                                 {"print", "--node", Hex},
                                                 {"parse", "--", Text},
                                                 {"canon", "--", Text},
                                                 {"parse", "--node", "--", Text}}) {
      ToolResult Result = RunTool(Args);
      // Other values point to a real failure: -1 for a crash or a run past the time limit, 2 for
      // input taken as misuse, 127 for a binary that did not start.
      EXPECT_TRUE(Result.Exit == 0 || Result.Exit == 1) << Args[0] << " " << Args.back() << " gave " << Result.Exit;
      if (Result.Exit == 1) {
        // A failed run must give one line of explanation. Standard output is left unchecked here,
        // because explain prints the nodes before the malformed one even when it fails.
        EXPECT_EQ(Result.ErrLines().size(), 1u) << Args[0] << " " << Args.back();
      } else {
        // Success without output would hide a lost result: even an empty path prints a line, as
        // the row for parse with an empty text shows.
        EXPECT_TRUE(!Result.Out.empty() && Result.Out.back() == '\n') << Args[0] << " " << Args.back();
      }
    }
  }
}

}  // namespace
