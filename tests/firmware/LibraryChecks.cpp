// The device-path tables and the print engine inside the firmware, with its pool
// and its calling convention: node texts parsed through NodeParserTable, nodes
// printed back through NodePrinterTable, and formats through the engine.
#include "devicepath/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/printers/Printers.h"
#include "print/Print.h"
#include "tests/firmware/Checks.h"
#include "tests/firmware/Console.h"

namespace {

// Sources: the library files a case needs, separated by blanks; a case whose
// files are still placeholders in this build is skipped, visibly.
struct NodeCase {
  const char* Text;
  const char* Hex;
  const char* Printed;  // null: the text itself
  uint8_t DisplayOnly;
  uint8_t AllowShortcuts;
  const char* ParserSources;
  const char* PrinterSources;
};

#define HARDWARE_PARSERS "devicepath/parsers/Hardware.cpp"
#define HARDWARE_PRINTERS "devicepath/printers/Hardware.cpp"
#define ACPI_PARSERS "devicepath/parsers/Acpi.cpp"
#define ACPI_PRINTERS "devicepath/printers/Acpi.cpp"
#define MESSAGING_PARSERS "devicepath/parsers/Messaging.cpp"
#define MESSAGING_PRINTERS "devicepath/printers/Messaging.cpp devicepath/printers/Network.cpp"
#define NETWORK_PARSERS "devicepath/parsers/Network.cpp"
#define STORAGE_PARSERS "devicepath/parsers/SerialUsb.cpp devicepath/parsers/Wireless.cpp"
#define MEDIA_PARSERS "devicepath/parsers/Media.cpp"
#define MEDIA_PRINTERS "devicepath/printers/Media.cpp"

const NodeCase NodeCases[] = {
    {"Pci(0x1F,0x2)", "01 01 06 00 02 1F", nullptr, 0, 0, HARDWARE_PARSERS, HARDWARE_PRINTERS},
    {"Pci(0x0,0x0)", "01 01 06 00 00 00", nullptr, 0, 0, HARDWARE_PARSERS, HARDWARE_PRINTERS},
    {"Ctrl(0x3)", "01 05 08 00 03 00 00 00", nullptr, 0, 0, HARDWARE_PARSERS, HARDWARE_PRINTERS},
    {"MemoryMapped(0xB,0xFED80000,0xFED80FFF)",
     "01 03 18 00 0B 00 00 00 00 00 D8 FE 00 00 00 00 FF 0F D8 FE 00 00 00 00", nullptr, 0, 0, HARDWARE_PARSERS,
     HARDWARE_PRINTERS},
    {"PciRoot(0x0)", "02 01 0C 00 D0 41 03 0A 00 00 00 00", nullptr, 0, 0, ACPI_PARSERS, ACPI_PRINTERS},
    {"Acpi(PNP0A03,1)", "02 01 0C 00 D0 41 03 0A 01 00 00 00", "PciRoot(0x1)", 0, 0, ACPI_PARSERS, ACPI_PRINTERS},
    {"USB(0x1,0x0)", "03 05 06 00 01 00", nullptr, 0, 0, MESSAGING_PARSERS, MESSAGING_PRINTERS},
    {"NVMe(0x1,01-02-03-04-05-06-07-08)", "03 17 10 00 01 00 00 00 08 07 06 05 04 03 02 01", nullptr, 0, 0,
     MESSAGING_PARSERS, MESSAGING_PRINTERS},
    {"MAC(525400123456,0x1)",
     "03 0B 25 00 52 54 00 12 34 56 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "01",
     nullptr, 0, 0, MESSAGING_PARSERS, MESSAGING_PRINTERS},
    {"IPv4(192.168.0.1,TCP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
     "03 0C 1B 00 00 00 00 00 C0 A8 00 01 00 00 00 00 06 00 00 00 00 00 00 00 00 00 00", nullptr, 0, 0,
     NETWORK_PARSERS, MESSAGING_PRINTERS},
    {"Sata(0x0,0xFFFF,0x0)", "03 12 0A 00 00 00 FF FF 00 00", nullptr, 0, 0, STORAGE_PARSERS, MESSAGING_PRINTERS},
    {"HD(1,GPT,0FC63DAF-8483-4772-8E79-3D69D8477DE4,0x800,0x100000)",
     "04 01 2A 00 01 00 00 00 00 08 00 00 00 00 00 00 00 00 10 00 00 00 00 00 "
     "AF 3D C6 0F 83 84 72 47 8E 79 3D 69 D8 47 7D E4 02 02",
     nullptr, 0, 0, MEDIA_PARSERS, MEDIA_PRINTERS},
    {"HD(1,MBR,0x00000001,0x800,0x200)",
     "04 01 2A 00 01 00 00 00 00 08 00 00 00 00 00 00 00 02 00 00 00 00 00 00 "
     "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 01",
     nullptr, 0, 0, MEDIA_PARSERS, MEDIA_PRINTERS},
};

constexpr uint64_t WideFlags = PF_WIDE_FORMAT | PF_WIDE_OUTPUT;
constexpr EFI_GUID SampleGuid = {0x7CE88FB3, 0x4BD7, 0x4679, {0x87, 0xA8, 0xA8, 0xD8, 0xDE, 0xE5, 0x0D, 0x2B}};
constexpr EFI_TIME SampleTime = {2024, 3, 7, 9, 5, 0, 0, 0, 0, 0, 0};

// Each case makes one engine call into a buffer of Size characters.
typedef uint64_t (*FormatCall)(CHAR16* Output, uint64_t Size);

struct FormatCase {
  const char* What;
  FormatCall Call;
  uint64_t Size;
  const char* Expected;
  uint64_t Result;
};

const FormatCase FormatCases[] = {
    {"%d of 42", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%d", (uint32_t)42); }, 10,
     "42", 2},
    {"%5d and %-5d", [](CHAR16* O, uint64_t S) {
       return FormatWithArgs(O, S, WideFlags, u"[%5d][%-5d]", (uint32_t)42, (uint32_t)42);
     }, 40, "[   42][42   ]", 14},
    {"%05d of -42", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%05d", (uint32_t)-42); },
     10, "-0042", 5},
    {"%,d of 1000000",
     [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%,d", (uint32_t)1000000); }, 20,
     "1,000,000", 9},
    {"%lx of all ones", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%lx", ~0ull); }, 20,
     "FFFFFFFFFFFFFFFF", 16},
    {"%08X of 255", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%08X", (uint32_t)255); },
     20, "000000FF", 8},
    {"%ld of the most negative",
     [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%ld", (uint64_t)1 << 63); }, 30,
     "-9223372036854775808", 20},
    {"%c, %a and %s", [](CHAR16* O, uint64_t S) {
       return FormatWithArgs(O, S, WideFlags, u"%c|%a|%s|%a", (uint32_t)'A', "eight", u"wide", (const char*)nullptr);
     }, 60, "A|eight|wide|<null string>", 26},
    {"%g", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%g", &SampleGuid); }, 40,
     "7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B", 36},
    {"%t", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"%t", &SampleTime); }, 40,
     "03/07/2024  09:05", 17},
    {"%r of names and a code", [](CHAR16* O, uint64_t S) {
       return FormatWithArgs(O, S, WideFlags, u"%r|%r|%r", EFI_SUCCESS, EFI_NOT_FOUND, (EFI_STATUS)6);
     }, 60, "Success|Not Found|00000006", 26},
    {"line feed becomes CR LF", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"a\nb"); }, 10,
     "a\r\nb", 4},
    {"truncation to 4 characters", [](CHAR16* O, uint64_t S) { return FormatWithArgs(O, S, WideFlags, u"abcdef"); },
     4, "abc", 3},
    {"count only", [](CHAR16* O, uint64_t S) {
       (void)O;
       (void)S;
       return FormatWithArgs(nullptr, 0, WideFlags | PF_COUNT_ONLY, u"ab%5dcd", (uint32_t)7);
     }, 10, "", 9},
};

bool SourcePending(const char* Path, uint32_t Length) {
  for (const char* const* Pending = PendingLibrarySources; *Pending != nullptr; Pending++) {
    uint32_t I = 0;
    while (I < Length && (*Pending)[I] == Path[I]) {
      I++;
    }
    if (I == Length && (*Pending)[I] == 0) {
      return true;
    }
  }
  return false;
}

// The first placeholder among the blank-separated sources, or null when all are written.
const char* FirstPending(const char* Sources, uint32_t* Length) {
  const char* Start = Sources;
  while (Start != nullptr && *Start != 0) {
    uint32_t N = 0;
    while (Start[N] != 0 && Start[N] != ' ') {
      N++;
    }
    if (SourcePending(Start, N)) {
      *Length = N;
      return Start;
    }
    Start += N;
    while (*Start == ' ') {
      Start++;
    }
  }
  return nullptr;
}

bool SkipIfPending(const char* What, const char* Case, const char* Sources) {
  uint32_t Length = 0;
  const char* Pending = FirstPending(Sources, &Length);
  if (Pending == nullptr) {
    return false;
  }
  Line Text{};
  Text.Put(What).Put(" ").Put(Case).Put(": ");
  for (uint32_t I = 0; I < Length; I++) {
    Text.PutChar((uint8_t)Pending[I]);
  }
  Text.Put(" is still a placeholder");
  ReportSkip(Text);
  return true;
}

uint32_t HexValue(char C) {
  return C >= '0' && C <= '9' ? (uint32_t)(C - '0') : C >= 'A' && C <= 'F' ? (uint32_t)(C - 'A' + 10) : 0;
}

// The bytes of a hex text into a pool block; Count gets their number.
uint8_t* BytesFromHex(const char* Hex, uint64_t* Count) {
  uint64_t N = 0;
  for (uint64_t I = 0; Hex[I] != 0; I++) {
    N += Hex[I] != ' ';
  }
  N /= 2;
  uint8_t* Bytes = (uint8_t*)PoolAlloc(N == 0 ? 1 : N);
  if (Bytes == nullptr) {
    return nullptr;
  }
  uint64_t Digit = 0;
  for (uint64_t I = 0; Hex[I] != 0; I++) {
    if (Hex[I] == ' ') {
      continue;
    }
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

void CheckParse(const NodeCase& Case) {
  if (SkipIfPending("parse", Case.Text, Case.ParserSources)) {
    return;
  }
  Line Text{};
  Text.Put("parse ").Put(Case.Text).Put(" gives ").Put(Case.Hex);
  uint64_t Open = 0;
  while (Case.Text[Open] != 0 && Case.Text[Open] != '(') {
    Open++;
  }
  uint64_t Close = AsciiLength(Case.Text);
  while (Close > Open && Case.Text[Close - 1] != ')') {
    Close--;
  }
  NodeParser Parser = nullptr;
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    uint64_t I = 0;
    while (I < Open && Row->Keyword[I] == (uint8_t)Case.Text[I]) {
      I++;
    }
    if (I == Open && Row->Keyword[I] == 0) {
      Parser = Row->Parser;
      break;
    }
  }
  if (Parser == nullptr) {
    Report(false, Text.Put(": keyword not in NodeParserTable"));
    return;
  }
  // The parser cuts its text in place, so it gets a writable copy from the pool.
  uint64_t ParamLength = Close > Open + 1 ? Close - Open - 2 : 0;
  CHAR16* Params = (CHAR16*)PoolAlloc(2 * (ParamLength + 1));
  uint64_t ExpectedLength = 0;
  uint8_t* Expected = BytesFromHex(Case.Hex, &ExpectedLength);
  if (Params == nullptr || Expected == nullptr) {
    Report(false, Text.Put(": no pool for the case"));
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
    Ok = Length == ExpectedLength;
    for (uint64_t I = 0; Ok && I < Length; I++) {
      Ok = Bytes[I] == Expected[I];
    }
    if (!Ok) {
      Text.Put(": got ").PutBytes(Bytes, Length < 4 ? 4 : Length < 64 ? Length : 64);
    }
  }
  Report(Ok, Text);
  PoolFree(Node);
  PoolFree(Params);
  PoolFree(Expected);
}

void CheckPrint(const NodeCase& Case) {
  const char* Printed = Case.Printed != nullptr ? Case.Printed : Case.Text;
  if (SkipIfPending("print", Printed, Case.PrinterSources) ||
      SkipIfPending("print", Printed, "print/Format.cpp")) {
    return;
  }
  Line Text{};
  Text.Put("print ").Put(Case.Hex).Put(" gives ").Put(Printed);
  uint64_t Length = 0;
  uint8_t* Node = BytesFromHex(Case.Hex, &Length);
  if (Node == nullptr) {
    Report(false, Text.Put(": no pool for the case"));
    return;
  }
  NodePrinter Printer = nullptr;
  for (const NodePrinterRow* Row = NodePrinterTable; Row->Printer != nullptr; Row++) {
    if (Row->Type == Node[0] && Row->SubType == Node[1]) {
      Printer = Row->Printer;
      break;
    }
  }
  if (Printer == nullptr) {
    Report(false, Text.Put(": no row in NodePrinterTable"));
    PoolFree(Node);
    return;
  }
  TextBuffer Buffer = {nullptr, 0, 0};
  Printer(&Buffer, (const EFI_DEVICE_PATH_PROTOCOL*)Node, Case.DisplayOnly, Case.AllowShortcuts);
  bool Ok = SameText(Buffer.Text, Printed) && Buffer.Count == AsciiLength(Printed);
  if (!Ok) {
    Text.Put(": got ").PutEscaped(Buffer.Text != nullptr ? Buffer.Text : u"(no text)");
  }
  Report(Ok, Text);
  PoolFree(Buffer.Text);
  PoolFree(Node);
}

void CheckFormat(const FormatCase& Case) {
  if (SkipIfPending("format", Case.What, "print/Format.cpp")) {
    return;
  }
  CHAR16 Output[64];
  for (CHAR16& C : Output) {
    C = u'#';
  }
  uint64_t Result = Case.Call(Output, Case.Size);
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
    Output[63] = 0;
    Text.Put(": got ").PutDec(Result).Put(" \"").PutEscaped(CountOnly ? u"" : Output).Put("\"");
  }
  Report(Ok, Text);
}

// AppendFormatted grows the buffer in the firmware's pool and keeps the old text.
void CheckAppend() {
  if (SkipIfPending("append", "PcCard(0x5) three times", "print/Format.cpp")) {
    return;
  }
  TextBuffer Buffer = {nullptr, 0, 0};
  (void)AppendFormatted(&Buffer, u"PcCard(0x%x)", (uint32_t)5);
  bool First = Buffer.Count == 11 && Buffer.Capacity == 48 && SameText(Buffer.Text, "PcCard(0x5)");
  (void)AppendFormatted(&Buffer, u"PcCard(0x%x)", (uint32_t)6);
  (void)AppendFormatted(&Buffer, u"PcCard(0x%x)", (uint32_t)7);
  bool Third = Buffer.Count == 33 && Buffer.Capacity == 92 &&
               SameText(Buffer.Text, "PcCard(0x5)PcCard(0x6)PcCard(0x7)");
  Line Text{};
  Text.Put("append PcCard(0x5) three times: 11 characters in 48 bytes, then 33 in 92");
  if (!(First && Third)) {
    Text.Put(": got ").PutDec(Buffer.Count).Put(" in ").PutDec(Buffer.Capacity);
  }
  Report(First && Third, Text);
  PoolFree(Buffer.Text);
}

}  // namespace

void RunLibraryChecks() {
  SetScenario("device paths");
  for (const NodeCase& Case : NodeCases) {
    CheckParse(Case);
    CheckPrint(Case);
  }
  SetScenario("print engine");
  for (const FormatCase& Case : FormatCases) {
    CheckFormat(Case);
  }
  CheckAppend();
}
