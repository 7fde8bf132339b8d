// The forms of the lossy table (tests/support/LossyForms.h) that one node shows on
// its own: its printer gives one keyword form, and that keyword's parser reads it
// back as other bytes or refuses it.
#pragma once

#include <string>
#include <vector>

#include "tests/devicepath/parsers/KeywordParse.h"
#include "tests/devicepath/printers/PrintTestSupport.h"
#include "tests/support/LossyForms.h"

namespace onenode {

// The hardware, ACPI and vendor kinds; the other round-trip test takes the rest.
inline bool HardwareAcpiOrVendor(const std::vector<uint8_t>& Node) {
  return Node[0] == 1 || Node[0] == 2 || (Node[0] == 3 && Node[1] == 10) || (Node[0] == 4 && Node[1] == 3);
}

// A keyword, "(", parameters whose parentheses pair, and ")": the path parser would
// hand the keyword's parser the same parameters. A text that breaks the path parser
// is the whole-path round trip's case.
inline bool IsOneKeywordForm(const std::string& Text) {
  size_t Open = Text.find('(');
  if (Open == std::string::npos || Text.back() != ')' || ParserOf(Widen(Text.substr(0, Open))) == nullptr) {
    return false;
  }
  int Depth = 0;
  for (size_t I = Open; I < Text.size(); I++) {
    Depth += Text[I] == '(' ? 1 : Text[I] == ')' ? -1 : 0;
    if (Depth == 0 && I + 1 < Text.size()) {
      return false;
    }
  }
  return Depth == 0;
}

inline bool ReadsBackAsOneNode(const LossyForm& Form) {
  if (Form.ReadBack == nullptr) {
    return true;
  }
  std::vector<uint8_t> Bytes = HexBytes(Form.ReadBack);
  return Bytes.size() >= 4 && Bytes.size() == (size_t)(Bytes[2] | Bytes[3] << 8);
}

// The forms of one family of kinds that one node shows on its own.
inline std::vector<LossyForm> OneNodeForms(bool HardwareAcpiOrVendorKinds) {
  std::vector<LossyForm> Forms;
  for (size_t I = 0; I < LossyFormCount; I++) {
    const LossyForm& Form = LossyForms[I];
    if (HardwareAcpiOrVendor(HexBytes(Form.Node)) == HardwareAcpiOrVendorKinds && IsOneKeywordForm(Form.Printed) &&
        ReadsBackAsOneNode(Form)) {
      Forms.push_back(Form);
    }
  }
  return Forms;
}

// The node through its row of the printer table prints as the form says, and the
// text through the keyword's parser gives what the form says, which is not the node.
inline void CheckOneNodeForm(const LossyForm& Form) {
  std::vector<uint8_t> Node = HexBytes(Form.Node);
  const NodePrinterRow* Row = FindNodePrinter(Node[0], Node[1]);
  ASSERT_NE(Row, nullptr) << "no printer for " << HexText(Node.data(), 2);
  EXPECT_EQ(printtest::PrintBytes(Row->Printer, Node, Form.DisplayOnly, 1), Form.Printed);
  std::string Text = Form.Printed;
  size_t Open = Text.find('(');
  std::string Back = ParseKeyword(Widen(Text.substr(0, Open)), Widen(Text.substr(Open + 1, Text.size() - Open - 2)));
  EXPECT_EQ(Back, ExpectedHex(Form.ReadBack));
  EXPECT_NE(Back, HexText(Node.data(), Node.size())) << "not lossy after all";
}

inline std::string FormName(const ::testing::TestParamInfo<LossyForm>& Info) { return Info.param.Name; }

}  // namespace onenode
