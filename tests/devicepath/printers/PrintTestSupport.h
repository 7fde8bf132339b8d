// Helpers for printer tests: nodes built from hex payloads, GUID bytes from their
// text, and printing from a block that ends exactly where the node ends.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicepath/core/Pool.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/printers/Printers.h"
#include "tests/support/TestSupport.h"

namespace printtest {

// Type, SubType, a Length covering the header and the payload, then the payload.
inline std::vector<uint8_t> MakeNode(uint8_t Type, uint8_t SubType, const std::vector<uint8_t>& Payload) {
  size_t Length = 4 + Payload.size();
  std::vector<uint8_t> Node(Length);
  Node[0] = Type;
  Node[1] = SubType;
  Node[2] = (uint8_t)Length;
  Node[3] = (uint8_t)(Length >> 8);
  for (size_t I = 0; I < Payload.size(); I++) {
    Node[4 + I] = Payload[I];
  }
  return Node;
}
inline std::vector<uint8_t> MakeNode(uint8_t Type, uint8_t SubType, const std::string& PayloadHex) {
  return MakeNode(Type, SubType, HexBytes(PayloadHex));
}

// The 16 stored bytes of a GUID written as 8-4-4-4-12 hex digits.
inline std::vector<uint8_t> GuidBytes(const std::string& Text) {
  std::string Hex;
  for (char C : Text) {
    if (C != '-') {
      Hex += C;
    }
  }
  std::vector<uint8_t> B = HexBytes(Hex);
  return {B[3], B[2], B[1], B[0], B[5], B[4], B[7], B[6], B[8], B[9], B[10], B[11], B[12], B[13], B[14], B[15]};
}

inline std::vector<uint8_t> Concat(std::vector<uint8_t> A, const std::vector<uint8_t>& B) {
  for (uint8_t Byte : B) {
    A.push_back(Byte);
  }
  return A;
}

// Prints Bytes placed at offset Misalign of a block that ends where they end, so that
// a read past the node is caught by AddressSanitizer; checks the buffer's invariants
// and releases its text. Returns "(null)" when the buffer lost its text.
inline std::string PrintPlacedBytes(NodePrinter Printer, const std::vector<uint8_t>& Bytes, uint8_t DisplayOnly,
                                    uint8_t AllowShortcuts, size_t Misalign) {
  std::unique_ptr<uint8_t[]> Block(new uint8_t[Bytes.size() + Misalign]);
  std::memcpy(Block.get() + Misalign, Bytes.data(), Bytes.size());
  TextBuffer Buffer = {nullptr, 0, 0};
  Printer(&Buffer, (const EFI_DEVICE_PATH_PROTOCOL*)(Block.get() + Misalign), DisplayOnly, AllowShortcuts);
  if (Buffer.Text == nullptr) {
    return "(null)";
  }
  EXPECT_EQ(Buffer.Text[Buffer.Count], 0);
  EXPECT_LE(2 * Buffer.Count + 2, Buffer.Capacity);
  EXPECT_EQ(BoundedTextLength(Buffer.Text, Buffer.Count + 1), Buffer.Count) << "NUL inside the text";
  std::string Text = Narrow(std::u16string(Buffer.Text, Buffer.Count));
  PoolFree(Buffer.Text);
  return Text;
}

// The text of Bytes printed at an even and at an odd address; both must agree.
inline std::string PrintBytes(NodePrinter Printer, const std::vector<uint8_t>& Bytes, uint8_t DisplayOnly = 0,
                              uint8_t AllowShortcuts = 0) {
  std::string Text = PrintPlacedBytes(Printer, Bytes, DisplayOnly, AllowShortcuts, 0);
  EXPECT_EQ(PrintPlacedBytes(Printer, Bytes, DisplayOnly, AllowShortcuts, 1), Text) << "at an odd address";
  return Text;
}

// With each allocation failing in turn the buffer either holds the whole text or has
// lost it (null Text), and nothing leaks.
inline void ExpectEachGrowthFailureLosesText(NodePrinter Printer, const std::vector<uint8_t>& Bytes,
                                             uint8_t DisplayOnly, uint8_t AllowShortcuts, const std::string& Expected) {
  SweepAllocationFailures([&] {
    std::string Text = PrintPlacedBytes(Printer, Bytes, DisplayOnly, AllowShortcuts, 0);
    if (HostPoolFailureHit()) {
      EXPECT_EQ(Text, "(null)");
    } else {
      EXPECT_EQ(Text, Expected);
    }
  });
}

}  // namespace printtest
