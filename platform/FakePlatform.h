// Host substitutes of the two platform protocols: every entry records its call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/PlatformProtocols.h"

struct PlatformCall {
  std::string Entry;  // "MarkStage", "NameCharsForByte", "FindSignedRecord", "WalkNamespaceNames"
  uint64_t Argument;  // stage, byte, signature or selector
  const EFI_GUID* Guid;
  NamespaceNameCallback Callback;
  void* Context;
};

class FakePlatform {
 public:
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // Makes LocateProtocol find (or miss) the two protocols.
  void InstallAcpi();
  void InstallData();
  void UninstallAll();

  PlatformAcpiProtocol Acpi;
  PlatformDataProtocol Data;
  std::vector<uint8_t> AcpiData;  // PlatformAcpiData; byte 0x78 is the switch
  std::vector<uint8_t> Record;    // the "$AC0" record
  bool HasRecord = true;
  std::vector<uint8_t> Block;                 // PlatformDataBlock
  std::vector<std::array<uint8_t, 4>> Names;  // the namespace the walk presents
  uint32_t NameChars = 0;                     // what NameCharsForByte returns
  std::vector<PlatformCall> Calls;

  std::vector<std::string> NameTexts() const;
  std::vector<std::string> CallEntries() const;
  static FakePlatform* Current;
};
