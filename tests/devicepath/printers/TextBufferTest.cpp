// The text buffer: measured growth, kept text, and what a failed growth leaves behind.
#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "tests/devicepath/printers/PrintTestSupport.h"

namespace {

using printtest::MakeNode;
using printtest::PrintBytes;

class TextBufferTest : public PoolTest {
 protected:
  void TearDown() override {
    PoolFree(Buffer.Text);
    PoolTest::TearDown();
  }
  std::string Text() const { return Buffer.Text == nullptr ? "(null)" : Narrow(Buffer.Text); }
  TextBuffer Buffer = {nullptr, 0, 0};
};

TEST_F(TextBufferTest, GrowsToTwiceCountPlusFourTimesTheNewTextPlusFour) {
  EXPECT_EQ(AppendFormatted(&Buffer, u"PcCard(0x%x)", 5u), Buffer.Text);
  EXPECT_EQ(Buffer.Count, 11u);
  EXPECT_EQ(Buffer.Capacity, 48u);
  EXPECT_EQ(Text(), "PcCard(0x5)");

  // 2 x 22 + 2 = 46 bytes fit in 48: no new block.
  const CHAR16* Before = Buffer.Text;
  uint64_t Allocations = HostPoolAllocations();
  AppendFormatted(&Buffer, u"PcCard(0x%x)", 6u);
  EXPECT_EQ(Buffer.Text, Before);
  EXPECT_EQ(HostPoolAllocations(), Allocations);
  EXPECT_EQ(Buffer.Count, 22u);
  EXPECT_EQ(Buffer.Capacity, 48u);

  // 68 bytes do not: 2 x 22 + 4 x 11 + 4 = 92, the old text kept and the old block released.
  uint64_t Live = HostPoolLiveBlocks();
  AppendFormatted(&Buffer, u"PcCard(0x%x)", 7u);
  EXPECT_EQ(Buffer.Capacity, 92u);
  EXPECT_EQ(Buffer.Count, 33u);
  EXPECT_EQ(HostPoolLiveBlocks(), Live);
  EXPECT_EQ(Text(), "PcCard(0x5)PcCard(0x6)PcCard(0x7)");
}

TEST_F(TextBufferTest, RoomIsWhatAnAppendAddsWithoutGrowing) {
  EXPECT_EQ(TextRoom(&Buffer), 0u) << "no block yet";
  AppendFormatted(&Buffer, u"PcCard(0x%x)", 5u);
  // (48 - 2 x 11 - 2) / 2 characters.
  ASSERT_EQ(TextRoom(&Buffer), 12u);
  uint64_t Allocations = HostPoolAllocations();
  AppendFormatted(&Buffer, u"%s", u"abcdefghijkl");
  EXPECT_EQ(HostPoolAllocations(), Allocations);
  EXPECT_EQ(Buffer.Capacity, 48u);
  EXPECT_EQ(TextRoom(&Buffer), 0u);
  AppendFormatted(&Buffer, u"%s", u"m");
  EXPECT_EQ(HostPoolAllocations(), Allocations + 1);
  EXPECT_EQ(Text(), "PcCard(0x5)abcdefghijklm");
  // 2 x 23 + 4 + 4 = 54 bytes: room for (54 - 48 - 2) / 2.
  EXPECT_EQ(TextRoom(&Buffer), 2u);
  TextBuffer Lost = {nullptr, 0, 48};
  EXPECT_EQ(TextRoom(&Lost), 0u);
}

TEST_F(TextBufferTest, EmptyAppendToEmptyBufferGivesEmptyText) {
  EXPECT_NE(AppendFormatted(&Buffer, u""), nullptr);
  EXPECT_EQ(Buffer.Count, 0u);
  EXPECT_EQ(Buffer.Capacity, 4u);
  EXPECT_EQ(Text(), "");
}

TEST_F(TextBufferTest, FailedFirstGrowthLeavesNullTextForGood) {
  HostPoolFailAt(1);
  EXPECT_EQ(AppendFormatted(&Buffer, u"Pci(0x%x,0x%x)", 1u, 2u), nullptr);
  EXPECT_EQ(Buffer.Text, nullptr);
  HostPoolFailAt(0);
  // Pool is back, but the lost first part must not reappear as a shorter text.
  uint64_t Allocations = HostPoolAllocations();
  EXPECT_EQ(AppendFormatted(&Buffer, u"x"), nullptr);
  EXPECT_EQ(Buffer.Text, nullptr);
  EXPECT_EQ(HostPoolAllocations(), Allocations);
}

TEST_F(TextBufferTest, FailedLaterGrowthReleasesTheTextAndStaysLost) {
  uint64_t Live = HostPoolLiveBlocks();
  AppendFormatted(&Buffer, u"PcCard(0x%x)", 5u);
  HostPoolFailAt(1);
  EXPECT_EQ(AppendFormatted(&Buffer, u"%s", u"a text too long for the room that is left"), nullptr);
  EXPECT_EQ(Buffer.Text, nullptr);
  EXPECT_EQ(HostPoolLiveBlocks(), Live) << "the old block must be released, not leaked";
  HostPoolFailAt(0);
  // Even an append that would have fitted the old block writes nothing.
  EXPECT_EQ(AppendFormatted(&Buffer, u""), nullptr);
  EXPECT_EQ(AppendFormatted(&Buffer, u"y"), nullptr);
  EXPECT_EQ(Buffer.Text, nullptr);
}

// Every growth of a run of appends failing in turn: the text is whole, or null from
// the failure on, and nothing leaks.
TEST_F(TextBufferTest, EachGrowthFailingLosesTheTextFromThenOn) {
  const std::string Expected = "Pci(0x1F,0x2)ab,VenHw(" + std::string(200, 'z') + ")xyz";
  const std::u16string Long(200, u'z');
  SweepAllocationFailures([&] {
    TextBuffer B = {nullptr, 0, 0};
    bool Lost = false;
    auto Check = [&](CHAR16* Result) {
      EXPECT_EQ(Result, B.Text);
      if (Lost) {
        EXPECT_EQ(Result, nullptr) << "a lost text came back";
      }
      Lost = Result == nullptr;
    };
    Check(AppendFormatted(&B, u"Pci(0x%x,0x%x)", 0x1Fu, 2u));
    Check(AppendFormatted(&B, u"a"));
    Check(AppendFormatted(&B, u"b"));
    Check(AppendFormatted(&B, u",VenHw(%s)", Long.c_str()));
    Check(AppendFormatted(&B, u"x"));
    Check(AppendFormatted(&B, u"yz"));
    if (HostPoolFailureHit()) {
      EXPECT_EQ(B.Text, nullptr);
    } else {
      ASSERT_NE(B.Text, nullptr);
      EXPECT_EQ(Narrow(B.Text), Expected);
      EXPECT_EQ(B.Count, Expected.size());
    }
    PoolFree(B.Text);
  });
}

// Appends whose text is just shorter than, as long as or longer than the room the
// buffer has, or the stack's room when the buffer has less: each must grow exactly
// when 2 x (Count + N) + 2 exceeds Capacity, to 2 x Count + 4 x N + 4, and keep the text.
TEST_F(TextBufferTest, AppendsAroundTheRoomGrowByTheRuleAlone) {
  const std::u16string Old = u"Old text,";
  for (uint64_t Room : {0, 1, 2, 3, 64, 127, 128, 129, 130, 131, 300}) {
    for (uint64_t Odd : {0, 1}) {
      for (int64_t Delta : {-3, -2, -1, 0, 1, 2}) {
        if ((int64_t)Room + Delta < 0) {
          continue;
        }
        const uint64_t N = Room + Delta;
        SCOPED_TRACE("room " + std::to_string(Room) + " odd " + std::to_string(Odd) + " text " + std::to_string(N));
        const uint64_t Capacity = 2 * Old.size() + 2 * Room + Odd;
        for (int Form = 0; Form < 3; Form++) {
          TextBuffer B = {(CHAR16*)PoolAlloc(Capacity), Old.size(), Capacity};
          ASSERT_NE(B.Text, nullptr);
          std::copy(Old.begin(), Old.end(), B.Text);
          // The text whole as an argument, as digits the engine stops inside, and as
          // characters of the format itself.
          const std::u16string Text(N, u'7');
          uint64_t Allocations = HostPoolAllocations();
          CHAR16* Result = Form == 0   ? AppendFormatted(&B, u"%s", Text.c_str())
                           : Form == 1 ? AppendFormatted(&B, u"%0*d", (uint64_t)N, 7)
                                       : AppendFormatted(&B, Text.c_str());
          if (Form == 1 && N == 0) {
            // A width of 0 is no width: the digit alone.
            EXPECT_EQ(B.Count, Old.size() + 1);
            PoolFree(B.Text);
            continue;
          }
          const bool Grows = 2 * (Old.size() + N) + 2 > Capacity;
          EXPECT_EQ(Result, B.Text);
          EXPECT_EQ(HostPoolAllocations() - Allocations, Grows ? 1u : 0u) << "form " << Form;
          EXPECT_EQ(B.Capacity, Grows ? 2 * Old.size() + 4 * N + 4 : Capacity) << "form " << Form;
          EXPECT_EQ(HostPoolBlockSize(B.Text), B.Capacity);
          EXPECT_EQ(B.Count, Old.size() + N);
          const std::u16string Expected = Form == 1 ? std::u16string(N - 1, u'0') + u"7" : Text;
          EXPECT_EQ(std::u16string(B.Text), Old + Expected) << "form " << Form;
          PoolFree(B.Text);
        }
      }
    }
  }
}

// Text a printer has built goes in without the engine, and grows the block as the
// same text through "%s" does.
TEST_F(TextBufferTest, BuiltTextGrowsAsTheSameTextFormatted) {
  for (uint64_t N : {0, 1, 11, 127, 128, 129, 1000}) {
    SCOPED_TRACE(N);
    const std::u16string Text(N, u'x');
    TextBuffer Formatted = {nullptr, 0, 0};
    TextBuffer Built = {nullptr, 0, 0};
    for (int Round = 0; Round < 4; Round++) {
      AppendFormatted(&Formatted, u"%s", Text.c_str());
      EXPECT_EQ(AppendText(&Built, Text.c_str(), N), Built.Text);
      EXPECT_EQ(Built.Count, Formatted.Count);
      EXPECT_EQ(Built.Capacity, Formatted.Capacity);
      EXPECT_EQ(HostPoolBlockSize(Built.Text), HostPoolBlockSize(Formatted.Text));
      EXPECT_EQ(std::u16string(Built.Text), std::u16string(Formatted.Text));
    }
    PoolFree(Formatted.Text);
    PoolFree(Built.Text);
  }
}

TEST_F(TextBufferTest, BuiltTextIntoALostBufferAllocatesNothing) {
  HostPoolFailAt(1);
  EXPECT_EQ(AppendText(&Buffer, u"abc", 3), nullptr);
  HostPoolFailAt(0);
  uint64_t Allocations = HostPoolAllocations();
  EXPECT_EQ(AppendText(&Buffer, u"d", 1), nullptr);
  EXPECT_EQ(ReserveText(&Buffer, 1), nullptr);
  EXPECT_EQ(Buffer.Text, nullptr);
  EXPECT_EQ(HostPoolAllocations(), Allocations);
}

TEST_F(TextBufferTest, SizesThatWouldOverflowCountAsFailedGrowth) {
  for (uint64_t Count : {~(uint64_t)0 / 2, (uint64_t)1 << 63, ~(uint64_t)0 - 1}) {
    SCOPED_TRACE(Count);
    TextBuffer B = {(CHAR16*)PoolAlloc(8), Count, 8};
    ASSERT_NE(B.Text, nullptr);
    uint64_t Live = HostPoolLiveBlocks();
    EXPECT_EQ(AppendFormatted(&B, u"ab"), nullptr);
    EXPECT_EQ(B.Text, nullptr);
    EXPECT_EQ(HostPoolLiveBlocks(), Live - 1) << "the block is released";
    EXPECT_EQ(AppendFormatted(&B, u"c"), nullptr);
  }
}

// A buffer the owner reserved beyond the engine's one-million-character size limit
// still receives its text.
TEST_F(TextBufferTest, LargeReserveStillReceivesText) {
  const uint64_t Bytes = 2 * 1000001 + 64;
  Buffer.Text = (CHAR16*)PoolAlloc(Bytes);
  ASSERT_NE(Buffer.Text, nullptr);
  Buffer.Capacity = Bytes;
  AppendFormatted(&Buffer, u"Ctrl(0x%x)", 3u);
  EXPECT_EQ(Buffer.Count, 9u);
  EXPECT_EQ(Text(), "Ctrl(0x3)");
}

// The generic form: the type's keyword, or Path with the type, the decimal subtype,
// then every data byte as two hex digits.
TEST_F(TextBufferTest, GenericNodeForms) {
  struct Case {
    std::vector<uint8_t> Node;
    std::string Expected;
  } Cases[] = {
      {MakeNode(1, 2, ""), "HardwarePath(2)"},
      {MakeNode(1, 1, "1F"), "HardwarePath(1,1F)"},
      {MakeNode(2, 1, "D0 41 03 0A"), "AcpiPath(1,D041030A)"},
      {MakeNode(3, 200, "00 ab"), "Msg(200,00AB)"},
      {MakeNode(4, 9, "ff"), "MediaPath(9,FF)"},
      {MakeNode(5, 1, "01 02 03"), "BbsPath(1,010203)"},
      {MakeNode(6, 1, "AA BB"), "Path(6,1,AABB)"},
      {MakeNode(0x7F, 0xFF, ""), "Path(127,255)"},
      // Length below the header: the header is all there is to print.
      {HexBytes("01 05 02 00"), "HardwarePath(5)"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(
        PrintBytes([](TextBuffer* B, const EFI_DEVICE_PATH_PROTOCOL* N, uint8_t, uint8_t) { PrintGenericNode(B, N); },
                   C.Node),
        C.Expected);
  }
}

TEST_F(TextBufferTest, GenericNodeWithLongDataMatchesOneAppendPerByte) {
  std::vector<uint8_t> Payload(1500);
  std::string Hex;
  char Digits[3];
  for (size_t I = 0; I < Payload.size(); I++) {
    Payload[I] = (uint8_t)(I * 37 + 11);
    std::snprintf(Digits, sizeof(Digits), "%02X", Payload[I]);
    Hex += Digits;
  }
  NodePrinter Generic = [](TextBuffer* B, const EFI_DEVICE_PATH_PROTOCOL* N, uint8_t, uint8_t) {
    PrintGenericNode(B, N);
  };
  std::vector<uint8_t> Node = MakeNode(3, 99, Payload);
  EXPECT_EQ(PrintBytes(Generic, Node), "Msg(99," + Hex + ")");
  printtest::ExpectEachGrowthFailureLosesText(Generic, Node, 0, 0, "Msg(99," + Hex + ")");
}

}  // namespace
