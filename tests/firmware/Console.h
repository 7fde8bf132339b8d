// The check's console: lines built in place and written through ConOut, one
// verdict per check, and the tally that the last line reports.
#pragma once

#include "uefi/Uefi.h"

struct Line {
  CHAR16 Text[480];
  uint32_t Length;

  Line& Put(const char* Ascii);
  Line& PutWide(const CHAR16* Wide);
  Line& PutEscaped(const CHAR16* Wide);  // control characters as \r, \n or \xNN
  Line& PutEscaped(const char* Ascii);
  Line& PutChar(uint32_t Char);
  Line& PutHex(uint64_t Value, uint32_t Digits);  // 0x prefix, at least Digits digits
  Line& PutDec(uint64_t Value);
  Line& PutName(const uint8_t* Name);  // four name bytes, unprintable ones as '?'
  Line& PutBytes(const uint8_t* Bytes, uint64_t Count);
};

void ConsoleInit(EFI_SYSTEM_TABLE* SystemTable);
void ConsoleWrite(Line& Text);  // writes the line and a line end

// ResetSystem(EfiResetShutdown): how an application ends QEMU's virt machines
// (AArch64, RISC-V), which have no exit port; QEMU then exits with status 0.
void FirmwareShutdown(EFI_SYSTEM_TABLE* SystemTable);

// The scenario named at the start of every verdict line.
void SetScenario(const char* Name);

// Each of these prints one verdict line and counts it.
bool Report(bool Ok, Line& What);
bool Check(bool Ok, const char* What);
bool CheckValue(uint64_t Actual, uint64_t Expected, const char* What);

// "driver: ..." lines: what the driver did, for a person reading the console.
void ReportDriver(Line& What);

uint32_t PassedCount();
uint32_t FailedCount();
