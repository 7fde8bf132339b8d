// The reader's shortcut for canonical texts gives what the strict reading gives: the
// same bytes where it takes a text, and it leaves to the strict reading every text it
// could read otherwise (efibootmgr's spelling, entry lines, texts not canonical).
#include <fstream>
#include <string>

#include "devicepath/core/Pool.h"
#include "tests/support/TestSupport.h"
#include "tools/reader/PathText.h"
#include "tools/reader/ToolText.h"

namespace {

CanonicalReading Canonically(const std::u16string& Text, std::vector<uint8_t>* Bytes) {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  CanonicalReading Read = ReadCanonicalPath(Text.c_str(), Text.size(), &Path, &Size);
  if (Path != nullptr) {
    Bytes->assign((const uint8_t*)Path, (const uint8_t*)Path + Size);
    PoolFree(Path);
  }
  return Read;
}

TEST_F(PoolTest, CanonicalTextsReadAsStrictlyAndOthersAreLeft) {
  const struct {
    const char16_t* Text;
    bool Taken;
  } Cases[] = {
      {u"PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)", true},
      {u"PciRoot(0x0)/Pci(0x1F,0x2),Pci(0x1,0x0)", true},
      {u"\\EFI\\BOOT\\BOOTX64.EFI", true},
      {u"pciroot(0x0)", false},                 // not a keyword
      {u"PciRoot(0)", false},                   // not the canonical spelling
      {u"PciRoot(0x0)/Pci(0x1F, 0x2)", false},  // a blank the strict reading notes
      {u"HD(1,GPT,c6bb6c8e-1a5f-4e63-9f5a-8e1c2a1b7d10,0x800,0x100)", false},
      {u"File(\\EFI\\x.efi)", false},  // efibootmgr's spelling
      {u"PciRoot(0x0)/FvVol(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)", false},
      {u"\\File(x)", false},                      // a file name the strict reading takes as efibootmgr's
      {u"Boot0001* Linux\tPciRoot(0x0)", false},  // an entry line
      {u"Uri(\t)", false},                        // a blank the strict reading trims
      {u"\\EFI\\My Boot\\x.efi", false},          // any blank is left to it
      {u"Pci(0x1,0x2),", false},                  // instances without a node
      {u",Pci(0x1,0x2)", false},
      {u"Pci(0x1,0x2),,Pci(0x1,0x2)", false},
      {u"", true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Utf16ToUtf8(Case.Text));
    std::vector<uint8_t> Bytes;
    CanonicalReading Read = Canonically(Case.Text, &Bytes);
    EXPECT_EQ(Read == CanonicalReading::Taken, Case.Taken);
    if (Read == CanonicalReading::Taken) {
      TextReading Strict = ReadPathText(Case.Text, TextOptions());
      ASSERT_TRUE(Strict.Ok) << Strict.Error;
      EXPECT_FALSE(Strict.Efibootmgr);
      EXPECT_EQ(BytesToHex(Strict.Bytes.data(), Strict.Bytes.size()), BytesToHex(Bytes.data(), Bytes.size()));
    }
  }
}

// Every path of the boot-entry corpus, printed canonically: taken unless it holds a
// blank, and as strictly read.
TEST_F(PoolTest, TheBootCorpusCanonicalTextsReadAsStrictly) {
  std::ifstream Corpus(std::string(PROJECT_SOURCE_DIR) + "/bench/boot-paths.txt");
  std::string Line;
  int Paths = 0;
  while (std::getline(Corpus, Line)) {
    if (Line.empty() || Line[0] == '#') {
      continue;
    }
    SCOPED_TRACE(Line);
    std::u16string Text;
    size_t Bad = 0;
    ASSERT_TRUE(Utf8ToUtf16(Line, &Text, &Bad));
    TextReading Strict = ReadPathText(Text, TextOptions());
    ASSERT_TRUE(Strict.Ok) << Strict.Error;
    std::vector<uint8_t> Bytes;
    bool Blank = Text.find_first_of(u" \t") != std::u16string::npos;
    EXPECT_EQ(Canonically(Text, &Bytes), Blank ? CanonicalReading::NotCanonical : CanonicalReading::Taken);
    if (!Blank) {
      EXPECT_EQ(Bytes, Strict.Bytes);
    }
    Paths++;
  }
  EXPECT_GT(Paths, 20);
}

TEST(CanonicalReadingAllocation, ARefusedAllocationSaysSo) {
  HostInstallBootServices();
  const std::u16string Text = u"PciRoot(0x0)/Pci(0x1F,0x2)/\\EFI\\BOOT\\BOOTX64.EFI";
  SweepAllocationFailures([&] {
    std::vector<uint8_t> Bytes;
    CanonicalReading Read = Canonically(Text, &Bytes);
    EXPECT_EQ(Read, HostPoolFailureHit() ? CanonicalReading::OutOfMemory : CanonicalReading::Taken);
  });
}

}  // namespace
