// Pieces shared by the messaging, network and media printers: the layout check, the
// hex and address texts, and the bounded-string helpers.
#pragma once

#include "devicepath/Node.h"
#include "devicepath/printers/Printers.h"

// The node as its layout, or null when Length is too short to hold that layout.
template <typename Layout>
const Layout* NodeAs(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return NodeLength(Node) < sizeof(Layout) ? nullptr : (const Layout*)Node;
}

// Runs of bytes and addresses are rendered here, into the caller's local array, and
// handed to the engine as one "%s": one directive per byte would cost the engine a
// directive's work for every two characters, twice per append. The texts are those
// of "%02x" per byte, "%d.%d.%d.%d" and eight "%02x%02x" groups joined by ":".
// Each writes a NUL after its text and returns the position of that NUL.
constexpr uint32_t Ipv4TextSize = 16;
constexpr uint32_t Ipv6TextSize = 40;
CHAR16* PutHexBytes(CHAR16* Out, const uint8_t* Bytes, uint32_t Count);
CHAR16* PutIpv4Text(CHAR16* Out, const uint8_t* Address);
CHAR16* PutIpv6Text(CHAR16* Out, const uint8_t* Address);
// The engine's "%g" text of 16 stored GUID bytes, rendered once here rather than once
// in each of an append's two passes.
constexpr uint32_t GuidTextSize = 37;
CHAR16* PutGuidText(CHAR16* Out, const uint8_t* Guid);

// Characters of an 8-bit string before its NUL, or Size when no NUL lies within Size bytes.
uint64_t BoundedAsciiLength(const uint8_t* Text, uint64_t Size);
// The same for UTF-16 characters kept as unaligned little-endian bytes, Count at most.
uint64_t BoundedWideLength(const uint8_t* Text, uint64_t Count);
// Append Count characters that need not be NUL-terminated or aligned, through a small
// local copy, so that nothing past them is read and nothing is allocated. At least one
// append is made, so an empty field still gives the buffer its text.
void AppendAsciiChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count);
void AppendWideChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count);
