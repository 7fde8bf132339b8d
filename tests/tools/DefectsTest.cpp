// The defects found when the tool was tried as a new user would, one row each: the
// command, its input and what it must give now.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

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

enum class Sink { File, Full, Closed };

struct DefectCase {
  const char* Defect;
  std::vector<std::string> Args;
  std::string Input;
  Sink Output;
  int Exit;
  std::string Out;  // exactly, when Output is File
  std::string Err;  // exactly
};

void PrintTo(const DefectCase& Case, std::ostream* Out) { *Out << Case.Defect; }

const std::string NoSpace = "devpath: cannot write the output: No space left on device\n";
const std::string Closed = "devpath: cannot write the output: Bad file descriptor\n";

const DefectCase DefectCases[] = {
    // 1: failed writes were reported as success.
    {"1 print to a full disk", {"print", "-"}, ManyNodesHex, Sink::Full, 1, "", NoSpace},
    {"1 short print to a full disk", {"print", "01010600021F7FFF0400"}, "", Sink::Full, 1, "", NoSpace},
    {"1 parse to a full disk", {"parse", "-"}, ManyNodesText, Sink::Full, 1, "", NoSpace},
    {"1 parse --raw to a full disk", {"parse", "--raw", "-"}, ManyNodesText, Sink::Full, 1, "", NoSpace},
    {"1 canon to a full disk", {"canon", "-"}, ManyNodesText, Sink::Full, 1, "", NoSpace},
    {"1 explain to a full disk", {"explain", "-"}, ManyNodesHex, Sink::Full, 1, "", NoSpace},
    {"1 help to a full disk", {"--help"}, "", Sink::Full, 1, "", NoSpace},
    {"1 print to a closed output", {"print", "01010600021F7FFF0400"}, "", Sink::Closed, 1, "", Closed},
    {"1 parse to a closed output", {"parse", "Pci(0x1F,0x2)"}, "", Sink::Closed, 1, "", Closed},
    // 7: --raw-input - did not read standard input.
    {"7 --raw-input - reads standard input",
     {"print", "--raw-input", "-"},
     std::string("\x01\x01\x06\x00\x02\x1F\x7F\xFF\x04\x00", 10),
     Sink::File,
     0,
     "Pci(0x1F,0x2)\n",
     ""},
};

class Defects : public ::testing::TestWithParam<DefectCase> {};

TEST_P(Defects, GiveTheExpectedResult) {
  const DefectCase& Case = GetParam();
  ToolResult Result = Case.Output == Sink::File   ? RunTool(Case.Args, Case.Input)
                      : Case.Output == Sink::Full ? RunToolWithOutput(Case.Args, Case.Input, "/dev/full")
                                                  : RunToolWithOutput(Case.Args, Case.Input, "");
  EXPECT_EQ(Result.Exit, Case.Exit);
  EXPECT_EQ(Result.Out, Case.Out);
  EXPECT_EQ(Result.Err, Case.Err);
}

// "Defect3_BlanksAfterCommas_12": the row's words, as a test name.
std::string CaseName(const ::testing::TestParamInfo<DefectCase>& Info) {
  std::string Name = "Defect";
  bool WordStart = false;
  bool First = true;
  for (const char* C = Info.param.Defect; *C != 0; C++) {
    if (!std::isalnum((unsigned char)*C)) {
      Name += First ? "_" : "";
      First = false;
      WordStart = true;
      continue;
    }
    Name += WordStart ? (char)std::toupper((unsigned char)*C) : *C;
    WordStart = false;
  }
  return Name + "_" + std::to_string(Info.index);
}

INSTANTIATE_TEST_SUITE_P(All, Defects, ::testing::ValuesIn(DefectCases), CaseName);

}  // namespace
