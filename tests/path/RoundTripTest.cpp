// The round trip through the whole-path layer for every keyword of the table, and
// the lossy table's forms, which lose information on the way.
#include <cstring>
#include <memory>
#include <set>

#include "devicepath/parsers/Parsers.h"
#include "tests/path/PathTestSupport.h"
#include "tests/support/LossyForms.h"

namespace {

// Sends path texts and nodes through ParseText and PrintBytes and compares what comes back byte
// for byte. KeywordCases feeds two tests: one shows that a row's node survives the trip, the other
// that two extra bytes are lost exactly when the lossy table says so. The lossy table feeds three
// fixtures, which check what each form prints, what that text reads back as, and that display
// forms lose nothing when printed in full. Loss and listing have to agree in both directions, so a
// printer or parser that starts or stops keeping something makes these tests fail until the table
// follows.
#define GT u"12345678-9ABC-DEF0-1122-334455667788"

// Written is parsed, and the bytes it gives must print as Canonical. Path(1,1,021F), for example,
// gives the node that Pci(0x1F,0x2) gives, and comes back in the second spelling.
struct KeywordCase {
  const char16_t* Written;
  const char16_t* Canonical;  // null when the written text is canonical
};
// GoogleTest finds this overload through the namespace of its argument and uses it in failure
// messages, so it has to stay in the same namespace as KeywordCase.
void PrintTo(const KeywordCase& Case, std::ostream* Out) { *Out << Narrow(Case.Written); }

// Every keyword at least once, in the order of the keyword table.
const KeywordCase KeywordCases[] = {
    {u"Path(1,1,021F)", u"Pci(0x1F,0x2)"},
    {u"HardwarePath(5,03000000)", u"Ctrl(0x3)"},
    {u"Pci(0x1F,0x2)", nullptr},
    {u"PcCard(0x5)", nullptr},
    {u"MemoryMapped(0xB,0x1000,0x1FFF)", nullptr},
    {u"VenHw(" GT u",01AB)", nullptr},
    {u"Ctrl(0x3)", nullptr},
    {u"BMC(0x1,0x3F8)", nullptr},
    {u"AcpiPath(3,01000000)", u"AcpiAdr(0x1)"},
    {u"Acpi(PNP0C09,0x0)", nullptr},
    {u"Acpi(PNP0A03,0x0)", u"PciRoot(0x0)"},
    {u"PciRoot(0x0)", nullptr},
    {u"PcieRoot(0x1)", nullptr},
    {u"Floppy(0x0)", nullptr},
    {u"Keyboard(0x0)", nullptr},
    {u"Serial(0x1)", nullptr},
    {u"ParallelPort(0x0)", nullptr},
    {u"AcpiEx(PNP0A03,PNP0A08,0x2,ab,cd,ef)", nullptr},
    {u"AcpiEx(PNP0604,PNP0301,0x0,,,)", nullptr},
    {u"AcpiExp(PNP0A03,0,xy)", nullptr},
    {u"AcpiExp(PNP0A03,PNP0A08,xy)", nullptr},
    {u"AcpiAdr(0x1,0x2,0x3)", nullptr},
    {u"Msg(5,0102)", u"USB(0x1,0x2)"},
    {u"Ata(Secondary,Slave,0x3)", nullptr},
    {u"Ata(Primary,Master,0x0)", nullptr},
    {u"Scsi(0x1,0x2)", nullptr},
    {u"Fibre(0x102,0x0)", nullptr},
    {u"FibreEx(0x0000000000000102,0x0000000000000000)", nullptr},
    {u"I1394(00000000000041D0)", nullptr},
    {u"USB(0x1,0x2)", nullptr},
    {u"I2O(0x7)", nullptr},
    {u"Infiniband(0x1," GT u",0x2,0x3,0x4)", nullptr},
    {u"VenMsg(" GT u",0102)", nullptr},
    {u"VenPcAnsi()", nullptr},
    {u"VenVt100()", nullptr},
    {u"VenVt100Plus()", nullptr},
    {u"VenUtf8()", nullptr},
    {u"UartFlowCtrl(XonXoff)", nullptr},
    {u"UartFlowCtrl(Hardware)", nullptr},
    {u"UartFlowCtrl(None)", nullptr},
    {u"SAS(0x10,0x0,0x1,SAS,Internal,Direct,0,0x0)", nullptr},
    {u"SAS(0x10,0x0,0x1,SATA,External,Expanded,0x4,0x0)", nullptr},
    {u"SAS(0x10,0x0,0x1,NoTopology,0,0,0,0x0)", nullptr},
    {u"SasEx(0x0000000000000123,0x0000000000000000,0x1,SAS,Internal,Direct,0)", nullptr},
    {u"SasEx(0x0000000000000123,0x0000000000000000,0x1,0x83,0,0,0)", nullptr},
    {u"NVMe(0x1,01-02-03-04-05-06-07-08)", nullptr},
    {u"UFS(0x1,0x2)", nullptr},
    {u"SD(0x3)", nullptr},
    {u"eMMC(0x4)", nullptr},
    {u"DebugPort()", nullptr},
    {u"MAC(525400123456,0x1)", nullptr},
    {u"IPv4(192.168.0.2,TCP,Static,192.168.0.1,192.168.0.254,255.255.255.0)", nullptr},
    {u"IPv4(10.0.0.1,UDP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)", nullptr},
    {u"IPv6(FE80:0000:0000:0000:0000:0000:0000:0001,UDP,StatelessAutoConfigure,"
     u"FE80:0000:0000:0000:0000:0000:0000:0002,0x40,FE80:0000:0000:0000:0000:0000:0000:00FE)",
     nullptr},
    {u"IPv6(::1,TCP,Static,::2,0,::)",
     u"IPv6(0000:0000:0000:0000:0000:0000:0000:0001,TCP,Static,0000:0000:0000:0000:0000:0000:0000:0002,0x0,"
     u"0000:0000:0000:0000:0000:0000:0000:0000)"},
    {u"Uart(115200,8,N,1)", nullptr},
    {u"Uart(9600,7,E,1.5)", nullptr},
    {u"UsbClass(0x1,0x2,0x0,0x4,0x5)", nullptr},
    {u"UsbAudio(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbCDCControl(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbHID(0x10,0x20,0x1,0x2)", nullptr},
    {u"UsbImage(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbPrinter(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbMassStorage(0x1,0x2,0x6,0x50)", nullptr},
    {u"UsbHub(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbCDCData(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbSmartCard(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbVideo(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbDiagnostic(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbWireless(0x1,0x2,0x3,0x4)", nullptr},
    {u"UsbDeviceFirmwareUpdate(0x1,0x2,0x3)", nullptr},
    {u"UsbIrdaBridge(0x1,0x2,0x3)", nullptr},
    {u"UsbTestAndMeasurement(0x1,0x2,0x3)", nullptr},
    {u"UsbClass(0xFFFF,0xFFFF,0xFE,0x4,0xFF)", nullptr},
    {u"UsbWwid(0x1,0x2,0x3,\"AB\")", nullptr},
    {u"Unit(0x5)", nullptr},
    {u"iSCSI(iqn.2001-04.com.example:disk,0x1,0x0000000000000010,CRC32C,CRC32C,CHAP_UNI,TCP)", nullptr},
    {u"iSCSI(t,0x0,0x0000000000000000,None,None,None,TCP)", nullptr},
    {u"iSCSI(t,0x0,0x0000000000000000,None,None,CHAP_BI,reserved)", nullptr},
    {u"Vlan(100)", nullptr},
    {u"Dns(1.2.3.4,5.6.7.8)", nullptr},
    {u"Dns(FE80:0000:0000:0000:0000:0000:0000:0001)", nullptr},
    {u"Uri(http://boot.example/x.efi)", nullptr},
    {u"Uri()", nullptr},
    {u"Bluetooth(0123456789AB)", nullptr},
    {u"Wi-Fi(home)", nullptr},
    {u"BluetoothLE(0123456789AB,0x01)", nullptr},
    {u"MediaPath(8,000000000002000000000000FF03000000000000)", u"Offset(0x200,0x3FF)"},
    {u"HD(1,GPT," GT u",0x800,0x100000)", nullptr},
    {u"HD(1,MBR,0x00000ABC,0x22,0x100)", nullptr},
    {u"HD(3,0,0,0x1,0x2)", nullptr},
    {u"CDROM(0x1,0x10,0x20)", nullptr},
    {u"VenMedia(" GT u")", nullptr},
    {u"Media(" GT u")", nullptr},
    {u"Fv(" GT u")", nullptr},
    {u"FvFile(" GT u")", nullptr},
    {u"Offset(0x200,0x3FF)", nullptr},
    {u"RamDisk(0x100,0x1FF,2," GT u")", nullptr},
    {u"VirtualDisk(0x100,0x1FF,0)", nullptr},
    {u"VirtualCD(0x100,0x1FF,1)", nullptr},
    {u"PersistentVirtualDisk(0x100,0x1FF,2)", nullptr},
    {u"PersistentVirtualCD(0x100,0x1FF,3)", nullptr},
    {u"BbsPath(1,0200000044697300)", u"BBS(HD,Dis,0x0)"},
    {u"BBS(HD,Disk,0x0)", nullptr},
    {u"BBS(Network,Boot,0x10)", nullptr},
    {u"Sata(0x0,0xFFFF,0x0)", nullptr},
    {u"\\EFI\\BOOT\\BOOTX64.EFI", nullptr},
};

// Whether a node of the path is of a listed form when printed in full.
bool HoldsLossyNode(const std::vector<uint8_t>& Path) { return IsLossyPath(Path.data(), Path.size(), 0); }

// PoolTest already brings the ::testing::Test base, so only the parameter interface is added;
// TestWithParam would bring a second Test base.
class KeywordRoundTrip : public PoolTest, public ::testing::WithParamInterface<KeywordCase> {};

// text -> binary -> text is the canonical text, and binary -> text -> binary gives the
// same bytes; so text -> binary -> text -> binary gives the same bytes the second time.
TEST_P(KeywordRoundTrip, ThroughTheWholePathLayer) {
  const KeywordCase& Case = GetParam();
  // A null Canonical falls back to Written, so such a row demands that the text come back
  // character for character.
  std::u16string Canonical = Case.Canonical != nullptr ? Case.Canonical : Case.Written;
  // Placed between two other nodes, so that the joins are part of the trip.
  std::u16string Written = u"USB(0x0,0x0)/" + std::u16string(Case.Written) + u"/USB(0x1,0x0)";
  // For the row Path(1,1,021F) this is USB(0x0,0x0)/Pci(0x1F,0x2)/USB(0x1,0x0): the neighbours are
  // canonical already and must come back unchanged.
  std::u16string Expected = u"USB(0x0,0x0)/" + Canonical + u"/USB(0x1,0x0)";
  ParsedText First = ParseText(Written);
  // Fatal, because the steps below print and compare First.Bytes, which mean nothing after a
  // failed parse.
  ASSERT_EQ(First.Status, EFI_SUCCESS) << "offset " << First.Report.Offset;
  PrintedPath Text = PrintBytes(First.Bytes);
  ASSERT_EQ(Text.Status, EFI_SUCCESS);
  EXPECT_EQ(Narrow(Text.Text), Narrow(Expected));
  ParsedText Second = ParseText(Text.Text);
  ASSERT_EQ(Second.Status, EFI_SUCCESS) << "offset " << Second.Report.Offset;
  // Text.Text is the canonical spelling, so for rows with a Canonical this also shows that both
  // spellings build the same bytes.
  EXPECT_EQ(Second.Hex, First.Hex);
  // Guards the table against recognisers that match too much: this path has just survived the
  // trip, so no recogniser may claim one of its nodes.
  EXPECT_FALSE(HoldsLossyNode(First.Bytes)) << "a lossy form matches a node that reads back whole";
}

// The same node with two bytes past it is listed exactly when it loses them: the table
// knows every kind whose text shows nothing past its layout, and no other.
TEST_P(KeywordRoundTrip, WithBytesPastItIsListedExactlyWhenItLosesThem) {
  ParsedText First = ParseText(GetParam().Written);
  ASSERT_EQ(First.Status, EFI_SUCCESS);
  // The node's Length is little-endian in bytes 2 and 3, and the end node adds four. Pci(0x1F,0x2)
  // gives Length 6 and 10 bytes in all. A text that built more than one node would fail here,
  // before the end is cut off below.
  ASSERT_EQ(First.Bytes.size(), (size_t)(First.Bytes[2] | First.Bytes[3] << 8) + 4) << "one node and the end";
  std::vector<uint8_t> Longer(First.Bytes.begin(), First.Bytes.end() - 4);
  Longer.insert(Longer.end(), {0xAA, 0xBB});
  // The two added bytes belong to the node only once Length counts them; otherwise the walk would
  // take AA BB for the start of the next header. Pci(0x1F,0x2) becomes 01 01 08 00 02 1F AA BB.
  Longer[2] = (uint8_t)Longer.size();
  Longer[3] = (uint8_t)(Longer.size() >> 8);
  Longer.insert(Longer.end(), {0x7F, 0xFF, 0x04, 0x00});
  PrintedPath Text = PrintBytes(Longer);
  ASSERT_EQ(Text.Status, EFI_SUCCESS);
  ParsedText Back = ParseText(Text.Text);
  // Text that the parser refuses counts as a loss too, so Back.Status is part of the condition and
  // is not asserted.
  bool Whole = Back.Status == EFI_SUCCESS && Back.Bytes == Longer;
  // Fails both ways: when bytes are lost and no recogniser matches, and when a recogniser matches
  // a node that came back whole.
  EXPECT_EQ(HoldsLossyNode(Longer), !Whole) << Narrow(Text.Text) << " reads back as " << Back.Hex;
}

INSTANTIATE_TEST_SUITE_P(EveryKeyword, KeywordRoundTrip, ::testing::ValuesIn(KeywordCases),
                         [](const ::testing::TestParamInfo<KeywordCase>& Info) {
                           // GoogleTest wants unique test names made of letters, digits and
                           // underscores, which a path text is not, so the text goes through
                           // TextCaseName together with its index.
                           return TextCaseName(Info.param.Written, Info.index);
                         });

// Fails when a keyword is added to NodeParserTable without a row in KeywordCases. The check runs
// from the table to the cases, so a case whose keyword has no table row is not reported here.
TEST(KeywordRoundTripCases, EveryKeywordHasACase) {
  std::set<std::u16string> Written;
  for (const KeywordCase& Case : KeywordCases) {
    std::u16string Text = Case.Written;
    // Keeps what stands before the first parenthesis, so Pci(0x1F,0x2) gives Pci. The file name
    // row has no parenthesis: find returns npos and substr keeps the whole text.
    Written.insert(Text.substr(0, Text.find(u'(')));
  }
  // The table has no count; a row with a null Keyword ends it.
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    EXPECT_TRUE(Written.count(Row->Keyword)) << "no round-trip case for " << Narrow(Row->Keyword);
  }
}

// The lossy table's forms through the whole-path layer.
class LossyFormTrip : public PoolTest, public ::testing::WithParamInterface<LossyForm> {};

// Hex must hold nodes without an end node and must not be null, since std::string cannot be built
// from a null pointer. A form's ReadBack may be null, so callers rule that out first.
std::vector<uint8_t> WithEnd(const char* Hex) { return HexBytes(std::string(Hex) + " 7F FF 04 00"); }

// Checks one form in three steps: its own recogniser accepts the node, the node prints as the
// listed text, and that text is either refused or reads back as the listed other bytes.
TEST_P(LossyFormTrip, LosesWhatItSays) {
  const LossyForm& Form = GetParam();
  std::vector<uint8_t> Node = HexBytes(Form.Node);
  ASSERT_GE(Node.size(), 4u);
  // The recogniser below is given the size of the vector as its Length, so the Length inside the
  // header has to say the same.
  ASSERT_EQ(Node.size(), (size_t)(Node[2] | Node[3] << 8)) << "Length and bytes disagree";
  EXPECT_TRUE(Form.Matches(Node.data(), (uint16_t)Node.size(), Form.DisplayOnly)) << "its recogniser misses it";
  std::vector<uint8_t> Bytes = WithEnd(Form.Node);
  // The form's own DisplayOnly is passed on, because a display form loses its information only
  // when that flag is set. Shortcuts are allowed.
  PrintedPath Printed = PrintBytes(Bytes, Form.DisplayOnly, 1);
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  EXPECT_EQ(Narrow(Printed.Text), Form.Printed);
  ParsedText Back = ParseText(Widen(Form.Printed));
  // A null ReadBack stands for text that the parser must refuse, whatever error status it gives.
  if (Form.ReadBack == nullptr) {
    EXPECT_TRUE(EFI_ERROR(Back.Status)) << "reads back as " << Back.Hex;
    return;
  }
  ASSERT_EQ(Back.Status, EFI_SUCCESS) << "offset " << Back.Report.Offset;
  std::vector<uint8_t> Expected = WithEnd(Form.ReadBack);
  EXPECT_EQ(Back.Hex, HexText(Expected.data(), Expected.size()));
  // Keeps the table honest: an entry whose text gives the original bytes again does not belong in
  // it.
  EXPECT_NE(Back.Bytes, Bytes) << "not lossy after all";
}

// The name is used as it stands, so each form's Name has to be unique in the table and a valid
// GoogleTest name.
std::string FormName(const ::testing::TestParamInfo<LossyForm>& Info) { return Info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Table, LossyFormTrip, ::testing::ValuesIn(LossyForms, LossyForms + LossyFormCount), FormName);

// Picks the table entries for a fixture that suits only some of them. Keep is a plain function
// pointer, so the lambdas passed in cannot capture anything.
std::vector<LossyForm> FormsWhere(bool (*Keep)(const LossyForm&)) {
  std::vector<LossyForm> Forms;
  for (size_t I = 0; I < LossyFormCount; I++) {
    if (Keep(LossyForms[I])) {
      Forms.push_back(LossyForms[I]);
    }
  }
  return Forms;
}

// The recognisers read nothing past Length: every cut of every listed node, in a block
// of exactly its size and followed by other bytes, gets the same answer.
TEST(LossyTable, RecognisersReadNothingPastLength) {
  for (size_t I = 0; I < LossyFormCount; I++) {
    SCOPED_TRACE(LossyForms[I].Name);
    std::vector<uint8_t> Node = HexBytes(LossyForms[I].Node);
    // Starts at 4, the size of the node header, and ends with the uncut node.
    for (uint16_t Length = 4; Length <= Node.size(); Length++) {
      std::vector<uint8_t> Cut(Node.begin(), Node.begin() + Length);
      // The header has to state the cut length, or a recogniser that reads Length from the node
      // would see a different node from the one its argument describes.
      Cut[2] = (uint8_t)Length;
      Cut[3] = (uint8_t)(Length >> 8);
      // A heap block of exactly Length bytes has nothing of the node behind it, so a memory
      // checker can report any read beyond the cut.
      std::unique_ptr<uint8_t[]> Exact(new uint8_t[Length]);
      std::memcpy(Exact.get(), Cut.data(), Length);
      // Several fill values are tried because a stray read may give the right answer by chance
      // with one of them.
      for (uint8_t Fill : {0x00, 0x29, 0xFF}) {
        std::vector<uint8_t> Longer = Cut;
        Longer.resize(Length + 64u, Fill);
        for (uint8_t DisplayOnly : {0, 1}) {
          // Both calls see the same first Length bytes and differ only in what follows, so a
          // different answer can only come from reading past Length.
          EXPECT_EQ(IsLossyNode(Longer.data(), Length, DisplayOnly), IsLossyNode(Exact.get(), Length, DisplayOnly))
              << "Length " << Length << ", fill " << (int)Fill << ", display only " << (int)DisplayOnly;
        }
      }
    }
  }
}

// What a lossy text reads back as prints and reads back whole from then on, unless
// it is itself of a listed form: the path fuzzer's stability check rests on this.
class LossyReadBack : public LossyFormTrip {};

// ReadBack is not null here, because the instantiation below keeps only forms that have one.
TEST_P(LossyReadBack, IsStableOrListed) {
  std::vector<uint8_t> Back = WithEnd(GetParam().ReadBack);
  PrintedPath Printed = PrintBytes(Back);
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  ParsedText Again = ParseText(Printed.Text);
  // Again.Status is not asserted: a refused text is acceptable as long as the bytes it came from
  // are themselves listed as lossy.
  EXPECT_TRUE((Again.Status == EFI_SUCCESS && Again.Bytes == Back) || HoldsLossyNode(Back))
      << Narrow(Printed.Text) << " reads back as " << Again.Hex;
}

// LossyReadBack inherits only the parameter type from LossyFormTrip. LosesWhatItSays is registered
// for the base fixture and does not run again for these values.
INSTANTIATE_TEST_SUITE_P(Table, LossyReadBack,
                         ::testing::ValuesIn(FormsWhere([](const LossyForm& F) { return F.ReadBack != nullptr; })),
                         FormName);

// A display form loses for the display flag alone: the same node in full reads back whole.
class DisplayForm : public LossyFormTrip {};

// The recogniser must reject the node once the flag is 0, and the trip in full must give the same
// bytes back. The form's Printed text is not used, since it is the shortened one.
TEST_P(DisplayForm, InFullReadsBackWhole) {
  std::vector<uint8_t> Node = HexBytes(GetParam().Node);
  EXPECT_FALSE(IsLossyNode(Node.data(), (uint16_t)Node.size(), 0));
  std::vector<uint8_t> Bytes = WithEnd(GetParam().Node);
  PrintedPath Printed = PrintBytes(Bytes, 0, 1);
  ASSERT_EQ(Printed.Status, EFI_SUCCESS);
  ParsedText Back = ParseText(Printed.Text);
  ASSERT_EQ(Back.Status, EFI_SUCCESS) << Narrow(Printed.Text);
  EXPECT_EQ(Back.Hex, HexText(Bytes.data(), Bytes.size())) << Narrow(Printed.Text);
}

// Forms with DisplayOnly 0 are left out, because they lose information in full as well and would
// fail here.
INSTANTIATE_TEST_SUITE_P(Table, DisplayForm,
                         ::testing::ValuesIn(FormsWhere([](const LossyForm& F) { return F.DisplayOnly != 0; })),
                         FormName);

}  // namespace
