// The strict reading of node parameters: a row per kind of parameter reader, each
// with a text it must refuse (and the words it says so with) or accept.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "devicepath/parsers/Parsers.h"
#include "tests/support/LossyForms.h"
#include "tests/support/TestSupport.h"
#include "tools/reader/PathPrint.h"
#include "tools/reader/PathText.h"
#include "tools/reader/StrictGrammar.h"
#include "tools/reader/ToolText.h"

namespace {

// Checks how the strict reader treats node texts, by running each through ReadPathText as a single
// node and comparing the error words or the bytes. One table feeds both the parameterized Strict
// test, which checks each row's outcome, and StrictTable, which looks up the grammar of each
// refused row and tallies the parameter kinds refused. The corpus test reads seed texts leniently
// and strictly through NodeBytesOf, compares the two, and reads the printed form again. The last
// test goes the other way: it prints the lossy-form nodes with PrintPath and expects a note for
// each.
struct StrictCase {
  const char* Node;   // one node text
  const char* Error;  // the error exactly, or nullptr when the text is accepted
  const char* Hex;    // the node it gives when accepted ("" to leave unchecked)
};

void PrintTo(const StrictCase& Case, std::ostream* Out) { *Out << Case.Node; }

// A macro and not a constant, so that the compiler joins it to the literals around it: the same
// GUID stands in a row's node text and inside the error that quotes it.
#define G "C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10"

// A URI one character longer than a node holds; its error shows it cut short.
// A number longer than the library's readers take, which they read as 0.
const std::string LongNumber = "Pci(" + std::string(1000001, '0') + "1,0x2)";
// The value is 1, but the length decides: 1000001 zeros and the final 1 make 1000002 characters,
// over the limit of 1000000. The quoted text is cut after 48 characters, all of them zeros. This
// string and the ones beside it must stay defined above StrictCases, since objects in one source
// file are initialized in order and the table keeps only their c_str() pointers.
const std::string LongNumberError = "offset 0: Pci: parameter 1 \"" + std::string(48, '0') +
                                    "...\" is longer than the 1000000 characters a number may have";
// A node's length is a 16-bit count that includes the 4-byte header, so 65535 - 4 leaves 65531
// characters for the URI. With 65532 this is the shortest text the bound refuses.
const std::string LongUri = "Uri(" + std::string(65532, 'h') + ")";
const std::string LongUriError = "offset 0: Uri: parameter 1 \"" + std::string(48, 'h') +
                                 "...\" is 65532 characters long; a URI node holds at most 65531";

// A null Error marks a row as accepted, and only then is Hex read, so refused rows leave Hex null.
// The blanks in Hex are for the reader and need not fall between bytes: "0105080 0FFFFFFFF" is 01
// 05 08 00 FF FF FF FF. Worked row: Pci(0x1F,2) gives type 01, subtype 01, length 06 00 with the
// low byte first, then 02 and 1F, the second parameter stored ahead of the first. Refused rows
// also serve the coverage test below, so removing one may leave a parameter kind unproved.
const StrictCase StrictCases[] = {
    // Numbers: decimal, or hex after 0x, that fit the field.
    {"Pci(0x1F,2)", nullptr, "0101060002 1F"},
    {"Pci(0x1FF,0x2)", "offset 0: Pci: parameter 1 \"0x1FF\" does not fit the 8-bit field (at most 0xFF)", nullptr},
    {"Pci(256,0x2)", "offset 0: Pci: parameter 1 \"256\" does not fit the 8-bit field (at most 0xFF)", nullptr},
    {"Pci(1f,2)", "offset 0: Pci: parameter 1 \"1f\" is not a number: hex numbers take \"0x\"", nullptr},
    {"Pci(0x,2)", "offset 0: Pci: parameter 1 \"0x\" is not a number", nullptr},
    {"Pci(-1,2)", "offset 0: Pci: parameter 1 \"-1\" is not a number", nullptr},
    {"Pci(,2)", "offset 0: Pci: parameter 1 is empty", nullptr},
    {"Pci(0x1F)", "offset 0: Pci: parameter 2 is missing", nullptr},
    {"Pci(0x1F,0x2,0x3)", "offset 0: Pci: parameter 3 \"0x3\" is one too many: Pci takes 2 parameters", nullptr},
    {"Pci(0x1F,0x2,)", "offset 0: Pci: parameter 3 is one too many: Pci takes 2 parameters", nullptr},
    {LongNumber.c_str(), LongNumberError.c_str(), nullptr},
    {"Ctrl(0xFFFFFFFF)", nullptr, "0105080 0FFFFFFFF"},
    {"Ctrl(0x100000000)",
     "offset 0: Ctrl: parameter 1 \"0x100000000\" does not fit the 32-bit field (at most 0xFFFFFFFF)", nullptr},
    {"Offset(0x0,18446744073709551616)",
     "offset 0: Offset: parameter 2 \"18446744073709551616\" does not fit the 64-bit field (at most "
     "0xFFFFFFFFFFFFFFFF)",
     nullptr},
    // Blanks and tabs around parameters go.
    {"Pci( 0x1F ,\t0x2 )", nullptr, "0101060002 1F"},
    // Fields efibootmgr writes in bare hex: refused where the readings differ.
    {"Fibre(102,0)",
     "offset 0: Fibre: parameter 1 \"102\" is ambiguous: efibootmgr writes this field in hex without \"0x\"; write it "
     "with \"0x\", or read efibootmgr's text with --efibootmgr",
     nullptr},
    {"Fibre(7,0)", nullptr, "03031800 00000000 0700000000000000 0000000000000000"},
    // Hex with or without 0x.
    {"BMC(0x1,3F8)", nullptr, "01060D00 01 F803000000000000"},
    {"BMC(0x1,3G8)", "offset 0: BMC: parameter 2 \"3G8\" is not a hex number", nullptr},
    {"I1394(10000000000000000)",
     "offset 0: I1394: parameter 1 \"10000000000000000\" does not fit the 64-bit field (at most 0xFFFFFFFFFFFFFFFF)",
     nullptr},
    // EISA identifiers.
    {"Acpi(PNP0A03,0x0)", nullptr, "02010C00 D041030A 00000000"},
    {"Acpi(0x0A0341D0,0x0)",
     "offset 0: Acpi: parameter 1 \"0x0A0341D0\" is not an EISA ID: three letters and up to four hex digits, such as "
     "PNP0A03",
     nullptr},
    {"AcpiExp(PNP0A03,0,ABC)", nullptr, ""},
    {"AcpiExp(PNP0A03,X,ABC)", "offset 0: AcpiExp: parameter 2 \"X\" is not an EISA ID (such as PNP0A03) or 0 for none",
     nullptr},
    // A number, or nothing for all ones.
    {"Sata(0x0,,0x0)", nullptr, "03120A00 0000 FFFF 0000"},
    {"UsbClass(0x1,0x2,0x3,0x4,0x100)",
     "offset 0: UsbClass: parameter 5 \"0x100\" does not fit the 8-bit field (at most 0xFF)", nullptr},
    // GUIDs.
    {"Fv(" G ")", nullptr, ""},
    {"Fv(zz)", "offset 0: Fv: parameter 1 \"zz\" is not a GUID", nullptr},
    {"Fv({" G "})", "offset 0: Fv: parameter 1 \"{" G "}\" is not a GUID: write it without the braces", nullptr},
    {"Fv(" G "00)", "offset 0: Fv: parameter 1 \"" G "00\" is not a GUID", nullptr},
    {"HD(1,GPT,zz,0x800,0x100000)", "offset 0: HD: parameter 3 \"zz\" is not a GUID", nullptr},
    // Addresses.
    {"Bluetooth(001122334455)", nullptr, "031B0A00 001122334455"},
    {"Bluetooth(00112233445)",
     "offset 0: Bluetooth: parameter 1 \"00112233445\" is not a Bluetooth address: twelve hex digits, no separators",
     nullptr},
    {"MAC(001122334455,0x1)", nullptr, ""},
    {"MAC(00:11:22:33:44:55,0x1)",
     "offset 0: MAC: parameter 1 \"00:11:22:33:44:55\" is not a MAC address: 12 hex digits for interface type 1, no "
     "separators",
     nullptr},
    {"MAC(001122334455,0x6)",
     "offset 0: MAC: parameter 1 \"001122334455\" is not a MAC address: 64 hex digits for interface type 6, no "
     "separators",
     nullptr},
    {"IPv4(192.168.1.300)", "offset 0: IPv4: parameter 1 \"192.168.1.300\" is not an IPv4 address", nullptr},
    {"IPv4(10.0.0.1/24,TCP,Static,0.0.0.0)",
     "offset 0: IPv4: parameter 1 \"10.0.0.1/24\" is not an IPv4 address: the node keeps no prefix length", nullptr},
    {"IPv4(10.0.0.1,TCP,Static,10.0.0.2)", nullptr, ""},
    {"IPv4(10.0.0.1,TCP,Static,10.0.0.2,10.0.0.254)",
     "offset 0: IPv4: parameter 6 is missing: without a subnet mask the gateway address is not kept", nullptr},
    {"IPv4(10.0.0.1,TCP,static,10.0.0.2)", "offset 0: IPv4: parameter 3 \"static\" is not Static or DHCP", nullptr},
    {"IPv4(10.0.0.1,SCTP,Static,10.0.0.2)", "offset 0: IPv4: parameter 2 \"SCTP\" is not UDP, TCP or a number",
     nullptr},
    {"IPv6(::1,UDP,Static,::)", nullptr, ""},
    {"IPv6(1:2:3:4:5:6:7:8:9,UDP,Static,::)",
     "offset 0: IPv6: parameter 1 \"1:2:3:4:5:6:7:8:9\" is not an IPv6 address", nullptr},
    {"IPv6(::1,UDP,Automatic,::)",
     "offset 0: IPv6: parameter 3 \"Automatic\" is not Static, StatelessAutoConfigure or StatefulAutoConfigure",
     nullptr},
    {"IPv6(::1,UDP,Static,::,0x40,fe80:::1)", "offset 0: IPv6: parameter 6 \"fe80:::1\" is not an IPv6 address",
     nullptr},
    {"NVMe(0x1,01-02-03-04-05-06-07-08)", nullptr, ""},
    {"NVMe(0x1,01-02-03)", "offset 0: NVMe: parameter 2 \"01-02-03\" is not an EUI-64: eight hex bytes joined by \"-\"",
     nullptr},
    {"Dns(1.2.3.4,5.6.7.8)", nullptr, ""},
    {"Dns(1.2.3.4,::1)", "offset 0: Dns: parameter 2 \"::1\" is not an IPv4 address, the kind of the first address",
     nullptr},
    {"Dns()", "offset 0: Dns: parameter 1 is missing", nullptr},
    // Words of a keyword, or a number.
    {"Ata(Secondary,Slave,0x0)", nullptr, ""},
    {"Ata(Tertiary,Slave,0x0)", "offset 0: Ata: parameter 1 \"Tertiary\" is not Primary, Secondary or a number",
     nullptr},
    {"Ata(Primary,slave,0x0)", "offset 0: Ata: parameter 2 \"slave\" is not Master, Slave or a number", nullptr},
    {"UartFlowCtrl(2)", "offset 0: UartFlowCtrl: parameter 1 \"2\" is not None, Hardware or XonXoff", nullptr},
    {"Uart(DEFAULT,8,N,1)", nullptr, ""},
    {"Uart(fast,8,N,1)", "offset 0: Uart: parameter 1 \"fast\" is not DEFAULT or a number", nullptr},
    {"Uart(115200,nine,N,1)", "offset 0: Uart: parameter 2 \"nine\" is not DEFAULT or a number", nullptr},
    {"Uart(115200,8,Nonsense,1)", "offset 0: Uart: parameter 3 \"Nonsense\" is not D, N, E, O, M, S or a number",
     nullptr},
    {"Uart(115200,8,N,3.5)", "offset 0: Uart: parameter 4 \"3.5\" is not D, 1, 1.5, 2 or a number", nullptr},
    {"BBS(Disk,x,0x0)",
     "offset 0: BBS: parameter 1 \"Disk\" is not Floppy, HD, CDROM, PCMCIA, USB, Network or a number", nullptr},
    // The SAS topology words.
    {"SAS(0x1,0x0,0x0,SATA,External,Direct,0x2,0x0)", nullptr, ""},
    {"SAS(0x1,0x0,0x0,NoTopology,External,0,0,0x0)",
     "offset 0: SAS: parameter 5 \"External\" is not read with this device type: write 0", nullptr},
    {"SAS(0x1,0x0,0x0,SAS,Outside,Direct,0x2,0x0)",
     "offset 0: SAS: parameter 5 \"Outside\" is not External, Internal or a number", nullptr},
    {"SasEx(0x1,0x0,0x0,SAS,0x2,Direct,0x2)",
     "offset 0: SasEx: parameter 5 \"0x2\" does not fit the 1-bit location field", nullptr},
    {"SasEx(0x1,0x0,0x0,SAS,Internal,Direct,257)",
     "offset 0: SasEx: parameter 7 \"257\" is not a drive bay: the node holds bays 1 to 256, or 0 for one bay",
     nullptr},
    // The hard-drive signature.
    {"HD(1,MBR,0x1234,0x800,0x100000)", nullptr, ""},
    {"HD(1,1,0x1234,0x800,0x100000)", "offset 0: HD: parameter 2 \"1\" is the MBR signature type: write MBR", nullptr},
    {"HD(1,5,0x1234,0x800,0x100000)",
     "offset 0: HD: parameter 3 \"0x1234\" is not read with this signature type: write 0", nullptr},
    {"HD(1,mbr,0,0x800,0x100000)", "offset 0: HD: parameter 2 \"mbr\" is not MBR, GPT or a number", nullptr},
    // iSCSI's words.
    {"iSCSI(iqn.x,0x1,0x0,None,CRC32C,CHAP_BI,TCP)", nullptr, ""},
    {"iSCSI(iqn.x,0x1,0x0,MD5,CRC32C,CHAP_BI,TCP)", "offset 0: iSCSI: parameter 4 \"MD5\" is not None or CRC32C",
     nullptr},
    {"iSCSI(iqn.x,0x1,0x0,None,None,CHAP,TCP)",
     "offset 0: iSCSI: parameter 6 \"CHAP\" is not None, CHAP_UNI or CHAP_BI", nullptr},
    {"iSCSI(iqn.x,0x1,0x0,None,None,None,UDP)", "offset 0: iSCSI: parameter 7 \"UDP\" is not TCP or reserved", nullptr},
    // Free text: blanks kept, 8-bit characters only, bounded where the node is.
    {"BBS(HD, My Disk ,0x0)", nullptr, "05011200 0200 0000 204D79204469736B2000"},
    {"Wi-Fi(caf\xC3\xA9)", nullptr, ""},
    {"BBS(HD,\xE2\x82\xAC,0x0)",
     "offset 0: BBS: parameter 2 \"\xE2\x82\xAC\" holds \"\xE2\x82\xAC\", which an 8-bit string cannot hold", nullptr},
    {"Wi-Fi(\xE2\x82\xAC)",
     "offset 0: Wi-Fi: parameter 1 \"\xE2\x82\xAC\" holds \"\xE2\x82\xAC\", which an 8-bit string "
     "cannot hold",
     nullptr},
    {"Wi-Fi(0123456789012345678901234567890123)",
     "offset 0: Wi-Fi: parameter 1 \"0123456789012345678901234567890123\" is 34 characters long; an SSID holds at "
     "most 32",
     nullptr},
    {"Uri(http://a,b)", "offset 0: Uri: parameter 2 \"b\" is one too many: Uri takes 1 parameter", nullptr},
    {LongUri.c_str(), LongUriError.c_str(), nullptr},
    {"UsbWwid(0x1,0x2,0x3,\"\xE2\x82\xAC\")", nullptr, ""},
    // Hex data.
    {"VenHw(" G ",123)", nullptr, ""},
    {"VenHw(" G ",12x)", "offset 0: VenHw: parameter 2 \"12x\" is not hex data", nullptr},
    {"HardwarePath(2,123)",
     "offset 0: HardwarePath: parameter 2 \"123\" has an odd number of hex digits: the last one would be dropped",
     nullptr},
    // Lists.
    {"AcpiAdr(0x1,,0x3)", "offset 0: AcpiAdr: parameter 2 is empty", nullptr},
    {"AcpiAdr(0x1,0x2)", nullptr, "02030C00 01000000 02000000"},
    // Keywords without parameters.
    {"VenPcAnsi()", nullptr, ""},
    {"VenPcAnsi(1)", "offset 0: VenPcAnsi: parameter 1 \"1\" is one too many: VenPcAnsi takes no parameters", nullptr},
};

class Strict : public PoolTest, public ::testing::WithParamInterface<StrictCase> {};

TEST_P(Strict, RefusesWhatWouldBeLostAndReadsTheRest) {
  const StrictCase& Case = GetParam();
  std::u16string Text;
  size_t Bad;
  ASSERT_TRUE(Utf8ToUtf16(Case.Node, &Text, &Bad));
  TextOptions Options;
  // With NodeOnly the text is one node and no end-of-path node is added, so Bytes can be compared
  // with Hex as it stands. Lenient keeps its default here, and the expected refusals depend on
  // that default being the strict reading.
  Options.NodeOnly = true;
  TextReading Reading = ReadPathText(Text, Options);
  if (Case.Error != nullptr) {
    EXPECT_FALSE(Reading.Ok);
    EXPECT_EQ(Reading.Error, Case.Error);
    return;
  }
  ASSERT_TRUE(Reading.Ok) << Reading.Error;
  // An accepted row must carry a non-null string, because its first character is read here. An
  // empty string asks for acceptance alone.
  if (*Case.Hex != 0) {
    EXPECT_EQ(Reading.Bytes, HexBytes(Case.Hex));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, Strict, ::testing::ValuesIn(StrictCases));

// Every kind of parameter that can be wrong has a row of the table above that is refused
// for it: the parameter an error names is of that kind.
TEST(StrictTable, RefusesSomethingOfEveryKind) {
  std::set<Param> Refused;
  for (const StrictCase& Case : StrictCases) {
    if (Case.Error == nullptr) {
      continue;
    }
    std::string Node = Case.Node;
    size_t Open = Node.find('(');
    // Widens the letters before the parenthesis one by one, which holds for the plain ASCII
    // keywords of the table. A row needs that parenthesis, since Open is used as a distance into
    // the text.
    std::u16string Keyword(Node.begin(), Node.begin() + (long)Open);
    const NodeParserRow* Row = FindNodeParser(Keyword.data(), Keyword.size());
    ASSERT_NE(Row, nullptr) << Node;
    std::vector<ParamSlot> Grammar = KeywordGrammar(Row);
    size_t At = std::string(Case.Error).find("parameter ");
    ASSERT_NE(At, std::string::npos) << Case.Error;
    // Takes the number out of the message: "offset 0: Pci: parameter 2 is missing" is cut 10
    // characters after the match begins, past the word and its blank, stoul stops at the blank
    // after 2, and subtracting 1 gives slot 1. It depends on the first "parameter " in a message
    // being the one with the number.
    size_t Index = (size_t)std::stoul(std::string(Case.Error).substr(At + 10)) - 1;
    // A keyword that takes a list has a single slot for however many values are given.
    // AcpiAdr(0x1,,0x3) is refused at parameter 2, so Index is 1 and lies past the only slot; the
    // refusal is credited to slot 0 all the same.
    bool Repeats =
        Grammar.size() == 1 && (Grammar[0].Kind == Param::NumberList || Grammar[0].Kind == Param::AddressList);
    if (Repeats) {
      Refused.insert(Grammar[0].Kind);
    } else if (Index < Grammar.size()) {
      Refused.insert(Grammar[Index].Kind);
      // The readers of several parameters refuse the ones after them too.
      for (size_t K = Index; K > 0 && Grammar[K].Kind == Param::ReadByBefore; K--) {
        // Walks back while the current slot is marked ReadByBefore and credits its neighbour, so
        // it ends at the slot whose reader took them all. With slots A, ReadByBefore, ReadByBefore
        // and an error at the third, the passes insert ReadByBefore and then A. The marker's
        // presence in the set does no harm, as the final loop leaves it out.
        Refused.insert(Grammar[K - 1].Kind);
      }
    }
  }
  // Free text, the UTF-16 kind, holds anything; the parameters read with the one
  // before them are counted for that one.
  for (Param Kind = Param::Number; Kind <= Param::AddressList; Kind = (Param)((int)Kind + 1)) {
    // The loop steps through the kinds by integer value, from Number to AddressList. A new kind
    // has to lie between those two for this check to reach it, and the values must have no gaps.
    if (Kind != Param::WideText && Kind != Param::ReadByBefore) {
      EXPECT_EQ(Refused.count(Kind), 1u) << "no refused row for parameter kind " << (int)Kind;
    }
  }
}

std::vector<std::string> CorpusTexts() {
  // The path is fixed at build time, so the test does not depend on the directory it is started
  // in. A file that cannot be opened gives an empty list, which the count check in the corpus test
  // reports.
  std::ifstream In(PROJECT_SOURCE_DIR "/fuzz/seeds/nodes.txt");
  std::vector<std::string> Texts;
  for (std::string Line; std::getline(In, Line);) {
    Texts.push_back(Line);
  }
  return Texts;
}

// Reads one node text in the chosen mode. Callers take an empty result as a refusal, which works
// because a node that was built has at least its 4-byte header. Error is overwritten on each call,
// so it describes the latest reading only.
std::vector<uint8_t> NodeBytesOf(const std::string& Text, bool Lenient, std::string* Error) {
  std::u16string Wide;
  size_t Bad;
  Utf8ToUtf16(Text, &Wide, &Bad);
  TextOptions Options;
  Options.NodeOnly = true;
  Options.Lenient = Lenient;
  TextReading Reading = ReadPathText(Wide, Options);
  *Error = Reading.Error;
  return Reading.Bytes;
}

class StrictCorpus : public PoolTest {};

// The grammar column and the parsers agree: a well-formed text of every keyword reads
// the same strictly as leniently, and every node's printed text reads back strictly.
TEST_F(StrictCorpus, EveryKeywordsTextReadsAsTheLibraryReadsIt) {
  std::vector<std::string> Texts = CorpusTexts();
  // Without this, a missing or shortened corpus would let the loop below pass with little or
  // nothing read.
  ASSERT_GE(Texts.size(), (size_t)NodeParserCount);
  for (const std::string& Text : Texts) {
    std::string Error;
    std::vector<uint8_t> Lenient = NodeBytesOf(Text, true, &Error);
    ASSERT_FALSE(Lenient.empty()) << Text << ": " << Error;
    std::vector<uint8_t> Strict = NodeBytesOf(Text, false, &Error);
    // The corpus holds display forms too, which leave parameters out.
    if (Strict.empty()) {
      // One sort of strict refusal is accepted for a corpus text, a parameter left out, as in the
      // table's Pci(0x1F) with "parameter 2 is missing". Another refusal here means the grammar
      // turns down a text that the lenient reading takes.
      EXPECT_NE(Error.find("is missing"), std::string::npos) << Text << ": " << Error;
      continue;
    }
    EXPECT_EQ(Strict, Lenient) << Text;
    std::string Printed = Utf16ToUtf8(CanonicalNodeText(Lenient.data(), (uint16_t)Lenient.size()));
    std::vector<uint8_t> Again = NodeBytesOf(Printed, false, &Error);
    // Asks for acceptance and not for equal bytes, since a lossy form may read back as a different
    // node; the next test deals with those.
    EXPECT_FALSE(Again.empty()) << Text << " printed as " << Printed << ": " << Error;
  }
}

// The tool's read-back check finds every form of the lossy-forms table by itself: each
// such node, printed as a path of its own, gets its note.
TEST_F(StrictCorpus, EveryLossyFormIsNoted) {
  for (size_t I = 0; I < LossyFormCount; I++) {
    const LossyForm& Form = LossyForms[I];
    PrintOptions Options;
    Options.DisplayOnly = Form.DisplayOnly != 0;
    std::string Text;
    std::vector<uint8_t> Path = HexBytes(std::string(Form.Node) + " 7F FF 04 00");
    PrintResult Printed = PrintPath(Path, Options, [&](const std::string& Piece) { Text += Piece; });
    ASSERT_TRUE(Printed.Ok) << Form.Name << ": " << Printed.Error;
    EXPECT_EQ(Text, Form.Printed) << Form.Name;
    // Exactly one note is wanted: none would mean the loss went unnoticed, and two that something
    // else was reported as well.
    EXPECT_EQ(Printed.Notes.size(), 1u) << Form.Name << " printed as " << Text;
  }
}

}  // namespace
