// Pieces shared by the printers: the layout check, the number, hex and address texts,
// and the bounded-string helpers.
#pragma once

#include <stddef.h>

#include "devicepath/core/Node.h"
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
// Form holds the layout's size, the kind and the fields (FixedForm). The text is built
// whole and appended in one piece, and the keyword is the keyword table's own text.
enum FixedKind : uint32_t {
  FixedHex = 0,
  FixedDecimal = 1,
  FixedSixteenDigits = 2,
};
void PrintFixedForm(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const CHAR16* Keyword, uint32_t Form);
template <size_t Offset, size_t Size>
constexpr uint32_t FixedField() {
  static_assert(Offset != 0 && Offset < 64, "a field lies after the header, in the first 64 bytes");
  static_assert(Size == 1 || Size == 2 || Size == 4 || Size == 8, "a field is a number of 1, 2, 4 or 8 bytes");
  return Offset | (Size == 1 ? 0 : Size == 2 ? 1 : Size == 4 ? 2 : 3) << 6;
}
#define FIXED_FIELD(Layout, Member) FixedField<offsetof(Layout, Member), sizeof(Layout::Member)>()
template <size_t LayoutSize, FixedKind Kind = FixedHex>
constexpr uint32_t FixedForm(uint32_t First, uint32_t Second = 0, uint32_t Third = 0) {
  static_assert(LayoutSize < 64, "the layout's size fits six bits");
  return LayoutSize | Kind << 6 | First << 8 | Second << 16 | Third << 24;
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
