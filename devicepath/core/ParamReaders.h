// The parameter readers the host library's parsers take in line: the digit table,
// the number readers under NumberFromText, and the cutting of a parameter at its comma.
// Scanners.h, which includes it, declares the out-of-line readers built on them.
#pragma once

#include "uefi/Uefi.h"

// The longest text a reader takes; a longer one reads as 0.
constexpr uint64_t MaxScannedText = 1000000;

namespace ParamReaders {

// Ends the parameter from Start at P, the comma or NUL after it, and steps past it.
inline void CutParamAt(CHAR16** Position, CHAR16* P) {
  if (*P == u',') {
    *P = 0;
    *Position = P + 1;
  } else {
    *Position = P;
  }
}

// Most characters lie above ',', so one comparison passes them; the host library
// passes four in a row that way, each read only once the one before it is known not
// to be the NUL.
inline CHAR16* ParamEnd(CHAR16* P) {
#if !DP_FOR_SIZE
  while (P[0] > u',' && P[1] > u',' && P[2] > u',' && P[3] > u',') {
    P += 4;
  }
#endif
  while (*P > u',' || (*P != 0 && *P != u',')) {
    P++;
  }
  return P;
}

#if !DP_FOR_SIZE
struct HexDigitTable {
  uint8_t Value[128];
};
constexpr HexDigitTable MakeHexDigitTable() {
  HexDigitTable T{};
  for (unsigned C = 0; C < 128; C++) {
    T.Value[C] = C >= '0' && C <= '9' ? C - '0' : (C | 0x20) >= 'a' && (C | 0x20) <= 'f' ? (C | 0x20) - 'a' + 10 : 16;
  }
  return T;
}
inline constexpr HexDigitTable HexDigits = MakeHexDigitTable();
// Below 16 exactly where DigitValue is, with the same value there; 16 elsewhere.
inline unsigned HexDigit(CHAR16 C) { return C < 128 ? HexDigits.Value[C] : 16; }

inline uint64_t ReadHexDigits(const CHAR16* P, const CHAR16** Stop) {
  uint64_t V = 0;
  for (unsigned D; (D = HexDigit(*P)) < 16; P++) {
    // V * 16 overflows exactly when one of its top four bits is set.
    if (V >> 60 != 0) {
      V = ~(uint64_t)0;
      break;
    }
    V = V << 4 | D;
  }
  *Stop = P;
  return V;
}

inline uint64_t ReadDecimalDigits(const CHAR16* P, const CHAR16** Stop) {
  uint64_t V = 0;
  for (unsigned D; (D = (unsigned)(*P - u'0')) < 10; P++) {
    if (__builtin_mul_overflow(V, 10u, &V) || __builtin_add_overflow(V, D, &V)) {
      V = ~(uint64_t)0;
      break;
    }
  }
  *Stop = P;
  return V;
}

// What NumberFromText reads at Text, with P left where the digits stopped. The base is
// 16 for an "x" after the zeros, unless a tab stands among the blanks before them: the
// base is chosen past spaces alone. An "x" with no "0" before it reads as 0. The usual
// forms, "0x" or a digit other than 0 first, need neither blanks nor zeros skipped.
inline uint64_t ReadNumberAt(const CHAR16* Text, const CHAR16** Stop) {
  if (Text[0] == u'0' && (Text[1] | 0x20) == u'x') {
    return ReadHexDigits(Text + 2, Stop);
  }
  if ((unsigned)(Text[0] - u'1') < 9) {
    return ReadDecimalDigits(Text, Stop);
  }
  const CHAR16* P = Text;
  bool Tab = false;
  for (; *P <= u' '; P++) {
    if (*P == u'\t') {
      Tab = true;
    } else if (*P != u' ') {
      break;
    }
  }
  while (*P == u'0') {
    P++;
  }
  if ((*P | 0x20) != u'x' || Tab) {
    return ReadDecimalDigits(P, Stop);
  }
  if (P > Text && P[-1] == u'0') {
    return ReadHexDigits(P + 1, Stop);
  }
  *Stop = P;
  return 0;
}
#endif

}  // namespace ParamReaders

#if !DP_FOR_SIZE
// NextParam and NumberFromText in one pass: the next parameter cut out as NextParam
// cuts it, and its number.
inline uint64_t NextNumberParam(CHAR16** Position) {
  CHAR16* Start = *Position;
  const CHAR16* Stop;
  uint64_t V = ParamReaders::ReadNumberAt(Start, &Stop);
  // The digits stop at the comma as at the NUL that the cut leaves there, so the
  // number reads the same before the cut; the scan for the comma goes on from them.
  CHAR16* End = Start + (Stop - Start);
  if (*End != u',' && *End != 0) {
    End = ParamReaders::ParamEnd(End);
  }
  ParamReaders::CutParamAt(Position, End);
  return (uint64_t)(End - Start) > MaxScannedText ? 0 : V;
}
#endif
