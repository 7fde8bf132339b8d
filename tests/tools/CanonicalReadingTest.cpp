// The reader's shortcut for canonical texts gives what the strict reading gives: the
// same bytes where it takes a text, and it leaves to the strict reading every text it
// could read otherwise (efibootmgr's spelling, entry lines, texts not canonical).
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Pool.h"
#include "devicepath/printers/Printers.h"
#include "tests/support/CanonicalByPrinting.h"
#include "tests/support/TestSupport.h"
#include "tools/reader/CanonicalText.h"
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

// ---------------------------------------------------------------------------------
// The decision made node by node against the text is the one the path printed back
// whole and compared gives: taken or not, the same bytes, for every text.

std::vector<std::u16string> TextsOfFile(const std::string& Name) {
  std::ifstream File(std::string(PROJECT_SOURCE_DIR) + "/" + Name);
  std::vector<std::u16string> Texts;
  std::string Line;
  while (std::getline(File, Line)) {
    std::u16string Text;
    size_t Bad = 0;
    if (!Line.empty() && Line[0] != '#' && Utf8ToUtf16(Line, &Text, &Bad)) {
      Texts.push_back(Text);
    }
  }
  return Texts;
}

// Both decisions on the text; false, with the test failed, where they part.
bool DecisionsAgree(const std::u16string& Text) {
  EFI_DEVICE_PATH_PROTOCOL* Fast = nullptr;
  EFI_DEVICE_PATH_PROTOCOL* Printed = nullptr;
  uint64_t FastSize = 0;
  uint64_t PrintedSize = 0;
  CanonicalReading One = ReadCanonicalPath(Text.c_str(), Text.size(), &Fast, &FastSize);
  CanonicalReading Other = ReadCanonicalPathByPrinting(Text.c_str(), Text.size(), &Printed, &PrintedSize);
  bool Agree = One == Other && (Fast == nullptr) == (Printed == nullptr) &&
               (Fast == nullptr || (FastSize == PrintedSize && std::memcmp(Fast, Printed, FastSize) == 0));
  PoolFree(Fast);
  PoolFree(Printed);
  EXPECT_TRUE(Agree) << "the text " << Narrow(Text.substr(0, 200)) << " (" << Text.size() << " units): " << (int)One
                     << " against " << (int)Other << " printed back";
  // The C API's one pass over the text's bytes: its units and its look alike, or
  // refused for a byte past ASCII or a NUL.
  bool Ascii = std::all_of(Text.begin(), Text.end(), [](char16_t C) { return C != 0 && C < 0x80; });
  std::string Bytes = Ascii ? std::string(Text.begin(), Text.end()) : Utf16ToUtf8(Text);
  std::vector<char16_t> Wide(Bytes.size() + 1, u'?');
  bool Left = false;
  bool Widened = WidenAscii(Bytes.data(), Bytes.size(), Wide.data(), &Left);
  EXPECT_EQ(Widened, Ascii);
  if (Widened) {
    EXPECT_EQ(std::u16string(Wide.data()), Text);
    EXPECT_EQ(Left, LooksLeftToStrictReading(Text.c_str(), Text.size()));
    Agree = Agree && std::u16string(Wide.data()) == Text && Left == LooksLeftToStrictReading(Text.c_str(), Text.size());
  }
  return Agree;
}

// A small generator of its own, so that every run makes the same texts.
struct Mix {
  uint64_t State;
  uint32_t Next() {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(State >> 33);
  }
  size_t Below(size_t N) { return N == 0 ? 0 : Next() % N; }
};

// The number, word or other parameter that starts at At: up to the next ',', '(' or ')'.
size_t ParameterEnd(const std::u16string& Text, size_t At) {
  size_t End = At;
  while (End < Text.size() && Text[End] != u',' && Text[End] != u')' && Text[End] != u'(') {
    End++;
  }
  return End;
}

// One change of the kinds that part a canonical text from one that is not: a letter's
// case, a leading zero, a number out of its field's range or spelt otherwise, a word for
// a number and a number for a word, a parameter more or less, a separator, a blank, a
// NUL, a character dropped or doubled.
std::u16string Mutated(const std::u16string& Text, Mix* Random) {
  static const char16_t* const Replacements[] = {
      u"0",
      u"1",
      u"0x0",
      u"0x1",
      u"00",
      u"0x00",
      u"0X1",
      u"0x10",
      u"256",
      u"0x100",
      u"65536",
      u"0x10000",
      u"4294967296",
      u"0x100000000",
      u"0xFFFFFFFFFFFFFFFF",
      u"0x10000000000000000",
      u"-1",
      u"a",
      u"F",
      u"ff",
      u"GPT",
      u"MBR",
      u"TCP",
      u"UDP",
      u"Static",
      u"DHCP",
      u"Primary",
      u"Secondary",
      u"Master",
      u"Slave",
      u"DEFAULT",
      u"N",
      u"E",
      u"1.5",
      u"Hardware",
      u"None",
      u"SAS",
      u"SATA",
      u"Internal",
      u"External",
      u"Direct",
      u"Expanded",
      u"HD",
      u"CDROM",
      u"",
      u"x",
      u"0x1F",
      u"0x1f",
  };
  std::u16string Out = Text;
  if (Out.empty()) {
    return u"Pci(0x0,0x0)";
  }
  size_t At = Random->Below(Out.size());
  switch (Random->Next() % 12) {
    case 0: {  // a letter's case
      for (size_t I = 0; I < Out.size(); I++, At = (At + 1) % Out.size()) {
        char16_t C = Out[At];
        if ((C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z')) {
          Out[At] = (char16_t)(C ^ 0x20);
          break;
        }
      }
      break;
    }
    case 1:
    case 2: {  // a parameter spelt otherwise
      size_t Open = Out.find_first_of(u"(,", At);
      if (Open == std::u16string::npos) {
        Open = Out.find_first_of(u"(,");
      }
      if (Open != std::u16string::npos) {
        size_t End = ParameterEnd(Out, Open + 1);
        Out.replace(Open + 1, End - Open - 1,
                    Replacements[Random->Below(sizeof(Replacements) / sizeof(*Replacements))]);
      }
      break;
    }
    case 3: {  // a leading zero
      size_t Hex = Out.find(u"0x", At);
      if (Hex != std::u16string::npos) {
        Out.insert(Hex + 2, u"0");
      } else {
        Out.insert(At, u"0");
      }
      break;
    }
    case 4: {  // a parameter more or less
      size_t Close = Out.find(u')', At);
      if (Close == std::u16string::npos) {
        break;
      }
      if (Random->Next() % 2 == 0) {
        Out.insert(Close, Random->Next() % 2 == 0 ? u",0x0" : u",");
      } else {
        size_t Comma = Out.rfind(u',', Close);
        size_t Open = Out.rfind(u'(', Close);
        if (Comma != std::u16string::npos && (Open == std::u16string::npos || Comma > Open)) {
          Out.erase(Comma, Close - Comma);
        } else if (Open != std::u16string::npos) {
          Out.erase(Open + 1, Close - Open - 1);
        }
      }
      break;
    }
    case 5: {  // a separator or parenthesis
      static const char16_t Marks[] = u"/,()\\.-:";
      Out.insert(At, 1, Marks[Random->Below(sizeof(Marks) / sizeof(char16_t) - 1)]);
      break;
    }
    case 6: {  // a blank, a line end or a NUL
      static const char16_t Blanks[] = {u' ', u'\t', u'\r', u'\n', 0};
      Out.insert(At, 1, Blanks[Random->Below(5)]);
      break;
    }
    case 7:  // a character dropped
      Out.erase(At, 1);
      break;
    case 8:  // or doubled
      Out.insert(At, 1, Out[At]);
      break;
    case 9: {  // a character of another kind
      static const char16_t Others[] = u"0123456789ABCDEFabcdefxXGPTMBR_F\u00e9\u4e2d";
      Out[At] = Others[Random->Below(sizeof(Others) / sizeof(char16_t) - 1)];
      break;
    }
    case 10:  // a node or instance joined on
      Out += Random->Next() % 2 == 0 ? u"/" : u",";
      Out += Text.substr(0, Text.find(u'/'));
      break;
    default:  // efibootmgr's spelling, or a text that starts like an entry line
      Out.insert(Random->Next() % 2 == 0 ? 0 : At, Random->Next() % 2 == 0 ? u"File(" : u"Boot");
      break;
  }
  return Out;
}

TEST_F(PoolTest, TheNodeByNodeDecisionIsThePrintedBacksOnKnownTexts) {
  std::vector<std::u16string> Texts = TextsOfFile("bench/boot-paths.txt");
  std::vector<std::u16string> Nodes = TextsOfFile("fuzz/seeds/nodes.txt");
  ASSERT_GT(Texts.size(), 20u);
  ASSERT_GT(Nodes.size(), 60u);
  Texts.insert(Texts.end(), Nodes.begin(), Nodes.end());
  // Texts of every kind, and the forms their printers choose between.
  const char16_t* const Own[] = {
      u"Acpi(0x12345678,0x0)",
      u"Acpi(PNP0A0F,0x1)",
      u"Acpi(0x41D00A03,0x0)",
      u"Acpi(PNP0A03,0x0)",
      u"PciRoot(0xFFFFFFFF)",
      u"HD(-1,MBR,0x00000000,0x0,0x0)",
      u"HD(4294967295,MBR,0x0,0x0,0x0)",
      u"HD(0,0,0,0x0,0x0)",
      u"HD(2,3,0,0x1,0x1)",
      u"HD(1,GPT,00000000-0000-0000-0000-000000000000,0x1,0x1)",
      u"MAC(00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF,0x2)",
      u"MAC(001122334455,0x0)",
      u"NVMe(0xFFFFFFFF,FF-FF-FF-FF-FF-FF-FF-FF)",
      u"IPv4(1.2.3.4)",
      u"IPv4(1.2.3.4,UDP,Static,5.6.7.8)",
      u"IPv4(255.255.255.255,0x11,Static,0.0.0.0,1.1.1.1,2.2.2.2)",
      u"IPv4(1.2.3.4,0x7,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
      u"IPv6(::1,UDP,StatelessAutoConfigure,::2,0x80,::3)",
      u"IPv6(0000:0000:0000:0000:0000:0000:0000:0001,0x0,"
      u"StatefulAutoConfigure,0000:0000:0000:0000:0000:0000:0000:0000,0x0,0000:0000:0000:0000:0000:0000:0000:0000)",
      u"Uri(\u00e9t\u00e9)",
      u"Uri(a,,b)",
      u"Uri(a/File(b))",
      u"Uri(x)/File(y)",
      u"\\a/FvVol(b)",
      u"Fv(00000000-0000-0000-0000-000000000000)",
      u"Media(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)",
      u"CDROM(0x0,0x0,0x0)",
      u"Vlan(65535)",
      u"I1394(0000000000000001)",
      u"Path(1,1,00)",
      u"Path(4,4,0000)",
      u"MediaPath(4,)",
      u"Path(127,1)",
      u"Path(127,1,00)",
      u"Pci(0x0,0x0)/Path(127,1)/Pci(0x0,0x0)",
      u"Pci(0x0,0x0)/EndInstance()",
      u"VenHw(93E34C7E-B50E-11DF-9223-2443DFD72085)",
      u"\\a\\b",
      u"a",
      u"/a",
      u"a//b",
      u"a/",
      u"Pci(0x0,0x0)/",
      u"()",
      u"Pci(0x1,0x2)x",
      u"Pci(0x1,0x2",
      u"Pci(0x1,0x2))",
      u"\u00e9",
      u"PciRoot(0x0)/Pci(0x1,0x0),PciRoot(0x1)/Pci(0x2,0x0),\\x",
      // ',,' and "File(" or "FvVol(" after a separator where a field holds them, or
      // where a field's end and what follows it make them.
      u"Uri(,)",
      u"Uri(a,)",
      u"Uri(,a)",
      u"Uri(,File(a))",
      u"Uri(/FvVol(a))",
      u"Uri(a/Fv(b))",
      u"iSCSI(a,,0x1,0x0000000000000000,None,None,None,TCP)",
      u"iSCSI(,File(,0x1,0x0000000000000000,None,None,None,TCP)",
      u"BBS(HD,a,,0x0)",
      u"BBS(HD,,File(a),0x0)",
      u"Pci(0x0,0x0)/\\a,File",
      u"VenHw(93E34C7E-B50E-11DF-9223-2443DFD72085,FF)",
      u"NVMe(0x1,FF-FF-FF-FF-FF-FF-FF-FF)",
      u"Pci(0x0,0x0),\\a,\\b",
  };
  for (const char16_t* Text : Own) {
    Texts.push_back(Text);
  }
  // A parameter too long for its node, which the library reports as out of resources,
  // alone and in a text left to the strict reading.
  std::u16string Long = u"VenHw(93E34C7E-B50E-11DF-9223-2443DFD72085," + std::u16string(140000, u'A') + u")";
  Texts.push_back(Long);
  Texts.push_back(Long + u",,Pci(0x0,0x0)");
  Texts.push_back(u"Pci(0x0,0x0)/File(" + Long + u")");
  Texts.push_back(Long + u"/\\a,File(b)");
  size_t Known = Texts.size();
  for (size_t I = 0; I < Known; I++) {
    DecisionsAgree(Texts[I]);
  }
  // The known texts changed, once and again.
  Mix Random = {30};
  for (size_t I = 0; I < Known; I++) {
    for (int Round = 0; Round < 200 && Texts[I].size() < 4096; Round++) {
      std::u16string Text = Mutated(Texts[I], &Random);
      if (Round % 3 == 2) {
        Text = Mutated(Text, &Random);
      }
      if (!DecisionsAgree(Text)) {
        return;
      }
    }
  }
}

// Texts the printers make: each kind's node with bytes of many sorts (zeros, all
// ones, small numbers, the values its forms tell apart, anything), at its layout's
// length and past it, printed as a path and read back, then changed.
TEST_F(PoolTest, TheNodeByNodeDecisionIsThePrintedBacksOnPrintedTexts) {
  struct Kind {
    uint8_t Type;
    uint8_t SubType;
    uint16_t Length;
  };
  const Kind Kinds[] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, ...) {Type, SubTypeName, (uint16_t)sizeof(Layout)},
#include "devicepath/core/NodeKinds.def"
  };
  Mix Random = {1};
  int Taken = 0;
  for (const Kind& K : Kinds) {
    for (int Round = 0; Round < 48; Round++) {
      uint16_t Length = (uint16_t)(K.Length + (Round % 4 == 3 ? Random.Below(12) : 0));
      std::vector<uint8_t> Path(Length + 4, 0);
      Path[0] = K.Type;
      Path[1] = K.SubType;
      Path[2] = (uint8_t)Length;
      Path[3] = (uint8_t)(Length >> 8);
      for (size_t I = 4; I < Length; I++) {
        uint32_t Pick = Random.Next() % 8;
        Path[I] = Pick < 3 ? 0 : Pick == 3 ? 0xFF : Pick == 4 ? (uint8_t)Random.Below(4) : (uint8_t)Random.Next();
      }
      // A PNP ACPI ID and the signature types and interface types the forms name.
      if (K.Type == AcpiDevicePathType && Length >= 8 && Round % 2 == 0) {
        Path[4] = 0xD0;
        Path[5] = 0x41;
        Path[6] = Random.Next() % 2 == 0 ? 0x03 : (uint8_t)Random.Next();
        Path[7] = 0x0A;
      }
      if (Length >= 42 && Round % 3 != 0) {
        Path[41] = (uint8_t)Random.Below(4);
      }
      // Printable names and URIs, mostly.
      if (K.Type == MediaDevicePathType && K.SubType == 4) {
        for (size_t I = 4; I + 1 < Length; I += 2) {
          Path[I] = (uint8_t)(u'a' + Random.Below(26));
          Path[I + 1] = 0;
        }
      }
      Path[Length] = 0x7F;
      Path[Length + 1] = 0xFF;
      Path[Length + 2] = 4;
      CHAR16* Printed = nullptr;
      ASSERT_EQ(DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Path.data(), Path.size(), 0, 1, &Printed, nullptr),
                EFI_SUCCESS);
      std::u16string Text(Printed);
      PoolFree(Printed);
      EFI_DEVICE_PATH_PROTOCOL* Read = nullptr;
      uint64_t Size = 0;
      Taken += ReadCanonicalPath(Text.c_str(), Text.size(), &Read, &Size) == CanonicalReading::Taken;
      PoolFree(Read);
      if (!DecisionsAgree(Text) || !DecisionsAgree(Mutated(Text, &Random)) || !DecisionsAgree(Text + u"/" + Text)) {
        return;
      }
    }
  }
  // Most printed texts read back as their own: the node-by-node match is what took them.
  EXPECT_GT(Taken, 1000);
}

}  // namespace
