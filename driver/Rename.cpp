// The namespace-walk callback that renames four-character ACPI names in place.
#include "devicepath/core/Bytes.h"
#include "driver/Driver.h"

namespace {

// Names replaced whole by a context word; a zero word keeps the name.
struct WholeRename {
  uint32_t Name;
  uint32_t RenameContext::*Replacement;
};

const WholeRename WholeRenames[] = {
    {AcpiName("LPC0"), &RenameContext::ReplaceLpc0},
    {AcpiName("M042"), &RenameContext::ReplaceM042},
    {AcpiName("OKEC"), &RenameContext::ReplaceOkec},
    {AcpiName("EC0_"), &RenameContext::ReplaceEc0},
    {0, nullptr},
};

}  // namespace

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
  for (const WholeRename* Row = WholeRenames; Row->Replacement != nullptr; Row++) {
    if (Current == Row->Name) {
      uint32_t Replacement = Renames->*Row->Replacement;
      if (Replacement != 0) {
        WriteU32(Name, Replacement);
      }
      break;
    }
  }
  return 0;
}
