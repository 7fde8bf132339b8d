// The format engine. Each directive of the format is decoded into a directive record;
// one converter per conversion turns its argument into the item's text and hands it
// to the sink, which writes while there is room (a writing call) or adds up what the
// item produces (a count-only call). Format, output and text characters go through
// their widths: fixed in the instances built for the callers' three modes, carried at
// run time in the one instance that serves every mode.
#include <stddef.h>

#include "devicepath/Scanners.h"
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
// of their own for the callers' three modes, with the per-item steps folded in and
// shortcuts for numbers and texts; the image keeps only the instance that carries the
// widths at run time, and calls the steps. ITEM_GLUE marks the small routines between
// the steps: folded in on the host too, left to the compiler in the image.
// PRINT_ENGINE_FOR_SIZE builds the image's form on the host, for its tests.
#if defined(_WIN32) || defined(PRINT_ENGINE_FOR_SIZE)
constexpr bool BuiltForSpeed = false;
#define ITEM_STEP __attribute__((noinline)) static
#define ITEM_GLUE static inline
#else
constexpr bool BuiltForSpeed = true;
#define ITEM_STEP __attribute__((always_inline)) static inline
#define ITEM_GLUE __attribute__((always_inline)) static inline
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

struct Directive {
  uint64_t Flags;
  uint64_t Width;
  uint64_t Precision;
};

// Where an item goes: a writing call writes below Limit, the slot kept for the NUL; a
// count-only call has no buffer and only counts.
template <typename OutWidth>
struct Sink {
  uint8_t* Position;
  uint8_t* Limit;
  uint64_t Count;
  bool CountOnly;
  OutWidth Out;
};

// Storage that an item's text may point into.
struct ItemStorage {
  CHAR16 Single[2];
  char Scratch[RenderBufferSize];
};

// The width of an item's text as the instance passes it on: the fixed instances ask
// here only for 8-bit digits, the other carries the width.
template <typename OutWidth>
auto TextWidthFor(bool WideText) {
  if constexpr (OutWidth::Fixed) {
    (void)WideText;
    return Narrow{};
  } else {
    return AnyWidth{WideText ? 1u : 0u};
  }
}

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

[[maybe_unused]] inline uint32_t DigitCount(uint64_t Value, bool Hex) {
  const uint32_t Bits = 64 - (uint32_t)__builtin_clzll(Value | 1);
  if (Hex) {
    return (Bits + 3) / 4;
  }
  // Bits * 1233 / 4096 approximates Bits * log10(2) from below by at most one.
  const uint32_t Guess = (Bits * 1233) >> 12;
  return Guess + (Value >= PowersOfTen[Guess] ? 1 : 0) + (Value == 0 ? 1 : 0);
}

template <typename TextWidth>
__attribute__((always_inline)) inline uint64_t BoundedLength(TextWidth Text, const uint8_t* T, uint64_t Bound) {
  uint64_t N = 0;
  SHORT_LOOP
  while (N < Bound && Text.Load(T + Text.Span(N)) != 0) {
    N++;
  }
  return N;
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

// ---- Output runs ---------------------------------------------------------------

template <typename OutWidth>
inline uint8_t* FillRun(OutWidth Out, uint8_t* P, uint64_t Count, uint32_t Char) {
  SHORT_LOOP
  for (uint64_t I = 0; I < Count; I++) {
    Out.Store(P + Out.Span(I), Char);
  }
  return P + Out.Span(Count);
}

// Every write stops at the sink's limit.
template <typename OutWidth>
ITEM_STEP void Fill(Sink<OutWidth>* S, uint32_t Char, uint64_t Count) {
  S->Position = FillRun(S->Out, S->Position, Smaller(Count, S->Out.Between(S->Position, S->Limit)), Char);
}

template <typename OutWidth, typename TextWidth>
ITEM_STEP void Copy(Sink<OutWidth>* S, TextWidth Text, const uint8_t* T, uint64_t Count) {
  const OutWidth Out = S->Out;
  uint8_t* const P = S->Position;
  const uint64_t N = Smaller(Count, Out.Between(P, S->Limit));
  SHORT_LOOP
  for (uint64_t I = 0; I < N; I++) {
    Out.Store(P + Out.Span(I), Text.Load(T + Text.Span(I)));
  }
  S->Position = P + Out.Span(N);
}

template <typename OutWidth, typename TextWidth>
ITEM_STEP uint8_t* CopyToNul(OutWidth Out, uint8_t* P, uint8_t* Limit, TextWidth Text, const uint8_t* T) {
  const uint64_t Room = Out.Between(P, Limit);
  uint64_t I = 0;
  SHORT_LOOP
  for (; I < Room; I++) {
    const uint32_t C = Text.Load(T + Text.Span(I));
    if (C == 0) {
      break;
    }
    Out.Store(P + Out.Span(I), C);
  }
  return P + Out.Span(I);
}

// Writes the decimal digits of Value so that the last one lands just before End.
template <typename OutWidth>
inline void RenderDecimal(OutWidth Out, uint8_t* End, uint64_t Value) {
  const uint64_t Step = Out.Span(1);
  SHORT_LOOP
  while (Value >= 100) {
    const char* Pair = DigitPairs + 2 * (Value % 100);
    Value /= 100;
    End -= 2 * Step;
    Out.Store(End, (uint8_t)Pair[0]);
    Out.Store(End + Step, (uint8_t)Pair[1]);
  }
  if (Value >= 10) {
    End -= 2 * Step;
    Out.Store(End, (uint8_t)DigitPairs[2 * Value]);
    Out.Store(End + Step, (uint8_t)DigitPairs[2 * Value + 1]);
  } else {
    Out.Store(End - Step, (uint8_t)('0' + Value));
  }
}

// Writes the digits (and commas) of Value so that the last one lands just before End.
template <typename OutWidth>
ITEM_STEP void RenderDigits(OutWidth Out, uint8_t* End, uint64_t Value, bool Hex, bool Group) {
  const uint64_t Step = Out.Span(1);
  if (Hex) {
    SHORT_LOOP
    do {
      End -= Step;
      Out.Store(End, (uint8_t)DigitChars[Value & 15]);
      Value >>= 4;
    } while (Value != 0);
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

// The same digits one at a time, into 8-bit storage; returns the first.
__attribute__((always_inline)) inline uint8_t* RenderDigitsCompact(uint8_t* End, uint64_t Value, bool Hex, bool Group) {
  const uint32_t Radix = Hex ? 16 : 10;
  uint32_t InGroup = 0;
  SHORT_LOOP
  do {
    if (Group && InGroup == 3) {
      *--End = ',';
      InGroup = 0;
    }
    *--End = (uint8_t)DigitChars[Value % Radix];
    Value /= Radix;
    InGroup++;
  } while (Value != 0);
  return End;
}

// ---- Converters ----------------------------------------------------------------

// An item's field: blanks to the width (after the body with '-'), the sign (a
// number's, if any), zeros (a number's) or blanks (a text's) up to the field, then
// the text.
template <typename OutWidth, typename TextWidth>
ITEM_STEP void EmitField(Sink<OutWidth>* S, const Directive* D, uint32_t Sign, TextWidth Text, const uint8_t* T,
                         uint64_t TextLength) {
  const uint64_t Length = TextLength + (Sign != 0 ? 1 : 0);
  const uint64_t Field = D->Precision > Length ? D->Precision : Length;
  const uint64_t Total = ItemTotal(D, Field);
  if (S->CountOnly) {
    S->Count = SaturatingAdd(S->Count, Total);
    return;
  }
  const uint64_t Pad = Total - Field;
  const bool Left = (D->Flags & PF_LEFT_ALIGN) != 0;
  Fill(S, ' ', Left ? 0 : Pad);
  if (Sign != 0) {
    Fill(S, Sign, 1);
  }
  Fill(S, (D->Flags & PF_REVERSED_DIGITS) ? '0' : ' ', Field - Length);
  Copy(S, Text, T, TextLength);
  Fill(S, ' ', Left ? Pad : 0);
}

// A number: sign, zeros to the precision, digits, inside blanks to the width. The
// fixed instances count digits without rendering them and write them straight into
// the output when they fit; the other renders them first.
template <typename OutWidth>
ITEM_STEP void EmitNumber(Sink<OutWidth>* S, Directive* D, uint64_t Value, bool Signed) {
  constexpr bool Direct = BuiltForSpeed && OutWidth::Fixed;
  if constexpr (Direct) {
    // Without sign flags, grouping, width or precision the item is just the digits,
    // after a '-' for a negative value.
    const uint64_t Shaped = PF_PLUS_SIGN | PF_BLANK_SIGN | PF_GROUP_DIGITS | PF_WIDTH_GIVEN | PF_PRECISION_GIVEN;
    if ((D->Flags & Shaped) == 0) {
      const bool Negative = Signed && (int64_t)Value < 0;
      const uint64_t Magnitude = Negative ? 0 - Value : Value;
      const bool Hex = (D->Flags & PF_HEX) != 0;
      const uint32_t Digits = DigitCount(Magnitude, Hex);
      if (S->CountOnly) {
        S->Count = SaturatingAdd(S->Count, Digits + (Negative ? 1 : 0));
        return;
      }
      uint8_t* P = S->Position;
      if (Digits + (Negative ? 1 : 0) <= S->Out.Between(P, S->Limit)) {
        if (Negative) {
          S->Out.Store(P, '-');
          P += S->Out.Span(1);
        }
        P += S->Out.Span(Digits);
        RenderDigits(S->Out, P, Magnitude, Hex, false);
        S->Position = P;
        return;
      }
    }
  }
  uint32_t Sign = (D->Flags & PF_PLUS_SIGN) ? '+' : (D->Flags & PF_BLANK_SIGN) ? ' ' : 0;
  if (Signed && (int64_t)Value < 0) {
    Sign = '-';
    Value = 0 - Value;
  }
  const bool Hex = (D->Flags & PF_HEX) != 0;
  const bool Group = !Hex && (D->Flags & PF_GROUP_DIGITS) != 0;
  if (Group) {
    D->Flags &= ~(uint64_t)PF_ZERO_FILL;
    D->Precision = 1;
  }
  uint8_t Rendered[32];
  uint8_t* const End = Rendered + sizeof(Rendered);
  uint64_t Digits = 0;
  if (Value != 0 || D->Precision != 0) {
    if constexpr (Direct) {
      Digits = DigitCount(Value, Hex);
      if (Group) {
        Digits += (Digits - 1) / 3;
      }
    } else {
      Digits = (uint64_t)(End - RenderDigitsCompact(End, Value, Hex, Group));
    }
  }
  uint64_t Length = Digits;
  if (Sign != 0) {
    Length++;
    D->Precision = SaturatingAdd(D->Precision, 1);
  }
  const uint64_t ZeroFillMask = PF_ZERO_FILL | PF_WIDTH_GIVEN | PF_LEFT_ALIGN | PF_PRECISION_GIVEN;
  if ((D->Flags & ZeroFillMask) == (PF_ZERO_FILL | PF_WIDTH_GIVEN)) {
    D->Precision = D->Width;
  }
  const uint64_t Field = D->Precision > Length ? D->Precision : Length;
  if constexpr (Direct) {
    if (S->CountOnly) {
      S->Count = SaturatingAdd(S->Count, ItemTotal(D, Field));
      return;
    }
    uint8_t* P = S->Position;
    if (ItemTotal(D, Field) == Field && Field <= S->Out.Between(P, S->Limit)) {
      // The whole item fits and has no blanks: write it straight.
      if (Sign != 0) {
        S->Out.Store(P, Sign);
        P += S->Out.Span(1);
      }
      if (Field != Length) {
        P = FillRun(S->Out, P, Field - Length, '0');
      }
      P += S->Out.Span(Digits);
      if (Digits != 0) {
        RenderDigits(S->Out, P, Value, Hex, Group);
      }
      S->Position = P;
      return;
    }
    if (Digits != 0) {
      RenderDigits(Narrow{}, End, Value, Hex, Group);
    }
  }
  EmitField(S, D, Sign, TextWidthFor<OutWidth>(false), End - Digits, Digits);
}

// A text: blanks to the precision, the text, blanks to the width. The text is never
// read past its NUL, nor past a given precision.
template <typename OutWidth, typename TextWidth>
ITEM_STEP void EmitTextOf(Sink<OutWidth>* S, const Directive* D, TextWidth Text, const uint8_t* T) {
  if constexpr (BuiltForSpeed && OutWidth::Fixed) {
    const uint64_t Sized = PF_WIDTH_GIVEN | PF_PRECISION_GIVEN | PF_COUNT_ONLY;
    // Without width or precision the field is the text itself, unless it is an empty
    // text in a field of one.
    if ((D->Flags & Sized) == 0 && (D->Precision == 0 || Text.Load(T) != 0)) {
      S->Position = CopyToNul(S->Out, S->Position, S->Limit, Text, T);
      return;
    }
  }
  const uint64_t Bound = (D->Flags & PF_PRECISION_GIVEN) ? D->Precision : Unbounded;
  EmitField(S, D, 0, Text, T, BoundedLength(Text, T, Bound));
}

template <typename OutWidth>
ITEM_GLUE void EmitText(Sink<OutWidth>* S, const Directive* D, const void* Text, bool WideText) {
  if constexpr (OutWidth::Fixed) {
    if (WideText) {
      EmitTextOf(S, D, Wide{}, (const uint8_t*)Text);
    } else {
      EmitTextOf(S, D, Narrow{}, (const uint8_t*)Text);
    }
  } else {
    EmitTextOf(S, D, TextWidthFor<OutWidth>(WideText), (const uint8_t*)Text);
  }
}

template <typename OutWidth>
ITEM_GLUE void EmitSingle(Sink<OutWidth>* S, const Directive* D, ItemStorage* Storage, uint32_t Char) {
  if constexpr (BuiltForSpeed && OutWidth::Fixed) {
    if ((D->Flags & (PF_WIDTH_GIVEN | PF_PRECISION_GIVEN)) == 0) {
      // A field of one: the character, or a blank for the character 0.
      if (S->CountOnly) {
        S->Count = SaturatingAdd(S->Count, 1);
      } else if (S->Position < S->Limit) {
        S->Out.Store(S->Position, Char != 0 ? Char : ' ');
        S->Position += S->Out.Span(1);
      }
      return;
    }
  }
  Storage->Single[0] = (CHAR16)Char;
  Storage->Single[1] = 0;
  EmitText(S, D, Storage->Single, true);
}

// LF, CR LF and LF CR become one CR LF; a lone CR stays. Returns the next character.
template <typename FormatWidth, typename OutWidth>
ITEM_GLUE const uint8_t* EmitLineEnd(Sink<OutWidth>* S, const Directive* D, FormatWidth Format, const uint8_t* F) {
  const uint32_t First = Format.Load(F);
  const bool Pair = Format.Load(F + Format.Span(1)) == (First == '\n' ? '\r' : '\n');
  EmitText(S, D, (Pair || First == '\n') ? "\r\n" : "\r", false);
  return F + Format.Span(Pair ? 2 : 1);
}

// ---- Decoder -------------------------------------------------------------------

// Reads the directive after a '%' and converts its argument into the sink; returns
// the format position after the item (at the format's NUL when it ended inside it).
template <typename FormatWidth, typename OutWidth>
ITEM_STEP const uint8_t* ReadDirective(Sink<OutWidth>* S, ItemStorage* Storage, FormatWidth Format, const uint8_t* F,
                                       uint64_t Mode, va_list* Args) {
  const uint64_t Step = Format.Span(1);
  Directive D = {Mode, 0, 1};
  uint32_t C;
  uint8_t Found;
  for (;;) {
    C = Format.Load(F);
    Found = C < 128 ? DirectiveLookup.Entry[C] : Entry(ActionConvert, OtherConversionRow);
    if ((Found >> 4) == ActionConvert) {
      break;
    }
    switch (Found >> 4) {
      case ActionFlag:
        D.Flags |= (uint64_t)1 << (Found & 15);
        F += Step;
        break;
      case ActionDot:
        D.Flags |= PF_PRECISION_GIVEN;
        F += Step;
        break;
      case ActionZero:
        if ((D.Flags & PF_PRECISION_GIVEN) == 0) {
          D.Flags |= PF_ZERO_FILL;
        }
        [[fallthrough]];
      case ActionDigit: {
        uint64_t Value = 0;
        do {
          Value = Value * 10 + (C - '0');
          F += Step;
          C = Format.Load(F);
        } while (C - '0' <= 9u);
        SetWidthOrPrecision(&D, Value);
        break;
      }
      case ActionStar:
        SetWidthOrPrecision(&D, va_arg(*Args, uint64_t));
        F += Step;
        break;
      default:
        D.Precision = 0;
        EmitText(S, &D, "", false);
        return F;
    }
  }

  const ConversionStep& Row = ConversionLookup.Row[Found & 15];
  D.Flags = (D.Flags & ~(uint64_t)Row.Clear) | Row.Set;
  if (Row.Kind == KindSigned || Row.Kind == KindUnsigned) {
    const bool Signed = Row.Kind == KindSigned;
    uint64_t Value;
    if (D.Flags & PF_ARG_64) {
      Value = va_arg(*Args, uint64_t);
    } else {
      const uint32_t Low = va_arg(*Args, uint32_t);
      Value = Signed ? (uint64_t)(int64_t)(int32_t)Low : Low;
    }
    EmitNumber(S, &D, Value, Signed);
    return F + Step;
  }
  const void* Text;
  bool WideText = false;
  switch (Row.Kind) {
    case KindChar:
      EmitSingle(S, &D, Storage, va_arg(*Args, uint32_t) & 0xFFFF);
      return F + Step;
    case KindAscii:
    case KindWide:
      Text = va_arg(*Args, const void*);
      if ((D.Flags & PF_PRECISION_GIVEN) == 0) {
        D.Precision = 0;
      }
      WideText = Text != nullptr && Row.Kind == KindWide;
      if (Text == nullptr) {
        Text = NullStringText;
      }
      break;
    case KindGuid:
      Text = RenderGuid(va_arg(*Args, const void*), Storage->Scratch);
      break;
    case KindTime:
      Text = RenderTime(va_arg(*Args, const void*), Storage->Scratch);
      break;
    case KindStatus:
      Text = RenderStatus(va_arg(*Args, uint64_t), Storage->Scratch);
      break;
    case KindLineEnd:
      return EmitLineEnd(S, &D, Format, F);
    default:
      EmitSingle(S, &D, Storage, C);
      return F + Step;
  }
  EmitText(S, &D, Text, WideText);
  return F + Step;
}

// A run of plain characters: each is an item of one character, without padding.
template <typename FormatWidth, typename OutWidth>
ITEM_GLUE uint8_t* CopyOrdinary(OutWidth Out, uint8_t* P, uint8_t* Limit, FormatWidth Format,
                                const uint8_t** Position) {
  const uint8_t* F = *Position;
  uint32_t C = Format.Load(F);
  do {
    Out.Store(P, C);
    P += Out.Span(1);
    F += Format.Span(1);
    C = Format.Load(F);
  } while (IsOrdinary(C) && P < Limit);
  *Position = F;
  return P;
}

// ---- Main loop -----------------------------------------------------------------

enum EngineMode { ModeAskedAtRunTime, ModeCounting, ModeWriting };

// An instance whose mode is known carries no writes when it counts and no counting
// when it writes.
template <typename FormatWidth, typename OutWidth, EngineMode Known>
__attribute__((noinline)) uint64_t RunEngine(uint8_t* Start, uint64_t Size, uint64_t Mode, const void* Format,
                                             va_list Arguments) {
  const bool CountOnly = Known == ModeCounting || (Known == ModeAskedAtRunTime && (Mode & PF_COUNT_ONLY) != 0);
  const FormatWidth In{(Mode & PF_WIDE_FORMAT) != 0 ? 1u : 0u};
  // The format is measured before anything is written: one that is too long is refused.
  const uint64_t FormatLength = In.Shift() != 0 ? BoundedTextLength((const CHAR16*)Format, MaxScannedText + 1)
                                                : AsciiTextLength((const char*)Format);
  if (FormatLength > MaxScannedText) {
    return 0;
  }
  // A count-only call given a one-slot buffer has no room before the NUL slot.
  if (CountOnly && Size == 1) {
    return 0;
  }
  va_list Walk;
  va_copy(Walk, Arguments);
  va_list* Args = &Walk;
  Sink<OutWidth> S;
  S.CountOnly = CountOnly;
  S.Out = OutWidth{(Mode & PF_WIDE_OUTPUT) != 0 ? 1u : 0u};
  S.Position = CountOnly ? nullptr : Start;
  S.Limit = CountOnly ? nullptr : Start + S.Out.Span(Size - 1);
  S.Count = 0;
  ItemStorage Storage;

  const uint8_t* F = (const uint8_t*)Format;
  uint32_t C;
  while ((C = In.Load(F)) != 0) {
    if (!S.CountOnly && S.Position >= S.Limit) {
      break;
    }
    if (IsOrdinary(C)) {
      if (FormatWidth::Fixed && !S.CountOnly) {
        S.Position = CopyOrdinary(S.Out, S.Position, S.Limit, In, &F);
        continue;
      }
      const uint8_t* RunStart = F;
      do {
        F += In.Span(1);
        C = In.Load(F);
      } while (IsOrdinary(C));
      if (S.CountOnly) {
        S.Count = SaturatingAdd(S.Count, In.Between(RunStart, F));
      } else {
        Copy(&S, In, RunStart, In.Between(RunStart, F));
      }
      continue;
    }
    // A line end outside a directive is read as the conversion of a directive without
    // flags.
    F = ReadDirective(&S, &Storage, In, C == '%' ? F + In.Span(1) : F, Mode, Args);
  }

  uint64_t Result;
  if (CountOnly) {
    Result = S.Count;
  } else {
    S.Out.Store(S.Position, 0);
    Result = S.Out.Between(Start, S.Position);
  }
  va_end(Walk);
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
