// Helpers for the whole-path tests: text and hex in, status, bytes and text out.
#pragma once

#include <string>
#include <vector>

#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"
#include "tests/support/TestSupport.h"

// Runs the path layer's two conversions and copies their pool-allocated results into plain values.
// Each helper frees the pool block before it returns, so a test can compare results without owning
// any pool memory. Status and Report are handed on as the conversion left them.
struct ParsedText {
  EFI_STATUS Status;
  PathReport Report;
  std::string Hex;  // "01 01 06 00 02 1F ..." on success
  std::vector<uint8_t> Bytes;
};

inline ParsedText ParseText(const std::u16string& Text) {
  ParsedText Out = {};
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  Out.Status = DevicePathFromText(Text.c_str(), &Path, &Size, &Out.Report);
  // Without a path, Hex and Bytes stay empty.
  if (Path != nullptr) {
    Out.Bytes.assign((const uint8_t*)Path, (const uint8_t*)Path + Size);
    Out.Hex = HexText(Path, Size);
    PoolFree(Path);
  }
  return Out;
}

struct PrintedPath {
  EFI_STATUS Status;
  PathReport Report;
  std::u16string Text;
};

// The size passed on is the vector's, so a test can give bytes that are cut short or lack an end
// node.
inline PrintedPath PrintBytes(const std::vector<uint8_t>& Bytes, uint8_t DisplayOnly = 0, uint8_t AllowShortcuts = 1) {
  PrintedPath Out = {};
  CHAR16* Text = nullptr;
  Out.Status = DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), Bytes.size(), DisplayOnly,
                                AllowShortcuts, &Text, &Out.Report);
  if (Text != nullptr) {
    Out.Text = Text;
    PoolFree(Text);
  }
  return Out;
}

inline PrintedPath PrintHex(const std::string& Hex, uint8_t DisplayOnly = 0, uint8_t AllowShortcuts = 1) {
  return PrintBytes(HexBytes(Hex), DisplayOnly, AllowShortcuts);
}
