// Building a keyword's node from its recipe into a caller's block gives the bytes and
// the cut text its parser gives, and only keywords whose recipe alone builds their
// node have a recipe.
#include <string>
#include <vector>

#include "devicepath/parsers/RowParsers.h"
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

// Parameters that every reader takes a meaning from, or reads as nothing.
const char16_t* const Parameters[] = {
    u"",
    u"1,2,3,4,5,6,7,8,9",
    u"0x1F,0xFFFFFFFFFFFFFFFF,,7,XonXoff",
    u"Primary,Slave,0x10",
    u"MBR,0x12345678,0x800,0x1000",
    u"GPT,12345678-9ABC-DEF0-1122-334455667788,1,2",
    u"192.168.0.1,TCP,Static,10.0.0.1,10.0.0.254,255.255.255.0",
    u"::1,UDP,StatelessAutoConfigure,fe80::1,64,fe80::fe",
    u"12345678-9ABC-DEF0-1122-334455667788,1,2,3,4",
    u"SAS,External,Expanded,3",
    u"115200,8,N,1",
    u"01-02-03-04-05-06-07-08",
    u"PNP0A03,0x5",
    u"001122334455,1",
};

TEST_F(PoolTest, BuildFixedNodeGivesTheParsersBytesAndCuts) {
  int WithRecipe = 0;
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    const uint8_t* Recipe = FindNodeRecipe(Row);
    if (Recipe == nullptr) {
      continue;
    }
    WithRecipe++;
    for (const char16_t* Given : Parameters) {
      SCOPED_TRACE(Narrow(Row->Keyword) + "(" + Narrow(Given) + ")");
      ExactText Parsed(Given);
      std::string Expected = TakeNodeHex(Row->Parser(Parsed.get()));
      ExactText Built(Given);
      std::vector<uint8_t> Out(Recipe[2], 0xA5);
      BuildFixedNode(Built.get(), Recipe, Out.data());
      EXPECT_EQ(HexText(Out.data(), Out.size()), Expected);
      EXPECT_EQ(Built.Units(), Parsed.Units()) << "the text is cut as the parser cuts it";
    }
  }
  EXPECT_GT(WithRecipe, 30);
}

TEST_F(PoolTest, FindNodeRecipeGivesARecipeOnlyWhereTheRecipeAloneBuilds) {
  const struct {
    const char16_t* Keyword;
    bool HasRecipe;
  } Cases[] = {
      {u"Pci", true},      {u"Sata", true},       {u"HD", true},      {u"IPv4", true},         {u"RamDisk", true},
      {u"PciRoot", false}, {u"VenPcAnsi", false}, {u"SAS", false},    {u"VirtualDisk", false}, {u"UsbHID", false},
      {u"Path", false},    {u"VenHw", false},     {u"AcpiEx", false}, {u"iSCSI", false},       {u"MediaPath", false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Narrow(Case.Keyword));
    std::u16string Keyword = Case.Keyword;
    const NodeParserRow* Row = FindNodeParser(Keyword.data(), Keyword.size());
    ASSERT_NE(Row, nullptr);
    const uint8_t* Recipe = FindNodeRecipe(Row);
    EXPECT_EQ(Recipe != nullptr, Case.HasRecipe);
    if (Recipe != nullptr) {
      ExactText Empty(u"");
      EFI_DEVICE_PATH_PROTOCOL* Node = Row->Parser(Empty.get());
      ASSERT_NE(Node, nullptr);
      EXPECT_EQ(Node->Type, Recipe[0]);
      EXPECT_EQ(Node->SubType, Recipe[1]);
      EXPECT_EQ(NodeLength(Node), Recipe[2]);
      PoolFree(Node);
    }
  }
}

}  // namespace
