// The print engine on arbitrary format strings, both widths, every mode, tiny and
// large buffers. Every argument slot holds the address of one object that is a
// valid 8-bit string, UTF-16 string, GUID and time at once, so any conversion may
// take any slot; integer and '*' conversions see a large value.
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "print/Print.h"

namespace {

alignas(16) uint8_t Universal[64] = {'A', 0, 'B', 0, 0, 0};

// A directive takes at most one slot for its conversion and one for each '*', so a
// format with fewer than MaxSlots of '%' and '*' together never runs out of slots.
constexpr size_t MaxSlots = 32;

__attribute__((noinline)) uint64_t Format(void* Out, uint64_t Size, uint64_t Flags, const void* Fmt) {
  void* A = Universal;
  return FormatWithArgs(Out, Size, Flags, Fmt, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A,
                        A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A,
                        A, A, A, A, A, A);
}

bool SlotsSuffice(const std::vector<uint8_t>& Fmt, bool Wide) {
  size_t Needed = 0;
  for (size_t I = 0; I + (Wide ? 1 : 0) < Fmt.size(); I += Wide ? 2 : 1) {
    uint16_t C = Wide ? (uint16_t)(Fmt[I] | Fmt[I + 1] << 8) : Fmt[I];
    if (C == 0) {
      break;
    }
    Needed += (C == '%' || C == '*');
  }
  return Needed < MaxSlots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) {
    return 0;
  }
  // Byte 0: bit 0 wide format, bit 1 wide output. Byte 1: output size in characters.
  bool WideFormat = Data[0] & 1;
  bool WideOutput = Data[0] & 2;
  uint64_t Chars = Data[1] < 0xF0 ? Data[1] % 16 : 4096u << (Data[1] & 3);
  uint64_t Mode = (WideFormat ? PF_WIDE_FORMAT : 0) | (WideOutput ? PF_WIDE_OUTPUT : 0);
  Data += 2;
  Size -= 2;

  std::vector<uint8_t> Fmt;
  if (WideFormat) {
    Fmt.assign(Data, Data + (Size & ~(size_t)1));
    Fmt.push_back(0);
    Fmt.push_back(0);
  } else {
    Fmt.assign(Data, Data + Size);
    Fmt.push_back(0);
  }

  if (!SlotsSuffice(Fmt, WideFormat)) {
    return 0;
  }
  uint64_t Count = Format(nullptr, 0, Mode | PF_COUNT_ONLY, Fmt.data());
  uint64_t Unit = WideOutput ? 2 : 1;
  uint8_t* Out = (uint8_t*)std::malloc(Chars == 0 ? 1 : Chars * Unit);
  uint64_t Written = Format(Out, Chars, Mode, Fmt.data());
  if (Chars == 0) {
    FUZZ_CHECK(Written == 0);
  } else {
    FUZZ_CHECK(Written < Chars);
    if (WideOutput) {
      FUZZ_CHECK(((uint16_t*)Out)[Written] == 0);
    } else {
      FUZZ_CHECK(Out[Written] == 0);
    }
    if (Count < Chars) {
      FUZZ_CHECK(Written == Count);
    } else {
      FUZZ_CHECK(Written <= Count);
    }
  }
  std::free(Out);
  return 0;
}
