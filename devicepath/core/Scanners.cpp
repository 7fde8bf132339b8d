// Text readers with their fixed leniency rules: blanks and leading zeros skipped,
// trailing text ignored, missing text read as 0. None reads past a text's NUL.
#include "devicepath/core/Scanners.h"

#include "devicepath/core/Bytes.h"

using namespace ParamReaders;

static const uint64_t AllOnes = ~(uint64_t)0;

static bool IsBlank(CHAR16 C) { return C == u' ' || C == u'\t'; }

bool IsDecimalDigit(CHAR16 C) { return C >= u'0' && C <= u'9'; }

// The digit's value, or 16 or more for a character that is no hex digit. Setting bit 5
// folds 'A'-'F' onto 'a'-'f' and leaves no other character there; what lies below 'a'
// then wraps to a huge value or, for a few characters, to one below 10.
static unsigned DigitValue(CHAR16 C) {
  unsigned D = (unsigned)(C - u'0');
  if (D > 9) {
    D = (unsigned)((C | 0x20) - (u'a' - 10));
    if (D < 10) {
      D = 16;
    }
  }
  return D;
}

bool IsHexDigit(CHAR16 C) { return DigitValue(C) < 16; }

uint8_t HexCharValue(CHAR16 C) { return (uint8_t)DigitValue(C); }

#if DP_FOR_SIZE
// The images compute a digit's value; the host library looks it up (ParamReaders.h).
static inline unsigned HexDigit(CHAR16 C) { return DigitValue(C); }
#endif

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
  // Four characters per bound check, each read only once the one before it is known
  // not to be the NUL.
  uint64_t I = 0;
  for (; I + 3 <= MaxScannedText; I += 4) {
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
  for (; I <= MaxScannedText; I++) {
    if (Text[I] == 0) {
      return I;
    }
  }
  return MaxScannedText + 1;
}

static const CHAR16* SkipBlanksAndZeros(const CHAR16* P) {
  while (IsBlank(*P)) {
    P++;
  }
  while (*P == u'0') {
    P++;
  }
  return P;
}

// The scan under both basic readers, in base 10 or 16. A hex "x" counts as a prefix only
// right after a "0"; any other reads as 0 with the end at the start. Measured is false
// for a number further on in a text whose start has been measured already.
// The host library has it inlined into each reader, its base a constant there.
#if DP_FOR_SIZE
static EFI_STATUS ScanNumber(const CHAR16* Text, const CHAR16** End, uint64_t* Value, unsigned Base,
                             bool Measured = false) {
#else
__attribute__((always_inline)) static inline EFI_STATUS ScanNumber(const CHAR16* Text, const CHAR16** End,
                                                                   uint64_t* Value, unsigned Base,
                                                                   bool Measured = false) {
#endif
  if (Text == nullptr || Value == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const CHAR16* P = SkipBlanksAndZeros(Text);
  const CHAR16* Stop = Text;
  uint64_t V = 0;
  EFI_STATUS Status = EFI_SUCCESS;
  bool Prefix = Base == 16 && (*P | 0x20) == u'x';
  if (!Prefix || (P > Text && P[-1] == u'0')) {
    P += Prefix;
    for (unsigned D; (D = HexDigit(*P)) < Base; P++) {
      // V * Base + D overflows exactly when the reader must stop with all ones.
      if (__builtin_mul_overflow(V, Base, &V) || __builtin_add_overflow(V, D, &V)) {
        V = AllOnes;
        Status = EFI_UNSUPPORTED;
        break;
      }
    }
    Stop = P;
  }
  // A text longer than the readers take is refused. The scan read up to P, and only
  // where it stopped short of the NUL, which is seldom, is the rest measured.
  const uint64_t Read = (uint64_t)(P - Text);
  if (!Measured &&
      (Read > MaxScannedText || (*P != 0 && Read + BoundedTextLength(P, MaxScannedText + 1 - Read) > MaxScannedText))) {
    return EFI_INVALID_PARAMETER;
  }
  *Value = V;
  if (End != nullptr) {
    *End = Stop;
  }
  return Status;
}

EFI_STATUS DecTextToUintn(const CHAR16* Text, const CHAR16** End, uint64_t* Value) {
  return ScanNumber(Text, End, Value, 10);
}

EFI_STATUS HexTextToUintn(const CHAR16* Text, const CHAR16** End, uint64_t* Value) {
  return ScanNumber(Text, End, Value, 16);
}

#if DP_FOR_SIZE
// The images choose the base by a look ahead and read with the scan the basic readers
// share: the host library's readers below would not fit the protocols image.
uint64_t HexTextToU64(const CHAR16* Text) {
  uint64_t V = 0;
  // A refused text leaves the 0, an overflowing one all ones.
  (void)HexTextToUintn(Text, nullptr, &V);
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
  // The reader's status adds nothing: overflow leaves all ones, refusal leaves 0.
  (void)ScanNumber(Text, nullptr, &V, NumberLooksHex(Text) ? 16 : 10);
  return V;
}
#else

// V, unless the text from Text, read up to P, is longer than the readers take: then 0.
// As ScanNumber measures, only where P stopped short of the NUL is the rest measured.
static inline uint64_t UnlessTooLong(const CHAR16* Text, const CHAR16* P, uint64_t V) {
  const uint64_t Read = (uint64_t)(P - Text);
  if (Read > MaxScannedText || (*P != 0 && Read + BoundedTextLength(P, MaxScannedText + 1 - Read) > MaxScannedText)) {
    return 0;
  }
  return V;
}

uint64_t HexTextToU64(const CHAR16* Text) {
  // A "0x" or a digit other than 0 first, the usual forms, need neither blanks nor
  // zeros skipped. A refused text reads as 0, an overflowing one as all ones.
  if (Text != nullptr) {
    const CHAR16* Digits = Text[0] == u'0' && (Text[1] | 0x20) == u'x' ? Text + 2
                           : HexDigit(Text[0]) - 1 < 15                ? Text
                                                                       : nullptr;
    if (Digits != nullptr) {
      const CHAR16* P;
      const uint64_t V = ReadHexDigits(Digits, &P);
      return UnlessTooLong(Text, P, V);
    }
  }
  uint64_t V = 0;
  (void)HexTextToUintn(Text, nullptr, &V);
  return V;
}

uint64_t NumberFromText(const CHAR16* Text) {
  if (Text == nullptr) {
    return 0;
  }
  const CHAR16* P;
  const uint64_t V = ReadNumberAt(Text, &P);
  // Overflow leaves all ones; a text longer than the readers take reads as 0.
  return UnlessTooLong(Text, P, V);
}
#endif

// The hex reader under it gives what HexTextToU64 gives, so the two readers agree.
void Number64FromText(const CHAR16* Text, uint64_t* Value) { *Value = NumberFromText(Text); }

EFI_STATUS HexTextToBytes(const CHAR16* Text, uint64_t Count, uint8_t* Buffer, uint64_t Size) {
  if (Text == nullptr || Buffer == nullptr || Count > MaxScannedText || Count % 2 != 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (Size < Count / 2) {
    return EFI_BUFFER_TOO_SMALL;
  }
  for (uint64_t I = 0; I < Count; I++) {
    if (HexDigit(Text[I]) >= 16) {
      return EFI_UNSUPPORTED;
    }
  }
  for (uint64_t I = 0; I < Count / 2; I++) {
    Buffer[I] = (uint8_t)(HexDigit(Text[2 * I]) << 4 | HexDigit(Text[2 * I + 1]));
  }
  return EFI_SUCCESS;
}

EFI_STATUS TextToGuid(const CHAR16* Text, EFI_GUID* Guid) {
  if (Text == nullptr || Guid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // 8-4-4-4-12 digits, each character read only once the one before it is known not to
  // be the NUL. The first three groups are then turned to least significant byte first.
  uint8_t Bytes[16];
  const CHAR16* P = Text;
#if !DP_FOR_SIZE
  // Unrolled, the dashes' places and the bytes' offsets are constants.
#pragma GCC unroll 16
#endif
  for (unsigned K = 0; K < 16; K++) {
    if (((0x550u >> K) & 1) != 0 && *P++ != u'-') {
      return EFI_UNSUPPORTED;
    }
    unsigned High = HexDigit(P[0]);
    if (High >= 16) {
      return EFI_UNSUPPORTED;
    }
    unsigned Low = HexDigit(P[1]);
    if (Low >= 16) {
      return EFI_UNSUPPORTED;
    }
    Bytes[K] = (uint8_t)(High << 4 | Low);
    P += 2;
  }
  WriteU32(Bytes, __builtin_bswap32(ReadU32(Bytes)));
  WriteU16(Bytes + 4, __builtin_bswap16(ReadU16(Bytes + 4)));
  WriteU16(Bytes + 6, __builtin_bswap16(ReadU16(Bytes + 6)));
  WriteU64((uint8_t*)Guid, ReadU64(Bytes));
  WriteU64((uint8_t*)Guid + 8, ReadU64(Bytes + 8));
  return EFI_SUCCESS;
}

#if DP_FOR_SIZE
constexpr bool MeasureAddressAtEnd = false;
#else
// The host library measures an address's text once it is read, where the reader has
// mostly found its end already; the images measure it at its first number.
constexpr bool MeasureAddressAtEnd = true;
#endif

// Whether the text from Start, read up to P, is no longer than the readers take: as
// ScanNumber measures, only where P stopped short of the NUL is the rest measured.
static bool TextFits(const CHAR16* Start, const CHAR16* P) {
  const uint64_t Read = (uint64_t)(P - Start);
  return Read <= MaxScannedText &&
         (*P == 0 || Read + BoundedTextLength(P, MaxScannedText + 1 - Read) <= MaxScannedText);
}

// One decimal number of an address: it must start with a digit right here. Only the
// first is measured: the text from any later one is shorter than from the first.
static bool ReadAddressNumber(const CHAR16** P, uint64_t Maximum, uint64_t* Value, bool First) {
  if (!IsDecimalDigit(**P)) {
    return false;
  }
  const CHAR16* End = *P;
  if (ScanNumber(*P, &End, Value, 10, !First) != EFI_SUCCESS || *Value > Maximum) {
    return false;
  }
  *P = End;
  return true;
}

EFI_STATUS TextToIpv4(const CHAR16* Text, uint8_t* Address) {
  if (Text == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Four numbers joined by "." and up to two prefix lengths, each after a "/". The
  // prefix lengths are validated, not stored; a "/" without a digit ends the address,
  // and so does any other character after the fourth number.
  const CHAR16* P = Text;
  uint8_t Parts[4];
  for (unsigned I = 0; I < 6; I++) {
    if (I > 0) {
      if (*P != (I < 4 ? u'.' : u'/')) {
        if (I < 4) {
          return EFI_UNSUPPORTED;
        }
        break;
      }
      P++;
      if (I >= 4 && !IsDecimalDigit(*P)) {
        break;
      }
    }
    uint64_t Value = 0;
    if (!ReadAddressNumber(&P, I < 4 ? 255 : 32, &Value, I == 0 && !MeasureAddressAtEnd)) {
      return EFI_UNSUPPORTED;
    }
    if (I < 4) {
      Parts[I] = (uint8_t)Value;
    }
  }
  if (MeasureAddressAtEnd && !TextFits(Text, P)) {
    return EFI_UNSUPPORTED;
  }
  WriteU32(Address, ReadU32(Parts));
  return EFI_SUCCESS;
}

EFI_STATUS TextToIpv6(const CHAR16* Text, uint8_t* Address) {
  if (Text == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Groups fill the bytes from the front. Only a "/" lets the loop start over with all
  // 16 filled, so a group never finds them full. Without a double colon it stands, in
  // effect, after the sixteenth byte.
  uint8_t Bytes[16];
  unsigned Fill = 0;
  unsigned DoubleColon = 16 + 1;
  bool SlashSeen = false;
  // Only the first number is measured: the text from any later one is shorter.
  bool Measured = MeasureAddressAtEnd;
  const CHAR16* FirstNumber = nullptr;
  const CHAR16* P = Text;
  for (;;) {
    if (HexDigit(*P) >= 16) {
      if (*P != u':' || SlashSeen || DoubleColon <= 16) {
        return EFI_UNSUPPORTED;
      }
      P++;
      DoubleColon = Fill;
      if (Fill == 0 && *P++ != u':') {
        return EFI_UNSUPPORTED;
      }
    }
    if (HexDigit(*P) < 16) {
      const CHAR16* End = P;
      uint64_t Value = 0;
      if ((SlashSeen ? ScanNumber(P, &End, &Value, 10, Measured) : ScanNumber(P, &End, &Value, 16, Measured)) !=
          EFI_SUCCESS) {
        return EFI_UNSUPPORTED;
      }
      Measured = true;
      if (FirstNumber == nullptr) {
        FirstNumber = P;
      }
      if (SlashSeen) {
        // The prefix length ends the address; it is validated, not stored.
        if (End == P || Value > 128) {
          return EFI_UNSUPPORTED;
        }
        break;
      }
      if (End - P > 4) {
        return EFI_UNSUPPORTED;
      }
      Bytes[Fill] = (uint8_t)(Value >> 8);
      Bytes[Fill + 1] = (uint8_t)Value;
      Fill += 2;
      P = End;
    } else if (*P != u'/') {
      break;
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
  if ((Fill == 16) != (DoubleColon > 16) ||
      (MeasureAddressAtEnd && FirstNumber != nullptr && !TextFits(FirstNumber, P))) {
    return EFI_UNSUPPORTED;
  }
#if !DP_FOR_SIZE
  // Without a double colon the bytes stand as read.
  if (DoubleColon > 16) {
    WriteU64(Address, ReadU64(Bytes));
    WriteU64(Address + 8, ReadU64(Bytes + 8));
    return EFI_SUCCESS;
  }
#endif
  // The bytes after the double colon go to the back, the gap between is 0.
  unsigned Gap = 16 - Fill;
  for (unsigned I = 0; I < 16; I++) {
    Address[I] = I < DoubleColon ? Bytes[I] : I < DoubleColon + Gap ? 0 : Bytes[I - Gap];
  }
  return EFI_SUCCESS;
}

CHAR16* NextParam(CHAR16** Position) {
  CHAR16* Start = *Position;
  CutParamAt(Position, ParamEnd(Start));
  return Start;
}

#if !DP_FOR_SIZE

bool NextGuidParam(CHAR16** Position, EFI_GUID* Guid) {
  // A GUID stops at the first character that is neither a digit nor its dash, the comma
  // as the NUL cut there, so it reads the same before the cut; the scan for the comma
  // starts after it.
  const bool Read = TextToGuid(*Position, Guid) == EFI_SUCCESS;
  if (Read) {
    *Position += GuidTextLength;
  }
  CutParamAt(Position, ParamEnd(*Position));
  return Read;
}
#endif

bool TextEquals(const CHAR16* A, const CHAR16* B) {
  while (*A != 0 && *A == *B) {
    A++;
    B++;
  }
  return *A == *B;
}
