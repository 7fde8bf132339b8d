// The format engine. Each item of the format is decoded into a directive record,
// converted into an item (a number or a text), and emitted through a sink that writes
// while there is room and always counts; one template serves both format widths and
// both output widths.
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

// 0, LF, CR and '%' start items of their own; every other character is copied as is.
constexpr uint64_t ItemStartMask = (uint64_t)1 << 0 | (uint64_t)1 << '\n' | (uint64_t)1 << '\r' | (uint64_t)1 << '%';
inline bool IsOrdinary(uint32_t Char) { return Char >= 64 || ((ItemStartMask >> Char) & 1) == 0; }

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

// A number keeps its digits (most significant first, commas in place) in Scratch and
// counts its sign in Length; a text is 8-bit or UTF-16 and Length is already bounded.
struct Item {
  const void* Text;
  uint64_t Length;
  bool Number;
  bool WideText;
  uint8_t Sign;
  CHAR16 Single[2];
  char Scratch[RenderBufferSize];
};

const char NullStringText[] = "<null string>";
const char DigitChars[] = "0123456789ABCDEF";

inline void SetWidthOrPrecision(Directive* D, uint64_t Value) {
  if (D->Flags & PF_PRECISION_GIVEN) {
    D->Precision = Value;
  } else {
    D->Width = Value;
    D->Flags |= PF_WIDTH_GIVEN;
  }
}

template <typename Char>
inline uint64_t BoundedLength(const Char* Text, uint64_t Bound) {
  uint64_t N = 0;
  while (N < Bound && Load(Text + N) != 0) {
    N++;
  }
  return N;
}

// Text is never read past its NUL, nor past a given precision.
inline void SetText8(const Directive* D, Item* It, const char* Text) {
  It->Text = Text;
  It->WideText = false;
  It->Length = BoundedLength((const uint8_t*)Text, (D->Flags & PF_PRECISION_GIVEN) ? D->Precision : Unbounded);
}

inline void SetText16(const Directive* D, Item* It, const CHAR16* Text) {
  It->Text = Text;
  It->WideText = true;
  It->Length = BoundedLength((const Unit16*)Text, (D->Flags & PF_PRECISION_GIVEN) ? D->Precision : Unbounded);
}

inline void SetSingle(const Directive* D, Item* It, uint32_t Char) {
  It->Single[0] = (CHAR16)Char;
  It->Single[1] = 0;
  SetText16(D, It, It->Single);
}

void ConvertNumber(Directive* D, Item* It, uint64_t Value, bool Signed) {
  uint8_t Sign = (D->Flags & PF_PLUS_SIGN) ? '+' : (D->Flags & PF_BLANK_SIGN) ? ' ' : 0;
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
  char* End = It->Scratch + sizeof(It->Scratch);
  char* P = End;
  if (Value != 0 || D->Precision != 0) {
    if (Hex) {
      do {
        *--P = DigitChars[Value & 15];
        Value >>= 4;
      } while (Value != 0);
    } else if (!Group) {
      do {
        *--P = (char)('0' + Value % 10);
        Value /= 10;
      } while (Value != 0);
    } else {
      int InGroup = 0;
      do {
        if (InGroup == 3) {
          *--P = ',';
          InGroup = 0;
        }
        *--P = (char)('0' + Value % 10);
        Value /= 10;
        InGroup++;
      } while (Value != 0);
    }
  }
  It->Text = P;
  It->Length = (uint64_t)(End - P);
  It->Number = true;
  It->Sign = Sign;
  if (Sign != 0) {
    It->Length++;
    D->Precision = SaturatingAdd(D->Precision, 1);
  }
  const uint64_t ZeroFillMask = PF_ZERO_FILL | PF_WIDTH_GIVEN | PF_LEFT_ALIGN | PF_PRECISION_GIVEN;
  if ((D->Flags & ZeroFillMask) == (PF_ZERO_FILL | PF_WIDTH_GIVEN)) {
    D->Precision = D->Width;
  }
}

// LF, CR LF and LF CR become one CR LF; a lone CR stays. Returns the next character.
template <typename FormatUnit>
inline const FormatUnit* ConvertLineEnd(const Directive* D, Item* It, const FormatUnit* F) {
  uint32_t First = Load(F);
  uint32_t Partner = First == '\n' ? '\r' : '\n';
  if (Load(F + 1) == Partner) {
    SetText8(D, It, "\r\n");
    return F + 2;
  }
  SetText8(D, It, First == '\n' ? "\r\n" : "\r");
  return F + 1;
}

// Reads the directive after a '%' and converts its argument; returns the format
// position after the item (at the format's NUL when the format ended inside it).
template <typename FormatUnit>
const FormatUnit* ReadDirective(const FormatUnit* F, Directive* D, Item* It, va_list* Args) {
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
        D->Flags |= DirectiveFlagTable[Entry.Row].Flag;
        F++;
        break;
      case ActionDot:
        D->Flags |= PF_PRECISION_GIVEN;
        F++;
        break;
      case ActionZero:
        if ((D->Flags & PF_PRECISION_GIVEN) == 0) {
          D->Flags |= PF_ZERO_FILL;
        }
        [[fallthrough]];
      case ActionDigit: {
        uint64_t Value = 0;
        do {
          Value = Value * 10 + (C - '0');
          C = Load(++F);
        } while (C - '0' <= 9u);
        SetWidthOrPrecision(D, Value);
        break;
      }
      case ActionStar:
        SetWidthOrPrecision(D, va_arg(*Args, uint64_t));
        F++;
        break;
      default:
        D->Precision = 0;
        SetText8(D, It, "");
        return F;
    }
  }

  const ConversionRow& Row = ConversionTable[Entry.Row];
  D->Flags = (D->Flags & ~(uint64_t)Row.Clear) | Row.Set;
  switch (Row.Kind) {
    case KindSigned:
    case KindUnsigned: {
      const bool Signed = Row.Kind == KindSigned;
      uint64_t Value;
      if (D->Flags & PF_ARG_64) {
        Value = va_arg(*Args, uint64_t);
      } else {
        uint32_t Low = va_arg(*Args, uint32_t);
        Value = Signed ? (uint64_t)(int64_t)(int32_t)Low : Low;
      }
      ConvertNumber(D, It, Value, Signed);
      break;
    }
    case KindChar:
      SetSingle(D, It, va_arg(*Args, uint32_t) & 0xFFFF);
      break;
    case KindAscii:
    case KindWide: {
      const void* Text = va_arg(*Args, const void*);
      if ((D->Flags & PF_PRECISION_GIVEN) == 0) {
        D->Precision = 0;
      }
      if (Text == nullptr) {
        SetText8(D, It, NullStringText);
      } else if (Row.Kind == KindWide) {
        SetText16(D, It, (const CHAR16*)Text);
      } else {
        SetText8(D, It, (const char*)Text);
      }
      break;
    }
    case KindGuid:
      SetText8(D, It, RenderGuid(va_arg(*Args, const void*), It->Scratch));
      break;
    case KindTime:
      SetText8(D, It, RenderTime(va_arg(*Args, const void*), It->Scratch));
      break;
    case KindStatus:
      SetText8(D, It, RenderStatus(va_arg(*Args, uint64_t), It->Scratch));
      break;
    case KindLineEnd:
      return ConvertLineEnd(D, It, F);
    default:
      SetSingle(D, It, C);
      break;
  }
  return F + 1;
}

// ---- Sink ----------------------------------------------------------------------

template <typename OutChar>
inline OutChar* FillRun(OutChar* Position, uint64_t Count, uint32_t Char) {
  for (uint64_t I = 0; I < Count; I++) {
    Store(Position + I, Char);
  }
  return Position + Count;
}

// A count-only sink has no room at all, so the same steps only count.
template <typename OutChar>
struct Sink {
  OutChar* Position;
  OutChar* Limit;
  uint64_t Count;

  uint64_t Room() const { return (uint64_t)(Limit - Position); }

  void Fill(uint32_t Char, uint64_t N) {
    Position = FillRun(Position, Smaller(N, Room()), Char);
    Count = SaturatingAdd(Count, N);
  }

  template <typename SourceChar>
  void Copy(const SourceChar* Text, uint64_t N) {
    uint64_t M = Smaller(N, Room());
    for (uint64_t I = 0; I < M; I++) {
      Store(Position + I, Load(Text + I));
    }
    Position += M;
    Count = SaturatingAdd(Count, N);
  }
};

template <typename OutChar>
void EmitItem(Sink<OutChar>* S, const Directive* D, const Item* It) {
  const uint64_t Field = D->Precision > It->Length ? D->Precision : It->Length;
  const uint64_t Pad = ((D->Flags & PF_WIDTH_GIVEN) && D->Width > Field) ? D->Width - Field : 0;
  const bool Left = (D->Flags & PF_LEFT_ALIGN) != 0;
  if (Pad != 0 && !Left) {
    S->Fill(' ', Pad);
  }
  if (It->Number) {
    uint64_t Digits = It->Length;
    if (It->Sign != 0) {
      S->Copy(&It->Sign, 1);
      Digits--;
    }
    S->Fill('0', Field - It->Length);
    S->Copy((const uint8_t*)It->Text, Digits);
  } else {
    S->Fill(' ', Field - It->Length);
    if (It->WideText) {
      S->Copy((const Unit16*)It->Text, It->Length);
    } else {
      S->Copy((const uint8_t*)It->Text, It->Length);
    }
  }
  if (Pad != 0 && Left) {
    S->Fill(' ', Pad);
  }
}

// ---- Main loop -----------------------------------------------------------------

template <typename FormatUnit, typename OutChar>
uint64_t RunEngine(OutChar* Start, uint64_t Size, uint64_t Mode, const FormatUnit* F, va_list* Args) {
  const bool CountOnly = (Mode & PF_COUNT_ONLY) != 0;
  Sink<OutChar> S;
  S.Position = CountOnly ? nullptr : Start;
  S.Limit = CountOnly ? nullptr : Start + (Size - 1);
  S.Count = 0;

  uint32_t C;
  while ((C = Load(F)) != 0) {
    if (IsOrdinary(C)) {
      // A run of plain characters: each is an item of one character, without padding.
      if (CountOnly) {
        const FormatUnit* RunStart = F;
        do {
          C = Load(++F);
        } while (IsOrdinary(C));
        S.Count = SaturatingAdd(S.Count, (uint64_t)(F - RunStart));
      } else {
        OutChar* P = S.Position;
        if (P >= S.Limit) {
          break;
        }
        do {
          Store(P++, C);
          C = Load(++F);
        } while (IsOrdinary(C) && P < S.Limit);
        S.Position = P;
      }
      continue;
    }
    if (!CountOnly && S.Position >= S.Limit) {
      break;
    }
    Directive D = {Mode, 0, 1};
    Item It;
    It.Number = false;
    if (C == '%') {
      F = ReadDirective(F + 1, &D, &It, Args);
    } else {
      F = ConvertLineEnd(&D, &It, F);
    }
    EmitItem(&S, &D, &It);
  }

  if (CountOnly) {
    return S.Count;
  }
  Store(S.Position, 0);
  return (uint64_t)(S.Position - Start);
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
  if (WideFormat ? BoundedTextLength((const CHAR16*)Format, MaxScannedText + 1) > MaxScannedText
                 : AsciiTextLength((const char*)Format) > MaxScannedText) {
    return 0;
  }
  // A count-only call given a one-slot buffer has no room before the NUL slot.
  if (CountOnly && Size == 1) {
    return 0;
  }

  va_list Walk;
  va_copy(Walk, Args);
  uint64_t Result;
  if (WideFormat) {
    const Unit16* F = (const Unit16*)Format;
    Result = (Mode & PF_WIDE_OUTPUT) ? RunEngine((Unit16*)Output, Size, Mode, F, &Walk)
                                     : RunEngine((uint8_t*)Output, Size, Mode, F, &Walk);
  } else {
    const uint8_t* F = (const uint8_t*)Format;
    Result = (Mode & PF_WIDE_OUTPUT) ? RunEngine((Unit16*)Output, Size, Mode, F, &Walk)
                                     : RunEngine((uint8_t*)Output, Size, Mode, F, &Walk);
  }
  va_end(Walk);
  return Result;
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
