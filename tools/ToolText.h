// The devpath tool's input and output layer: UTF-8 and UTF-16, hex, what
// `efibootmgr -v` prints, the names of node kinds and the messages for path faults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "path/DevicePath.h"

// printf into a string, for messages (at most 511 bytes).
std::string Format(const char* Pattern, ...) __attribute__((format(printf, 1, 2)));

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
