// Placeholder engine until the format engine is written: writes only the NUL.
#include "print/Print.h"

uint64_t FormatToBuffer(void* Output, uint64_t Size, uint64_t Flags, const void* Format, va_list Args) {
  (void)Format;
  (void)Args;
  if ((Flags & PF_COUNT_ONLY) == 0 && Output != nullptr && Size != 0) {
    if (Flags & PF_WIDE_OUTPUT) {
      *(CHAR16*)Output = 0;
    } else {
      *(char*)Output = 0;
    }
  }
  return 0;
}

uint64_t FormatWithArgs(void* Output, uint64_t Size, uint64_t Flags, const void* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  uint64_t N = FormatToBuffer(Output, Size, Flags, Format, Args);
  va_end(Args);
  return N;
}

uint64_t FormatWide(CHAR16* Output, uint64_t SizeInBytes, const CHAR16* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  uint64_t N = FormatToBuffer(Output, SizeInBytes / 2, PF_WIDE_FORMAT | PF_WIDE_OUTPUT, Format, Args);
  va_end(Args);
  return N;
}
