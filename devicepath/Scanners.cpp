// Text readers with their fixed leniency rules: blanks and leading zeros skipped,
// trailing text ignored, missing text read as 0. None reads past a text's NUL.
#include "devicepath/Scanners.h"

#include "devicepath/Bytes.h"

static const uint64_t AllOnes = ~(uint64_t)0;

static bool IsBlank(CHAR16 C) { return C == u' ' || C == u'\t'; }

bool IsDecimalDigit(CHAR16 C) { return C >= u'0' && C <= u'9'; }

// Setting bit 5 folds 'A'-'F' onto 'a'-'f' and leaves no other character there.
bool IsHexDigit(CHAR16 C) { return IsDecimalDigit(C) || (uint16_t)((C | 0x20) - u'a') < 6; }

uint8_t HexCharValue(CHAR16 C) {
  if (IsDecimalDigit(C)) {
    return (uint8_t)(C - u'0');
  }
  if (C >= u'a' && C <= u'z') {
    C = (CHAR16)(C - (u'a' - u'A'));
  }
  return (uint8_t)(C - 0x37);
}

uint64_t BoundedTextLength(const CHAR16* Text, uint64_t Maximum) {
  if (Text == nullptr || Text[0] == 0) {
    return 0;
  }
  // Four characters per bound check; each is still read only once the one before it
  // is known not to be the NUL.
  uint64_t I = 1;
  for (; Maximum >= 4 && I < Maximum - 3; I += 4) {
    if (Text[I] == 0) {
      return I;
    }
    if (Text[I + 1] == 0) {
      return I + 1;
    }
    if (Text[I + 2] == 0) {
      return I + 2;
    }
    if (Text[I + 3] == 0) {
      return I + 3;
    }
  }
  for (; I < Maximum; I++) {
    if (Text[I] == 0) {
      return I;
    }
  }
  return Maximum;
}

uint64_t AsciiTextLength(const char* Text) {
  if (Text == nullptr) {
    return 0;
  }
  for (uint64_t I = 0; I <= MaxScannedText; I++) {
    if (Text[I] == 0) {
      return I;
    }
  }
  return MaxScannedText + 1;
}

static bool TextTooLong(const CHAR16* Text) { return BoundedTextLength(Text, MaxScannedText + 1) > MaxScannedText; }

static const CHAR16* SkipBlanksAndZeros(const CHAR16* P) {
  while (IsBlank(*P)) {
    P++;
  }
  while (*P == u'0') {
    P++;
  }
  return P;
}

EFI_STATUS DecTextToUintn(const CHAR16* Text, const CHAR16** End, uint64_t* Value) {
  if (Text == nullptr || Value == nullptr || TextTooLong(Text)) {
    return EFI_INVALID_PARAMETER;
  }
  if (End != nullptr) {
    *End = Text;
  }
  const CHAR16* P = SkipBlanksAndZeros(Text);
  uint64_t V = 0;
  while (IsDecimalDigit(*P)) {
    uint64_t D = (uint64_t)(*P - u'0');
    // V * 10 + D overflows exactly when V > (AllOnes - D) / 10.
    if (V >= AllOnes / 10 && (V > AllOnes / 10 || D > AllOnes % 10)) {
      *Value = AllOnes;
      if (End != nullptr) {
        *End = P;
      }
      return EFI_UNSUPPORTED;
    }
    V = V * 10 + D;
    P++;
  }
  *Value = V;
  if (End != nullptr) {
    *End = P;
  }
  return EFI_SUCCESS;
}

// The hex scan shared by HexTextToUintn and HexTextToU64. Returns false for an
// "x" with no "0" right before it, which reads as 0 with the end at the start.
static bool ScanHex(const CHAR16* Text, const CHAR16** End, uint64_t* Value, bool* Overflow) {
  const CHAR16* P = SkipBlanksAndZeros(Text);
  *Overflow = false;
  if (*P == u'x' || *P == u'X') {
    if (P > Text && P[-1] == u'0') {
      P++;
    } else {
      *Value = 0;
      *End = Text;
      return false;
    }
  }
  uint64_t V = 0;
  while (IsHexDigit(*P)) {
    uint64_t H = HexCharValue(*P);
    // V * 16 + H overflows exactly when a digit is already in the top four bits.
    if ((V >> 60) != 0) {
      *Value = AllOnes;
      *End = P;
      *Overflow = true;
      return true;
    }
    V = V * 16 + H;
    P++;
  }
  *Value = V;
  *End = P;
  return true;
}

EFI_STATUS HexTextToUintn(const CHAR16* Text, const CHAR16** End, uint64_t* Value) {
  if (Text == nullptr || Value == nullptr || TextTooLong(Text)) {
    return EFI_INVALID_PARAMETER;
  }
  const CHAR16* Stop = Text;
  bool Overflow = false;
  ScanHex(Text, &Stop, Value, &Overflow);
  if (End != nullptr) {
    *End = Stop;
  }
  return Overflow ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

uint64_t HexTextToU64(const CHAR16* Text) {
  if (Text == nullptr || TextTooLong(Text)) {
    return 0;
  }
  const CHAR16* Stop = Text;
  uint64_t V = 0;
  bool Overflow = false;
  ScanHex(Text, &Stop, &V, &Overflow);
  return V;
}

static bool NumberLooksHex(const CHAR16* Text) {
  const CHAR16* P = Text;
  while (*P == u' ') {
    P++;
  }
  while (*P == u'0') {
    P++;
  }
  return *P == u'x' || *P == u'X';
}

uint64_t NumberFromText(const CHAR16* Text) {
  uint64_t V = 0;
  // The readers' statuses add nothing: overflow leaves all ones, refusal leaves 0.
  if (NumberLooksHex(Text)) {
    (void)HexTextToUintn(Text, nullptr, &V);
  } else {
    (void)DecTextToUintn(Text, nullptr, &V);
  }
  return V;
}

void Number64FromText(const CHAR16* Text, uint64_t* Value) {
  uint64_t V = 0;
  if (NumberLooksHex(Text)) {
    V = HexTextToU64(Text);
  } else {
    (void)DecTextToUintn(Text, nullptr, &V);
  }
  *Value = V;
}

EFI_STATUS HexTextToBytes(const CHAR16* Text, uint64_t Count, uint8_t* Buffer, uint64_t Size) {
  if (Text == nullptr || Buffer == nullptr || Count > MaxScannedText || Count % 2 != 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (Size < Count / 2) {
    return EFI_BUFFER_TOO_SMALL;
  }
  for (uint64_t I = 0; I < Count; I++) {
    if (!IsHexDigit(Text[I])) {
      return EFI_UNSUPPORTED;
    }
  }
  for (uint64_t I = 0; I < Count / 2; I++) {
    Buffer[I] = (uint8_t)(HexCharValue(Text[2 * I]) << 4 | HexCharValue(Text[2 * I + 1]));
  }
  return EFI_SUCCESS;
}

EFI_STATUS TextToGuid(const CHAR16* Text, EFI_GUID* Guid) {
  if (Text == nullptr || Guid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Groups of 8, 4, 4, 4 and 12 digits; each "-" is checked only once the digits
  // before it are known, so a short text stops at its NUL.
  static const uint8_t GroupStart[5] = {0, 9, 14, 19, 24};
  static const uint8_t GroupDigits[5] = {8, 4, 4, 4, 12};
  static const uint8_t GroupByte[5] = {0, 4, 6, 8, 10};
  uint8_t Bytes[16];
  for (int G = 0; G < 5; G++) {
    if (G > 0 && Text[GroupStart[G] - 1] != u'-') {
      return EFI_UNSUPPORTED;
    }
    if (HexTextToBytes(Text + GroupStart[G], GroupDigits[G], Bytes + GroupByte[G], GroupDigits[G] / 2) !=
        EFI_SUCCESS) {
      return EFI_UNSUPPORTED;
    }
  }
  uint8_t Out[16];
  for (int I = 0; I < 4; I++) {
    Out[I] = Bytes[3 - I];
  }
  Out[4] = Bytes[5];
  Out[5] = Bytes[4];
  Out[6] = Bytes[7];
  Out[7] = Bytes[6];
  for (int I = 8; I < 16; I++) {
    Out[I] = Bytes[I];
  }
  CopyBytes(Guid, Out, 16);
  return EFI_SUCCESS;
}

// One decimal number of an address: it must start with a digit right here.
static bool ReadAddressNumber(const CHAR16** P, uint64_t Maximum, uint64_t* Value) {
  if (!IsDecimalDigit(**P)) {
    return false;
  }
  const CHAR16* End = *P;
  if (DecTextToUintn(*P, &End, Value) != EFI_SUCCESS || *Value > Maximum) {
    return false;
  }
  *P = End;
  return true;
}

EFI_STATUS TextToIpv4(const CHAR16* Text, uint8_t* Address) {
  if (Text == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const CHAR16* P = Text;
  uint8_t Parts[4];
  for (int I = 0; I < 4; I++) {
    uint64_t V = 0;
    if (!ReadAddressNumber(&P, 255, &V)) {
      return EFI_UNSUPPORTED;
    }
    Parts[I] = (uint8_t)V;
    if (I < 3) {
      if (*P != u'.') {
        return EFI_UNSUPPORTED;
      }
      P++;
    }
  }
  // Prefix lengths are validated, not stored; a "/" without a digit ends the address.
  // A second "/" may carry one more; the text after that is not looked at.
  for (int Prefixes = 0; Prefixes < 2 && *P == u'/'; Prefixes++) {
    P++;
    if (!IsDecimalDigit(*P)) {
      break;
    }
    uint64_t Prefix = 0;
    if (!ReadAddressNumber(&P, 32, &Prefix)) {
      return EFI_UNSUPPORTED;
    }
  }
  for (int I = 0; I < 4; I++) {
    Address[I] = Parts[I];
  }
  return EFI_SUCCESS;
}

EFI_STATUS TextToIpv6(const CHAR16* Text, uint8_t* Address) {
  if (Text == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  uint8_t Work[16];
  unsigned Fill = 0;
  int DoubleColon = -1;
  bool SlashSeen = false;
  const CHAR16* P = Text;
  for (;;) {
    if (!IsHexDigit(*P)) {
      if (*P != u':' || SlashSeen || DoubleColon >= 0 || Fill >= 16) {
        return EFI_UNSUPPORTED;
      }
      P++;
      DoubleColon = (int)Fill;
      if (Fill == 0) {
        if (*P != u':') {
          return EFI_UNSUPPORTED;
        }
        P++;
      }
    }
    if (!IsHexDigit(*P)) {
      if (*P != u'/') {
        break;
      }
    } else if (SlashSeen) {
      const CHAR16* End = P;
      uint64_t Prefix = 0;
      if (DecTextToUintn(P, &End, &Prefix) != EFI_SUCCESS || End == P || Prefix > 128) {
        return EFI_UNSUPPORTED;
      }
      break;
    } else {
      const CHAR16* End = P;
      uint64_t Group = 0;
      if (HexTextToUintn(P, &End, &Group) != EFI_SUCCESS || End - P > 4 || Fill >= 16) {
        return EFI_UNSUPPORTED;
      }
      Work[Fill] = (uint8_t)(Group >> 8);
      Work[Fill + 1] = (uint8_t)Group;
      Fill += 2;
      P = End;
    }
    if (*P == u'/') {
      SlashSeen = true;
      P++;
    } else if (*P == u':' && Fill < 16) {
      P++;
    } else {
      break;
    }
  }
  if ((Fill == 16) != (DoubleColon < 0)) {
    return EFI_UNSUPPORTED;
  }
  uint8_t Out[16];
  ZeroBytes(Out, 16);
  unsigned Front = DoubleColon < 0 ? Fill : (unsigned)DoubleColon;
  for (unsigned I = 0; I < Front; I++) {
    Out[I] = Work[I];
  }
  unsigned Back = Fill - Front;
  for (unsigned I = 0; I < Back; I++) {
    Out[16 - Back + I] = Work[Front + I];
  }
  CopyBytes(Address, Out, 16);
  return EFI_SUCCESS;
}

CHAR16* NextParam(CHAR16** Position) {
  CHAR16* Start = *Position;
  if (*Start == 0) {
    return Start;
  }
  CHAR16* P = Start;
  // Most characters lie above ',', so one comparison passes them.
  while (*P > u',' || (*P != 0 && *P != u',')) {
    P++;
  }
  if (*P == u',') {
    *P = 0;
    *Position = P + 1;
  } else {
    *Position = P;
  }
  return Start;
}

bool TextEquals(const CHAR16* A, const CHAR16* B) {
  while (*A != 0 && *A == *B) {
    A++;
    B++;
  }
  return *A == *B;
}
