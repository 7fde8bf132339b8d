// Every dialect users paste, one fixture each, as a user would give it to the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/ToolRun.h"

namespace {

// Runs the devpath tool on device paths in the forms users copy them and compares its exit status,
// output and error text to the letter. A DialectCases row becomes one Dialects test through
// ValuesIn; the test body passes the row's arguments and input to RunTool and checks what comes
// back. The macros spell one GUID and one disk node in several ways, so rows that join them as
// string literals agree with each other. Rows that expect bytes may group them with blanks, which
// WithoutBlanks takes out before the comparison. The rows share constants but no state that
// changes, so the tests can run in any order.
#define G_LOWER "c6bb6c8e-1a5f-4e63-9f5a-8e1c2a1b7d10"
// Same GUID as G_LOWER. The pair lets a row give lower case and expect the canonical upper case,
// so a change to one spelling must be made in the other and in G_STORED.
#define G_UPPER "C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10"
// The GUID in the order its bytes have inside a node: the first three fields are little-endian,
// the last two stay as written. So c6bb6c8e becomes 8E6CBBC6, 1a5f becomes 5F1A and 4e63 becomes
// 634E, while 9f5a and the rest do not move.
#define G_STORED "8E6CBBC65F1A634E9F5A8E1C2A1B7D10"
// This text is 61 characters long, so a node written after it and a '/' begins at offset 62, the
// number in the notes of the boot-line rows. A field of another width would move those offsets.
#define HD_TEXT "HD(1,GPT," G_UPPER ",0x800,0x100000)"
// The bytes of HD_TEXT without an end node, so a row can append further nodes. Numbers are
// little-endian: 0x800 is 0008 and then zeros, 0x100000 is 00001000 and then zeros. The length
// 2A00 is 42 bytes, 4 + 4 + 8 + 8 + 16 + 2, and has to follow if a field is added.
#define HD_HEX       \
  "04012A00"         \
  "01000000"         \
  "0008000000000000" \
  "0000100000000000" G_STORED "0202"

// One run of the tool and all that it must give back. Rows fill the fields by position, so a new
// field belongs at the end or has to be added to all rows.
struct Dialect {
  // Says which row failed, through PrintTo. It points at a string literal, so copying a row is
  // enough to keep it valid.
  const char* Name;
  // The command comes first and must be there: the test reads Args[0] to choose how Out is
  // compared.
  std::vector<std::string> Args;
  // Passed to RunTool beside the arguments. Rows that fill it give "-" as the operand; the others
  // carry the path in Args and leave this empty.
  std::string Input;
  // Is 0 even when notes are written to Err, and 1 when the text is refused.
  int Exit;
  // Complete output with its final newline. Refused rows expect it to be empty, so a path that
  // fails halfway must not leave partial output.
  std::string Out;
  // Complete error text, notes included. For example, the dp: line that is no path has 1f 7f ff 04
  // 00 left at offset 12; the length is the little-endian pair ff 04, 0x04FF, which gives the 1279
  // and the 5 bytes left in the message.
  std::string Err;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Dialect.
// Without it a failure would show the parameter as raw bytes instead of the row's name.
void PrintTo(const Dialect& Case, std::ostream* Out) { *Out << Case.Name; }

// The path PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/HD(1,GPT,...) as each dump shows it.
const char XxdDump[] =
    "00000000: 0201 0c00 d041 030a 0000 0000 0101 0600  .....A..........\n"
    "00000010: 021f 0312 0a00 0000 ffff 0000 0401 2a00  ..............*.\n"
    "00000020: 0100 0000 0008 0000 0000 0000 0000 1000  ................\n"
    "00000030: 0000 0000 8e6c bbc6 5f1a 634e 9f5a 8e1c  .....l.._.cN.Z..\n"
    "00000040: 2a1b 7d10 0202 7fff 0400                 *.}.......\n";
// The same bytes as XxdDump in the other layout: no colon after the offset, single bytes, and a
// text column between bars. The last line has an offset and no bytes: 0x40 plus the 10 bytes of
// the line before is 0x4a, the total length.
const char HexdumpDump[] =
    "00000000  02 01 0c 00 d0 41 03 0a  00 00 00 00 01 01 06 00  |.....A..........|\n"
    "00000010  02 1f 03 12 0a 00 00 00  ff ff 00 00 04 01 2a 00  |..............*.|\n"
    "00000020  01 00 00 00 00 08 00 00  00 00 00 00 00 00 10 00  |................|\n"
    "00000030  00 00 00 00 8e 6c bb c6  5f 1a 63 4e 9f 5a 8e 1c  |.....l.._.cN.Z..|\n"
    "00000040  2a 1b 7d 10 02 02 7f ff  04 00                    |*.}.......|\n"
    "0000004a\n";
// Expected from both dumps, which shows that the layout of the dump does not affect the path that
// is read. The newline is the one the tool ends its output with.
const char DumpedText[] = "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/" HD_TEXT "\n";

// A vendor node with 64 zero bytes of data: hexdump -C writes the repeated line once, then '*'.
const char RepeatedDump[] =
    "00000000  01 04 54 00 8e 6c bb c6  5f 1a 63 4e 9f 5a 8e 1c  |..T..l.._.cN.Z..|\n"
    "00000010  2a 1b 7d 10 00 00 00 00  00 00 00 00 00 00 00 00  |*.}.............|\n"
    "00000020  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
    "*\n"
    "00000050  00 00 00 00 7f ff 04 00                           |........|\n"
    "00000058\n";

// Offsets in the notes count from the start of the path, not of the boot line. In the FvVol row
// the first node takes 6 + 36 + 1 = 43 characters, so after the '/' the second is at 44; that one
// takes 44, so the third is at 89. In the repeated-line row, '*' stands for the lines at 0x30 and
// 0x40: 12 zero bytes at 0x14, 48 from 0x20 and 4 at 0x50 make the 64 that VenHw must print.
const Dialect DialectCases[] = {
    {"UEFI text form",
     {"parse", "PciRoot(0x0)/Pci(0x1F,0x2)"},
     "",
     0,
     "02010C00D041030A00000000"
     "0101060002 1F"
     "7FFF0400\n",
     ""},
    {"efibootmgr File and FvVol",
     {"canon", "FvVol(" G_LOWER ")/FvFile(" G_LOWER ")/File(\\EFI\\x)"},
     "",
     0,
     "Fv(" G_UPPER ")/FvFile(" G_UPPER ")/\\EFI\\x\n",
     "devpath: note: offset 0: FvVol(" G_LOWER ") is canonically Fv(" G_UPPER ")\n"
     "devpath: note: offset 44: FvFile(" G_LOWER ") is canonically FvFile(" G_UPPER ")\n"
     "devpath: note: offset 89: File(\\EFI\\x) is canonically \\EFI\\x\n"},
    {"efibootmgr bare hex, asked for",
     {"canon", "--efibootmgr", "Fibre(102,0)/SAS(5000c500a1b2c3d4,0x0,0x0,NoTopology,0,0,0,0x0)"},
     "",
     0,
     "Fibre(0x102,0x0)/SAS(0x5000C500A1B2C3D4,0x0,0x0,NoTopology,0,0,0,0x0)\n",
     "devpath: note: offset 0: Fibre(102,0) is canonically Fibre(0x102,0x0)\n"
     "devpath: note: offset 13: SAS(5000c500a1b2c3d4,0x0,0x0,NoTopology,0,0,0,0x0) is canonically "
     "SAS(0x5000C500A1B2C3D4,0x0,0x0,NoTopology,0,0,0,0x0)\n"},
    {"efibootmgr bare hex, shown by File",
     {"parse", "Infiniband(00000010,7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B,0x0,0x0,0x0)/File(\\x)"},
     "",
     0,
     "03093000"
     "10000000"
     "B38FE87CD74B794687A8A8D8DEE50D2B"
     "0000000000000000"
     "0000000000000000"
     "0000000000000000"
     "04040A00"
     "5C007800"
     "0000"
     "7FFF0400\n"
     "",
     ""},
    {"efibootmgr bare hex, USB class",
     {"parse", "--efibootmgr", "UsbClass(ffff,ffff,255,255)"},
     "",
     0,
     "030F0B00FFFFFFFFFFFFFF7FFF0400\n",
     ""},
    {"efibootmgr bare hex, refused outside the dialect",
     {"parse", "UsbClass(ffff,ffff,255,255)"},
     "",
     1,
     "",
     "devpath: offset 0: UsbClass: parameter 1 \"ffff\" is not a number: hex numbers take \"0x\", and efibootmgr's "
     "text, which writes this field in hex without it, is read with --efibootmgr\n"},
    {"efibootmgr old IPv4 form",
     {"parse", "IPv4(10.0.0.2:1024<->10.0.0.1:69,17,1)"},
     "",
     0,
     "030C1300"
     "0A000002"
     "0A000001"
     "0004"
     "4500"
     "1100"
     "01"
     "7FFF0400\n",
     ""},
    {"efibootmgr old IPv6 form",
     {"parse", "IPv6([fe80::1]:0<->[fe80::2]:69,17,1)"},
     "",
     0,
     "030D2B00"
     "FE800000000000000000000000000001"
     "FE800000000000000000000000000002"
     "0000"
     "4500"
     "1100"
     "01"
     "7FFF0400\n",
     ""},
    {"efibootmgr old IPv4 form, bad port",
     {"parse", "IPv4(10.0.0.2:70000<->10.0.0.1:69,17,1)"},
     "",
     1,
     "",
     "devpath: offset 0: IPv4: parameter 1 of efibootmgr's form local:port<->remote:port,protocol,static: the local "
     "port \"70000\" is not a port number\n"},
    {"efibootmgr IPv6 with its arrow past the first comma",
     {"parse", "IPv6([,[fe80::2]:69<->x,1)"},
     "",
     1,
     "",
     "devpath: offset 0: IPv6: parameter 1 of efibootmgr's form local:port<->remote:port,protocol,static: \"[\" has "
     "no \"<->\" between the local and the remote side\n"},
    {"efibootmgr -v line",
     {"canon", "-"},
     "Boot0003* ubuntu\t" HD_TEXT "/File(\\EFI\\ubuntu\\shimx64.efi)\n",
     0,
     HD_TEXT "/\\EFI\\ubuntu\\shimx64.efi\n",
     "devpath: note: efibootmgr line: Boot0003, active, label \"ubuntu\"\n"
     "devpath: note: offset 62: File(\\EFI\\ubuntu\\shimx64.efi) is canonically \\EFI\\ubuntu\\shimx64.efi\n"},
    {"efibootmgr -v line with optional data",
     {"canon", "--line", "-"},
     "Boot0000* Windows Boot Manager\t" HD_TEXT "/File(\\EFI\\Microsoft\\Boot\\bootmgfw.efi)WINDOWS.........x...B.\n",
     0,
     HD_TEXT "/\\EFI\\Microsoft\\Boot\\bootmgfw.efi\n",
     "devpath: note: efibootmgr line: Boot0000, active, label \"Windows Boot Manager\"\n"
     "devpath: note: efibootmgr line: the entry's optional data, not part of the path: \"WINDOWS.........x...B.\"\n"
     "devpath: note: offset 62: File(\\EFI\\Microsoft\\Boot\\bootmgfw.efi) is canonically "
     "\\EFI\\Microsoft\\Boot\\bootmgfw.efi\n"},
    {"efibootmgr 18 line, its optional data in hex straight after the loader",
     {"canon", "-"},
     "Boot0001* UEFI OS\t" HD_TEXT "/\\EFI\\BOOT\\BOOTX64.EFI0000424f\n",
     0,
     HD_TEXT "/\\EFI\\BOOT\\BOOTX64.EFI\n",
     "devpath: note: efibootmgr line: Boot0001, active, label \"UEFI OS\"\n"
     "devpath: note: efibootmgr line: the entry's optional data, not part of the path: \"0000424f\"\n"},
    {"efibootmgr 18 line whose loader name goes on in hex digits, but not in pairs",
     {"canon", "Boot0001* x\t" HD_TEXT "/\\EFI\\a.efi123"},
     "",
     0,
     HD_TEXT "/\\EFI\\a.efi123\n",
     "devpath: note: efibootmgr line: Boot0001, active, label \"x\"\n"},
    {"efibootmgr 18 line whose file name has no .efi: its hex digits are the name's",
     {"canon", "Boot0001* x\t" HD_TEXT "/\\EFI\\loader\\0123abcd"},
     "",
     0,
     HD_TEXT "/\\EFI\\loader\\0123abcd\n",
     "devpath: note: efibootmgr line: Boot0001, active, label \"x\"\n"},
    {"efibootmgr 18 entry with its dp and data lines",
     {"canon", "-"},
     "Boot0001* Shell\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
     "      dp: 02 01 0c 00 d0 41 03 0a 00 00 00 00 / 01 01 06 00 02 1f / 7f ff 04 00\n"
     "    data: 2d 00 6e 00\n",
     0,
     "PciRoot(0x0)/Pci(0x1F,0x2)\n",
     "devpath: note: efibootmgr line: Boot0001, active, label \"Shell\"\n"
     "devpath: note: efibootmgr line: the entry's optional data, not part of the path: \"2d 00 6e 00\"\n"},
    {"efibootmgr 18 entry whose text and dp line differ",
     {"parse", "-"},
     "Boot0001* Shell\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
     "      dp: 02 01 0c 00 d0 41 03 0a 00 00 00 00 / 01 01 06 00 03 1f / 7f ff 04 00\n",
     0,
     "02010C00D041030A00000000010106000 31F7FFF0400\n",
     "devpath: note: efibootmgr line: Boot0001, active, label \"Shell\"\n"
     "devpath: note: byte 16: the path text reads as other bytes than the entry's dp: line; the dp: line's bytes "
     "are the variable's and are the ones read\n"},
    {"efibootmgr 18 entry whose dp line is no path",
     {"parse", "-"},
     "Boot0001* Shell\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
     "      dp: 02 01 0c 00 d0 41 03 0a 00 00 00 02 1f / 7f ff 04 00\n",
     1,
     "",
     "devpath: line 2 of the efibootmgr entry: dp: offset 12: node Length 1279 runs past the end (5 bytes left)\n"},
    {"efibootmgr 18 entry whose dp line has a byte after the path",
     {"parse", "-"},
     "Boot0001* Shell\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
     "      dp: 02 01 0c 00 d0 41 03 0a 00 00 00 00 / 01 01 06 00 02 1f / 7f ff 04 00 01\n",
     1,
     "",
     "devpath: line 2 of the efibootmgr entry: dp: offset 22: 1 bytes after the end node\n"},
    {"efibootmgr -v line copied with blanks for the tab",
     {"parse", "Boot0001  Fedora Linux " HD_TEXT "/File(\\x)"},
     "",
     0,
     HD_HEX "04040A00"
            "5C007800"
            "0000"
            "7FFF0400\n",
     "devpath: note: efibootmgr line: Boot0001, inactive, label \"Fedora Linux\"\n"},
    {"efibootmgr -v line asked for, but none",
     {"canon", "--line", "PciRoot(0x0)"},
     "",
     1,
     "",
     "devpath: not an efibootmgr line: it must start with Boot####, Driver####, SysPrep#### or PlatformRecovery#### "
     "and a '*' or a blank\n"},
    {"efibootmgr 18 dp line",
     {"print", "dp: 02 01 0c 00 d0 41 03 0a 00 00 00 00 / 01 01 06 00 02 1f / 7f ff 04 00"},
     "",
     0,
     "PciRoot(0x0)/Pci(0x1F,0x2)\n",
     ""},
    {"xxd dump", {"print", "-"}, XxdDump, 0, DumpedText, ""},
    {"hexdump -C dump", {"print", "-"}, HexdumpDump, 0, DumpedText, ""},
    {"hexdump -C dump with a repeated line",
     {"print", "-"},
     RepeatedDump,
     0,
     "VenHw(" G_UPPER ",00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000)\n",
     ""},
    {"xxd dump with a line missing",
     {"print", "-"},
     "00000000: 0201 0c00 d041 030a 0000 0000 0101 0600  .....A..........\n"
     "00000020: 0100 0000 0008 0000 0000 0000 0000 1000  ................\n",
     1,
     "",
     "devpath: hex input: line 2: the offset 0x20 does not follow the 16 bytes before it: the dump is not whole\n"},
    {"hexdump -C dump whose repeated line would run to gigabytes",
     {"print", "-"},
     "00000000  01 04 54 00 8e 6c bb c6  5f 1a 63 4e 9f 5a 8e 1c  |..T..l.._.cN.Z..|\n"
     "*\n"
     "c0000000  00 00 00 00 7f ff 04 00                           |........|\n",
     1,
     "",
     "devpath: hex input: line 3: the offset 0xC0000000 after '*' repeats the line past 16 MiB\n"},
    {"efibootmgr pre-UEFI dialect",
     {"parse", "ACPI(a0341d0,0)PCI(1f,2)IDE(0,0)"},
     "",
     1,
     "",
     "devpath: offset 0: this is efibootmgr's pre-UEFI dialect (nodes such as ACPI(a0341d0,0)PCI(1f,2) written back "
     "to back, without '/'), which does not name every field and cannot be read back; give the variable's bytes "
     "instead (devpath boot, devpath var, or devpath print with their hex)\n"},
    {"firmware's lenient reading",
     {"parse", "--lenient", "Pci(0x1FF,2)/MAC(00:11,0x1)"},
     "",
     0,
     "01010600 02FF"
     "030B2500"
     "0000000000000000000000000000000000000000000000000000000000000000"
     "01"
     "7FFF0400\n",
     ""},
};

// Hex in the table is grouped for reading; the tool writes none of the blanks.
std::string WithoutBlanks(std::string Text) {
  // std::remove moves the kept characters forward and returns the new end; erase then cuts the
  // leftover tail. Just ' ' is dropped, so the final newline is still compared. "0101060002 1F"
  // becomes "01010600021F".
  Text.erase(std::remove(Text.begin(), Text.end(), ' '), Text.end());
  return Text;
}

// Needs no set-up, since a row carries all that its run takes.
class Dialects : public ::testing::TestWithParam<Dialect> {};

// Uses EXPECT checks throughout, so a wrong exit status still lets the output and the error text
// be shown, which usually tell why.
TEST_P(Dialects, AreReadAsWritten) {
  const Dialect& Case = GetParam();
  // Has to come before the checks, which all read this one result; the tool is run once for a row.
  ToolResult Result = RunTool(Case.Args, Case.Input);
  EXPECT_EQ(Result.Exit, Case.Exit);
  // In this table parse writes bytes as hex, while canon and print write path text. Blanks may be
  // dropped for hex alone, because in text a blank is part of what is checked.
  bool HexOut = Case.Args[0] == "parse";
  // Just the expected side is stripped. If the tool itself wrote a blank between bytes, the
  // comparison would fail.
  EXPECT_EQ(Result.Out, HexOut ? WithoutBlanks(Case.Out) : Case.Out);
  // Compared for successful runs too, so a missing note or an unexpected one fails the row.
  EXPECT_EQ(Result.Err, Case.Err);
}

// No name generator is given, so GoogleTest numbers the tests by their place in the table. A row
// put in the middle renumbers those after it, which matters to a filter that picks a test by
// number.
INSTANTIATE_TEST_SUITE_P(Every, Dialects, ::testing::ValuesIn(DialectCases));

}  // namespace
