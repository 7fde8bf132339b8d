// Pieces shared by the printers: the layout check, the number, hex and address texts,
// and the bounded-string helpers.
#pragma once

#include <stddef.h>

#include "devicepath/core/Node.h"
#include "devicepath/core/NodeRecipes.h"
#include "devicepath/printers/Printers.h"

// The node as its layout, or null when Length is too short to hold that layout.
template <typename Layout>
const Layout* NodeAs(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return NodeLength(Node) < sizeof(Layout) ? nullptr : (const Layout*)Node;
}

// The node, or null with the generic form appended when Length is below MinLength: out
// of line, so that a printer's fallback costs a call rather than a second exit.
const EFI_DEVICE_PATH_PROTOCOL* NodeOrGeneric(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node,
                                              uint32_t MinLength);
template <typename Layout>
__attribute__((always_inline)) inline const Layout* NodeOrGeneric(TextBuffer* Buffer,
                                                                  const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return (const Layout*)NodeOrGeneric(Buffer, Node, sizeof(Layout));
}

// The printers of fixed forms: Keyword, then up to three unsigned little-endian fields of
// the node in parentheses, joined by ",", each as "0x%x" would print it, or "%d", or
// "%016lx" (the form's kind); the generic form when Length is too short for the layout.
// Form holds the layout's size in its low six bits, the kind in the next two, then a
// byte per field: its offset in six bits, its width as a power of two in two
// (PrintedForm builds it from a field row). The text is built whole and appended in one
// piece, and the keyword is the keyword table's own text.
enum FixedKind : uint32_t {
  FixedHex = 0,
  FixedDecimal = 1,
  FixedSixteenDigits = 2,
};
void PrintFixedForm(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const CHAR16* Keyword, uint32_t Form);

// The printed form of a texted field, or none for a text form no fixed form prints.
constexpr int FixedKindOf(FieldText Text) {
  switch (Text) {
    case FieldText::HexNumber:
    case FieldText::BareHex:
    case FieldText::NumberOrAllOnes:
      return FixedHex;
    case FieldText::DecimalNumber:
      return FixedDecimal;
    case FieldText::SixteenDigits:
      return FixedSixteenDigits;
    default:
      return -1;
  }
}
// Whether a field row's texted fields print as one fixed form: one to three numbers of
// one printed form, within the first 64 bytes.
constexpr bool PrintsAsFixedForm(const FormField* Fields, size_t LayoutSize) {
  int Kind = -2;
  int Count = 0;
  for (const FormField* F = Fields; F->Use != FieldEnd; F++) {
    if (F->Use == FieldUntexted) {
      continue;
    }
    int Printed = F->Use == FieldTexted ? FixedKindOf((FieldText)F->Code) : -1;
    if (Printed < 0 || (Kind != -2 && Printed != Kind) || F->Offset >= 64 ||
        !(F->Size == 1 || F->Size == 2 || F->Size == 4 || F->Size == 8)) {
      return false;
    }
    Kind = Printed;
    Count++;
  }
  return Count >= 1 && Count <= 3 && LayoutSize < 64;
}
// The fixed form of a field row's first Count texted fields (all of them by default).
template <typename Form>
constexpr uint32_t PrintedForm(int Count = 3) {
  static_assert(PrintsAsFixedForm(Form::Fields, sizeof(typename Form::Layout)), "the row prints as a fixed form");
  uint32_t Out = (uint32_t)sizeof(typename Form::Layout);
  int Shift = 8;
  for (const FormField* F = Form::Fields; F->Use != FieldEnd && Count > 0; F++) {
    if (F->Use != FieldTexted) {
      continue;
    }
    Out |= (uint32_t)FixedKindOf((FieldText)F->Code) << 6;
    Out |= (F->Offset | (F->Size == 1 ? 0u : F->Size == 2 ? 1u : F->Size == 4 ? 2u : 3u) << 6) << Shift;
    Shift += 8;
    Count--;
  }
  return Out;
}

// Texts are rendered here, into the caller's local array, and appended whole or handed
// to the engine as one "%s": a directive per byte or per word would cost the engine a
// directive's work per character, and a format per variant of a text would cost the
// image its bytes. Each writes a NUL after its text and returns the position of that NUL.
//
// Text up to its NUL.
CHAR16* PutText(CHAR16* Out, const CHAR16* Text);
// The text of "%0<MinDigits>lx" (upper case), and of "0x%lx".
CHAR16* PutHex(CHAR16* Out, uint64_t Value, uint32_t MinDigits);
CHAR16* PutHexValue(CHAR16* Out, uint64_t Value);
// The text of "%ld".
CHAR16* PutDecimal(CHAR16* Out, int64_t Value);
// "%02x" per byte, "%d.%d.%d.%d" and eight "%02x%02x" groups joined by ":".
constexpr uint32_t Ipv4TextSize = 16;
constexpr uint32_t Ipv6TextSize = 40;
CHAR16* PutHexBytes(CHAR16* Out, const uint8_t* Bytes, uint32_t Count);
CHAR16* PutIpv4Text(CHAR16* Out, const uint8_t* Address);
CHAR16* PutIpv6Text(CHAR16* Out, const uint8_t* Address);
// The text "%g" gives 16 stored GUID bytes.
constexpr uint32_t GuidTextSize = 37;
CHAR16* PutGuidText(CHAR16* Out, const uint8_t* Guid);
// The device, topology and drive-bay fields of the SAS and SasEx forms, from the
// 16-bit device-and-topology word, without a comma after the last one.
constexpr uint32_t TopologyTextSize = 32;
CHAR16* PutTopologyText(CHAR16* Out, uint32_t Topology);

// The printers' tables are declared alignas their element, as the word lists are (see
// devicepath/core/Words.h): the compiler would otherwise start every array of 16 bytes or
// more on a 16-byte boundary and pad the image.

// Characters of an 8-bit string before its NUL, or Size when no NUL lies within Size bytes.
uint64_t BoundedAsciiLength(const uint8_t* Text, uint64_t Size);
// The same for UTF-16 characters kept as unaligned little-endian bytes, Count at most.
uint64_t BoundedWideLength(const uint8_t* Text, uint64_t Count);
// Append Count characters of CharSize bytes each (1: 8-bit, 2: unaligned UTF-16), none
// of them NUL and not NUL-terminated, widened straight into the buffer in appends of at
// most 128, so that nothing past them is read and nothing is allocated. At least one
// append is made, so an empty field still gives the buffer its text.
void AppendChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count, uint32_t CharSize);
inline void AppendAsciiChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count) {
  AppendChars(Buffer, Text, Count, 1);
}
inline void AppendWideChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count) {
  AppendChars(Buffer, Text, Count, 2);
}
