// The table checker of the print tests: runs one case in every mode and with every
// buffer size around its length, inside guard bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "print/Print.h"

// One 8-byte argument slot per element; pointers go in through Slot().
struct FormatCase {
  const char* Format;  // 8-bit; zero-extended for the UTF-16 format modes
  std::vector<uint64_t> Args;
  std::u16string Expected;  // what a large enough UTF-16 buffer receives
};

inline uint64_t Slot(const void* Pointer) { return (uint64_t)(uintptr_t)Pointer; }

std::u16string WidenBytes(const char* Text);
std::string Printable(const std::u16string& Text);

// FormatWithArgs with the case's slots (and zeros after them) as the arguments.
uint64_t CallFormat(void* Output, uint64_t Size, uint64_t Flags, const void* Format, const std::vector<uint64_t>& Args);

// An output buffer of Size characters between guard bytes.
class GuardedOutput {
 public:
  static constexpr size_t Guard = 16;
  static constexpr uint8_t Pattern = 0xA5;

  GuardedOutput(uint64_t Size, unsigned UnitSize);
  void* Start() { return Bytes.data() + Guard; }
  // The buffer must hold Text then a NUL, and no other byte may have changed.
  void ExpectText(const std::u16string& Text) const;
  // Not one byte may have changed.
  void ExpectUntouched() const;

 private:
  uint64_t Size;
  unsigned UnitSize;
  std::vector<uint8_t> Bytes;
};

// Every format and output width, writing with sizes 0 to the text's length and
// beyond, and count-only.
void CheckFormatCase(const FormatCase& Case);

#define EXPECT_FORMAT_CASE(Case)                                                                       \
  do {                                                                                                 \
    SCOPED_TRACE(::testing::Message() << "format \"" << Printable(WidenBytes((Case).Format)) << "\""); \
    CheckFormatCase(Case);                                                                             \
  } while (0)
