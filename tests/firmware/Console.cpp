// Console lines and verdicts of the firmware check.
#include "tests/firmware/Console.h"

// Null until ConsoleInit runs; lines written before that are dropped, but verdicts still count.
static EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConsoleOut;
static const char* ScenarioName;
static uint32_t Passed;
static uint32_t Failed;

static const char HexDigits[] = "0123456789ABCDEF";

// With 480 slots a line holds at most 477 characters; further ones are dropped without a sign.
Line& Line::PutChar(uint32_t Char) {
  // The last slots stay free for the line end and its NUL.
  if (Length + 3 < sizeof(Text) / sizeof(Text[0])) {
    Text[Length++] = (CHAR16)Char;
  }
  return *this;
}

Line& Line::Put(const char* Ascii) {
  for (uint32_t I = 0; Ascii != nullptr && Ascii[I] != 0; I++) {
    // The cast keeps a character of 0x80 or above from being sign-extended into a large number.
    PutChar((uint8_t)Ascii[I]);
  }
  return *this;
}

Line& Line::PutWide(const CHAR16* Wide) {
  for (uint32_t I = 0; Wide != nullptr && Wide[I] != 0; I++) {
    PutChar(Wide[I]);
  }
  return *this;
}

static void PutEscapedChar(Line& Text, uint32_t Char) {
  if (Char == '\r') {
    Text.Put("\\r");
  } else if (Char == '\n') {
    Text.Put("\\n");
  } else if (Char < 0x20 || Char == 0x7F) {
    // The character is below 0x80 here, so both indexes stay within the 16 digits: 0x1B gives
    // \x1B.
    Text.Put("\\x").PutChar((uint8_t)HexDigits[Char >> 4]).PutChar((uint8_t)HexDigits[Char & 0xF]);
  } else {
    Text.PutChar(Char);
  }
}

Line& Line::PutEscaped(const CHAR16* Wide) {
  for (uint32_t I = 0; Wide != nullptr && Wide[I] != 0; I++) {
    PutEscapedChar(*this, Wide[I]);
  }
  return *this;
}

Line& Line::PutEscaped(const char* Ascii) {
  for (uint32_t I = 0; Ascii != nullptr && Ascii[I] != 0; I++) {
    PutEscapedChar(*this, (uint8_t)Ascii[I]);
  }
  return *this;
}

Line& Line::PutHex(uint64_t Value, uint32_t Digits) {
  Put("0x");
  uint32_t Count = 1;
  // Testing Count first keeps the shift below 64. With Digits 5 the value 0x1A3 needs three digits
  // and prints as 0x001A3. Digits must not exceed 16, or the shifts below would pass the width of
  // the value.
  while (Count < 16 && (Value >> (4 * Count)) != 0) {
    Count++;
  }
  if (Count < Digits) {
    Count = Digits;
  }
  for (uint32_t I = Count; I > 0; I--) {
    PutChar((uint8_t)HexDigits[(Value >> (4 * (I - 1))) & 0xF]);
  }
  return *this;
}

Line& Line::PutDec(uint64_t Value) {
  char Digits[21];
  uint32_t Count = 0;
  // The digits come out last one first and are printed backwards. The loop body runs once even for
  // 0, and the largest 64-bit value needs 20 of the 21 slots.
  do {
    Digits[Count++] = (char)('0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  while (Count > 0) {
    PutChar((uint8_t)Digits[--Count]);
  }
  return *this;
}

Line& Line::PutName(const uint8_t* Name) {
  for (uint32_t I = 0; I < 4; I++) {
    PutChar(Name[I] >= 0x20 && Name[I] < 0x7F ? Name[I] : '?');
  }
  return *this;
}

Line& Line::PutBytes(const uint8_t* Bytes, uint64_t Count) {
  for (uint64_t I = 0; I < Count; I++) {
    if (I != 0) {
      PutChar(' ');
    }
    PutChar((uint8_t)HexDigits[Bytes[I] >> 4]).PutChar((uint8_t)HexDigits[Bytes[I] & 0xF]);
  }
  return *this;
}

void ConsoleInit(EFI_SYSTEM_TABLE* SystemTable) { ConsoleOut = SystemTable->ConOut; }

void FirmwareShutdown(EFI_SYSTEM_TABLE* SystemTable) {
  // EFI_RUNTIME_SERVICES: the table header, then ResetSystem as the eleventh service.
  typedef void(EFIAPI * ResetSystemFunction)(uint32_t Type, EFI_STATUS Status, UINTN Size, void* Data);
  constexpr uint32_t EfiResetShutdown = 2;
  const uint8_t* Runtime = (const uint8_t*)SystemTable->RuntimeServices;
  ResetSystemFunction ResetSystem = *(ResetSystemFunction const*)(Runtime + 24 + 10 * sizeof(void*));
  ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
}

void ConsoleWrite(Line& Text) {
  // PutChar has kept these three slots free. Setting Length to 0 afterwards empties the line, so a
  // caller that wants to write the text again must build it anew.
  Text.Text[Text.Length] = u'\r';
  Text.Text[Text.Length + 1] = u'\n';
  Text.Text[Text.Length + 2] = 0;
  if (ConsoleOut != nullptr) {
    // A console that fails to print leaves the verdict to the exit code alone.
    (void)ConsoleOut->OutputString(ConsoleOut, Text.Text);
  }
  Text.Length = 0;
}

void SetScenario(const char* Name) { ScenarioName = Name; }

static void WriteVerdict(const char* Verdict, Line& What) {
  // The verdict goes into a line of its own, so the caller's text survives. The prefix takes room,
  // and a very long text loses its end.
  Line Out{};
  Out.Put(Verdict).Put(" [").Put(ScenarioName).Put("] ");
  for (uint32_t I = 0; I < What.Length; I++) {
    Out.PutChar(What.Text[I]);
  }
  ConsoleWrite(Out);
}

bool Report(bool Ok, Line& What) {
  WriteVerdict(Ok ? "ok  " : "FAIL", What);
  (Ok ? Passed : Failed)++;
  return Ok;
}

bool Check(bool Ok, const char* What) {
  Line Text{};
  Text.Put(What);
  return Report(Ok, Text);
}

bool CheckValue(uint64_t Actual, uint64_t Expected, const char* What) {
  Line Text{};
  Text.Put(What);
  if (Actual != Expected) {
    Text.Put(": got ").PutHex(Actual, 1).Put(", expected ").PutHex(Expected, 1);
  }
  return Report(Actual == Expected, Text);
}

// Copies the text as for a verdict, but nothing is counted.
void ReportDriver(Line& What) {
  Line Out{};
  Out.Put("driver: ");
  for (uint32_t I = 0; I < What.Length; I++) {
    Out.PutChar(What.Text[I]);
  }
  ConsoleWrite(Out);
}

uint32_t PassedCount() { return Passed; }
uint32_t FailedCount() { return Failed; }
