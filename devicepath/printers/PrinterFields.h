// Format pieces and bounded-string helpers shared by the messaging, network and media
// printers. Runs of bytes go into one format string so that a node costs few appends.
#pragma once

#include "devicepath/Node.h"
#include "devicepath/printers/Printers.h"

// The node as its layout, or null when Length is too short to hold that layout.
template <typename Layout>
const Layout* NodeAs(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return NodeLength(Node) < sizeof(Layout) ? nullptr : (const Layout*)Node;
}

#define HEX_BYTES_2 u"%02x%02x"
#define HEX_BYTES_6 u"%02x%02x%02x%02x%02x%02x"
#define HEX_BYTES_8 u"%02x%02x%02x%02x%02x%02x%02x%02x"
#define HEX_BYTES_32 HEX_BYTES_8 HEX_BYTES_8 HEX_BYTES_8 HEX_BYTES_8
#define IPV4_TEXT u"%d.%d.%d.%d"
#define IPV6_TEXT                                                                                     \
  HEX_BYTES_2 u":" HEX_BYTES_2 u":" HEX_BYTES_2 u":" HEX_BYTES_2 u":" HEX_BYTES_2 u":" HEX_BYTES_2 \
      u":" HEX_BYTES_2 u":" HEX_BYTES_2

#define BYTE_ARGS_4(P) (uint32_t)(P)[0], (uint32_t)(P)[1], (uint32_t)(P)[2], (uint32_t)(P)[3]
#define BYTE_ARGS_6(P) BYTE_ARGS_4(P), (uint32_t)(P)[4], (uint32_t)(P)[5]
#define BYTE_ARGS_8(P) BYTE_ARGS_4(P), BYTE_ARGS_4((P) + 4)
#define BYTE_ARGS_16(P) BYTE_ARGS_8(P), BYTE_ARGS_8((P) + 8)
#define BYTE_ARGS_32(P) BYTE_ARGS_16(P), BYTE_ARGS_16((P) + 16)

// Characters of an 8-bit string before its NUL, or Size when no NUL lies within Size bytes.
uint64_t BoundedAsciiLength(const uint8_t* Text, uint64_t Size);
// The same for UTF-16 characters kept as unaligned little-endian bytes, Count at most.
uint64_t BoundedWideLength(const uint8_t* Text, uint64_t Count);
// Append Count characters that need not be NUL-terminated or aligned, through a small
// local copy, so that nothing past them is read and nothing is allocated. At least one
// append is made, so an empty field still gives the buffer its text.
void AppendAsciiChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count);
void AppendWideChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count);
