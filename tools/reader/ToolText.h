// The devpath tool's input and output layer: UTF-8 and UTF-16, hex, what
// `efibootmgr -v` prints, the names of node kinds and the messages for path faults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "path/DevicePath.h"

// printf into a string, for messages (at most 511 bytes).
std::string Format(const char* Pattern, ...) __attribute__((format(printf, 1, 2)));

// What is wrong with a UTF-8 sequence, in the order the decoder finds it.
enum class Utf8Fault { None, BadLead, CutOff, Interrupted, Overlong, OutOfRange };

// The UTF-8 sequence at Bytes[At], At < Length: its code point and byte count, or what
// is wrong with it (a surrogate or a code past U+10FFFF is OutOfRange).
inline Utf8Fault DecodeUtf8(const unsigned char* Bytes, size_t Length, size_t At, uint32_t* Code, size_t* Size) {
  unsigned char B = Bytes[At];
  if (B < 0x80) {
    *Code = B;
    *Size = 1;
    return Utf8Fault::None;
  }
  size_t More = (B & 0xE0) == 0xC0 ? 1 : (B & 0xF0) == 0xE0 ? 2 : (B & 0xF8) == 0xF0 ? 3 : 0;
  if (More == 0) {
    return Utf8Fault::BadLead;
  }
  if (More > Length - At - 1) {
    return Utf8Fault::CutOff;
  }
  uint32_t C = B & (0x3F >> More);
  for (size_t K = 1; K <= More; K++) {
    unsigned char Next = Bytes[At + K];
    if ((Next & 0xC0) != 0x80) {
      return Utf8Fault::Interrupted;
    }
    C = C << 6 | (Next & 0x3F);
  }
  static const uint32_t Least[] = {0, 0x80, 0x800, 0x10000};
  if (C < Least[More]) {
    return Utf8Fault::Overlong;
  }
  if (C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
    return Utf8Fault::OutOfRange;
  }
  *Code = C;
  *Size = More + 1;
  return Utf8Fault::None;
}

// Code's UTF-8 bytes into Out (room for 4); their count.
inline size_t EncodeUtf8(uint32_t Code, unsigned char* Out) {
  if (Code < 0x80) {
    Out[0] = (unsigned char)Code;
    return 1;
  }
  if (Code < 0x800) {
    Out[0] = (unsigned char)(0xC0 | Code >> 6);
    Out[1] = (unsigned char)(0x80 | (Code & 0x3F));
    return 2;
  }
  if (Code < 0x10000) {
    Out[0] = (unsigned char)(0xE0 | Code >> 12);
    Out[1] = (unsigned char)(0x80 | ((Code >> 6) & 0x3F));
    Out[2] = (unsigned char)(0x80 | (Code & 0x3F));
    return 3;
  }
  Out[0] = (unsigned char)(0xF0 | Code >> 18);
  Out[1] = (unsigned char)(0x80 | ((Code >> 12) & 0x3F));
  Out[2] = (unsigned char)(0x80 | ((Code >> 6) & 0x3F));
  Out[3] = (unsigned char)(0x80 | (Code & 0x3F));
  return 4;
}

// UTF-8 to UTF-16; false with the byte offset of the first bad sequence.
bool Utf8ToUtf16(const std::string& Text, std::u16string* Out, size_t* BadOffset);
// A node's or a parameter's text as a message shows it: a long one by its start and "...".
std::string ShownText(const std::u16string& Text, size_t Most = 160);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* Text, size_t Count);
std::string Utf16ToUtf8(const std::u16string& Text);

// Text for a terminal: control characters (C0, DEL and C1), and bytes that are not
// UTF-8, become escapes (\n, \t, \r, \x1B, \u009B), and with EscapeBackslash a
// backslash becomes \\, so that the text cannot forge lines or drive the terminal.
std::string EscapeForTerminal(const std::string& Text, bool EscapeBackslash = false);
// Text for a JSON string: valid UTF-8, each byte that is not replaced by U+FFFD.
std::string ValidUtf8(const std::string& Text);

// Bytes written in hex: digits of any case with blanks (space, tab, CR, LF) anywhere
// between them, efibootmgr's "dp:" line (nodes separated by " / "), or a dump of xxd or
// `hexdump -C`; false with a message.
bool HexToBytes(const std::string& Text, std::vector<uint8_t>* Bytes, std::string* Error);
// Two upper-case digits a byte, no separators; and with a blank between bytes.
std::string BytesToHex(const uint8_t* Bytes, size_t Count);
std::string BytesToSpacedHex(const uint8_t* Bytes, size_t Count);

// The name of a node kind, or of its type when the kind has no name.
std::string NodeKindName(uint8_t Type, uint8_t SubType);

// "offset N: what", for a fault in a text or in a binary path.
std::string DescribeTextFault(const PathReport& Report, const std::u16string& Text);
std::string DescribeBinaryFault(const PathReport& Report, const uint8_t* Bytes, uint64_t Size);
