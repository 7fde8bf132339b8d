// The strict reading of node parameters: the grammar from the keyword list and the
// field rows, and one check per kind of parameter.
#include "tools/reader/StrictGrammar.h"

#include "devicepath/core/NodeRecipes.h"
#include "devicepath/core/NodeTable.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/core/Words.h"
#include "tools/reader/ToolText.h"

#include <string_view>

namespace {

// The keyword list's Parser column as a grammar: a row's field entries, a USB class
// template, or the parameters listed by kind.
enum : uint8_t { FormEntries, FormUsbClass, FormParams };

constexpr unsigned MaxListedParams = 4;

// Form tells which of the other members count: Entries for FormEntries, Usb for FormUsbClass, and
// Listed with ListedCount for FormParams. The rest are left null or zero.
struct GrammarSource {
  uint8_t Form;
  const uint8_t* Entries;
  UsbClassTemplate Usb;
  ParamSlot Listed[MaxListedParams];
  uint8_t ListedCount;
};

// Slots that are not given are value-initialised, so ListedCount, not the array's length, says how
// many are real.
template <typename... Slots>
constexpr GrammarSource Listed(Slots... Given) {
  static_assert(sizeof...(Given) <= MaxListedParams, "PARAMS lists at most four parameters");
  return GrammarSource{FormParams, nullptr, {}, {Given...}, (uint8_t)sizeof...(Given)};
}

namespace Column {
// A slot's width is in bytes. Kinds whose length is not fixed, such as texts and hex data, carry
// 0, and their checks do not use it.
constexpr ParamSlot Number(uint8_t Width) { return {Param::Number, Width}; }
constexpr ParamSlot NumberList(uint8_t Width) { return {Param::NumberList, Width}; }
constexpr ParamSlot Guid = {Param::Guid, 16};
constexpr ParamSlot HexData = {Param::HexData, 0};
constexpr ParamSlot EvenHexData = {Param::EvenHexData, 0};
constexpr ParamSlot EisaId = {Param::EisaId, 4};
constexpr ParamSlot EisaIdOrZero = {Param::EisaIdOrZero, 4};
constexpr ParamSlot NarrowText = {Param::NarrowText, 0};
constexpr ParamSlot UriText = {Param::UriText, 0};
constexpr ParamSlot SsidText = {Param::SsidText, 0};
constexpr ParamSlot AddressList = {Param::AddressList, 0};

// These macros turn the Parser column into one GrammarSource expression per keyword. Arguments
// that the keyword itself fixes, such as a vendor's GUID or a node type, are dropped, because the
// text holds no parameter for them.
#define FORM(Form) \
  GrammarSource { FormEntries, NodeForm::Form::Entries, {}, {}, 0 }
#define FIELDS(Form) FORM(Form)
#define FIXED_VENDOR(Form, Guid) FORM(Form)
#define ACPI_HID(Product) FORM(AcpiHid)
#define RAM_DISK(Type) FORM(FixedRamDisk)
// The template keeps the fixed class and subclass beside the two FromText flags; EachParam looks
// at the flags to leave out the fields that the keyword already settles.
#define USB_CLASS(ClassFromText, Class, SubClassFromText, SubClass) \
  GrammarSource { FormUsbClass, nullptr, {ClassFromText, Class, SubClassFromText, SubClass}, {}, 0 }
#define GENERIC(Type) Listed(Number(1), EvenHexData)
#define VENDOR(Type, SubType) Listed(Guid, HexData)
#define OWN(Parser, Grammar) Grammar
#define PARAMS(...) Listed(__VA_ARGS__)
// EachParam finds a row here by its position in NodeParserTable, so both tables must keep the same
// order of keywords.
const GrammarSource GrammarSources[NodeParserCount] = {
#define KEYWORD(Name, Text, Parser) Parser,
#include "devicepath/core/Keywords.def"
};
#undef FORM
#undef FIELDS
#undef FIXED_VENDOR
#undef ACPI_HID
#undef RAM_DISK
#undef USB_CLASS
#undef GENERIC
#undef VENDOR
#undef OWN
#undef PARAMS
}  // namespace Column

// A recipe entry's reader, as a parameter kind.
ParamSlot FromRecipeEntry(uint8_t Read) {
  // The top three bits of Read hold the width as a power of two: 0 gives 1 byte, 2 gives 4 bytes,
  // 3 gives 8. Under ReadSkip the same bits name a held kind instead, and Width is not used.
  uint8_t Width = (uint8_t)(1u << (Read >> 5));
  switch (Read & 31) {
    case ReadSkip:
      switch (Read >> 5) {
        case HeldNarrowText:
          return {Param::NarrowText, 0};
        case HeldWideText:
          return {Param::WideText, 0};
        case HeldIscsiDigest:
          return {Param::IscsiDigest, 0};
        case HeldIscsiLogin:
          return {Param::IscsiLogin, 0};
        case HeldIscsiProtocol:
          return {Param::IscsiProtocol, 0};
        default:
          // The parameter still takes up a slot, so that the ones after it keep their numbers and
          // the count of parameters comes out right. CheckOne accepts it unseen; an earlier
          // parameter's check has to cover it, as CheckTopology does for the three that follow the
          // device type.
          return {Param::ReadByBefore, 0};
      }
    case ReadNumber:
    case ReadNumberMsb:
      return {Param::Number, Width};
    case ReadHex:
      return {Param::Hex, Width};
    case ReadEisaId:
      return {Param::EisaId, 4};
    case ReadNumberOrAllOnes:
      return {Param::NumberOrAllOnes, Width};
    case ReadGuid:
      return {Param::Guid, 16};
    case ReadBluetoothAddress:
      return {Param::BluetoothAddress, 6};
    case ReadChannel:
      return {Param::Channel, Width};
    case ReadDrive:
      return {Param::Drive, Width};
    case ReadFlowControl:
      return {Param::FlowControl, Width};
    case ReadBaudRate:
      return {Param::BaudRate, Width};
    case ReadDataBits:
      return {Param::DataBits, Width};
    case ReadParity:
      return {Param::Parity, Width};
    case ReadStopBits:
      return {Param::StopBits, Width};
    case ReadTopology:
      return {Param::Topology, Width};
    case ReadIpv4:
      return {Param::Ipv4, 4};
    case ReadIpv6:
      return {Param::Ipv6, 16};
    case ReadProtocol:
      return {Param::Protocol, Width};
    case ReadStaticAddress:
      return {Param::StaticAddress, Width};
    case ReadIpv6Origin:
      return {Param::Ipv6Origin, Width};
    case ReadIpv4Gateway:
      return {Param::Ipv4Gateway, 4};
    case ReadIpv6Gateway:
      // The slot stands at the prefix length, which is the one-byte number; the gateway address is
      // the parameter after it. For IPv4 the order is the address first, then the subnet mask.
      return {Param::Ipv6Gateway, 1};
    case ReadBbsDeviceType:
      return {Param::BbsDeviceType, Width};
    case ReadEui64:
      return {Param::Eui64, 8};
    case ReadMacAddress:
      return {Param::MacAddress, 32};
    case ReadSignature:
      return {Param::Signature, 1};
    default:
      return {Param::Number, Width};
  }
}

// The fields that efibootmgr writes in hex without "0x": bit N - 1 for parameter N.
struct BareHexRow {
  // Compared by pointer in BareHexParams, so it must be the very constant that the parser table's
  // row points to, not an equal string elsewhere.
  const CHAR16* Keyword;
  // The mask has room for parameters 1 to 8. 0x3 marks the first two, 0x1 the first alone.
  uint8_t Params;
};
const BareHexRow EfibootmgrBareHex[] = {
    {KeywordFibre, 0x3},
    {KeywordSas, 0x1},
    {KeywordUsbClass, 0x3},
    {KeywordInfiniband, 0x1},
};

uint8_t BareHexParams(const NodeParserRow* Row) {
  for (const BareHexRow& Bare : EfibootmgrBareHex) {
    if (Bare.Keyword == Row->Keyword) {
      return Bare.Params;
    }
  }
  // No bit set: the keyword's bare digits are read as decimal in both dialects.
  return 0;
}

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t'; }
bool IsDecimal(char16_t C) { return C >= u'0' && C <= u'9'; }
bool IsHexDigit(char16_t C) { return IsDecimal(C) || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F'); }
// Meant for characters that IsHexDigit has passed. Setting bit 0x20 folds upper case to lower, so
// 'F' becomes 'f' and gives 5 + 10 = 15.
unsigned HexValue(char16_t C) { return IsDecimal(C) ? C - u'0' : (C | 0x20) - u'a' + 10; }

bool AllHex(std::u16string_view Text, size_t From = 0) {
  for (size_t I = From; I < Text.size(); I++) {
    if (!IsHexDigit(Text[I])) {
      return false;
    }
  }
  // At least one digit must follow From, so an empty text fails, and so does "0x" with nothing
  // after it.
  return From < Text.size();
}

bool AllDecimal(std::u16string_view Text) {
  for (char16_t C : Text) {
    if (!IsDecimal(C)) {
      return false;
    }
  }
  return !Text.empty();
}

bool HasHexPrefix(std::u16string_view Text) {
  return Text.size() >= 2 && Text[0] == u'0' && (Text[1] == u'x' || Text[1] == u'X');
}

// Digits of Base from From on into *Value; false on overflow.
bool Accumulate(std::u16string_view Text, size_t From, unsigned Base, uint64_t* Value) {
  // The digits must have been checked before, since HexValue gives a value for whatever it gets.
  // On overflow *Value keeps what it had. Leading zeros do no harm: what counts is the value, not
  // the number of digits.
  uint64_t V = 0;
  for (size_t I = From; I < Text.size(); I++) {
    if (__builtin_mul_overflow(V, Base, &V) || __builtin_add_overflow(V, HexValue(Text[I]), &V)) {
      return false;
    }
  }
  *Value = V;
  return true;
}

// The library's readers refuse a longer number, and read it as 0.
std::string TooLongForAReader() {
  return Format("is longer than the %llu characters a number may have", (unsigned long long)MaxScannedText);
}

std::string FieldLimit(uint8_t Width) {
  // A shift by 64 bits is undefined, so the 8-byte width gets its maximum separately. Width 2
  // gives (1 << 16) - 1, shown as 0xFFFF.
  uint64_t Max = Width >= 8 ? ~(uint64_t)0 : ((uint64_t)1 << (8 * Width)) - 1;
  return Format("does not fit the %u-bit field (at most 0x%llX)", 8u * Width, (unsigned long long)Max);
}

// The words of one of the library's packed lists, which its parsers and printers read:
// "Primary, Secondary" (Last " or " puts "or" before the last) for the messages.
std::vector<std::string> WordsOf(const CHAR16* Words) {
  std::vector<std::string> Out;
  // An empty word ends the list.
  for (const CHAR16* W = Words; *W != 0;) {
    std::u16string Word(W);
    Out.push_back(Utf16ToUtf8(Word));
    // Past the word, its NUL and one more unit that stands between words: a word of five
    // characters moves W by seven. WordList::Has steps the same way, and the two must stay alike.
    W += Word.size() + 2;
  }
  return Out;
}

std::string Joined(const std::vector<std::string>& Words, const char* Between, const char* Last) {
  std::string Out;
  for (size_t I = 0; I < Words.size(); I++) {
    // The first word gets nothing before it, and the last gets Last in place of Between: with ", "
    // and " or ", three words come out as "A, B or C" and two as "A or B".
    Out += (I == 0 ? "" : I + 1 == Words.size() ? Last : Between) + Words[I];
  }
  return Out;
}

std::string Listed(const CHAR16* Words, const char* Last = ", ") { return Joined(WordsOf(Words), ", ", Last); }

// The parity letters, each a word of its own.
std::vector<std::string> ParityLetters() {
  std::vector<std::string> Out;
  for (const CHAR16* L = UartParityLetters; *L != 0; L++) {
    Out.push_back(std::string(1, (char)*L));
  }
  return Out;
}

bool SameAscii(std::u16string_view Text, const char* Word, size_t Length) {
  if (Text.size() != Length) {
    return false;
  }
  for (size_t I = 0; I < Length; I++) {
    // The cast keeps a byte above 0x7F from turning negative where char is signed, which would
    // make it unequal to the same character in Text.
    if (Text[I] != (unsigned char)Word[I]) {
      return false;
    }
  }
  return true;
}

// The words a parameter may be: written out ("Static|DHCP"), one of the library's packed
// lists, or the parity letters. Only a refusal spells them out for the message.
struct WordList {
  // One of Bars, Packed and Letters is set. Has and Spell look at Letters first, then Packed, and
  // take Bars without a check for null.
  const char* Bars = nullptr;
  const CHAR16* Packed = nullptr;
  bool Letters = false;
  const char* Spelled = nullptr;  // the message's list, where Bars are given
  const char* Last = ", ";

  // The match is exact, upper and lower case included. The lists in use hold no empty word, so a
  // missing parameter is not taken for one of them.
  bool Has(std::u16string_view Text) const {
    if (Letters) {
      for (const CHAR16* L = UartParityLetters; *L != 0; L++) {
        if (Text.size() == 1 && Text[0] == *L) {
          return true;
        }
      }
      return false;
    }
    if (Packed != nullptr) {
      for (const CHAR16* W = Packed; *W != 0;) {
        size_t Length = 0;
        while (W[Length] != 0) {
          Length++;
        }
        if (Text == std::u16string_view(W, Length)) {
          return true;
        }
        W += Length + 2;
      }
      return false;
    }
    for (const char* W = Bars;;) {
      const char* End = W;
      while (*End != 0 && *End != '|') {
        End++;
      }
      if (SameAscii(Text, W, (size_t)(End - W))) {
        return true;
      }
      // Tested after the compare, so that the last word, which ends in NUL and not in '|', is
      // tried as well.
      if (*End == 0) {
        return false;
      }
      W = End + 1;
    }
  }

  std::string Spell() const {
    if (Letters) {
      return Joined(ParityLetters(), ", ", ", ");
    }
    // Spelled has to be set wherever Bars is and Spell may be called. IsWord passes an empty one
    // because it does not report anything.
    return Packed != nullptr ? Listed(Packed, Last) : std::string(Spelled);
  }
};

WordList Words(const char* Bars, const char* Spelled) { return WordList{Bars, nullptr, false, Spelled, ", "}; }
WordList Words(const CHAR16* Packed, const char* Last = ", ") {
  return WordList{nullptr, Packed, false, nullptr, Last};
}

// How a number parameter is spelled where it is read.
struct NumberRules {
  bool BareHexField;  // efibootmgr writes this field in hex without "0x"
  bool Efibootmgr;    // the text is in efibootmgr's dialect
};

// One parameter being checked: its text with the blanks around it removed, and whether
// the parser is to be given it with "0x" before it.
struct Piece {
  // A view into the text given to CheckParameters, which must outlive the list. Text kinds keep
  // their blanks, since those belong to the string.
  std::u16string_view Text;
  bool HexPrefix;
};

// A few items in place, more on the heap: the check of an ordinary node allocates nothing.
template <typename T, size_t InPlace>
class SmallList {
 public:
  SmallList() = default;
  SmallList(const SmallList&) = delete;
  SmallList& operator=(const SmallList&) = delete;

  void Add(const T& Item) {
    // Up to InPlace items live in Inline. The one after that copies them all to Spill, and from
    // then on Spill holds the whole list: with 24 in place, adding the 25th moves the first 24
    // over.
    if (Count < InPlace) {
      Inline[Count] = Item;
    } else {
      if (Count == InPlace) {
        Spill.assign(Inline, Inline + InPlace);
      }
      Spill.push_back(Item);
    }
    Count++;
  }
  size_t size() const { return Count; }
  bool empty() const { return Count == 0; }
  // The test must agree with Add's choice of store. A reference taken here may dangle or point to
  // the abandoned copy after a later Add, so fill the list before holding on to items.
  T& operator[](size_t I) { return Count > InPlace ? Spill[I] : Inline[I]; }
  const T& operator[](size_t I) const { return Count > InPlace ? Spill[I] : Inline[I]; }

 private:
  T Inline[InPlace] = {};
  std::vector<T> Spill;
  size_t Count = 0;
};

using Pieces = SmallList<Piece, 24>;
using Grammar = SmallList<ParamSlot, 16>;

class Checker {
 public:
  // Both are kept by reference and must outlive the checker. The list is not const because Number
  // marks the pieces that need "0x" before them.
  Checker(Pieces* Given, ParamCheck* Result) : List(*Given), Result(*Result) {}

  // False (with the fault recorded) when the parameter is not what it must be.
  bool Fail(size_t Index, const std::string& What) {
    // Returns false below so that a check can end in "condition || Fail(...)". A parameter with
    // text is quoted before What; one without text is called "empty" if its place was written and
    // "missing" if the list ends before it. Index 2 in a list of two gives "parameter 3 is
    // missing".
    Result.Ok = false;
    if (Index < List.size() && !List[Index].Text.empty()) {
      Result.Fault =
          Format("parameter %zu \"", Index + 1) + ShownText(std::u16string(List[Index].Text), 48) + "\" " + What;
    } else {
      Result.Fault = Format("parameter %zu is ", Index + 1) + (Index < List.size() ? "empty" : "missing") +
                     (What.empty() ? "" : ": " + What);
    }
    return false;
  }

  std::u16string_view Text(size_t Index) const {
    // Past the end reads as empty, so checks may look at Index + 1 and beyond freely, and a
    // missing parameter is treated like an empty one. Fail is where the two are told apart.
    return Index < List.size() ? List[Index].Text : std::u16string_view();
  }
  bool Given(size_t Index) const { return !Text(Index).empty(); }

  // The number of the parameter, or a fault. An empty parameter is missing.
  bool Number(size_t Index, uint8_t Width, const NumberRules& Rules, uint64_t* Value) {
    std::u16string_view T = Text(Index);
    if (T.empty()) {
      return Fail(Index, "");
    }
    bool Hex = HasHexPrefix(T);
    // Bare hex digits pass at this point even without "0x", so that "1F" gets the more helpful
    // message below, which says how hex is written.
    if (Hex ? !AllHex(T, 2) : !AllHex(T)) {
      return Fail(Index, "is not a number");
    }
    // The length counts the "0x" as well.
    if (T.size() > MaxScannedText) {
      return Fail(Index, TooLongForAReader());
    }
    // Bare digits are hex in one case: a field of efibootmgr's bare hex list, in a text of its
    // dialect.
    bool ReadAsHex = Hex || (Rules.BareHexField && Rules.Efibootmgr);
    if (!ReadAsHex && !AllDecimal(T)) {
      return Fail(Index, Rules.BareHexField ? "is not a number: hex numbers take \"0x\", and efibootmgr's text, "
                                              "which writes this field in hex without it, is read with --efibootmgr"
                                            : "is not a number: hex numbers take \"0x\"");
    }
    uint64_t V = 0;
    if (!Accumulate(T, Hex ? 2 : 0, ReadAsHex ? 16 : 10, &V)) {
      return Fail(Index, FieldLimit(8));
    }
    // Outside the dialect, bare digits in such a field pass if both readings give the same value.
    // "7" is 7 either way; "10" is 10 or 16 and is refused. A hex reading that overflows counts as
    // different.
    if (!Hex && Rules.BareHexField && !Rules.Efibootmgr) {
      uint64_t AsHex = 0;
      if (!Accumulate(T, 0, 16, &AsHex) || AsHex != V) {
        return Fail(Index,
                    "is ambiguous: efibootmgr writes this field in hex without \"0x\"; write it with "
                    "\"0x\", or read efibootmgr's text with --efibootmgr");
      }
    }
    // Width 8 is excluded because a shift by 64 is undefined; Accumulate has already refused what
    // 64 bits cannot hold.
    if (Width < 8 && V >> (8 * Width) != 0) {
      return Fail(Index, FieldLimit(Width));
    }
    // The parser has to read the digits in the base they were checked in, so CheckParameters
    // writes "0x" before this piece when it builds the new text.
    if (ReadAsHex && !Hex) {
      List[Index].HexPrefix = true;
    }
    *Value = V;
    return true;
  }

  // The parameter is one of the words Bars lists, separated by '|'.
  bool IsWord(size_t Index, const char* Bars) const { return Words(Bars, "").Has(Text(Index)); }

  // One of the words, or else a number that fits the field and is at most Max.
  bool WordOrNumber(size_t Index, const WordList& Words, uint8_t Width, uint64_t Max = ~(uint64_t)0,
                    const char* TooLarge = nullptr) {
    // Words come before numbers, so a listed word passes without a look at Width or Max.
    if (Words.Has(Text(Index))) {
      return true;
    }
    std::u16string_view T = Text(Index);
    if (T.empty()) {
      return Fail(Index, "give " + Words.Spell() + " or a number");
    }
    // Tested ahead of Number so that the refusal names the words that would do, where Number would
    // speak of a number alone.
    if (!AllDecimal(T) && !(HasHexPrefix(T) && AllHex(T, 2))) {
      return Fail(Index, "is not " + Words.Spell() + " or a number");
    }
    uint64_t Value;
    if (!Number(Index, Width, NumberRules{false, false}, &Value)) {
      return false;
    }
    // TooLarge must be given along with a lower Max. It may stay null with the default, since no
    // 64-bit value exceeds that.
    return Value <= Max || Fail(Index, TooLarge);
  }

  // For fields where a number in place of the word is refused.
  bool WordOnly(size_t Index, const WordList& Words) {
    if (Words.Has(Text(Index))) {
      return true;
    }
    return Fail(Index, (Text(Index).empty() ? "give " : "is not ") + Words.Spell());
  }

  // Zero is accepted in the one spelling "0"; "00" and "0x0" are refused.
  bool EmptyOrZero(size_t Index) const { return Text(Index).empty() || Text(Index) == u"0"; }

 private:
  Pieces& List;
  ParamCheck& Result;
};

bool IsGuidText(std::u16string_view T) {
  // The form is 8-4-4-4-12 with dashes, 36 characters. Braces make it 38 and fail here; the
  // callers look for '{' to explain that.
  if (T.size() != 36) {
    return false;
  }
  for (size_t I = 0; I < 36; I++) {
    bool Dash = I == 8 || I == 13 || I == 18 || I == 23;
    if (Dash ? T[I] != u'-' : !IsHexDigit(T[I])) {
      return false;
    }
  }
  return true;
}

bool IsIpv4Text(std::u16string_view T) {
  size_t I = 0;
  for (int Part = 0; Part < 4; Part++) {
    if (Part > 0) {
      if (I >= T.size() || T[I] != u'.') {
        return false;
      }
      I++;
    }
    size_t Start = I;
    unsigned Value = 0;
    // Stops after three digits, which also keeps Value small. In "1234" the fourth digit is left
    // standing where a dot or the end must be, and the address is refused.
    while (I < T.size() && IsDecimal(T[I]) && I - Start < 3) {
      Value = Value * 10 + (T[I] - u'0');
      I++;
    }
    // The limit is on the value, so leading zeros pass: "010" counts as decimal 10.
    if (I == Start || Value > 255) {
      return false;
    }
  }
  // Text after the fourth part, such as a "/24" or a fifth part, makes the address invalid.
  return I == T.size();
}

bool IsIpv6Text(std::u16string_view T) {
  size_t Groups = 0;
  bool DoubleColon = false;
  size_t I = 0;
  // A leading "::" is taken here because the loop wants a group of digits before each colon. The
  // text "::" alone is the address of eight zero groups.
  if (T.compare(0, 2, u"::") == 0) {
    DoubleColon = true;
    I = 2;
    if (I == T.size()) {
      return true;
    }
  }
  for (;;) {
    size_t Start = I;
    while (I < T.size() && IsHexDigit(T[I]) && I - Start < 4) {
      I++;
    }
    // Refuses an empty text, and a third colon after "::".
    if (I == Start) {
      return false;
    }
    Groups++;
    if (I == T.size()) {
      break;
    }
    if (T[I] != u':') {
      return false;
    }
    I++;
    if (I < T.size() && T[I] == u':') {
      // A second "::" would leave open how many groups each one stands for.
      if (DoubleColon) {
        return false;
      }
      DoubleColon = true;
      I++;
      // The text may end in "::", as in "fe80::", but not in a single colon, which the branch
      // below refuses.
      if (I == T.size()) {
        break;
      }
    } else if (I == T.size()) {
      return false;
    }
  }
  // "::" has to stand for at least one group, so at most seven may be written beside it; without
  // it there must be exactly eight.
  return DoubleColon ? Groups <= 7 : Groups == 8;
}

bool IsEisaIdText(std::u16string_view T) {
  if (T.size() < 4 || T.size() > 7) {
    return false;
  }
  for (size_t I = 0; I < 3; I++) {
    // '@' to '_' are 32 characters, as many as the five bits that an EISA ID has for a letter can
    // tell apart. Hence a few signs pass beside the letters, in addition to lower case.
    if (!((T[I] >= u'@' && T[I] <= u'_') || (T[I] >= u'a' && T[I] <= u'z'))) {
      return false;
    }
  }
  return AllHex(T, 3);
}

bool IsEui64Text(std::u16string_view T) {
  size_t Pieces = 0;
  size_t I = 0;
  for (;;) {
    size_t Start = I;
    // A byte may be written with one digit or two: "0-1-2-3-4-5-6-7" passes.
    while (I < T.size() && IsHexDigit(T[I]) && I - Start < 2) {
      I++;
    }
    // Catches an empty text, two dashes in a row and a dash at the end.
    if (I == Start) {
      return false;
    }
    Pieces++;
    if (I == T.size()) {
      return Pieces == 8;
    }
    if (T[I] != u'-') {
      return false;
    }
    I++;
  }
}

// The first character of Text that an 8-bit string cannot hold, or 0.
char16_t WideCharacter(std::u16string_view Text) {
  for (char16_t C : Text) {
    // A NUL is not wide, so returning 0 for "none" is unambiguous.
    if (C > 0xFF) {
      return C;
    }
  }
  return 0;
}

// CheckParameters asks this before it trims: in these kinds blanks are part of the string.
bool IsTextKind(Param Kind) {
  return Kind == Param::NarrowText || Kind == Param::WideText || Kind == Param::UriText || Kind == Param::SsidText;
}

// A node's Length is 16 bits; a URI takes all of it but the header.
constexpr size_t MaxUriCharacters = 0xFFFF - 4;
// The message in CheckText spells out 32 itself and has to change together with this.
constexpr size_t MaxSsidCharacters = 32;

bool CheckText(Checker& C, size_t Index, Param Kind) {
  std::u16string_view T = C.Text(Index);
  if (Kind == Param::WideText) {
    // A wide string holds whatever UTF-16 unit is written, so nothing is checked; its length is
    // not limited here either.
    return true;
  }
  if (char16_t Wide = WideCharacter(T)) {
    return C.Fail(Index, "holds \"" + Utf16ToUtf8(std::u16string(1, Wide)) + "\", which an 8-bit string cannot hold");
  }
  if (Kind == Param::SsidText && T.size() > MaxSsidCharacters) {
    return C.Fail(Index, Format("is %zu characters long; an SSID holds at most 32", T.size()));
  }
  if (Kind == Param::UriText && T.size() > MaxUriCharacters) {
    return C.Fail(Index, Format("is %zu characters long; a URI node holds at most %zu", T.size(), MaxUriCharacters));
  }
  return true;
}

// Parameters of the SAS device type, location, connection and drive bay.
bool CheckTopology(Checker& C, size_t Index) {
  if (!C.IsWord(Index, "SAS|SATA")) {
    // Reached by whatever is not the word SAS or SATA. Those two are left out of the words tried
    // but named in the message, because they would have been valid too.
    if (!C.WordOrNumber(Index, Words("NoTopology", "NoTopology, SAS, SATA"), 2)) {
      return false;
    }
    // Here the location, connection and drive bay are not read, so a value in them would be lost
    // without notice. Empty or "0" loses nothing.
    for (size_t K = 1; K <= 3; K++) {
      if (!C.EmptyOrZero(Index + K)) {
        return C.Fail(Index + K, "is not read with this device type: write 0");
      }
    }
    return true;
  }
  uint64_t Bay = 0;
  // The checks run in the order of the parameters and stop at the first failure, so one fault is
  // recorded. Max narrows the byte to the bits the node has: a location of 2 fits one byte but not
  // one bit.
  return C.WordOrNumber(Index + 1, Words("External|Internal", "External, Internal"), 1, 1,
                        "does not fit the 1-bit location field") &&
         C.WordOrNumber(Index + 2, Words("Expanded|Direct", "Expanded, Direct"), 1, 3,
                        "does not fit the 2-bit connection field") &&
         C.Number(Index + 3, 2, NumberRules{false, false}, &Bay) &&
         (Bay <= 256 || C.Fail(Index + 3, "is not a drive bay: the node holds bays 1 to 256, or 0 for one bay"));
}

}  // namespace

namespace {

// The parameters of the keyword of this row, in order, each given to Add.
template <typename Sink>
void EachParam(const NodeParserRow* Row, Sink&& Add) {
  // Row must point into NodeParserTable itself; a copy of a row would give a meaningless index.
  const GrammarSource& Source = Column::GrammarSources[Row - NodeParserTable];
  switch (Source.Form) {
    case FormEntries: {
      // Entries are pairs of bytes, the field's offset in the node and its reader. Offset 0 ends
      // the list, which is unambiguous because a node begins with its header, not with a
      // parameter.
      for (const uint8_t* Entry = Source.Entries; Entry[0] != 0; Entry += 2) {
        Add(FromRecipeEntry(Entry[1]));
      }
      break;
    }
    case FormUsbClass:
      // The UsbClass row's fields, without those the keyword fixes.
      for (const uint8_t* Entry = NodeForm::UsbClass::Entries; Entry[0] != 0; Entry += 2) {
        // A field that the keyword fixes gets no slot at all, so the ones after it move up: with
        // both fixed, the next field is parameter 1.
        if ((Entry[0] == offsetof(UsbClassNode, DeviceClass) && Source.Usb.ClassFromText == 0) ||
            (Entry[0] == offsetof(UsbClassNode, DeviceSubClass) && Source.Usb.SubClassFromText == 0)) {
          continue;
        }
        Add(FromRecipeEntry(Entry[1]));
      }
      break;
    default:
      for (uint8_t I = 0; I < Source.ListedCount; I++) {
        Add(Source.Listed[I]);
      }
      break;
  }
}

}  // namespace

std::vector<ParamSlot> KeywordGrammar(const NodeParserRow* Row) {
  std::vector<ParamSlot> Grammar;
  // Goes through EachParam like CheckParameters does, so the grammar handed out is the one that
  // texts are checked against.
  EachParam(Row, [&](const ParamSlot& Slot) { Grammar.push_back(Slot); });
  return Grammar;
}

namespace {

bool CheckSignature(Checker& C, size_t Index) {
  uint64_t Value = 0;
  if (C.IsWord(Index, "MBR")) {
    // An MBR signature is a 32-bit number, while a GPT one is a GUID. The type in the first
    // parameter decides how the second is read.
    return C.Number(Index + 1, 4, NumberRules{false, false}, &Value);
  }
  if (C.IsWord(Index, "GPT")) {
    if (IsGuidText(C.Text(Index + 1))) {
      return true;
    }
    // Given comes first because an empty view has no first character to compare with '{'.
    return C.Fail(Index + 1, C.Given(Index + 1) && C.Text(Index + 1)[0] == u'{'
                                 ? "is not a GUID: write it without the braces"
                                 : "is not a GUID");
  }
  if (!C.WordOrNumber(Index, Words("MBR|GPT", "MBR, GPT"), 1)) {
    return false;
  }
  (void)C.Number(Index, 1, NumberRules{false, false}, &Value);
  // Value comes from the call just above, which cannot fail: WordOrNumber has just accepted the
  // same text as a number of the same width. Types 1 and 2 must be written as words, since only
  // the words lead to a check of the signature above.
  if (Value == 1 || Value == 2) {
    return C.Fail(Index, Value == 1 ? "is the MBR signature type: write MBR" : "is the GPT signature type: write GPT");
  }
  return C.EmptyOrZero(Index + 1) || C.Fail(Index + 1, "is not read with this signature type: write 0");
}

// The interface type after a MAC address, when it is a number; MAC addresses of types
// 0 and 1 have 6 bytes, the others all 32.
bool MacInterfaceType(std::u16string_view T, uint64_t* Type) {
  bool Hex = HasHexPrefix(T);
  if (!(Hex ? AllHex(T, 2) : AllDecimal(T))) {
    return false;
  }
  // A number over 0xFF makes the result false although *Type has been set by then.
  return Accumulate(T, Hex ? 2 : 0, Hex ? 16 : 10, Type) && *Type <= 0xFF;
}

bool CheckOne(Checker& C, size_t I, const ParamSlot& Slot, const Grammar& Grammar, const NumberRules& Rules) {
  uint64_t Value = 0;
  std::u16string_view T = C.Text(I);
  switch (Slot.Kind) {
    case Param::Number:
      return C.Number(I, Slot.Width, Rules, &Value);
    case Param::NumberOrAllOnes:
      // This kind may be left empty, unlike a plain Number, for which Fail would report it
      // missing.
      return T.empty() || C.Number(I, Slot.Width, Rules, &Value);
    case Param::Hex: {
      // This kind is hex with or without the prefix, so "10" is 16 and there is no ambiguity to
      // report, whichever dialect is read.
      size_t From = HasHexPrefix(T) ? 2 : 0;
      if (T.empty()) {
        return C.Fail(I, "");
      }
      if (T.size() > MaxScannedText) {
        return C.Fail(I, TooLongForAReader());
      }
      if (!AllHex(T, From) || !Accumulate(T, From, 16, &Value)) {
        // AllHex is asked again to tell the two causes apart: if the digits are good, it was the
        // overflow of 64 bits that failed.
        return C.Fail(I, AllHex(T, From) ? FieldLimit(8) : "is not a hex number");
      }
      return Slot.Width >= 8 || Value >> (8 * Slot.Width) == 0 || C.Fail(I, FieldLimit(Slot.Width));
    }
    case Param::EisaId:
      return IsEisaIdText(T) || C.Fail(I, T.empty() ? ""
                                                    : "is not an EISA ID: three letters and up to four hex "
                                                      "digits, such as PNP0A03");
    case Param::EisaIdOrZero:
      return T.empty() || T == u"0" || IsEisaIdText(T) ||
             C.Fail(I, "is not an EISA ID (such as PNP0A03) or 0 for none");
    case Param::Guid:
      return IsGuidText(T) || C.Fail(I, T.empty()      ? ""
                                        : T[0] == u'{' ? "is not a GUID: write it without the braces"
                                                       : "is not a GUID");
    case Param::BluetoothAddress:
      return (T.size() == 12 && AllHex(T)) ||
             C.Fail(I, T.empty() ? "" : "is not a Bluetooth address: twelve hex digits, no separators");
    case Param::Channel:
      return C.WordOrNumber(I, Words(AtaChannelWords), Slot.Width);
    case Param::Drive:
      return C.WordOrNumber(I, Words(AtaDriveWords), Slot.Width);
    case Param::FlowControl:
      return C.WordOnly(I, Words(FlowControlWords, " or "));
    case Param::BaudRate:
    case Param::DataBits:
      return C.WordOrNumber(I, Words("DEFAULT", "DEFAULT"), Slot.Width);
    case Param::Parity:
      return C.WordOrNumber(I, WordList{nullptr, nullptr, true, nullptr, ", "}, Slot.Width);
    case Param::StopBits:
      return C.WordOrNumber(I, Words(UartStopBitsWords), Slot.Width);
    case Param::Topology:
      return CheckTopology(C, I);
    case Param::Ipv4:
      return IsIpv4Text(T) ||
             C.Fail(I, T.empty()                              ? ""
                       : T.find(u'/') != std::u16string::npos ? "is not an IPv4 address: the node keeps no prefix "
                                                                "length"
                                                              : "is not an IPv4 address");
    case Param::Ipv6:
      return IsIpv6Text(T) ||
             C.Fail(I, T.empty()                              ? ""
                       : T.find(u'/') != std::u16string::npos ? "is not an IPv6 address: the node keeps no prefix "
                                                                "length"
                                                              : "is not an IPv6 address");
    case Param::Protocol:
      return C.WordOrNumber(I, Words(IpProtocolWords), Slot.Width);
    case Param::StaticAddress:
      return C.WordOnly(I, Words("Static|DHCP", "Static or DHCP"));
    case Param::Ipv6Origin:
      return C.WordOnly(I, Words(Ipv6OriginWords, " or "));
    case Param::Ipv4Gateway:
    case Param::Ipv6Gateway: {
      bool Ipv4 = Slot.Kind == Param::Ipv4Gateway;
      // Both empty means that no gateway is given. One without the other is refused in the two
      // tests below, because the one that was written would not be kept.
      if (!C.Given(I) && !C.Given(I + 1)) {
        return true;
      }
      if (!C.Given(I + 1)) {
        return C.Fail(I + 1, Ipv4 ? "without a subnet mask the gateway address is not kept"
                                  : "without a gateway address the prefix length is not kept");
      }
      if (!C.Given(I)) {
        return C.Fail(I, Ipv4 ? "without a gateway address the subnet mask is not kept"
                              : "without a prefix length the gateway address is not kept");
      }
      if (Ipv4) {
        return (IsIpv4Text(T) || C.Fail(I, "is not an IPv4 address")) &&
               (IsIpv4Text(C.Text(I + 1)) || C.Fail(I + 1, "is not an IPv4 address"));
      }
      return C.Number(I, 1, Rules, &Value) && (IsIpv6Text(C.Text(I + 1)) || C.Fail(I + 1, "is not an IPv6 address"));
    }
    case Param::BbsDeviceType:
      return C.WordOrNumber(I, Words(BbsDeviceTypeWords), Slot.Width);
    case Param::Eui64:
      return IsEui64Text(T) || C.Fail(I, T.empty() ? "" : "is not an EUI-64: eight hex bytes joined by \"-\"");
    case Param::MacAddress: {
      uint64_t Type = 0;
      // The length depends on the interface type in the next parameter: 12 digits for types 0 and
      // 1, 64 for the others. When that type is missing or not a number up to 255, both lengths
      // pass here, and the next slot's own check deals with the type.
      bool Known = I + 1 < Grammar.size() && MacInterfaceType(C.Text(I + 1), &Type);
      size_t Digits = Type <= 1 ? 12 : 64;
      if (AllHex(T) && (Known ? T.size() == Digits : T.size() == 12 || T.size() == 64)) {
        return true;
      }
      return C.Fail(I, T.empty() ? ""
                                 : Format("is not a MAC address: %zu hex digits for interface type %llu, no "
                                          "separators",
                                          Digits, (unsigned long long)Type));
    }
    case Param::Signature:
      return CheckSignature(C, I);
    case Param::ReadByBefore:
      // The parameter that governs this one has already judged it.
      return true;
    case Param::NarrowText:
    case Param::WideText:
    case Param::UriText:
    case Param::SsidText:
      return CheckText(C, I, Slot.Kind);
    case Param::IscsiDigest:
      return C.WordOnly(I, Words("None|CRC32C", "None or CRC32C"));
    case Param::IscsiLogin:
      return C.WordOnly(I, Words("None|CHAP_UNI|CHAP_BI", "None, CHAP_UNI or CHAP_BI"));
    case Param::IscsiProtocol:
      return T.empty() || C.WordOnly(I, Words("TCP|reserved", "TCP or reserved"));
    case Param::HexData:
      // An odd number of digits passes for this kind; EvenHexData is the one that refuses it.
      return T.empty() || AllHex(T) || C.Fail(I, "is not hex data");
    case Param::EvenHexData:
      if (T.empty() || (AllHex(T) && T.size() % 2 == 0)) {
        return true;
      }
      return C.Fail(I,
                    AllHex(T) ? "has an odd number of hex digits: the last one would be dropped" : "is not hex data");
    case Param::NumberList:
    case Param::AddressList:
      // CheckParameters checks the lists itself, item by item. That requires a list to be the
      // keyword's sole slot: beside others it would pass here unchecked.
      return true;
  }
  return true;
}

}  // namespace

// Splits the written text at its commas, checks the pieces against the keyword's slots, and builds
// a new text if the parser has to be given something other than what was written.
ParamCheck CheckParameters(const NodeParserRow* Row, const std::u16string& Written, bool Efibootmgr) {
  ParamCheck Result;
  Grammar Slots;
  EachParam(Row, [&](const ParamSlot& Slot) { Slots.Add(Slot); });
  // A single list slot applies to however many items are written, so there is no fixed count to
  // hold the text against.
  bool Repeats = Slots.size() == 1 && (Slots[0].Kind == Param::NumberList || Slots[0].Kind == Param::AddressList);

  Pieces List;
  // Stays true for an empty text. The split is then skipped and the list stays empty, which means
  // no parameters rather than one empty parameter.
  bool AllBlank = true;
  for (char16_t Ch : Written) {
    AllBlank = AllBlank && IsBlank(Ch);
  }
  // Blanks alone still have to be removed for the parser, so they count as trimmed and the
  // rewritten text is empty.
  bool Trimmed = AllBlank && !Written.empty();
  std::u16string_view All(Written);
  for (size_t Start = 0; !AllBlank;) {
    // Every comma separates, also within a text parameter. A comma at the end adds an empty last
    // piece: "1," gives "1" and "".
    size_t Comma = All.find(u',', Start);
    size_t End = Comma == std::u16string_view::npos ? All.size() : Comma;
    size_t Index = List.size();
    // Pieces beyond the last slot are treated as numbers, which trims them for the message that
    // reports them as too many.
    Param Kind = Repeats ? Slots[0].Kind : Index < Slots.size() ? Slots[Index].Kind : Param::Number;
    size_t First = Start;
    size_t Last = End;
    if (!IsTextKind(Kind)) {
      while (First < Last && IsBlank(All[First])) {
        First++;
      }
      while (Last > First && IsBlank(All[Last - 1])) {
        Last--;
      }
    }
    // Remembered for the whole text, because one trimmed piece is enough to require a rewrite.
    Trimmed = Trimmed || First != Start || Last != End;
    List.Add({All.substr(First, Last - First), false});
    if (Comma == std::u16string_view::npos) {
      break;
    }
    Start = Comma + 1;
  }

  Checker C(&List, &Result);
  uint8_t BareHex = BareHexParams(Row);
  if (Repeats) {
    // A list needs at least one item; index 0 in the empty list is reported as missing.
    if (List.empty()) {
      C.Fail(0, "");
    }
    bool Ipv6 = false;
    for (char16_t Ch : Written) {
      // The first '.' or ':' in the whole text settles the family for all the addresses. With
      // neither, IPv4 is assumed and the first item fails as such.
      if (Ch == u'.' || Ch == u':') {
        Ipv6 = Ch == u':';
        break;
      }
    }
    for (size_t I = 0; I < List.size() && Result.Ok; I++) {
      uint64_t Value;
      if (Slots[0].Kind == Param::NumberList) {
        // The return value is not needed, since a failure clears Result.Ok and so ends the loop.
        C.Number(I, Slots[0].Width, NumberRules{false, Efibootmgr}, &Value);
      } else if (!(Ipv6 ? IsIpv6Text(List[I].Text) : IsIpv4Text(List[I].Text))) {
        C.Fail(I, List[I].Text.empty() ? ""
                  : I == 0             ? (Ipv6 ? "is not an IPv6 address" : "is not an IPv4 address")
                                       : (Ipv6 ? "is not an IPv6 address, the kind of the first address"
                                               : "is not an IPv4 address, the kind of the first address"));
      }
    }
  } else {
    // Runs over the slots and not over the pieces, so parameters left off at the end are checked
    // as well: kinds that accept an empty text let them pass, the others report them missing.
    for (size_t I = 0; I < Slots.size() && Result.Ok; I++) {
      NumberRules Rules = {(BareHex >> I & 1) != 0, Efibootmgr};
      CheckOne(C, I, Slots[I], Slots, Rules);
    }
    // Comes after the slots' own checks, so a bad value is reported ahead of a surplus parameter.
    // The first surplus one is named.
    if (Result.Ok && List.size() > Slots.size()) {
      size_t Extra = Slots.size();
      Result.Ok = false;
      std::string Shown =
          List[Extra].Text.empty() ? "" : " \"" + ShownText(std::u16string(List[Extra].Text), 48) + "\"";
      std::string Takes = Slots.empty()       ? "no parameters"
                          : Slots.size() == 1 ? "1 parameter"
                                              : std::to_string(Slots.size()) + " parameters";
      Result.Fault = Format("parameter %zu", Extra + 1) + Shown + " is one too many: " + Utf16ToUtf8(Row->Keyword) +
                     " takes " + Takes;
    }
  }
  if (!Result.Ok) {
    return Result;
  }
  bool Prefixed = false;
  for (size_t I = 0; I < List.size(); I++) {
    Prefixed = Prefixed || List[I].HexPrefix;
  }
  // When neither has happened, Parameters is not filled and the text as written is the one to
  // parse.
  Result.Rewritten = Trimmed || Prefixed;
  if (Result.Rewritten) {
    for (size_t I = 0; I < List.size(); I++) {
      // Joins the pieces with bare commas. With two bare hex fields in efibootmgr's dialect, " 10,
      // 2" becomes "0x10,0x2".
      Result.Parameters += I == 0 ? u"" : u",";
      Result.Parameters += List[I].HexPrefix ? u"0x" : u"";
      Result.Parameters += List[I].Text;
    }
  }
  return Result;
}

// These two take the text as it stands: blanks around the address, which CheckParameters would
// trim, make it invalid here.
bool IsStrictIpv4(const std::u16string& Text) { return IsIpv4Text(Text); }
bool IsStrictIpv6(const std::u16string& Text) { return IsIpv6Text(Text); }
