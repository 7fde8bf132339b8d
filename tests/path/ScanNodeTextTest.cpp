// ScanNodeText, the one parenthesis scanner of the node text, the element walk and
// the tool: where it stops, the parentheses it finds and the fault it names first.
#include <string>

#include "path/DevicePath.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr uint64_t Whole = ~(uint64_t)0;  // the text's own length

struct ScanCase {
  const char* Name;
  std::u16string Text;
  uint64_t Length;  // Whole, or characters to scan
  uint8_t StopAtSeparator;
  EFI_STATUS Status;
  PathFault Fault;
  uint64_t Offset;  // of the fault
  uint64_t End, Open, Close;
};

const ScanCase ScanCases[] = {
    {"Keyword", u"Pci(0x1,0x2)", Whole, 0, EFI_SUCCESS, PathFaultNone, 0, 12, 3, 11},
    {"Nested", u"Uri(a(b)c)", Whole, 0, EFI_SUCCESS, PathFaultNone, 0, 10, 3, 9},
    {"BareName", u"\\EFI\\x.efi", Whole, 0, EFI_SUCCESS, PathFaultNone, 0, 10, 10, 10},
    {"Empty", u"", Whole, 0, EFI_SUCCESS, PathFaultNone, 0, 0, 0, 0},
    {"EmptyParameters", u"()", Whole, 0, EFI_SUCCESS, PathFaultNone, 0, 2, 0, 1},
    {"CloseWithoutOpen", u"a)b", Whole, 0, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 1, 0, 0, 0},
    {"OpenNeverClosed", u"a(b(c)", Whole, 0, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 1, 0, 0, 0},
    {"TextAfterClose", u"a(b)c", Whole, 0, EFI_INVALID_PARAMETER, PathFaultTextAfterNode, 4, 0, 0, 0},
    {"SecondGroup", u"a(b)(c)", Whole, 0, EFI_INVALID_PARAMETER, PathFaultTextAfterNode, 4, 0, 0, 0},
    // A stray ')' is named before the text it ends.
    {"StrayCloseAfterClose", u"a(b))", Whole, 0, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 4, 0, 0, 0},
    // Without StopAtSeparator separators and NULs are characters like any other.
    {"SeparatorsInside", u"a/b,c(d)", Whole, 0, EFI_SUCCESS, PathFaultNone, 0, 8, 5, 7},
    {"NulInside", std::u16string(u"a\0b(c)", 6), Whole, 0, EFI_SUCCESS, PathFaultNone, 0, 6, 3, 5},
    {"LengthCutsTheText", u"Pci(0x1,0x2)", 5, 0, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 3, 0, 0, 0},
    {"LengthBeforeTheParenthesis", u"Pci(0x1,0x2)", 3, 0, EFI_SUCCESS, PathFaultNone, 0, 3, 3, 3},
    // With StopAtSeparator the node ends at a NUL or at '/' or ',' outside parentheses.
    {"StopsAtSlash", u"Pci(0x1,0x2)/Usb(1,2)", Whole, 1, EFI_SUCCESS, PathFaultNone, 0, 12, 3, 11},
    {"StopsAtComma", u"abc,Pci(0x1)", Whole, 1, EFI_SUCCESS, PathFaultNone, 0, 3, 3, 3},
    {"SeparatorsInParentheses", u"Uri(a/b,c)/x", Whole, 1, EFI_SUCCESS, PathFaultNone, 0, 10, 3, 9},
    {"StopsAtNul", std::u16string(u"a(b)\0c", 6), Whole, 1, EFI_SUCCESS, PathFaultNone, 0, 4, 1, 3},
    {"NulInsideParentheses", std::u16string(u"a(b\0c)", 6), Whole, 1, EFI_INVALID_PARAMETER,
     PathFaultUnbalancedParenthesis, 1, 0, 0, 0},
    {"TextAfterCloseBeforeSlash", u"a(b)c/d", Whole, 1, EFI_INVALID_PARAMETER, PathFaultTextAfterNode, 4, 0, 0, 0},
    {"StrayCloseBeforeComma", u"a)b,c", Whole, 1, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 1, 0, 0, 0},
    {"CommaAfterClose", u"a(b),c", Whole, 1, EFI_SUCCESS, PathFaultNone, 0, 4, 1, 3},
    {"StrayCloseAfterCloseStopping", u"a(b))/c", Whole, 1, EFI_INVALID_PARAMETER, PathFaultUnbalancedParenthesis, 4, 0,
     0, 0},
    {"CloseAtTheGivenLength", u"a(b)c", 4, 0, EFI_SUCCESS, PathFaultNone, 0, 4, 1, 3},
};

// Names a case; the default printer would dump the struct's bytes, padding included,
// which valgrind rightly reports as uninitialised.
void PrintTo(const ScanCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, StopsAndFaultsWhereExpected) {
  const ScanCase& Case = GetParam();
  uint64_t Length = Case.Length == Whole ? Case.Text.size() : Case.Length;
  if (Case.StopAtSeparator != 0 && Case.Length == Whole) {
    Length = Whole;
  }
  // Sentinels show what a failed scan leaves alone.
  NodeTextShape Shape = {111, 222, 333};
  PathReport Report = {EFI_ABORTED, PathFaultNodeRefused, 444};
  EXPECT_EQ(ScanNodeText(Case.Text.c_str(), Length, Case.StopAtSeparator, &Shape, &Report), Case.Status);
  EXPECT_EQ(Report.Status, Case.Status);
  EXPECT_EQ(Report.Fault, Case.Fault);
  EXPECT_EQ(Report.Offset, Case.Offset);
  if (Case.Status == EFI_SUCCESS) {
    EXPECT_EQ(Shape.End, Case.End);
    EXPECT_EQ(Shape.Open, Case.Open);
    EXPECT_EQ(Shape.Close, Case.Close);
  } else {
    EXPECT_EQ(Shape.End, 111u);
    EXPECT_EQ(Shape.Open, 222u);
    EXPECT_EQ(Shape.Close, 333u);
  }
  // The report is optional.
  EXPECT_EQ(ScanNodeText(Case.Text.c_str(), Length, Case.StopAtSeparator, &Shape, nullptr), Case.Status);
}

INSTANTIATE_TEST_SUITE_P(NodeText, Scan, ::testing::ValuesIn(ScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& Info) { return Info.param.Name; });

TEST(ScanNodeText, RefusesMissingArguments) {
  NodeTextShape Shape;
  PathReport Report = {};
  EXPECT_EQ(ScanNodeText(nullptr, 0, 0, &Shape, &Report), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Report.Fault, PathFaultNone);
  EXPECT_EQ(ScanNodeText(u"a", 1, 0, nullptr, &Report), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Report.Status, EFI_INVALID_PARAMETER);
}

}  // namespace
