// The format engine, one pass over the format in three pieces. DecodeDirective reads a
// directive into a directive record; a renderer per conversion kind turns its argument
// into the item's text (digits in a small local buffer, or the string itself), or
// writes the whole item itself on a fast path; WriteField puts the item's field into
// the Sink, which writes while there is room (a writing call) or adds up what the
// items produce (a count-only call). Format, output and text characters go through
// their widths: fixed in the instances built for the callers' three modes, carried at
// run time in the one instance that serves every mode.
#include <stddef.h>

#include "devicepath/core/Scanners.h"
#include "print/Conversions.h"
#include "print/Print.h"

namespace {

// UTF-16 units of a format, a string argument or the output may sit at any address.
struct __attribute__((packed)) Unit16 {
  uint16_t Value;
};

// A character width of 1 or 2 bytes: fixed by the instance (Bytes 1 or 2), or carried
// at run time (Bytes 0, RunTimeShift 0 or 1). Positions are byte addresses.
template <unsigned Bytes>
struct Width {
  static constexpr bool Fixed = Bytes != 0;
  static constexpr bool FixedNarrow = Bytes == 1;
  uint32_t RunTimeShift;

  uint32_t Shift() const { return Fixed ? Bytes - 1 : RunTimeShift; }
  uint64_t Span(uint64_t Chars) const { return Chars << Shift(); }
  uint64_t Between(const uint8_t* From, const uint8_t* To) const { return (uint64_t)(To - From) >> Shift(); }
  uint32_t Load(const uint8_t* P) const { return Shift() != 0 ? ((const Unit16*)P)->Value : *P; }
  void Store(uint8_t* P, uint32_t Char) const {
    if (Shift() != 0) {
      ((Unit16*)P)->Value = (uint16_t)Char;
    } else {
      *P = (uint8_t)Char;
    }
  }
  // An output character before the sink's limit. The instance that carries the width
  // at run time stores two bytes at either width, so that no copy loop tests it: with
  // 8-bit output the second byte lies on the next character's place (at the latest the
  // NUL's, which the limit keeps) and is written over.
  void Put(uint8_t* P, uint32_t Char) const {
    if (Fixed) {
      Store(P, Char);
    } else {
      ((Unit16*)P)->Value = (uint16_t)Char;
    }
  }
};

using Narrow = Width<1>;
using Wide = Width<2>;
using AnyWidth = Width<0>;

constexpr uint64_t ModeFlags = PF_WIDE_OUTPUT | PF_WIDE_FORMAT | PF_COUNT_ONLY;
constexpr uint64_t Unbounded = ~(uint64_t)0;

// Widths and precisions are unbounded, so counts saturate rather than wrap.
inline uint64_t SaturatingAdd(uint64_t A, uint64_t B) {
  uint64_t Sum = A + B;
  return Sum < A ? Unbounded : Sum;
}

inline uint64_t Smaller(uint64_t A, uint64_t B) { return A < B ? A : B; }

// Runs are short: vector set-up would cost more than it saves, and the image is
// built for size.
#if defined(__clang__)
#define SHORT_LOOP _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#define SHORT_LOOP
#endif

// The host library is built for speed and the image for size: the host has instances
// of their own for the callers' three modes, with shortcuts for numbers that need
// tables of digit pairs and powers of ten; the image keeps only the instance that
// carries the widths at run time. PRINT_ENGINE_FOR_SIZE builds the image's form on the
// host, for its tests.
#if DP_FOR_SIZE || defined(PRINT_ENGINE_FOR_SIZE)
constexpr bool BuiltForSpeed = false;
#else
constexpr bool BuiltForSpeed = true;
#endif

// 0, LF, CR and '%' start items of their own; every other character is copied as is.
constexpr uint64_t ItemStartMask = (uint64_t)1 << 0 | (uint64_t)1 << '\n' | (uint64_t)1 << '\r' | (uint64_t)1 << '%';
inline bool IsOrdinary(uint32_t Char) { return Char > '%' || ((ItemStartMask >> Char) & 1) == 0; }

// ---- Directive characters ------------------------------------------------------

struct DirectiveFlagRow {
  uint8_t Char;
  uint16_t Flag;
};

constexpr DirectiveFlagRow DirectiveFlagTable[] = {
    {'-', PF_LEFT_ALIGN},
    {'+', PF_PLUS_SIGN},
    {' ', PF_BLANK_SIGN},
    {',', PF_GROUP_DIGITS},
    {'l', PF_ARG_64},
    {'L', PF_ARG_64},
    {0, 0},
};

constexpr uint8_t FlagBit(uint16_t Flag) {
  uint8_t Bit = 0;
  while ((Flag >> Bit) != 1) {
    Bit++;
  }
  return Bit;
}

enum ConversionKind : uint8_t {
  KindSigned,
  KindUnsigned,
  KindChar,
  KindAscii,
  KindWide,
  KindGuid,
  KindTime,
  KindStatus,
  KindLineEnd,
  KindSelf,
  // Not a row's: the format ended inside the directive. Apart from the rows' kinds, so
  // that no jump table over them takes it in.
  KindFormatEnd = 0xFF,
};

struct ConversionRow {
  uint8_t Char;
  ConversionKind Kind;
  uint16_t Clear;
  uint16_t Set;
};

// The last row serves every character not listed: it prints as itself.
constexpr ConversionRow ConversionTable[] = {
    {'d', KindSigned, 0, PF_REVERSED_DIGITS},
    {'u', KindUnsigned, PF_PLUS_SIGN, PF_UNSIGNED | PF_REVERSED_DIGITS},
    {'x', KindUnsigned, 0, PF_HEX | PF_REVERSED_DIGITS},
    {'X', KindUnsigned, 0, PF_HEX | PF_ZERO_FILL | PF_REVERSED_DIGITS},
    {'p', KindUnsigned, PF_PLUS_SIGN | PF_BLANK_SIGN | PF_ZERO_FILL,
     PF_ARG_64 | PF_ZERO_FILL | PF_HEX | PF_REVERSED_DIGITS},
    {'c', KindChar, 0, PF_WIDE_TEXT},
    {'a', KindAscii, 0, 0},
    {'s', KindWide, 0, PF_WIDE_TEXT},
    {'S', KindWide, 0, PF_WIDE_TEXT},
    {'g', KindGuid, 0, 0},
    {'t', KindTime, 0, 0},
    {'r', KindStatus, 0, 0},
    {'\n', KindLineEnd, 0, 0},
    {'\r', KindLineEnd, 0, 0},
    {0, KindSelf, 0, PF_WIDE_TEXT},
};

constexpr uint8_t OtherConversionRow = sizeof(ConversionTable) / sizeof(ConversionTable[0]) - 1;

// The rows as the decoder reads them, without the character that the index below
// already stands for, and in four bytes each.
struct ConversionStep {
  ConversionKind Kind;
  uint8_t Clear;
  uint16_t Set;
};

struct ConversionSteps {
  ConversionStep Row[OtherConversionRow + 1];
};

constexpr ConversionSteps BuildConversionSteps() {
  ConversionSteps Steps{};
  for (int Row = 0; Row <= OtherConversionRow; Row++) {
    Steps.Row[Row] = {ConversionTable[Row].Kind, (uint8_t)ConversionTable[Row].Clear, ConversionTable[Row].Set};
  }
  return Steps;
}

constexpr bool ClearsFitEightBits() {
  for (const ConversionRow& Row : ConversionTable) {
    if (Row.Clear > 0xFF) {
      return false;
    }
  }
  return true;
}
static_assert(ClearsFitEightBits(), "a step keeps the cleared flags in 8 bits");

constexpr ConversionSteps ConversionLookup = BuildConversionSteps();

enum DirectiveAction : uint8_t {
  ActionConvert,
  ActionFlag,
  ActionDot,
  ActionZero,
  ActionDigit,
  ActionStar,
  ActionEnd,
};

// An entry holds the action in its high four bits and, in the low four, the row of
// the conversion table or the bit of the flag.
constexpr uint8_t Entry(DirectiveAction Action, uint8_t Row) { return (uint8_t)(Action << 4 | Row); }
static_assert(OtherConversionRow < 16, "a row fits in four bits");

// An index from each 7-bit character to its action, derived from the two tables above
// at compile time so that decoding costs one load per directive character.
struct DirectiveIndex {
  uint8_t Entry[128];
};

constexpr DirectiveIndex BuildDirectiveIndex() {
  DirectiveIndex Index{};
  for (int C = 0; C < 128; C++) {
    Index.Entry[C] = Entry(ActionConvert, OtherConversionRow);
  }
  for (uint8_t Row = 0; ConversionTable[Row].Char != 0; Row++) {
    Index.Entry[ConversionTable[Row].Char] = Entry(ActionConvert, Row);
  }
  for (uint8_t Row = 0; DirectiveFlagTable[Row].Char != 0; Row++) {
    Index.Entry[DirectiveFlagTable[Row].Char] = Entry(ActionFlag, FlagBit(DirectiveFlagTable[Row].Flag));
  }
  Index.Entry[(uint8_t)'.'] = Entry(ActionDot, 0);
  Index.Entry[(uint8_t)'*'] = Entry(ActionStar, 0);
  Index.Entry[(uint8_t)'0'] = Entry(ActionZero, 0);
  for (int C = '1'; C <= '9'; C++) {
    Index.Entry[C] = Entry(ActionDigit, 0);
  }
  Index.Entry[0] = Entry(ActionEnd, 0);
  return Index;
}

constexpr DirectiveIndex DirectiveLookup = BuildDirectiveIndex();

// ---- Records -------------------------------------------------------------------

// A directive as decoded: its flags (the call's mode among them), width, precision and
// conversion, and the character the conversion stands for.
struct Directive {
  uint64_t Flags;
  uint64_t Width;
  uint64_t Precision;
  ConversionKind Kind;
  uint32_t Char;
};

// Storage that an item's text may point into.
struct ItemStorage {
  CHAR16 Single[2];
  char Scratch[RenderBufferSize];
  uint8_t Digits[32];
};

const char NullStringText[] = "<null string>";

// The fixed instances write two decimal digits a step and count digits ahead.
[[maybe_unused]] const char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
[[maybe_unused]] const uint64_t PowersOfTen[20] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// And two hex digits a step, from a table of the 256 pairs.
struct HexPairTable {
  char Text[512];
};

constexpr HexPairTable BuildHexPairs() {
  HexPairTable Table{};
  for (int Byte = 0; Byte < 256; Byte++) {
    Table.Text[2 * Byte] = DigitChars[Byte >> 4];
    Table.Text[2 * Byte + 1] = DigitChars[Byte & 15];
  }
  return Table;
}

[[maybe_unused]] constexpr HexPairTable HexPairs = BuildHexPairs();

[[maybe_unused]] inline uint32_t DigitCount(uint64_t Value, bool Hex) {
  const uint32_t Bits = 64 - (uint32_t)__builtin_clzll(Value | 1);
  if (Hex) {
    return (Bits + 3) / 4;
  }
  // Bits * 1233 / 4096 approximates Bits * log10(2) from below by at most one.
  const uint32_t Guess = (Bits * 1233) >> 12;
  return Guess + (Value >= PowersOfTen[Guess] ? 1 : 0) + (Value == 0 ? 1 : 0);
}

inline void SetWidthOrPrecision(Directive* D, uint64_t Value) {
  if (D->Flags & PF_PRECISION_GIVEN) {
    D->Precision = Value;
  } else {
    D->Width = Value;
    D->Flags |= PF_WIDTH_GIVEN;
  }
}

// The characters an item of this field produces, whether or not a buffer holds them.
inline uint64_t ItemTotal(const Directive* D, uint64_t Field) {
  return ((D->Flags & PF_WIDTH_GIVEN) && D->Width > Field) ? D->Width : Field;
}

// ---- Texts and output runs -----------------------------------------------------
//
// An item's text is 8-bit or UTF-16 (WideText 0 or 1), decided per item: each loop over
// one tests the width once, outside it.

inline uint32_t FirstChar(uint32_t WideText, const uint8_t* T) {
  return WideText != 0 ? ((const Unit16*)T)->Value : *T;
}

template <typename TextWidth>
inline uint64_t LengthAt(TextWidth Text, const uint8_t* T, uint64_t Bound) {
  uint64_t N = 0;
  SHORT_LOOP
  while (N < Bound && Text.Load(T + Text.Span(N)) != 0) {
    N++;
  }
  return N;
}

// Characters before the text's NUL, at most Bound.
inline uint64_t TextLength(uint32_t WideText, const uint8_t* T, uint64_t Bound) {
  return WideText != 0 ? LengthAt(Wide{}, T, Bound) : LengthAt(Narrow{}, T, Bound);
}

template <typename OutWidth>
inline uint8_t* FillRun(OutWidth Out, uint8_t* P, uint64_t Count, uint32_t Char) {
  SHORT_LOOP
  for (uint64_t I = 0; I < Count; I++) {
    Out.Put(P + Out.Span(I), Char);
  }
  return P + Out.Span(Count);
}

// Every write stops at the limit.
template <typename OutWidth>
inline uint8_t* Fill(OutWidth Out, uint8_t* P, uint8_t* Limit, uint32_t Char, uint64_t Count) {
  return FillRun(Out, P, Smaller(Count, Out.Between(P, Limit)), Char);
}

// Count characters of the text, or up to its NUL when ToNul is set.
template <typename OutWidth, typename TextWidth>
inline uint8_t* CopyRun(OutWidth Out, uint8_t* P, TextWidth Text, const uint8_t* T, uint64_t Count, bool ToNul) {
  const uint64_t Step = Out.Span(1);
  SHORT_LOOP
  for (; Count != 0; Count--) {
    const uint32_t C = Text.Load(T);
    if (ToNul && C == 0) {
      break;
    }
    Out.Put(P, C);
    P += Step;
    T += Text.Span(1);
  }
  return P;
}

// Inlined at both its uses, so that ToNul is a constant in each loop.
template <typename OutWidth>
__attribute__((always_inline)) inline uint8_t* Copy(OutWidth Out, uint8_t* P, uint8_t* Limit, uint32_t WideText,
                                                    const uint8_t* T, uint64_t Count, bool ToNul) {
  const uint64_t N = Smaller(Count, Out.Between(P, Limit));
  return WideText != 0 ? CopyRun(Out, P, Wide{}, T, N, ToNul) : CopyRun(Out, P, Narrow{}, T, N, ToNul);
}

// A run of plain characters: each is an item of one character, without padding. The
// instance that carries the widths at run time tests the format's width on each load
// here, a branch that always goes the same way: one loop rather than one for each
// width keeps the image within its size.
template <typename OutWidth, typename FormatWidth>
inline uint8_t* CopyOrdinary(OutWidth Out, uint8_t* P, uint8_t* Limit, FormatWidth Format, const uint8_t** Position) {
  const uint8_t* F = *Position;
  const uint64_t Step = Out.Span(1);
  uint32_t C = Format.Load(F);
  SHORT_LOOP
  do {
    Out.Put(P, C);
    P += Step;
    F += Format.Span(1);
    C = Format.Load(F);
    // Most characters lie above '%': one comparison passes them.
    if (__builtin_expect(C <= '%', 0) && !IsOrdinary(C)) {
      break;
    }
  } while (P < Limit);
  *Position = F;
  return P;
}

// ---- Digits --------------------------------------------------------------------

// Two decimal digits, Two below 100, at At and the place after it.
template <typename OutWidth>
inline void StorePair(OutWidth Out, uint8_t* At, uint32_t Two) {
  Out.Store(At, (uint8_t)DigitPairs[2 * Two]);
  Out.Store(At + Out.Span(1), (uint8_t)DigitPairs[2 * Two + 1]);
}

// The eight decimal digits of X, below 10^8, as 8-bit characters in one word, the first
// in the lowest byte: the halves of four digits, then the pairs, then the digits are
// split in lanes of one word at a time, each a multiplication and a shift.
[[maybe_unused]] inline uint64_t EightDigitChars(uint32_t X) {
  uint64_t V = (uint64_t)(X / 10000) | (uint64_t)(X % 10000) << 32;
  // n * 10486 >> 20 is n / 100 for n below 10^4, and n * 103 >> 10 is n / 10 below 100.
  const uint64_t Hundreds = ((V * 10486) >> 20) & 0x0000007F0000007Full;
  V = Hundreds | (V - Hundreds * 100) << 16;
  const uint64_t Tens = ((V * 103) >> 10) & 0x000F000F000F000Full;
  V = Tens | (V - Tens * 10) << 8;
  return V + 0x3030303030303030ull;
}

// 8-bit output on a little-endian host takes those words whole.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
[[maybe_unused]] constexpr bool DigitWords = true;
#else
[[maybe_unused]] constexpr bool DigitWords = false;
#endif

// Writes the decimal digits of Value so that the last one lands just before End. Eight
// digits a step, split into halves of four and those into pairs, so that each step's
// divisions wait on one another only across the splits; below 10^8 in 32 bits.
template <typename OutWidth>
inline void RenderDecimal(OutWidth Out, uint8_t* End, uint64_t Value) {
  const uint64_t Step = Out.Span(1);
  SHORT_LOOP
  while (Value >= 100000000) {
    const uint32_t Eight = (uint32_t)(Value % 100000000);
    Value /= 100000000;
    End -= 8 * Step;
    if constexpr (DigitWords && OutWidth::FixedNarrow) {
      const uint64_t Chars = EightDigitChars(Eight);
      __builtin_memcpy(End, &Chars, 8);
    } else {
      const uint32_t High = Eight / 10000;
      const uint32_t Low = Eight % 10000;
      StorePair(Out, End, High / 100);
      StorePair(Out, End + 2 * Step, High % 100);
      StorePair(Out, End + 4 * Step, Low / 100);
      StorePair(Out, End + 6 * Step, Low % 100);
    }
  }
  uint32_t Rest = (uint32_t)Value;
  if constexpr (DigitWords && OutWidth::FixedNarrow) {
    if (Rest >= 10000) {
      // Five to eight digits: the word without its leading zeros, in two stores of four
      // that overlap, so that nothing is written outside the digits' places.
      const uint32_t Count = 5 + (Rest >= 100000) + (Rest >= 1000000) + (Rest >= 10000000);
      const uint64_t Chars = EightDigitChars(Rest);
      const uint32_t First = (uint32_t)(Chars >> (8 * (8 - Count)));
      const uint32_t Last = (uint32_t)(Chars >> 32);
      __builtin_memcpy(End - Count, &First, 4);
      __builtin_memcpy(End - 4, &Last, 4);
      return;
    }
  }
  if (Rest >= 10000) {
    const uint32_t Low = Rest % 10000;
    Rest /= 10000;
    End -= 4 * Step;
    StorePair(Out, End, Low / 100);
    StorePair(Out, End + 2 * Step, Low % 100);
  }
  if (Rest >= 100) {
    End -= 2 * Step;
    StorePair(Out, End, Rest % 100);
    Rest /= 100;
  }
  if (Rest >= 10) {
    StorePair(Out, End - 2 * Step, Rest);
  } else {
    Out.Store(End - Step, (uint8_t)('0' + Rest));
  }
}

// Writes the digits (and commas) of Value so that the last one lands just before End.
template <typename OutWidth>
inline void RenderDigits(OutWidth Out, uint8_t* End, uint64_t Value, bool Hex, bool Group) {
  const uint64_t Step = Out.Span(1);
  if (Hex) {
    SHORT_LOOP
    while (Value >= 256) {
      End -= 2 * Step;
      Out.Store(End, (uint8_t)HexPairs.Text[2 * (Value & 255)]);
      Out.Store(End + Step, (uint8_t)HexPairs.Text[2 * (Value & 255) + 1]);
      Value >>= 8;
    }
    if (Value >= 16) {
      Out.Store(End - 2 * Step, (uint8_t)HexPairs.Text[2 * Value]);
      Out.Store(End - Step, (uint8_t)HexPairs.Text[2 * Value + 1]);
    } else {
      Out.Store(End - Step, (uint8_t)HexPairs.Text[2 * Value + 1]);
    }
    return;
  }
  if (Group) {
    // Whole groups of three from the end, each after its comma, then the leading group.
    SHORT_LOOP
    while (Value >= 1000) {
      const uint32_t Three = (uint32_t)(Value % 1000);
      Value /= 1000;
      const char* Pair = DigitPairs + 2 * (Three % 100);
      End -= 4 * Step;
      Out.Store(End, ',');
      Out.Store(End + Step, (uint8_t)('0' + Three / 100));
      Out.Store(End + 2 * Step, (uint8_t)Pair[0]);
      Out.Store(End + 3 * Step, (uint8_t)Pair[1]);
    }
  }
  RenderDecimal(Out, End, Value);
}

// The same digits one at a time, into 8-bit storage; returns the first. Each radix has
// its own loop, so that hex digits cost shifts and decimal ones a division by the
// constant 10, which the compiler turns into a multiplication.
inline uint8_t* RenderDigitsCompact(uint8_t* End, uint64_t Value, bool Hex, bool Group) {
  if (Hex) {
    SHORT_LOOP
    do {
      *--End = (uint8_t)DigitChars[Value & 15];
      Value >>= 4;
    } while (Value != 0);
    return End;
  }
  uint32_t InGroup = 0;
  SHORT_LOOP
  do {
    if (Group && InGroup == 3) {
      *--End = ',';
      InGroup = 0;
    }
    *--End = (uint8_t)('0' + Value % 10);
    Value /= 10;
    InGroup++;
  } while (Value != 0);
  return End;
}

// ---- Decoding ------------------------------------------------------------------

// Reads the directive that starts at *Position with the character C, its '%' or a line
// end outside a directive (read as the conversion of a directive without flags), and
// leaves *Position after its conversion character; a '*' takes its value from the
// arguments.
template <typename FormatWidth>
inline Directive DecodeDirective(FormatWidth In, const uint8_t** Position, uint32_t C, uint64_t Mode, va_list* Args) {
  const uint64_t Step = In.Span(1);
  const uint8_t* F = *Position;
  if (C == '%') {
    F += Step;
  }
  Directive D = {Mode, 0, 1, KindFormatEnd, 0};
  uint8_t Found;
  for (;;) {
    C = In.Load(F);
    Found = C < 128 ? DirectiveLookup.Entry[C] : Entry(ActionConvert, OtherConversionRow);
    const uint8_t Action = Found >> 4;
    if (Action == ActionConvert || Action == ActionEnd) {
      break;
    }
    if (Action == ActionFlag) {
      D.Flags |= (uint64_t)1 << (Found & 15);
    } else if (Action == ActionDot) {
      D.Flags |= PF_PRECISION_GIVEN;
    } else if (Action == ActionStar) {
      SetWidthOrPrecision(&D, va_arg(*Args, uint64_t));
    } else {
      if (Action == ActionZero && (D.Flags & PF_PRECISION_GIVEN) == 0) {
        D.Flags |= PF_ZERO_FILL;
      }
      uint64_t Value = 0;
      do {
        Value = Value * 10 + (C - '0');
        F += Step;
        C = In.Load(F);
      } while (C - '0' <= 9u);
      SetWidthOrPrecision(&D, Value);
      continue;
    }
    F += Step;
  }
  if ((Found >> 4) == ActionEnd) {
    // The format ends inside the directive: F stays at the NUL, which ends the
    // engine's loop, and the item is an empty text.
    D.Precision = 0;
  } else {
    const ConversionStep& Row = ConversionLookup.Row[Found & 15];
    D.Flags = (D.Flags & ~(uint64_t)Row.Clear) | Row.Set;
    D.Kind = Row.Kind;
    D.Char = C;
    F += Step;
  }
  *Position = F;
  return D;
}

// ---- The writer ----------------------------------------------------------------

enum EngineMode { ModeAskedAtRunTime, ModeCounting, ModeWriting };

// Where the items go: the output up to the NUL's place, or, in a count-only call, the
// sum of the characters they produce. An instance whose mode is known carries no
// writes when it counts and no counting when it writes.
template <typename OutWidth, EngineMode Known>
struct Sink {
  // The fixed instances on the host write a number's digits straight to the output.
  static constexpr bool Direct = BuiltForSpeed && OutWidth::Fixed;

  OutWidth Unit;
  bool CountOnlyAsked;
  uint8_t* P;
  uint8_t* Limit;
  uint64_t Count;

  bool CountOnly() const { return Known == ModeCounting || (Known == ModeAskedAtRunTime && CountOnlyAsked); }
  uint64_t Room() const { return Unit.Between(P, Limit); }
  void Add(uint64_t Chars) { Count = SaturatingAdd(Count, Chars); }
  // One character where its room is known: Put may write two bytes (see Width).
  void Put(uint32_t Char) {
    Unit.Put(P, Char);
    P += Unit.Span(1);
  }
  void Store(uint32_t Char) {
    Unit.Store(P, Char);
    P += Unit.Span(1);
  }
  void Repeat(uint32_t Char, uint64_t Times) { P = Fill(Unit, P, Limit, Char, Times); }
  __attribute__((always_inline)) void CopyText(uint32_t WideText, const uint8_t* T, uint64_t Chars, bool ToNul) {
    P = Copy(Unit, P, Limit, WideText, T, Chars, ToNul);
  }
  // Passes the places of Chars characters, which the caller fills from their end,
  // the place returned.
  uint8_t* Skip(uint64_t Chars) {
    P += Unit.Span(Chars);
    return P;
  }
};

// A run of plain characters, each an item of one character without padding.
template <typename S, typename FormatWidth>
inline void WritePlainRun(S& Out, FormatWidth In, const uint8_t** Position) {
  if (!Out.CountOnly()) {
    Out.P = CopyOrdinary(Out.Unit, Out.P, Out.Limit, In, Position);
    return;
  }
  const uint8_t* F = *Position;
  const uint8_t* const RunStart = F;
  do {
    F += In.Span(1);
  } while (IsOrdinary(In.Load(F)));
  Out.Add(In.Between(RunStart, F));
  *Position = F;
}

// An item's text before its field: 8-bit or UTF-16, with its length once measured and
// a number's sign.
struct ItemText {
  const uint8_t* Text;
  uint32_t WideText;
  uint32_t Sign;
  uint64_t Length;
};

// The field: blanks to the width (after the text with '-'), the sign (a number's, if
// any), zeros (a number's) or blanks (a text's) up to the field, then the text. Most
// items are their text alone, without width, sign or precision beyond it.
template <typename S>
inline void WriteField(S& Out, const Directive& D, const ItemText& Item) {
  uint64_t Pad = 0;
  const bool Left = (D.Flags & PF_LEFT_ALIGN) != 0;
  if (Item.Sign == 0 && (D.Flags & PF_WIDTH_GIVEN) == 0 && D.Precision <= Item.Length) {
    if (Out.CountOnly()) {
      Out.Add(Item.Length);
      return;
    }
  } else {
    const uint64_t Whole = Item.Length + (Item.Sign != 0 ? 1 : 0);
    const uint64_t Field = D.Precision > Whole ? D.Precision : Whole;
    const uint64_t Total = ItemTotal(&D, Field);
    if (Out.CountOnly()) {
      Out.Add(Total);
      return;
    }
    Pad = Total - Field;
    if (Pad != 0 && !Left) {
      Out.Repeat(' ', Pad);
    }
    if (Item.Sign != 0 && Out.P < Out.Limit) {
      Out.Put(Item.Sign);
    }
    if (Field != Whole) {
      Out.Repeat((D.Flags & PF_REVERSED_DIGITS) ? '0' : ' ', Field - Whole);
    }
  }
  Out.CopyText(Item.WideText, Item.Text, Item.Length, false);
  if (Pad != 0 && Left) {
    Out.Repeat(' ', Pad);
  }
}

// ---- Numbers -------------------------------------------------------------------

// The flags that give a number's item more than its digits and a '-'.
constexpr uint64_t ShapingFlags = PF_PLUS_SIGN | PF_BLANK_SIGN | PF_GROUP_DIGITS | PF_WIDTH_GIVEN | PF_PRECISION_GIVEN;

// A number without shaping flags: its digits after a '-' for a negative value,
// counted, or written when they fit. False when they do not.
template <typename S>
inline bool WriteBareNumber(S& Out, uint64_t Value, bool Signed, bool Hex) {
  const bool Negative = Signed && (int64_t)Value < 0;
  const uint64_t Magnitude = Negative ? 0 - Value : Value;
  const uint32_t Digits = DigitCount(Magnitude, Hex);
  if (Out.CountOnly()) {
    Out.Add(Digits + (Negative ? 1 : 0));
    return true;
  }
  if (Digits + (Negative ? 1 : 0) > Out.Room()) {
    return false;
  }
  if (Negative) {
    Out.Store('-');
  }
  RenderDigits(Out.Unit, Out.Skip(Digits), Magnitude, Hex, false);
  return true;
}

// A zero-filled width alone (%08x, %02x), written: the digits after the '-', if any,
// and the zeros that make up the width. False when the field does not fit.
template <typename S>
inline bool WriteZeroFilledNumber(S& Out, uint64_t Width, uint64_t Value, bool Signed, bool Hex) {
  const bool Negative = Signed && (int64_t)Value < 0;
  const uint64_t Magnitude = Negative ? 0 - Value : Value;
  const uint32_t Digits = DigitCount(Magnitude, Hex);
  const uint64_t Whole = Digits + (Negative ? 1 : 0);
  const uint64_t Field = Width > Whole ? Width : Whole;
  if (Field > Out.Room()) {
    return false;
  }
  if (Negative) {
    Out.Store('-');
  }
  Out.P = FillRun(Out.Unit, Out.P, Field - Whole, '0');
  RenderDigits(Out.Unit, Out.Skip(Digits), Magnitude, Hex, false);
  return true;
}

// Hex digits without a sign, precision or blanks, written straight to the output after
// the zeros of a zero-filled width, the most significant first, each in its place.
template <typename S>
inline void WriteHexDigits(S& Out, const Directive& D, uint64_t Value) {
  uint32_t Shift = (67 - (uint32_t)__builtin_clzll(Value | 1)) & ~3u;
  if ((D.Flags & PF_WIDTH_GIVEN) && D.Width > Shift / 4) {
    Out.Repeat('0', D.Width - Shift / 4);
  }
  SHORT_LOOP
  for (uint64_t N = Smaller(Shift / 4, Out.Room()); N != 0; N--) {
    Shift -= 4;
    Out.Put((uint8_t)DigitChars[(Value >> Shift) & 15]);
  }
}

// A number's item whose field has no blanks, written whole when it fits: the sign,
// the zeros up to the field, then the digits. False when it cannot be.
template <typename S>
inline bool WriteWholeNumber(S& Out, const Directive& D, uint64_t Value, const ItemText& Item, bool Hex, bool Group) {
  const uint64_t Whole = Item.Length + (Item.Sign != 0 ? 1 : 0);
  const uint64_t Field = D.Precision > Whole ? D.Precision : Whole;
  if (ItemTotal(&D, Field) != Field || Field > Out.Room()) {
    return false;
  }
  if (Item.Sign != 0) {
    Out.Store(Item.Sign);
  }
  if (Field != Whole) {
    Out.P = FillRun(Out.Unit, Out.P, Field - Whole, '0');
  }
  uint8_t* const End = Out.Skip(Item.Length);
  if (Item.Length != 0) {
    RenderDigits(Out.Unit, End, Value, Hex, Group);
  }
  return true;
}

// The 'd', 'u', 'x', 'X' and 'p' conversions. True when the item is done; otherwise
// *Item holds its digits in the storage and its sign, and D the field's precision.
template <typename S>
inline bool RenderNumber(S& Out, Directive& D, va_list* Args, ItemStorage& Storage, ItemText* Item) {
  const bool Signed = D.Kind == KindSigned;
  uint64_t Value;
  if (D.Flags & PF_ARG_64) {
    Value = va_arg(*Args, uint64_t);
  } else {
    const uint32_t Low = va_arg(*Args, uint32_t);
    Value = Signed ? (uint64_t)(int64_t)(int32_t)Low : Low;
  }
  const bool Hex = (D.Flags & PF_HEX) != 0;
  if constexpr (S::Direct) {
    if ((D.Flags & ShapingFlags) == 0 && WriteBareNumber(Out, Value, Signed, Hex)) {
      return true;
    }
    const uint64_t ZeroFilled = PF_ZERO_FILL | PF_WIDTH_GIVEN;
    if ((D.Flags & (ShapingFlags | PF_LEFT_ALIGN | PF_ZERO_FILL)) == ZeroFilled && !Out.CountOnly() &&
        WriteZeroFilledNumber(Out, D.Width, Value, Signed, Hex)) {
      return true;
    }
  } else {
    const bool Blanks = (D.Flags & PF_WIDTH_GIVEN) && (D.Flags & (PF_ZERO_FILL | PF_LEFT_ALIGN)) != PF_ZERO_FILL;
    if (Hex && !Out.CountOnly() && (D.Flags & (PF_PLUS_SIGN | PF_BLANK_SIGN | PF_PRECISION_GIVEN)) == 0 && !Blanks) {
      WriteHexDigits(Out, D, Value);
      return true;
    }
  }
  Item->Sign = (D.Flags & PF_PLUS_SIGN) ? '+' : (D.Flags & PF_BLANK_SIGN) ? ' ' : 0;
  if (Signed && (int64_t)Value < 0) {
    Item->Sign = '-';
    Value = 0 - Value;
  }
  const bool Group = !Hex && (D.Flags & PF_GROUP_DIGITS) != 0;
  if (Group) {
    D.Flags &= ~(uint64_t)PF_ZERO_FILL;
    D.Precision = 1;
  }
  uint8_t* const End = Storage.Digits + sizeof(Storage.Digits);
  uint64_t Length = 0;
  if (Value != 0 || D.Precision != 0) {
    if constexpr (S::Direct) {
      Length = DigitCount(Value, Hex);
      if (Group) {
        Length += (Length - 1) / 3;
      }
    } else {
      Length = (uint64_t)(End - RenderDigitsCompact(End, Value, Hex, Group));
    }
  }
  Item->Length = Length;
  if (Item->Sign != 0) {
    D.Precision = SaturatingAdd(D.Precision, 1);
  }
  const uint64_t ZeroFillMask = PF_ZERO_FILL | PF_WIDTH_GIVEN | PF_LEFT_ALIGN | PF_PRECISION_GIVEN;
  if ((D.Flags & ZeroFillMask) == (PF_ZERO_FILL | PF_WIDTH_GIVEN)) {
    D.Precision = D.Width;
  }
  if constexpr (S::Direct) {
    if (Out.CountOnly()) {
      const uint64_t Whole = Length + (Item->Sign != 0 ? 1 : 0);
      Out.Add(ItemTotal(&D, D.Precision > Whole ? D.Precision : Whole));
      return true;
    }
    if (WriteWholeNumber(Out, D, Value, *Item, Hex, Group)) {
      return true;
    }
    if (Length != 0) {
      RenderDigits(Narrow{}, End, Value, Hex, Group);
    }
  }
  Item->Text = End - Length;
  return false;
}

// ---- Texts ---------------------------------------------------------------------

// The 'a', 's' and 'S' conversions: the string argument, "<null string>" for none, read
// up to its NUL or the precision given.
inline void RenderString(Directive& D, va_list* Args, ItemText* Item) {
  Item->Text = va_arg(*Args, const uint8_t*);
  if ((D.Flags & PF_PRECISION_GIVEN) == 0) {
    D.Precision = 0;
  }
  Item->WideText = Item->Text != nullptr && D.Kind == KindWide;
  if (Item->Text == nullptr) {
    Item->Text = (const uint8_t*)NullStringText;
  }
}

// A line end: LF, CR LF and LF CR become one CR LF; a lone CR stays. The pair's
// second character is the format's next one, which *Position then passes.
template <typename FormatWidth>
inline const uint8_t* RenderLineEnd(FormatWidth In, const uint8_t** Position, uint32_t Char) {
  const bool Pair = In.Load(*Position) == (Char == '\n' ? '\r' : '\n');
  *Position += Pair ? In.Span(1) : 0;
  return (const uint8_t*)((Pair || Char == '\n') ? "\r\n" : "\r");
}

// A single character (the 'c' conversion's argument, or a character that stands for
// itself) in a field of one: the character, or a blank for the character 0. False when
// the field is wider.
template <typename S>
inline bool WriteSingle(S& Out, const Directive& D, uint32_t Char) {
  if ((D.Flags & (PF_WIDTH_GIVEN | PF_PRECISION_GIVEN)) != 0) {
    return false;
  }
  if (Out.CountOnly()) {
    Out.Add(1);
  } else {
    Out.Put(Char != 0 ? Char : ' ');
  }
  return true;
}

// A text without width or precision, written up to its NUL: the field is the text
// itself, unless it is an empty text in a field of one. False otherwise.
template <typename S>
inline bool WriteTextAlone(S& Out, const Directive& D, const ItemText& Item) {
  if (Out.CountOnly() || (D.Flags & (PF_WIDTH_GIVEN | PF_PRECISION_GIVEN)) != 0 ||
      (D.Precision != 0 && FirstChar(Item.WideText, Item.Text) == 0)) {
    return false;
  }
  Out.CopyText(Item.WideText, Item.Text, Unbounded, true);
  return true;
}

// Every conversion but a number's. True when the item is done; otherwise *Item holds
// the text and its length, which is never read past its NUL, nor past a given precision.
template <typename S, typename FormatWidth>
inline bool RenderText(S& Out, Directive& D, FormatWidth In, const uint8_t** Position, va_list* Args,
                       ItemStorage& Storage, ItemText* Item) {
  uint32_t Single = D.Char;
  bool IsSingle = false;
  switch (D.Kind) {
    case KindChar:
      Single = va_arg(*Args, uint32_t) & 0xFFFF;
      IsSingle = true;
      break;
    case KindAscii:
    case KindWide:
      RenderString(D, Args, Item);
      break;
    case KindGuid:
      Item->Text = (const uint8_t*)RenderGuid(va_arg(*Args, const void*), Storage.Scratch);
      break;
    case KindTime:
      Item->Text = (const uint8_t*)RenderTime(va_arg(*Args, const void*), Storage.Scratch);
      break;
    case KindStatus:
      Item->Text = (const uint8_t*)RenderStatus(va_arg(*Args, uint64_t), Storage.Scratch);
      break;
    case KindLineEnd:
      Item->Text = RenderLineEnd(In, Position, D.Char);
      break;
    default:
      IsSingle = true;
      break;
  }
  if (IsSingle) {
    if (WriteSingle(Out, D, Single)) {
      return true;
    }
    Storage.Single[0] = (CHAR16)Single;
    Storage.Single[1] = 0;
    Item->Text = (const uint8_t*)Storage.Single;
    Item->WideText = 1;
  }
  if (WriteTextAlone(Out, D, *Item)) {
    return true;
  }
  Item->Length = TextLength(Item->WideText, Item->Text, (D.Flags & PF_PRECISION_GIVEN) ? D.Precision : Unbounded);
  return false;
}

// ---- The engine ----------------------------------------------------------------

// One directive's item: its conversion's renderer, then its field unless the renderer
// wrote or counted the whole item itself.
template <typename S, typename FormatWidth>
inline void RenderItem(S& Out, Directive& D, FormatWidth In, const uint8_t** Position, va_list* Args,
                       ItemStorage& Storage) {
  // Each renderer sets the text; the format's end leaves none, of length 0, never read.
  ItemText Item = {nullptr, 0, 0, 0};
  if (D.Kind == KindSigned || D.Kind == KindUnsigned) {
    if (RenderNumber(Out, D, Args, Storage, &Item)) {
      return;
    }
  } else if (D.Kind != KindFormatEnd) {
    if (RenderText(Out, D, In, Position, Args, Storage, &Item)) {
      return;
    }
  }
  WriteField(Out, D, Item);
}

template <typename FormatWidth, typename OutWidth, EngineMode Known>
__attribute__((noinline)) uint64_t RunEngine(uint8_t* Start, uint64_t Size, uint64_t Mode, const void* Format,
                                             va_list Arguments) {
  const FormatWidth In{(Mode & PF_WIDE_FORMAT) != 0 ? 1u : 0u};
  const OutWidth Unit{(Mode & PF_WIDE_OUTPUT) != 0 ? 1u : 0u};
  const bool CountOnly = Sink<OutWidth, Known>{Unit, (Mode & PF_COUNT_ONLY) != 0, nullptr, nullptr, 0}.CountOnly();
  const uint8_t* const Begin = (const uint8_t*)Format;
  // A format that is too long is refused: a writing call measures it before it writes
  // anything, a count-only call as it goes, item by item.
  if (!CountOnly && (In.Shift() != 0 ? BoundedTextLength((const CHAR16*)Format, MaxScannedText + 1)
                                     : AsciiTextLength((const char*)Format)) > MaxScannedText) {
    return 0;
  }
  // A count-only call given a one-slot buffer has no room before the NUL slot.
  if (CountOnly && Size == 1) {
    return 0;
  }
  Sink<OutWidth, Known> Out = {Unit, CountOnly, CountOnly ? nullptr : Start,
                               CountOnly ? nullptr : Start + Unit.Span(Size - 1), 0};
  va_list Args;
  va_copy(Args, Arguments);
  ItemStorage Storage;

  const uint8_t* F = Begin;
  for (uint32_t C; (C = In.Load(F)) != 0;) {
    if (CountOnly ? In.Between(Begin, F) > MaxScannedText : Out.P >= Out.Limit) {
      break;
    }
    if (IsOrdinary(C)) {
      WritePlainRun(Out, In, &F);
      continue;
    }
    Directive D = DecodeDirective(In, &F, C, Mode, &Args);
    RenderItem(Out, D, In, &F, &Args, Storage);
  }

  uint64_t Result;
  if (CountOnly) {
    Result = In.Between(Begin, F) > MaxScannedText ? 0 : Out.Count;
  } else {
    Out.Unit.Store(Out.P, 0);
    Result = Out.Unit.Between(Start, Out.P);
  }
  va_end(Args);
  return Result;
}

}  // namespace

uint64_t FormatToBuffer(void* Output, uint64_t Size, uint64_t Flags, const void* Format, va_list Args) {
  const uint64_t Mode = Flags & ModeFlags;
  const bool CountOnly = (Mode & PF_COUNT_ONLY) != 0;
  if (Format == nullptr || Size > MaxScannedText) {
    return 0;
  }
  if (!CountOnly && (Size == 0 || Output == nullptr)) {
    return 0;
  }
  uint8_t* const Start = (uint8_t*)Output;
  // The three modes that callers use have instances of their own on the host; every
  // other flag combination, and every call in the image, runs the instance that
  // carries the widths at run time, so the host tests run the image's code through
  // those.
  if (BuiltForSpeed) {
    if (Mode == (PF_WIDE_FORMAT | PF_WIDE_OUTPUT)) {
      return RunEngine<Wide, Wide, ModeWriting>(Start, Size, Mode, Format, Args);
    }
    if (Mode == (PF_WIDE_FORMAT | PF_WIDE_OUTPUT | PF_COUNT_ONLY)) {
      return RunEngine<Wide, Wide, ModeCounting>(Start, Size, Mode, Format, Args);
    }
    if (Mode == 0) {
      return RunEngine<Narrow, Narrow, ModeWriting>(Start, Size, Mode, Format, Args);
    }
  }
  return RunEngine<AnyWidth, AnyWidth, ModeAskedAtRunTime>(Start, Size, Mode, Format, Args);
}

uint64_t FormatWithArgs(void* Output, uint64_t Size, uint64_t Flags, const void* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  uint64_t N = FormatToBuffer(Output, Size, Flags, Format, Args);
  va_end(Args);
  return N;
}

uint64_t FormatWide(CHAR16* Output, uint64_t SizeInBytes, const CHAR16* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  uint64_t N = FormatToBuffer(Output, SizeInBytes / 2, PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  va_end(Args);
  return N;
}

uint8_t* FillChars(uint8_t* Position, uint8_t* Limit, int64_t Count, uint16_t Char, uint64_t CharSize) {
  if (Count <= 0 || Position == nullptr || Position >= Limit) {
    return Position;
  }
  const uint64_t Bytes = (uint64_t)(Limit - Position);
  if (CharSize == 2) {
    // A character is written whenever its first byte lies below the limit.
    return FillRun(Wide{}, Position, Smaller((uint64_t)Count, (Bytes + 1) / 2), Char);
  }
  return FillRun(Narrow{}, Position, Smaller((uint64_t)Count, Bytes), Char);
}
