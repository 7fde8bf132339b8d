// Packed word lists, read both ways: a parser finds the value of a parameter's word, a
// printer the word of a field's value. The lists that both sides read are here.
//
// A list is one UTF-16 text with no pointers in it: each word, its NUL (\0), then one
// unit holding the word's value, always written as a \x escape (an octal one such as
// "\10" reads as 8); the list ends with an empty word, so the literal's own NUL ends
// it. Each word with its value is a literal of its own, so no escape runs into the next
// word. A list of a few words thus takes no pointer per word. Lists are declared
// alignas(CHAR16): the compiler would otherwise start every array of 16 bytes or more
// on a 16-byte boundary and pad the image.
#pragma once

#include "devicepath/core/Scanners.h"
#include "uefi/Uefi.h"

// False when no word equals the text. Inline, as it was beside the parameter readers:
// a call per parameter would add to every parse.
inline bool FindParamWord(const CHAR16* Words, const CHAR16* Text, uint16_t* Value) {
  // Each pass leaves W on the word's value unit; the loop steps over it.
  for (const CHAR16* W = Words; *W != 0; W++) {
    const CHAR16* T = Text;
    while (*T != 0 && *T == *W) {
      T++;
      W++;
    }
    bool Match = *T == *W;
    while (*W != 0) {
      W++;
    }
    W++;
    if (Match) {
      *Value = *W;
      return true;
    }
  }
  return false;
}

// The word's value when the text is one of the list's words, else the text's number.
inline uint64_t WordOrNumber(const CHAR16* Words, const CHAR16* Text) {
  uint16_t Value = 0;
  return FindParamWord(Words, Text, &Value) ? Value : NumberFromText(Text);
}

// The first word whose value is Value, or null when no word has it.
const CHAR16* WordOfValue(const CHAR16* Words, uint32_t Value);

// ATA channels and drives, 0 and 1.
extern const CHAR16 AtaChannelWords[];
extern const CHAR16 AtaDriveWords[];
// IP protocols UDP (17) and TCP (6).
extern const CHAR16 IpProtocolWords[];
// BIOS-boot device types 1 to 6.
extern const CHAR16 BbsDeviceTypeWords[];
// IPv6 address origins 0 to 2.
extern const CHAR16 Ipv6OriginWords[];
// UART flow control by bits 0 and 1 of the map; both set has no word.
extern const CHAR16 FlowControlWords[];
// UART stop bits 0 to 3.
extern const CHAR16 UartStopBitsWords[];
// UART parity 0 to 5, one letter each.
inline constexpr CHAR16 UartParityLetters[] = u"DNEOMS";
constexpr uint8_t UartParityCount = sizeof(UartParityLetters) / sizeof(CHAR16) - 1;
