// Tables of (node, flags, expected text) for the messaging, network and media
// printers. Every case is printed from a block that ends where the node ends, once
// at an even and once at an odd address, so that AddressSanitizer catches a read
// past Length and the sanitizer's alignment check catches an unaligned field read.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/printers/Printers.h"
#include "tests/devicepath/printers/PrintTestSupport.h"
#include "tests/support/TestSupport.h"

namespace nodeprint {

// Type, SubType and Length, then the payload; Length -1 means header plus payload.
inline std::vector<uint8_t> Node(uint8_t Type, uint8_t SubType, const std::string& PayloadHex, int Length = -1) {
  std::vector<uint8_t> Payload = HexBytes(PayloadHex);
  uint16_t L = Length >= 0 ? (uint16_t)Length : (uint16_t)(4 + Payload.size());
  std::vector<uint8_t> Bytes(4 + Payload.size());
  Bytes[0] = Type;
  Bytes[1] = SubType;
  Bytes[2] = (uint8_t)L;
  Bytes[3] = (uint8_t)(L >> 8);
  std::copy(Payload.begin(), Payload.end(), Bytes.begin() + 4);
  return Bytes;
}

// The 16 stored bytes, as hex, of a GUID written 8-4-4-4-12.
inline std::string GuidHex(const std::string& Text) {
  std::string Hex;
  for (char C : Text) {
    if (C != '-') {
      Hex += C;
    }
  }
  return Hex.substr(6, 2) + Hex.substr(4, 2) + Hex.substr(2, 2) + Hex.substr(0, 2) + Hex.substr(10, 2) +
         Hex.substr(8, 2) + Hex.substr(14, 2) + Hex.substr(12, 2) + Hex.substr(16);
}

// Hex of an 8-bit string's characters.
inline std::string AsciiHex(const std::string& Text) { return HexText(Text.data(), Text.size()); }
// Hex of a UTF-16 string's code units, little-endian.
inline std::string WideHex(const std::u16string& Text) {
  std::string Out;
  for (char16_t C : Text) {
    uint8_t B[2] = {(uint8_t)C, (uint8_t)(C >> 8)};
    Out += HexText(B, 2) + " ";
  }
  return Out;
}

// Prints the node's bytes from a heap block of exactly Bytes.size() + Misalign bytes,
// the node at offset Misalign. Returns "(null)" when the buffer lost its text.
inline std::string PrintPlaced(NodePrinter Printer, const std::vector<uint8_t>& Bytes, uint8_t DisplayOnly,
                               size_t Misalign = 0, uint8_t AllowShortcuts = 0) {
  return printtest::PrintPlacedBytes(Printer, Bytes, DisplayOnly, AllowShortcuts, Misalign);
}

// The generic form of the same bytes, for nodes too short for their printer.
inline std::string GenericText(const std::vector<uint8_t>& Bytes) {
  return PrintPlaced(
      [](TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* N, uint8_t, uint8_t) { PrintGenericNode(Buffer, N); },
      Bytes, 0);
}

struct PrintCase {
  const char* Name;
  NodePrinter Printer;
  std::vector<uint8_t> Bytes;
  uint8_t DisplayOnly;
  std::string Expected;
};

inline std::ostream& operator<<(std::ostream& Out, const PrintCase& Case) { return Out << Case.Name; }

// Runs every case at both alignments, with and without the shortcut flag (which no
// printer of these families reads).
inline void CheckPrintCase(const PrintCase& Case) {
  SCOPED_TRACE(HexText(Case.Bytes.data(), Case.Bytes.size()));
  for (size_t Misalign : {0, 1}) {
    for (uint8_t Shortcuts : {0, 1}) {
      EXPECT_EQ(PrintPlaced(Case.Printer, Case.Bytes, Case.DisplayOnly, Misalign, Shortcuts), Case.Expected)
          << "misalign " << Misalign << ", shortcuts " << (int)Shortcuts;
    }
  }
}

inline std::string CaseName(const ::testing::TestParamInfo<PrintCase>& Info) { return Info.param.Name; }

}  // namespace nodeprint
