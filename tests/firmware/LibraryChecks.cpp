// The device-path tables and the print engine inside the firmware, with its pool
// and its calling convention: node texts parsed through NodeParserTable, nodes
// printed back through NodePrinterTable, and formats through the engine.
#include "devicepath/core/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/printers/Printers.h"
#include "loadoption/LoadOption.h"
#include "print/Print.h"
#include "tests/firmware/Checks.h"
#include "tests/firmware/Console.h"

namespace {

// One node kind per row: Text parsed through NodeParserTable must give the bytes
// of Hex, and those bytes printed through NodePrinterTable with the row's flags
// must give Printed (or Text itself). A row without Text is printed only.
struct NodeCase {
  // Node text as a keyword with parameters in brackets; CheckParse needs both brackets to find the
  // parameters. Null where the row tests a printed form only.
  const char* Text;
  // The whole node as hex pairs: type, subtype, length with the low byte first, then the data. In
  // "01 01 06 00 02 1F" the length is 6, and function 2 is stored before device 0x1F, while the
  // text Pci(0x1F,0x2) names the device first.
  const char* Hex;
  // Needed where several texts give the same bytes: Acpi(PNP0A03,1) parses to a node that prints
  // as PciRoot(0x1).
  const char* Printed;
  // Handed to the printer as it stands. With 1 the same ATA node prints as Ata(0x0) instead of
  // Ata(Secondary,Master,0x0).
  uint8_t DisplayOnly;
  // Also handed on unchanged. With 1 the PC-ANSI vendor node prints as VenPcAnsi(), with 0 as
  // VenMsg and the full GUID.
  uint8_t AllowShortcuts;
};

// GUIDs as stored: E0C14753-F9BE-11D2-9A0C-0090273FC14D (PC-ANSI terminal).
#define PC_ANSI_GUID "53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D"

// Numbers in the data have the low byte first as well: the 115200 of the Uart row is 0x1C200 and
// is stored as 00 C2 01, and the GUIDs have their first three groups reversed.
const NodeCase NodeCases[] = {
    // Hardware.
    {"Pci(0x1F,0x2)", "01 01 06 00 02 1F", nullptr, 0, 0},
    {"Pci(0x0,0x0)", "01 01 06 00 00 00", nullptr, 0, 0},
    {"PcCard(0x5)", "01 02 05 00 05", nullptr, 0, 0},
    {"MemoryMapped(0xB,0xFED80000,0xFED80FFF)",
     "01 03 18 00 0B 00 00 00 00 00 D8 FE 00 00 00 00 FF 0F D8 FE 00 00 00 00", nullptr, 0, 0},
    {"VenHw(E0C14753-F9BE-11D2-9A0C-0090273FC14D,01AB)", "01 04 16 00 " PC_ANSI_GUID " 01 AB", nullptr, 0, 0},
    {"Ctrl(0x3)", "01 05 08 00 03 00 00 00", nullptr, 0, 0},
    {"BMC(0x1,0x3F8)", "01 06 0D 00 01 F8 03 00 00 00 00 00 00", nullptr, 0, 0},
    // ACPI.
    {"PciRoot(0x0)", "02 01 0C 00 D0 41 03 0A 00 00 00 00", nullptr, 0, 0},
    {"Acpi(PNP0A03,1)", "02 01 0C 00 D0 41 03 0A 01 00 00 00", "PciRoot(0x1)", 0, 0},
    {"Keyboard(0x0)", "02 01 0C 00 D0 41 01 03 00 00 00 00", nullptr, 0, 0},
    {"Acpi(PNP0000,0x0)", "02 01 0C 00 D0 41 00 00 00 00 00 00", nullptr, 0, 0},
    {"AcpiEx(PNP0A03,PNP0A08,0x2,ab,cd,ef)",
     "02 02 19 00 D0 41 03 0A 02 00 00 00 D0 41 08 0A 61 62 00 65 66 00 63 64 00", nullptr, 0, 0},
    {"AcpiExp(PNP0A03,0,ABC)", "02 02 16 00 D0 41 03 0A 00 00 00 00 00 00 00 00 00 41 42 43 00 00", nullptr, 0, 0},
    {nullptr, "02 02 16 00 D0 41 03 0A 00 00 00 00 00 00 00 00 00 41 42 43 00 00", "PciRoot(ABC)", 1, 0},
    {"AcpiAdr(0x1,0x2,0x3)", "02 03 10 00 01 00 00 00 02 00 00 00 03 00 00 00", nullptr, 0, 0},
    {"AcpiPath(3,0100000002000000)", "02 03 0C 00 01 00 00 00 02 00 00 00", "AcpiAdr(0x1,0x2)", 0, 0},
    // Messaging: storage, bus, terminals.
    {"Ata(Secondary,Master,0x0)", "03 01 08 00 01 00 00 00", nullptr, 0, 0},
    {nullptr, "03 01 08 00 01 00 00 00", "Ata(0x0)", 1, 0},
    {"Scsi(0x1,0x0)", "03 02 08 00 01 00 00 00", nullptr, 0, 0},
    {"USB(0x1,0x0)", "03 05 06 00 01 00", nullptr, 0, 0},
    {"NVMe(0x1,01-02-03-04-05-06-07-08)", "03 17 10 00 01 00 00 00 08 07 06 05 04 03 02 01", nullptr, 0, 0},
    {"eMMC(0x0)", "03 1D 05 00 00", nullptr, 0, 0},
    {"MAC(525400123456,0x1)",
     "03 0B 25 00 52 54 00 12 34 56 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "01",
     nullptr, 0, 0},
    {"VenPcAnsi()", "03 0A 14 00 " PC_ANSI_GUID, nullptr, 0, 1},
    {"VenMsg(E0C14753-F9BE-11D2-9A0C-0090273FC14D)", "03 0A 14 00 " PC_ANSI_GUID, nullptr, 0, 0},
    {"UartFlowCtrl(XonXoff)", "03 0A 18 00 9D 9A 49 37 2F 54 89 4C A0 26 35 DA 14 20 94 E4 02 00 00 00", nullptr, 0, 1},
    // Messaging: serial, USB, storage, wireless.
    {"Uart(115200,8,N,1)", "03 0E 13 00 00 00 00 00 00 C2 01 00 00 00 00 00 08 01 01", nullptr, 0, 0},
    {"UsbMassStorage(0x1234,0x5678,0x6,0x50)", "03 0F 0B 00 34 12 78 56 08 06 50", nullptr, 0, 0},
    {"UsbWwid(0x1234,0x5678,0x0,\"AB\")", "03 10 0E 00 00 00 34 12 78 56 41 00 42 00", nullptr, 0, 0},
    {"Sata(0x0,0xFFFF,0x0)", "03 12 0A 00 00 00 FF FF 00 00", nullptr, 0, 0},
    {"Bluetooth(001122334455)", "03 1B 0A 00 00 11 22 33 44 55", nullptr, 0, 0},
    // Network.
    {"IPv4(192.168.0.1,TCP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
     "03 0C 1B 00 00 00 00 00 C0 A8 00 01 00 00 00 00 06 00 00 00 00 00 00 00 00 00 00", nullptr, 0, 0},
    {"Vlan(100)", "03 14 06 00 64 00", nullptr, 0, 0},
    {"iSCSI(t,0x1,0x0000000000000010,CRC32C,CRC32C,CHAP_UNI,TCP)",
     "03 13 14 00 00 00 0A 10 00 00 00 00 00 00 00 10 01 00 74 00", nullptr, 0, 0},
    {"Uri(http://192.168.0.1/boot.efi)",
     "03 18 1F 00 68 74 74 70 3A 2F 2F 31 39 32 2E 31 36 38 2E 30 2E 31 2F 62 6F 6F 74 2E 65 66 69", nullptr, 0, 0},
    {"Dns(1.2.3.4,5.6.7.8)",
     "03 1F 25 00 00 01 02 03 04 00 00 00 00 00 00 00 00 00 00 00 00 05 06 07 08 00 00 00 00 00 00 00 00 00 00 00 "
     "00",
     nullptr, 0, 0},
    // Media and BIOS boot.
    {"HD(1,GPT,0FC63DAF-8483-4772-8E79-3D69D8477DE4,0x800,0x100000)",
     "04 01 2A 00 01 00 00 00 00 08 00 00 00 00 00 00 00 00 10 00 00 00 00 00 "
     "AF 3D C6 0F 83 84 72 47 8E 79 3D 69 D8 47 7D E4 02 02",
     nullptr, 0, 0},
    {"HD(1,MBR,0x00000001,0x800,0x200)",
     "04 01 2A 00 01 00 00 00 00 08 00 00 00 00 00 00 00 02 00 00 00 00 00 00 "
     "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01",
     nullptr, 0, 0},
    {"CDROM(0x1,0x800,0x1000)", "04 02 18 00 01 00 00 00 00 08 00 00 00 00 00 00 00 10 00 00 00 00 00 00", nullptr, 0,
     0},
    {nullptr, "04 02 18 00 01 00 00 00 00 08 00 00 00 00 00 00 00 10 00 00 00 00 00 00", "CDROM(0x1)", 1, 0},
    {nullptr,
     "04 04 30 00 5C 00 45 00 46 00 49 00 5C 00 42 00 4F 00 4F 00 54 00 5C 00 42 00 4F 00 4F 00 54 00 58 00 "
     "36 00 34 00 2E 00 45 00 46 00 49 00 00 00",
     "\\EFI\\BOOT\\BOOTX64.EFI", 0, 0},
    {"Fv(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)", "04 07 14 00 C9 BD B8 7C EB F8 34 4F AA EA 3E E4 AF 65 16 A1", nullptr,
     0, 0},
    {"FvFile(7C04A583-9E3E-4F1C-AD65-E05268D0B4D1)", "04 06 14 00 83 A5 04 7C 3E 9E 1C 4F AD 65 E0 52 68 D0 B4 D1",
     nullptr, 0, 0},
    {"Offset(0x0,0x1FF)", "04 08 18 00 00 00 00 00 00 00 00 00 00 00 00 00 FF 01 00 00 00 00 00 00", nullptr, 0, 0},
    {"VirtualDisk(0x100,0x1FF,0)",
     "04 09 26 00 00 01 00 00 00 00 00 00 FF 01 00 00 00 00 00 00 "
     "5A 53 AB 77 FC 45 4B 62 55 60 F7 B2 81 D1 F9 6E 00 00",
     nullptr, 0, 0},
    {"BBS(HD,Disk,0x0)", "05 01 0D 00 02 00 00 00 44 69 73 6B 00", nullptr, 0, 0},
    {nullptr, "05 01 0D 00 02 00 00 00 44 69 73 6B 00", "BBS(HD,Disk)", 1, 0},
    {nullptr, "7F 01 04 00", ",", 0, 0},
};

// Both the format and the output are CHAR16 text in these cases; the row for counting adds its own
// flag to this.
constexpr uint64_t WideFlags = PF_WIDE_FORMAT | PF_WIDE_OUTPUT;
constexpr EFI_GUID SampleGuid = {0x7CE88FB3, 0x4BD7, 0x4679, {0x87, 0xA8, 0xA8, 0xD8, 0xDE, 0xE5, 0x0D, 0x2B}};
// Year, month, day, hour and minute come first, so this is 7 March 2024, 09:05, which %t prints
// with the month in front.
constexpr EFI_TIME SampleTime = {2024, 3, 7, 9, 5, 0, 0, 0, 0, 0, 0};

// Each case makes one engine call into a buffer of Size characters.
typedef uint64_t (*FormatCall)(CHAR16* Output, uint64_t Size);

// The rows need different argument types, so each one brings its own call as a lambda without
// captures, which converts to the plain function pointer FormatCall.
struct FormatCase {
  const char* What;
  FormatCall Call;
  // Room in characters, terminator included: with 4, "abcdef" is cut to "abc". It must stay below
  // 64, because CheckFormat looks at the character just behind this room in its buffer.
  uint64_t Size;
  // An empty text marks the row that only counts; CheckFormat then expects the buffer to be
  // untouched.
  const char* Expected;
  // Characters written without the terminator, so the truncated row expects 3 and not the full
  // length of 6.
  uint64_t Result;
};

const FormatCase FormatCases[] = {
    {"%d of 42", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%d", (uint32_t)42); }, 10, "42",
     2},
    {"%5d and %-5d",
     [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"[%5d][%-5d]", (uint32_t)42, (uint32_t)42); },
     40, "[   42][42   ]", 14},
    {"%05d of -42", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%05d", (uint32_t)-42); }, 10,
     "-0042", 5},
    {"%,d of 1000000", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%,d", (uint32_t)1000000); },
     20, "1,000,000", 9},
    {"%lx of all ones", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%lx", ~0ull); }, 20,
     "FFFFFFFFFFFFFFFF", 16},
    {"%08X of 255", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%08X", (uint32_t)255); }, 20,
     "000000FF", 8},
    {"%ld of the most negative",
     [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%ld", (uint64_t)1 << 63); }, 30,
     "-9223372036854775808", 20},
    {"%c, %a and %s",
     [](CHAR16* O, uint64_t S) {
       // The last argument is a null string, which must print as the 13 characters "<null
       // string>". With the other three texts and the three bars the row comes to 26.
       return FormatWithArgs(O, S, WideFlags, u"%c|%a|%s|%a", (uint32_t)'A', "eight", u"wide", (const char*)nullptr);
     },
     60, "A|eight|wide|<null string>", 26},
    {"%g", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%g", &SampleGuid); }, 40,
     "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B", 36},
    {"%t", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%t", &SampleTime); }, 40,
     "03/07/2024  09:05", 17},
    {"%r of names and a code",
     [](CHAR16* O, uint64_t S) {
       // Status 6 must come out as eight hex digits instead of a name. Seven, nine and eight
       // characters plus two bars make 26.
       return FormatWithArgs(O, S, WideFlags, u"%r|%r|%r", EFI_SUCCESS, EFI_NOT_FOUND, (EFI_STATUS)6);
     },
     60, "Success|Not Found|00000006", 26},
    {"line feed becomes CR LF", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"a\nb"); }, 10,
     "a\r\nb", 4},
    {"truncation to 4 characters", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"abcdef"); }, 4,
     "abc", 3},
    {"count only",
     [](CHAR16* O, uint64_t S) {
       (void)O;
       (void)S;
       // Passes no buffer at all and leaves O alone, which lets CheckFormat verify that the array
       // kept its fill. Two letters, a number padded to five and two more letters count as 9.
       return FormatWithArgs(nullptr, 0, WideFlags | PF_COUNT_ONLY, u"ab%5dcd", (uint32_t)7);
     },
     10, "", 9},
};

// Takes the digits 0 to 9 and capital A to F; any other character counts as 0, so the tables have
// to keep to capitals.
uint32_t HexValue(char C) {
  return C >= '0' && C <= '9' ? (uint32_t)(C - '0') : C >= 'A' && C <= 'F' ? (uint32_t)(C - 'A' + 10) : 0;
}

// The bytes of a hex text into a pool block; Count gets their number.
uint8_t* BytesFromHex(const char* Hex, uint64_t* Count) {
  // The first pass counts the digits to size the block. The text must hold an even number of them,
  // since the halving rounds down.
  uint64_t N = 0;
  for (uint64_t I = 0; Hex[I] != 0; I++) {
    N += Hex[I] != ' ';
  }
  N /= 2;
  // Asks for at least one byte, so that an empty text does not request a block of size zero. The
  // caller owns the block and gives it back with PoolFree.
  uint8_t* Bytes = (uint8_t*)PoolAlloc(N == 0 ? 1 : N);
  if (Bytes == nullptr) {
    // Count is left alone on this path, so callers set it to 0 beforehand and must test the
    // pointer.
    return nullptr;
  }
  uint64_t Digit = 0;
  for (uint64_t I = 0; Hex[I] != 0; I++) {
    if (Hex[I] == ' ') {
      continue;
    }
    // The high digit assigns and the low digit is ORed in, so the block needs no clearing first.
    // For "1F" the byte becomes 0x10 and then 0x1F.
    if (Digit % 2 == 0) {
      Bytes[Digit / 2] = (uint8_t)(HexValue(Hex[I]) << 4);
    } else {
      Bytes[Digit / 2] |= (uint8_t)HexValue(Hex[I]);
    }
    Digit++;
  }
  *Count = N;
  return Bytes;
}

// Null compares as different, which turns a printer that produced no text into a failed verdict.
// Both texts must also end at the same place, so a longer wide text does not pass.
bool SameText(const CHAR16* Wide, const char* Ascii) {
  if (Wide == nullptr) {
    return false;
  }
  uint64_t I = 0;
  for (; Ascii[I] != 0; I++) {
    if (Wide[I] != (uint8_t)Ascii[I]) {
      return false;
    }
  }
  return Wide[I] == 0;
}

uint64_t AsciiLength(const char* Ascii) {
  uint64_t N = 0;
  while (Ascii[N] != 0) {
    N++;
  }
  return N;
}

// Splits the row's text into keyword and parameters, finds the parser by the keyword and compares
// the node it returns with the row's bytes.
void CheckParse(const NodeCase& Case) {
  Line Text{};
  Text.Put("parse ").Put(Case.Text).Put(" gives ").Put(Case.Hex);
  // Index of the first '(', or the length of the text when there is none.
  uint64_t Open = 0;
  while (Case.Text[Open] != 0 && Case.Text[Open] != '(') {
    Open++;
  }
  // Ends one past the last ')'. Searching from the back keeps inner brackets in the parameters.
  // For "Pci(0x1F,0x2)" Open is 3 and Close is 13, so 13 - 3 - 2 = 8 characters remain:
  // "0x1F,0x2".
  uint64_t Close = AsciiLength(Case.Text);
  while (Close > Open && Case.Text[Close - 1] != ')') {
    Close--;
  }
  CHAR16 Keyword[32];
  const NodeParserRow* Row = nullptr;
  // A keyword that would not fit the array is not looked up and gets the same verdict as an
  // unknown one. The lookup takes the length, so Keyword carries no terminator.
  if (Open < sizeof(Keyword) / sizeof(Keyword[0])) {
    for (uint64_t I = 0; I < Open; I++) {
      Keyword[I] = (uint8_t)Case.Text[I];
    }
    Row = FindNodeParser(Keyword, Open);
  }
  NodeParser Parser = Row == nullptr ? nullptr : Row->Parser;
  if (Parser == nullptr) {
    Report(false, Text.Put(": keyword not in NodeParserTable"));
    return;
  }
  // The parser cuts its text in place, so it gets a writable copy from the pool.
  uint64_t ParamLength = Close > Open + 1 ? Close - Open - 2 : 0;
  // Two bytes for each CHAR16, with one more character for the terminator, which makes empty
  // brackets a valid empty string.
  CHAR16* Params = (CHAR16*)PoolAlloc(2 * (ParamLength + 1));
  uint64_t ExpectedLength = 0;
  uint8_t* Expected = BytesFromHex(Case.Hex, &ExpectedLength);
  if (Params == nullptr || Expected == nullptr) {
    Report(false, Text.Put(": no pool for the case"));
    // At least one of the two allocations failed; the other, if it succeeded, has to go back to
    // the pool.
    PoolFree(Params);
    PoolFree(Expected);
    return;
  }
  for (uint64_t I = 0; I < ParamLength; I++) {
    Params[I] = (uint8_t)Case.Text[Open + 1 + I];
  }
  Params[ParamLength] = 0;
  EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Params);
  bool Ok = Node != nullptr;
  if (Node == nullptr) {
    Text.Put(": got no node");
  } else {
    uint64_t Length = (uint64_t)Node->Length[0] | (uint64_t)Node->Length[1] << 8;
    const uint8_t* Bytes = (const uint8_t*)Node;
    // The lengths are compared first and the loop ends at the first difference, so Expected is not
    // read beyond its own size.
    Ok = Length == ExpectedLength;
    for (uint64_t I = 0; Ok && I < Length; I++) {
      Ok = Bytes[I] == Expected[I];
    }
    if (!Ok) {
      // Shows at least the four header bytes, even when the node claims to be shorter, and at most
      // 64 bytes, so that the dump stays bounded.
      Text.Put(": got ").PutBytes(Bytes, Length < 4 ? 4 : Length < 64 ? Length : 64);
    }
  }
  Report(Ok, Text);
  PoolFree(Node);
  PoolFree(Params);
  PoolFree(Expected);
}

// Runs on the bytes of the table and not on the parser's node, so a parser error cannot hide a
// printer error or cause one.
void CheckPrint(const NodeCase& Case) {
  const char* Printed = Case.Printed != nullptr ? Case.Printed : Case.Text;
  Line Text{};
  Text.Put("print ").Put(Case.Hex).Put(" gives ").Put(Printed);
  uint64_t Length = 0;
  uint8_t* Node = BytesFromHex(Case.Hex, &Length);
  if (Node == nullptr) {
    Report(false, Text.Put(": no pool for the case"));
    return;
  }
  // The first two bytes of a node, its type and subtype, select the printer.
  const NodePrinterRow* Row = FindNodePrinter(Node[0], Node[1]);
  NodePrinter Printer = Row == nullptr ? nullptr : Row->Printer;
  if (Printer == nullptr) {
    Report(false, Text.Put(": no row in NodePrinterTable"));
    PoolFree(Node);
    return;
  }
  // Starts without storage; the text the printer leaves in it is pool memory, which this function
  // frees after the verdict.
  TextBuffer Buffer = {nullptr, 0, 0};
  Printer(&Buffer, (const EFI_DEVICE_PATH_PROTOCOL*)Node, Case.DisplayOnly, Case.AllowShortcuts);
  // Count is checked besides the text, because later appends rely on it to find the end.
  bool Ok = SameText(Buffer.Text, Printed) && Buffer.Count == AsciiLength(Printed);
  if (!Ok) {
    Text.Put(": got ").PutEscaped(Buffer.Text != nullptr ? Buffer.Text : u"(no text)");
  }
  Report(Ok, Text);
  PoolFree(Buffer.Text);
  PoolFree(Node);
}

// The fill character serves as a guard: after the call the position just behind the allowed room
// must still hold '#', so a write of one character too many fails the case.
void CheckFormat(const FormatCase& Case) {
  CHAR16 Output[64];
  for (CHAR16& C : Output) {
    C = u'#';
  }
  uint64_t Result = Case.Call(Output, Case.Size);
  // Decides between two checks: a counting row must leave Output[0] as filled, any other row must
  // have written its text.
  bool CountOnly = Case.Expected[0] == 0;
  bool Ok = Result == Case.Result && (CountOnly ? Output[0] == u'#' : SameText(Output, Case.Expected)) &&
            Output[Case.Size] == u'#';
  Line Text{};
  Text.Put("format ").Put(Case.What).Put(" gives ");
  if (CountOnly) {
    Text.Put("a count of ").PutDec(Case.Result);
  } else {
    Text.Put("\"").PutEscaped(Case.Expected).Put("\"");
  }
  if (!Ok) {
    // The fill has no terminator, so after a failed call the text might not end within the array;
    // this closes it before it is printed.
    Output[63] = 0;
    Text.Put(": got ").PutDec(Result).Put(" \"").PutEscaped(CountOnly ? u"" : Output).Put("\"");
  }
  Report(Ok, Text);
}

// AppendFormatted grows the buffer in the firmware's pool and keeps the old text.
void CheckAppend() {
  // Capacity is in bytes. Eleven characters and a terminator need 24, and the buffer gets 48. The
  // second append needs 46 and fits. The third needs 68 and gets 92, again 24 more than needed.
  TextBuffer Buffer = {nullptr, 0, 0};
  (void)AppendFormatted(&Buffer, u"PcCard(0x%x)", (uint32_t)5);
  // Noted at once, because the following appends change the count, the capacity and the text.
  bool First = Buffer.Count == 11 && Buffer.Capacity == 48 && SameText(Buffer.Text, "PcCard(0x5)");
  (void)AppendFormatted(&Buffer, u"PcCard(0x%x)", (uint32_t)6);
  (void)AppendFormatted(&Buffer, u"PcCard(0x%x)", (uint32_t)7);
  bool Third =
      Buffer.Count == 33 && Buffer.Capacity == 92 && SameText(Buffer.Text, "PcCard(0x5)PcCard(0x6)PcCard(0x7)");
  Line Text{};
  Text.Put("append PcCard(0x5) three times: 11 characters in 48 bytes, then 33 in 92");
  if (!(First && Third)) {
    Text.Put(": got ").PutDec(Buffer.Count).Put(" in ").PutDec(Buffer.Capacity);
  }
  Report(First && Third, Text);
  PoolFree(Buffer.Text);
}

// A load option written and read back by the codec the tool writes Boot#### with.
void CheckLoadOption() {
  // A file node of 10 bytes for \A and the end node of 4, so the path list is 14 bytes long.
  static const char Path[] = "04 04 0A 00 5C 00 41 00 00 00 7F FF 04 00";
  // Attributes 1, path length 0E 00, "Test" with its terminator, the path list and the data 41 42.
  // The list starts at 4 + 2 + 10 = 16, the data at 16 + 14 = 30, and the total is 32.
  static const char Option[] =
      "01 00 00 00 0E 00 54 00 65 00 73 00 74 00 00 00 "
      "04 04 0A 00 5C 00 41 00 00 00 7F FF 04 00 41 42";
  Line Text{};
  Text.Put("load option Test, File(\\A), data AB gives ").Put(Option);
  uint64_t PathSize = 0;
  uint64_t ExpectedSize = 0;
  uint8_t* List = BytesFromHex(Path, &PathSize);
  uint8_t* Expected = BytesFromHex(Option, &ExpectedSize);
  // The description counts as 4 units without its terminator, although the terminator takes up two
  // bytes of the option.
  uint64_t Size = LoadOptionSize(4, PathSize, 2);
  uint8_t* Built = (uint8_t*)PoolAlloc(Size);
  if (List == nullptr || Expected == nullptr || Built == nullptr) {
    Report(false, Text.Put(": no pool for the case"));
  } else {
    WriteLoadOption(Built, LoadOptionActive, u"Test", 4, List, (uint16_t)PathSize, (const uint8_t*)"AB", 2);
    bool Ok = Size == ExpectedSize;
    for (uint64_t I = 0; Ok && I < Size; I++) {
      Ok = Built[I] == Expected[I];
    }
    LoadOptionLayout Layout;
    // The && chain reads Layout only after the bytes have matched and ReadLoadOption has reported
    // no fault. The last description unit, index 3, shows that reading by index reaches the end of
    // "Test".
    Ok = Ok && ReadLoadOption(Built, Size, &Layout) == LoadOptionFault::None && Layout.Attributes == 1 &&
         Layout.DescriptionUnits == 4 && LoadOptionDescriptionUnit(Built, 3) == u't' &&
         Layout.FilePathListOffset == 16 && Layout.FilePathListLength == PathSize && Layout.OptionalDataOffset == 30 &&
         Layout.OptionalDataSize == 2;
    if (!Ok) {
      Text.Put(": got ").PutBytes(Built, Size < 64 ? Size : 64);
    }
    Report(Ok, Text);
  }
  // Both branches end here, so whatever was allocated is freed even when one of the three blocks
  // was not available.
  PoolFree(List);
  PoolFree(Expected);
  PoolFree(Built);
}

}  // namespace

// Keeps going after a failure, since each case builds and frees its own blocks and leaves nothing
// for the next one.
void RunLibraryChecks() {
  SetScenario("device paths");
  for (const NodeCase& Case : NodeCases) {
    // Rows without a text have nothing to parse; they go to the printer alone.
    if (Case.Text != nullptr) {
      CheckParse(Case);
    }
    CheckPrint(Case);
  }
  SetScenario("print engine");
  for (const FormatCase& Case : FormatCases) {
    CheckFormat(Case);
  }
  // Comes under the "print engine" scenario too, because SetScenario names the verdicts until its
  // next call.
  CheckAppend();
  SetScenario("load options");
  CheckLoadOption();
}
