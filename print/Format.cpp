// The format engine. Each directive of the format is decoded into a directive record;
// one converter per conversion turns its argument into the item's text and hands it
// to the sink, which writes while there is room (a writing call) or adds up what the
// item produces (a count-only call). The decoder is a template over the format's
// character type, the converters and the sink over the output's.
#include <stddef.h>

#include "devicepath/Scanners.h"
#include "print/Conversions.h"
#include "print/Print.h"

namespace {

// UTF-16 units of a format, a string argument or the output may sit at any address.
struct __attribute__((packed)) Unit16 {
  uint16_t Value;
};

inline uint32_t Load(const uint8_t* P) { return *P; }
inline uint32_t Load(const Unit16* P) { return P->Value; }
inline void Store(uint8_t* P, uint32_t Char) { *P = (uint8_t)Char; }
inline void Store(Unit16* P, uint32_t Char) { P->Value = (uint16_t)Char; }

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

// The host library is built for speed and the image for size: the host folds the
// per-item steps into the engine instances of the callers' modes, which also take
// shortcuts for numbers; the image keeps only the instances that ask the mode at run
// time, without shortcuts, and calls the steps.
#if defined(_WIN32)
constexpr bool BuiltForSpeed = false;
#define ITEM_STEP __attribute__((noinline)) static
#else
constexpr bool BuiltForSpeed = true;
#define ITEM_STEP __attribute__((always_inline)) static inline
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
    {'-', PF_LEFT_ALIGN}, {'+', PF_PLUS_SIGN}, {' ', PF_BLANK_SIGN}, {',', PF_GROUP_DIGITS},
    {'l', PF_ARG_64},     {'L', PF_ARG_64},    {0, 0},
};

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

enum DirectiveAction : uint8_t {
  ActionConvert,
  ActionFlag,
  ActionDot,
  ActionZero,
  ActionDigit,
  ActionStar,
  ActionEnd,
};

struct DirectiveEntry {
  uint8_t Action;
  uint8_t Row;
};

// An index from each 7-bit character to its action, derived from the two tables above
// at compile time so that decoding costs one load per directive character.
struct DirectiveIndex {
  DirectiveEntry Entry[128];
};

constexpr DirectiveIndex BuildDirectiveIndex() {
  DirectiveIndex Index{};
  for (int C = 0; C < 128; C++) {
    Index.Entry[C] = {ActionConvert, OtherConversionRow};
  }
  for (uint8_t Row = 0; ConversionTable[Row].Char != 0; Row++) {
    Index.Entry[ConversionTable[Row].Char] = {ActionConvert, Row};
  }
  for (uint8_t Row = 0; DirectiveFlagTable[Row].Char != 0; Row++) {
    Index.Entry[DirectiveFlagTable[Row].Char] = {ActionFlag, Row};
  }
  Index.Entry[(uint8_t)'.'] = {ActionDot, 0};
  Index.Entry[(uint8_t)'*'] = {ActionStar, 0};
  Index.Entry[(uint8_t)'0'] = {ActionZero, 0};
  for (int C = '1'; C <= '9'; C++) {
    Index.Entry[C] = {ActionDigit, 0};
  }
  Index.Entry[0] = {ActionEnd, 0};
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
struct Sink {
  uint8_t* Position;
  uint8_t* Limit;
  uint64_t Count;
  bool CountOnly;
  bool WideOutput;
  bool Shortcuts;
};

// Storage that an item's text may point into.
struct ItemStorage {
  CHAR16 Single[2];
  char Scratch[RenderBufferSize];
};

const char NullStringText[] = "<null string>";
const char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
const uint64_t PowersOfTen[20] = {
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

inline uint32_t DigitCount(uint64_t Value, bool Hex) {
  const uint32_t Bits = 64 - (uint32_t)__builtin_clzll(Value | 1);
  if (Hex) {
    return (Bits + 3) / 4;
  }
  // Bits * 1233 / 4096 approximates Bits * log10(2) from below by at most one.
  const uint32_t Guess = (Bits * 1233) >> 12;
  return Guess + (Value >= PowersOfTen[Guess] ? 1 : 0) + (Value == 0 ? 1 : 0);
}

template <typename Char>
inline uint64_t BoundedLength(const Char* Text, uint64_t Bound) {
  uint64_t N = 0;
  SHORT_LOOP
  while (N < Bound && Load(Text + N) != 0) {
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

template <typename OutChar>
inline OutChar* FillRun(OutChar* Position, uint64_t Count, uint32_t Char) {
  SHORT_LOOP
  for (uint64_t I = 0; I < Count; I++) {
    Store(Position + I, Char);
  }
  return Position + Count;
}

// Every write stops at Limit.
template <typename OutChar>
ITEM_STEP OutChar* Fill(OutChar* P, OutChar* Limit, uint32_t Char, uint64_t Count) {
  return FillRun(P, Smaller(Count, (uint64_t)(Limit - P)), Char);
}

template <typename OutChar, typename SourceChar>
ITEM_STEP OutChar* Copy(OutChar* P, OutChar* Limit, const SourceChar* Text, uint64_t Count) {
  const uint64_t N = Smaller(Count, (uint64_t)(Limit - P));
  SHORT_LOOP
  for (uint64_t I = 0; I < N; I++) {
    Store(P + I, Load(Text + I));
  }
  return P + N;
}

template <typename OutChar, typename SourceChar>
ITEM_STEP OutChar* CopyToNul(OutChar* P, OutChar* Limit, const SourceChar* Text) {
  const uint64_t Room = (uint64_t)(Limit - P);
  uint64_t I = 0;
  SHORT_LOOP
  for (; I < Room; I++) {
    const uint32_t C = Load(Text + I);
    if (C == 0) {
      break;
    }
    Store(P + I, C);
  }
  return P + I;
}

// Writes the decimal digits of Value so that the last one lands just before End.
template <typename OutChar>
inline void RenderDecimal(OutChar* End, uint64_t Value) {
  SHORT_LOOP
  while (Value >= 100) {
    const char* Pair = DigitPairs + 2 * (Value % 100);
    Value /= 100;
    End -= 2;
    Store(End, (uint8_t)Pair[0]);
    Store(End + 1, (uint8_t)Pair[1]);
  }
  if (Value >= 10) {
    End -= 2;
    Store(End, (uint8_t)DigitPairs[2 * Value]);
    Store(End + 1, (uint8_t)DigitPairs[2 * Value + 1]);
  } else {
    Store(--End, (uint8_t)('0' + Value));
  }
}

// Writes the digits (and commas) of Value so that the last one lands just before End.
template <typename OutChar>
ITEM_STEP void RenderDigits(OutChar* End, uint64_t Value, bool Hex, bool Group) {
  if (Hex) {
    SHORT_LOOP
    do {
      Store(--End, (uint8_t)DigitChars[Value & 15]);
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
      End -= 4;
      Store(End, ',');
      Store(End + 1, (uint8_t)('0' + Three / 100));
      Store(End + 2, (uint8_t)Pair[0]);
      Store(End + 3, (uint8_t)Pair[1]);
    }
  }
  RenderDecimal(End, Value);
}

// ---- Converters ----------------------------------------------------------------

// A number: sign, zeros to the precision, digits, inside blanks to the width.
template <typename OutChar>
ITEM_STEP void EmitNumber(Sink* S, Directive* D, uint64_t Value, bool Signed) {
  // Without sign flags, grouping, width or precision the item is just the digits,
  // after a '-' for a negative value.
  const uint64_t Shaped = PF_PLUS_SIGN | PF_BLANK_SIGN | PF_GROUP_DIGITS | PF_WIDTH_GIVEN | PF_PRECISION_GIVEN;
  if (BuiltForSpeed && S->Shortcuts && (D->Flags & Shaped) == 0) {
    const bool Negative = Signed && (int64_t)Value < 0;
    if (Negative) {
      Value = 0 - Value;
    }
    const bool Hex = (D->Flags & PF_HEX) != 0;
    const uint32_t Digits = DigitCount(Value, Hex);
    if (S->CountOnly) {
      S->Count = SaturatingAdd(S->Count, Digits + (Negative ? 1 : 0));
      return;
    }
    OutChar* P = (OutChar*)S->Position;
    if (Digits + (Negative ? 1 : 0) <= (uint64_t)((OutChar*)S->Limit - P)) {
      if (Negative) {
        Store(P++, '-');
      }
      RenderDigits(P + Digits, Value, Hex, false);
      S->Position = (uint8_t*)(P + Digits);
      return;
    }
    if (Negative) {
      Value = 0 - Value;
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
  uint32_t Digits = 0;
  if (Value != 0 || D->Precision != 0) {
    Digits = DigitCount(Value, Hex);
    if (Group) {
      Digits += (Digits - 1) / 3;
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
  const uint64_t Total = ItemTotal(D, Field);
  if (S->CountOnly) {
    S->Count = SaturatingAdd(S->Count, Total);
    return;
  }
  OutChar* P = (OutChar*)S->Position;
  OutChar* const Limit = (OutChar*)S->Limit;
  if (BuiltForSpeed && S->Shortcuts && Total == Field && Field <= (uint64_t)(Limit - P)) {
    // The whole item fits and has no blanks: write it straight.
    if (Sign != 0) {
      Store(P++, Sign);
    }
    if (Field != Length) {
      P = FillRun(P, Field - Length, '0');
    }
    if (Digits != 0) {
      RenderDigits(P + Digits, Value, Hex, Group);
    }
    S->Position = (uint8_t*)(P + Digits);
    return;
  }
  const uint64_t Pad = Total - Field;
  const bool Left = (D->Flags & PF_LEFT_ALIGN) != 0;
  P = Fill(P, Limit, ' ', Left ? 0 : Pad);
  if (Sign != 0) {
    P = Fill(P, Limit, Sign, 1);
  }
  P = Fill(P, Limit, '0', Field - Length);
  if (Digits != 0 && (uint64_t)(Limit - P) >= Digits) {
    RenderDigits(P + Digits, Value, Hex, Group);
    P += Digits;
  } else if (Digits != 0) {
    uint8_t Rendered[32];
    RenderDigits(Rendered + Digits, Value, Hex, Group);
    P = Copy(P, Limit, Rendered, Digits);
  }
  S->Position = (uint8_t*)Fill(P, Limit, ' ', Left ? Pad : 0);
}

// A text: blanks to the precision, the text, blanks to the width. The text is never
// read past its NUL, nor past a given precision.
template <typename OutChar>
ITEM_STEP void EmitText(Sink* S, const Directive* D, const void* Text, bool WideText) {
  OutChar* P = (OutChar*)S->Position;
  OutChar* const Limit = (OutChar*)S->Limit;
  const uint64_t Sized = PF_WIDTH_GIVEN | PF_PRECISION_GIVEN | PF_COUNT_ONLY;
  if ((D->Flags & Sized) == 0) {
    // Without width or precision the field is the text itself, unless it is an empty
    // text in a field of one.
    const uint32_t First = WideText ? Load((const Unit16*)Text) : Load((const uint8_t*)Text);
    if (D->Precision == 0 || First != 0) {
      P = WideText ? CopyToNul(P, Limit, (const Unit16*)Text) : CopyToNul(P, Limit, (const uint8_t*)Text);
      S->Position = (uint8_t*)P;
      return;
    }
  }
  const uint64_t Bound = (D->Flags & PF_PRECISION_GIVEN) ? D->Precision : Unbounded;
  const uint64_t Length =
      WideText ? BoundedLength((const Unit16*)Text, Bound) : BoundedLength((const uint8_t*)Text, Bound);
  const uint64_t Field = D->Precision > Length ? D->Precision : Length;
  const uint64_t Total = ItemTotal(D, Field);
  if (S->CountOnly) {
    S->Count = SaturatingAdd(S->Count, Total);
    return;
  }
  const uint64_t Pad = Total - Field;
  const bool Left = (D->Flags & PF_LEFT_ALIGN) != 0;
  P = Fill(P, Limit, ' ', (Left ? 0 : Pad) + (Field - Length));
  P = WideText ? Copy(P, Limit, (const Unit16*)Text, Length) : Copy(P, Limit, (const uint8_t*)Text, Length);
  S->Position = (uint8_t*)Fill(P, Limit, ' ', Left ? Pad : 0);
}

ITEM_STEP void SendNumber(Sink* S, Directive* D, uint64_t Value, bool Signed) {
  if (S->WideOutput) {
    EmitNumber<Unit16>(S, D, Value, Signed);
  } else {
    EmitNumber<uint8_t>(S, D, Value, Signed);
  }
}

ITEM_STEP void SendText(Sink* S, const Directive* D, const void* Text, bool WideText) {
  if (S->WideOutput) {
    EmitText<Unit16>(S, D, Text, WideText);
  } else {
    EmitText<uint8_t>(S, D, Text, WideText);
  }
}

inline void SendSingle(Sink* S, const Directive* D, ItemStorage* Storage, uint32_t Char) {
  if ((D->Flags & (PF_WIDTH_GIVEN | PF_PRECISION_GIVEN)) == 0) {
    // A field of one: the character, or a blank for the character 0.
    if (S->CountOnly) {
      S->Count = SaturatingAdd(S->Count, 1);
    } else if (S->Position < S->Limit) {
      const uint32_t Shown = Char != 0 ? Char : ' ';
      if (S->WideOutput) {
        Store((Unit16*)S->Position, Shown);
        S->Position += 2;
      } else {
        Store(S->Position++, Shown);
      }
    }
    return;
  }
  Storage->Single[0] = (CHAR16)Char;
  Storage->Single[1] = 0;
  SendText(S, D, Storage->Single, true);
}

// LF, CR LF and LF CR become one CR LF; a lone CR stays. Returns the next character.
template <typename FormatUnit>
inline const FormatUnit* SendLineEnd(Sink* S, const Directive* D, const FormatUnit* F) {
  const uint32_t First = Load(F);
  const bool Pair = Load(F + 1) == (First == '\n' ? '\r' : '\n');
  SendText(S, D, (Pair || First == '\n') ? "\r\n" : "\r", false);
  return F + (Pair ? 2 : 1);
}

// ---- Decoder -------------------------------------------------------------------

// Reads the directive after a '%' and converts its argument into the sink; returns
// the format position after the item (at the format's NUL when it ended inside it).
template <typename FormatUnit>
ITEM_STEP const FormatUnit* ReadDirective(Sink* S, ItemStorage* Storage, const FormatUnit* F, uint64_t Mode,
                                         va_list* Args) {
  Directive D = {Mode, 0, 1};
  uint32_t C;
  DirectiveEntry Entry;
  for (;;) {
    C = Load(F);
    Entry = C < 128 ? DirectiveLookup.Entry[C] : DirectiveEntry{ActionConvert, OtherConversionRow};
    if (Entry.Action == ActionConvert) {
      break;
    }
    switch (Entry.Action) {
      case ActionFlag:
        D.Flags |= DirectiveFlagTable[Entry.Row].Flag;
        F++;
        break;
      case ActionDot:
        D.Flags |= PF_PRECISION_GIVEN;
        F++;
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
          C = Load(++F);
        } while (C - '0' <= 9u);
        SetWidthOrPrecision(&D, Value);
        break;
      }
      case ActionStar:
        SetWidthOrPrecision(&D, va_arg(*Args, uint64_t));
        F++;
        break;
      default:
        D.Precision = 0;
        SendText(S, &D, "", false);
        return F;
    }
  }

  const ConversionRow& Row = ConversionTable[Entry.Row];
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
    SendNumber(S, &D, Value, Signed);
    return F + 1;
  }
  const void* Text;
  bool WideText = false;
  switch (Row.Kind) {
    case KindChar:
      SendSingle(S, &D, Storage, va_arg(*Args, uint32_t) & 0xFFFF);
      return F + 1;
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
      return SendLineEnd(S, &D, F);
    default:
      SendSingle(S, &D, Storage, C);
      return F + 1;
  }
  SendText(S, &D, Text, WideText);
  return F + 1;
}

// A run of plain characters: each is an item of one character, without padding.
template <typename FormatUnit, typename OutChar>
inline uint8_t* CopyOrdinary(uint8_t* Position, uint8_t* LimitByte, const FormatUnit** Format) {
  OutChar* P = (OutChar*)Position;
  OutChar* const Limit = (OutChar*)LimitByte;
  const FormatUnit* F = *Format;
  uint32_t C = Load(F);
  do {
    Store(P++, C);
    C = Load(++F);
  } while (IsOrdinary(C) && P < Limit);
  *Format = F;
  return (uint8_t*)P;
}

// ---- Main loop -----------------------------------------------------------------

enum EngineMode { ModeAskedAtRunTime, ModeCounting, ModeWriting8, ModeWriting16 };

// An instance whose mode is Known carries no writes when it counts and no counting
// when it writes.
template <typename FormatUnit, EngineMode Known>
__attribute__((noinline)) uint64_t RunEngine(uint8_t* Start, uint64_t Size, uint64_t Mode, const void* Format,
                                            va_list Arguments) {
  const bool CountOnly = Known == ModeCounting || (Known == ModeAskedAtRunTime && (Mode & PF_COUNT_ONLY) != 0);
  // The format is measured before anything is written: one that is too long is refused.
  const uint64_t FormatLength = sizeof(FormatUnit) == 2 ? BoundedTextLength((const CHAR16*)Format, MaxScannedText + 1)
                                                        : AsciiTextLength((const char*)Format);
  if (FormatLength > MaxScannedText) {
    return 0;
  }
  const FormatUnit* F = (const FormatUnit*)Format;
  // A count-only call given a one-slot buffer has no room before the NUL slot.
  if (CountOnly && Size == 1) {
    return 0;
  }
  va_list Walk;
  va_copy(Walk, Arguments);
  va_list* Args = &Walk;
  Sink S;
  S.CountOnly = CountOnly;
  S.Shortcuts = Known != ModeAskedAtRunTime;
  S.WideOutput = Known == ModeWriting16 || (Known == ModeAskedAtRunTime && (Mode & PF_WIDE_OUTPUT) != 0);
  S.Position = CountOnly ? nullptr : Start;
  S.Limit = CountOnly ? nullptr : Start + ((Size - 1) << (S.WideOutput ? 1 : 0));
  S.Count = 0;
  ItemStorage Storage;

  uint32_t C;
  while ((C = Load(F)) != 0) {
    if (IsOrdinary(C)) {
      if (S.CountOnly) {
        const FormatUnit* RunStart = F;
        do {
          C = Load(++F);
        } while (IsOrdinary(C));
        S.Count = SaturatingAdd(S.Count, (uint64_t)(F - RunStart));
        continue;
      }
      if (S.Position >= S.Limit) {
        break;
      }
      S.Position = S.WideOutput ? CopyOrdinary<FormatUnit, Unit16>(S.Position, S.Limit, &F)
                                : CopyOrdinary<FormatUnit, uint8_t>(S.Position, S.Limit, &F);
      continue;
    }
    if (!S.CountOnly && S.Position >= S.Limit) {
      break;
    }
    if (C == '%') {
      F = ReadDirective(&S, &Storage, F + 1, Mode, Args);
    } else {
      const Directive Plain = {Mode, 0, 1};
      F = SendLineEnd(&S, &Plain, F);
    }
  }

  uint64_t Result;
  if (CountOnly) {
    Result = S.Count;
  } else if (S.WideOutput) {
    Store((Unit16*)S.Position, 0);
    Result = (uint64_t)(S.Position - Start) / 2;
  } else {
    Store(S.Position, 0);
    Result = (uint64_t)(S.Position - Start);
  }
  va_end(Walk);
  return Result;
}

}  // namespace

uint64_t FormatToBuffer(void* Output, uint64_t Size, uint64_t Flags, const void* Format, va_list Args) {
  const uint64_t Mode = Flags & ModeFlags;
  const bool CountOnly = (Mode & PF_COUNT_ONLY) != 0;
  const bool WideFormat = (Mode & PF_WIDE_FORMAT) != 0;
  if (Format == nullptr || Size > MaxScannedText) {
    return 0;
  }
  if (!CountOnly && (Size == 0 || Output == nullptr)) {
    return 0;
  }
  uint8_t* const Start = (uint8_t*)Output;
  // The three modes that callers use have instances of their own on the host; every
  // other flag combination, and every call in the image, runs the instance that asks
  // the mode at run time, so the host tests run the image's code through those.
  if (BuiltForSpeed) {
    if (Mode == (PF_WIDE_FORMAT | PF_WIDE_OUTPUT)) {
      return RunEngine<Unit16, ModeWriting16>(Start, Size, Mode, Format, Args);
    }
    if (Mode == (PF_WIDE_FORMAT | PF_WIDE_OUTPUT | PF_COUNT_ONLY)) {
      return RunEngine<Unit16, ModeCounting>(Start, Size, Mode, Format, Args);
    }
    if (Mode == 0) {
      return RunEngine<uint8_t, ModeWriting8>(Start, Size, Mode, Format, Args);
    }
  }
  return WideFormat ? RunEngine<Unit16, ModeAskedAtRunTime>(Start, Size, Mode, Format, Args)
                    : RunEngine<uint8_t, ModeAskedAtRunTime>(Start, Size, Mode, Format, Args);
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
    const uint64_t N = Smaller((uint64_t)Count, (Bytes + 1) / 2);
    return (uint8_t*)FillRun((Unit16*)Position, N, Char);
  }
  return FillRun(Position, Smaller((uint64_t)Count, Bytes), Char);
}
