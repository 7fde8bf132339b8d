// FindVendorShortcut, the lookup that the path layer's length checks read: each row's
// keyword must be the keyword table's for that GUID, and its minimum length the one
// below which the printer gives up the shortcut form.
#include <string>

#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/Node.h"
#include "devicepath/parsers/Parsers.h"
#include "tests/devicepath/printers/PrintTestSupport.h"

namespace {

using printtest::Concat;
using printtest::GuidBytes;
using printtest::MakeNode;
using printtest::PrintBytes;

struct ShortcutCase {
  const char* Guid;
  const char16_t* Keyword;
  uint16_t MinLength;
};
void PrintTo(const ShortcutCase& Case, std::ostream* Out) { *Out << Narrow(Case.Keyword); }

const ShortcutCase ShortcutCases[] = {
    {"E0C14753-F9BE-11D2-9A0C-0090273FC14D", u"VenPcAnsi", 20},
    {"DFA66065-B419-11D3-9A2D-0090273FC14D", u"VenVt100", 20},
    {"7BAEC70B-57E0-4C76-8E87-2F9E28088343", u"VenVt100Plus", 20},
    {"AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88", u"VenUtf8", 20},
    {"37499A9D-542F-4C89-A026-35DA142094E4", u"UartFlowCtrl", 24},
    {"D487DDB4-008B-11D9-AFDC-001083FFCA4D", u"SAS", 44},
    {"EBA4E8D2-3858-41EC-A281-2647BA9660D0", u"DebugPort", 20},
};

NodeParser ParserOf(const std::u16string& Keyword) {
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    if (Keyword == Row->Keyword) {
      return Row->Parser;
    }
  }
  return nullptr;
}

class VendorShortcut : public PoolTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(VendorShortcut, RowMatchesKeywordTableAndPrinter) {
  const ShortcutCase& Case = GetParam();
  std::vector<uint8_t> Guid = GuidBytes(Case.Guid);
  const VendorShortcutRow* Row = FindVendorShortcut(Guid.data());
  ASSERT_NE(Row, nullptr);
  EXPECT_TRUE(GuidEquals(Row->Guid, Guid.data()));
  ASSERT_NE(Row->Keyword, nullptr);
  EXPECT_EQ(std::u16string(Row->Keyword), std::u16string(Case.Keyword));
  EXPECT_EQ(Row->MinLength, Case.MinLength);

  // The keyword's parser builds a messaging vendor node with this GUID.
  NodeParser Parser = ParserOf(Row->Keyword);
  ASSERT_NE(Parser, nullptr);
  Text16 Empty(u"");
  EFI_DEVICE_PATH_PROTOCOL* Built = Parser(Empty);
  ASSERT_NE(Built, nullptr);
  EXPECT_EQ(Built->Type, MessagingDevicePathType);
  EXPECT_EQ(Built->SubType, 10);
  EXPECT_TRUE(GuidEquals((const uint8_t*)Built + 4, Guid.data()));
  EXPECT_GE(NodeLength(Built), Row->MinLength);
  PoolFree(Built);

  // At MinLength the printer shows the keyword; one byte less, the generic vendor form.
  // A flow-control map of 0 has a word ("None"), so every row can print its form.
  std::vector<uint8_t> Fits = MakeNode(3, 10, Concat(Guid, std::vector<uint8_t>(Case.MinLength - 20, 0)));
  std::string Keyword = Narrow(Case.Keyword) + "(";
  EXPECT_EQ(PrintBytes(PrintVendor, Fits, 0, 1).rfind(Keyword, 0), 0u) << PrintBytes(PrintVendor, Fits, 0, 1);
  EXPECT_EQ(PrintBytes(PrintVendor, Fits, 0, 0).rfind("VenMsg(", 0), 0u);
  if (Case.MinLength > 20) {
    std::vector<uint8_t> Short = MakeNode(3, 10, Concat(Guid, std::vector<uint8_t>(Case.MinLength - 21, 0)));
    EXPECT_EQ(PrintBytes(PrintVendor, Short, 0, 1).rfind("VenMsg(", 0), 0u) << PrintBytes(PrintVendor, Short, 0, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, VendorShortcut, ::testing::ValuesIn(ShortcutCases),
                         [](const ::testing::TestParamInfo<ShortcutCase>& Info) { return Narrow(Info.param.Keyword); });

TEST(FindVendorShortcut, OtherGuidsHaveNone) {
  const char* Others[] = {
      "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B",  // any vendor's
      "E0C14753-F9BE-11D2-9A0C-0090273FC14E",  // PcAnsi's but for the last byte
      "00000000-0000-0000-0000-000000000000",
  };
  for (const char* Guid : Others) {
    SCOPED_TRACE(Guid);
    EXPECT_EQ(FindVendorShortcut(GuidBytes(Guid).data()), nullptr);
  }
}

}  // namespace
