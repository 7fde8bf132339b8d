// The namespace-walk callback that renames four-character ACPI names in place.
#include "devicepath/Bytes.h"
#include "driver/Driver.h"

BOOLEAN EFIAPI RenameNamespaceName(UINTN Unused, uint8_t* Name, void* Context) {
  (void)Unused;
  const RenameContext* Renames = (const RenameContext*)Context;
  uint32_t Current = ReadU32(Name);
  if (Current == AcpiName("XQ50")) {
    uint32_t Suffix = Renames->XQ50Suffix;
    if (Suffix != 0) {
      Name[0] = '_';
      Name[2] = (uint8_t)Suffix;
      Name[3] = (uint8_t)(Suffix >> 8);
    }
    return 0;
  }
  uint32_t Replacement = 0;
  if (Current == AcpiName("LPC0")) {
    Replacement = Renames->ReplaceLpc0;
  } else if (Current == AcpiName("M042")) {
    Replacement = Renames->ReplaceM042;
  } else if (Current == AcpiName("OKEC")) {
    Replacement = Renames->ReplaceOkec;
  } else if (Current == AcpiName("EC0_")) {
    Replacement = Renames->ReplaceEc0;
  }
  if (Replacement != 0) {
    WriteU32(Name, Replacement);
  }
  return 0;
}
