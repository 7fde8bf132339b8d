// Shared test helpers: writable UTF-16 texts, hex node fixtures, pool leak checks
// and the allocation-failure sweep.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/HostBootServices.h"
#include "tests/support/LossyForms.h"
#include "uefi/Uefi.h"

// A writable, NUL-terminated copy of a UTF-16 literal, as parsers expect.
class Text16 {
 public:
  explicit Text16(const std::u16string& Text) : Data(Text.begin(), Text.end()) { Data.push_back(0); }
  CHAR16* get() { return Data.data(); }
  operator CHAR16*() { return Data.data(); }
  std::u16string str() const { return std::u16string(Data.data()); }

 private:
  std::vector<CHAR16> Data;
};

// "01 01 06 00 02 1F" (blanks optional) to bytes.
std::vector<uint8_t> HexBytes(const std::string& Hex);
// Bytes to "01 01 06 00 02 1F".
std::string HexText(const void* Data, size_t Size);
std::string NodeHex(const EFI_DEVICE_PATH_PROTOCOL* Node);
std::string Narrow(const std::u16string& Text);
std::u16string Widen(const std::string& Text);
// A parameterised case's name from its text: the letters and digits before its first
// "(", "/" or "\\", then its place in the table ("Pci_2"), so that it is the same in
// every build and names no bytes.
std::string TextCaseName(const std::u16string& Text, size_t Index);

// Installs the host boot services and fails the test if pool blocks leak.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  uint64_t LiveAtStart = 0;
};

// Runs Body with allocation 1, 2, 3, ... failing until a run completes without a
// failure being handed out. Inside Body, HostPoolFailureHit() tells whether this
// run's failure has happened yet. After each run the caller must have released what
// it received: the live pool blocks must be back where they started.
void SweepAllocationFailures(const std::function<void()>& Body);

// A lossy form is shown by its name in test output.
inline void PrintTo(const LossyForm& Form, std::ostream* Out) { *Out << Form.Name; }
