// Whole paths both ways. A leading 'T' or 'B' byte selects text or binary input.
// Whatever a path prints as must read back, and a path read from the library's own
// text must be stable from then on: text -> binary -> text -> binary gives the same
// binary the second time, unless the path holds one of the forms that lose
// information by design (the lossy table of tests/support/LossyForms.h).
#include <cstring>

#include "devicepath/Node.h"
#include "devicepath/Pool.h"
#include "fuzz/FuzzSupport.h"
#include "path/DevicePath.h"
#include "tests/support/LossyForms.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

namespace {

bool HasLossyNode(const uint8_t* Path, uint64_t Size) {
  for (uint64_t Offset = 0; Offset + 4 <= Size;) {
    uint16_t Length = (uint16_t)(Path[Offset + 2] | Path[Offset + 3] << 8);
    if (Length < 4 || Offset + Length > Size) {
      return false;
    }
    if (IsLossyNode(Path + Offset, Length, 0)) {
      return true;
    }
    Offset += Length;
  }
  return false;
}

struct Bin {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  ~Bin() { PoolFree(Path); }
};

bool Parse(const CHAR16* Text, Bin* Out) {
  return DevicePathFromText(Text, &Out->Path, &Out->Size, nullptr) == EFI_SUCCESS;
}

CHAR16* Print(const Bin& B) {
  CHAR16* Text = nullptr;
  FUZZ_CHECK(DevicePathToText(B.Path, B.Size, 0, 1, &Text, nullptr) == EFI_SUCCESS || HostPoolFailureHit());
  return Text;
}

// From a binary the library built: print, read back, and check stability.
void CheckStable(const Bin& First) {
  CHAR16* Text = Print(First);
  FUZZ_CHECK(Text != nullptr);
  Bin Second;
  bool Ok = Parse(Text, &Second);
  PoolFree(Text);
  if (!Ok) {
    FUZZ_CHECK(HasLossyNode((const uint8_t*)First.Path, First.Size));
    return;
  }
  Text = Print(Second);
  Bin Third;
  Ok = Parse(Text, &Third);
  PoolFree(Text);
  if (HasLossyNode((const uint8_t*)Second.Path, Second.Size)) {
    return;
  }
  FUZZ_CHECK(Ok);
  FUZZ_CHECK(Third.Size == Second.Size && std::memcmp(Third.Path, Second.Path, Second.Size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) {
    return 0;
  }
  PoolLeakGuard Guard;
  if (Data[0] == 'B') {
    // Binary input in a block of exactly its size.
    uint8_t* Bytes = (uint8_t*)std::malloc(Size - 1 == 0 ? 1 : Size - 1);
    std::memcpy(Bytes, Data + 1, Size - 1);
    CHAR16* Text = nullptr;
    if (DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes, Size - 1, Data[Size - 1] & 1, 1, &Text, nullptr) ==
        EFI_SUCCESS) {
      Bin Back;
      if (Parse(Text, &Back)) {
        CheckStable(Back);
      }
      PoolFree(Text);
    }
    std::free(Bytes);
    return 0;
  }
  std::vector<CHAR16> Text = DecodeText(Data + (Data[0] == 'T'), Size - (Data[0] == 'T'), 70000);
  Text.push_back(0);
  Bin First;
  if (Parse(Text.data(), &First)) {
    CheckStable(First);
  }
  return 0;
}
