// Whole paths both ways. After an optional pool-failure prefix, a 'B' byte, an options
// byte and path bytes, or a 'T' byte and path text (anything else is text as it stands).
// A path that prints reads back as the same bytes, parse(print(B)) == B, unless one of
// its nodes is of a form that loses information (the lossy table of
// tests/support/LossyForms.h); then the path it reads back as must reach such a fixed
// point within a few rounds. A refused allocation gives a clean error or the same result.
#include <cstring>
#include <string>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "fuzz/FuzzSupport.h"
#include "path/DevicePath.h"
#include "print/HexText.h"
#include "tests/support/LossyForms.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

namespace {

// Most lossy paths reach their fixed point in one round; a HID outside PNP read back
// as EISA text takes up to five.
constexpr int MaxRounds = 8;

struct Options {
  uint8_t DisplayOnly;
  uint8_t AllowShortcuts;
};

struct Bin {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  Bin() = default;
  Bin(const Bin&) = delete;
  Bin& operator=(const Bin&) = delete;
  ~Bin() { PoolFree(Path); }
  void Take(Bin* Other) {
    PoolFree(Path);
    Path = Other->Path;
    Size = Other->Size;
    Other->Path = nullptr;
    Other->Size = 0;
  }
  bool Equals(const Bin& Other) const { return Size == Other.Size && std::memcmp(Path, Other.Path, Size) == 0; }
};

struct Text {
  CHAR16* Chars = nullptr;
  Text() = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { PoolFree(Chars); }
};

std::string Hex(const void* Bytes, uint64_t Size) {
  std::string Out;
  for (uint64_t I = 0; I < Size; I++) {
    uint8_t B = ((const uint8_t*)Bytes)[I];
    Out += DigitChars[B >> 4];
    Out += DigitChars[B & 15];
  }
  return Out;
}

std::string Narrow(const CHAR16* Chars) {
  std::string Out;
  for (; Chars != nullptr && *Chars != 0; Chars++) {
    Out += *Chars < 0x80 ? (char)*Chars : '?';
  }
  return Out;
}

[[noreturn]] void Fail(const char* What, const Bin& B, const CHAR16* Printed) {
  std::fprintf(stderr, "round trip: %s\n  bytes %s\n  text  %s\n", What, Hex(B.Path, B.Size).c_str(),
               Narrow(Printed).c_str());
  std::abort();
}

EFI_STATUS Parse(const CHAR16* Chars, Bin* Out) {
  PathReport Report;
  EFI_STATUS Status = DevicePathFromText(Chars, &Out->Path, &Out->Size, &Report);
  FUZZ_CHECK(Report.Status == Status);
  if (EFI_ERROR(Status)) {
    FUZZ_CHECK(Out->Path == nullptr);
    Out->Size = 0;
    return Status;
  }
  FUZZ_CHECK(HostPoolOwns(Out->Path));
  uint64_t Size = 0;
  FUZZ_CHECK(DevicePathSize(Out->Path, Out->Size, &Size, nullptr) == EFI_SUCCESS && Size == Out->Size);
  return Status;
}

EFI_STATUS Print(const void* Bytes, uint64_t Size, Options O, Text* Out) {
  PathReport Report;
  EFI_STATUS Status = DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes, Size, O.DisplayOnly, O.AllowShortcuts,
                                       &Out->Chars, &Report);
  FUZZ_CHECK(Report.Status == Status);
  FUZZ_CHECK(EFI_ERROR(Status) == (Out->Chars == nullptr));
  FUZZ_CHECK(Out->Chars == nullptr || HostPoolOwns(Out->Chars));
  return Status;
}

bool SameText(const CHAR16* A, const CHAR16* B) {
  for (; *A != 0 && *A == *B; A++, B++) {
  }
  return *A == *B;
}

// From a path that printed as Printed: read back, compare, and go on from what came back
// while the path holds a lossy form.
void CheckRoundTrip(Bin* Path, Text* Printed, Options O) {
  for (int Round = 0; Round < MaxRounds; Round++) {
    Bin Back;
    bool Lossy = IsLossyPath((const uint8_t*)Path->Path, Path->Size, O.DisplayOnly);
    if (EFI_ERROR(Parse(Printed->Chars, &Back))) {
      if (!Lossy) {
        Fail("the text of a path without a lossy form does not read back", *Path, Printed->Chars);
      }
      return;
    }
    if (Back.Equals(*Path)) {
      return;
    }
    if (!Lossy) {
      std::fprintf(stderr, "  back  %s\n", Hex(Back.Path, Back.Size).c_str());
      Fail("a path without a lossy form reads back as other bytes", *Path, Printed->Chars);
    }
    Text Again;
    if (EFI_ERROR(Print(Back.Path, Back.Size, O, &Again))) {
      Fail("what a text read back as does not print", Back, Printed->Chars);
    }
    Path->Take(&Back);
    PoolFree(Printed->Chars);
    Printed->Chars = Again.Chars;
    Again.Chars = nullptr;
  }
  Fail("no fixed point after the rounds", *Path, Printed->Chars);
}

void FromBytes(const uint8_t* Data, size_t Size, Options O, uint8_t FailAt) {
  // In a block of exactly its size, so that a read past the end is caught.
  uint8_t* Bytes = (uint8_t*)std::malloc(Size == 0 ? 1 : Size);
  std::memcpy(Bytes, Data, Size);
  Text Printed;
  EFI_STATUS Status;
  {
    PoolFailure Failure(FailAt);
    Status = Print(Bytes, Size, O, &Printed);
    bool Hit = Failure.Disarm();
    Text Clean;
    EFI_STATUS CleanStatus = Print(Bytes, Size, O, &Clean);
    if (EFI_ERROR(Status) && Hit) {
      FUZZ_CHECK(Status == EFI_OUT_OF_RESOURCES || Status == CleanStatus);
      std::swap(Printed.Chars, Clean.Chars);
      Status = CleanStatus;
    } else {
      FUZZ_CHECK(Status == CleanStatus);
      FUZZ_CHECK(EFI_ERROR(Status) || SameText(Printed.Chars, Clean.Chars));
    }
    FUZZ_CHECK(std::memcmp(Bytes, Data, Size) == 0);
  }
  if (!EFI_ERROR(Status)) {
    Bin Path;
    FUZZ_CHECK(DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)Bytes, Size, &Path.Size, nullptr) == EFI_SUCCESS);
    Path.Path = (EFI_DEVICE_PATH_PROTOCOL*)PoolAllocCopy(Path.Size, Bytes);
    FUZZ_CHECK(Path.Path != nullptr);
    CheckRoundTrip(&Path, &Printed, O);
  }
  std::free(Bytes);
}

void FromText(const uint8_t* Data, size_t Size, Options O, uint8_t FailAt) {
  std::vector<CHAR16> Chars = DecodeText(Data, Size, 70000);
  Chars.push_back(0);
  std::vector<CHAR16> Copy = Chars;
  Bin Path;
  EFI_STATUS Status;
  {
    PoolFailure Failure(FailAt);
    Status = Parse(Chars.data(), &Path);
    bool Hit = Failure.Disarm();
    Bin Clean;
    EFI_STATUS CleanStatus = Parse(Chars.data(), &Clean);
    if (!EFI_ERROR(Status)) {
      FUZZ_CHECK(CleanStatus == EFI_SUCCESS && Path.Equals(Clean));
    } else if (!Hit) {
      FUZZ_CHECK(Status == CleanStatus);
    }
    Path.Take(&Clean);
    Status = CleanStatus;
    FUZZ_CHECK(Chars == Copy);
  }
  if (EFI_ERROR(Status)) {
    return;
  }
  Text Printed;
  if (EFI_ERROR(Print(Path.Path, Path.Size, O, &Printed))) {
    Fail("a path the library built does not print", Path, nullptr);
  }
  CheckRoundTrip(&Path, &Printed, O);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  uint8_t FailAt = TakePoolFailure(&Data, &Size);
  if (Size < 1) {
    return 0;
  }
  PoolLeakGuard Guard;
  if (Data[0] == 'B') {
    if (Size < 2) {
      return 0;
    }
    // Options: bit 0 display only, bit 1 no shortcuts.
    Options O = {(uint8_t)(Data[1] & 1), (uint8_t)((Data[1] >> 1 & 1) ^ 1)};
    FromBytes(Data + 2, Size - 2, O, FailAt);
    return 0;
  }
  bool Tagged = Data[0] == 'T';
  FromText(Data + Tagged, Size - Tagged, Options{0, 1}, FailAt);
  return 0;
}
