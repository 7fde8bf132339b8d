// The canonical reading's decision, made node by node against the text, against the
// same decision made by printing the path back whole (tests/support/CanonicalByPrinting).
// After an optional pool-failure prefix: a mode byte, then with mode bit 0 clear a text
// (each byte a unit, or after a 0xFF byte raw UTF-16LE), or with it set path bytes,
// closed with an end node where their Lengths stop, whose text (bit 1: display only,
// bit 2: without shortcuts) is the text decided on, and that text with a ',' or '/' and
// the text again after it (bit 3) or its units from the fifth on dropped (bit 4).
// Checks: the two decisions agree, taken or not, with the same bytes; under a refused
// allocation the reading is out of memory, not canonical, or what it was without the
// refusal; nothing leaks.
#include <cstring>
#include <vector>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "fuzz/FuzzSupport.h"
#include "path/DevicePath.h"
#include "tests/support/CanonicalByPrinting.h"
#include "tools/reader/PathText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

namespace {

struct Decision {
  CanonicalReading Read;
  std::vector<uint8_t> Bytes;
};

Decision Decide(const std::vector<CHAR16>& Text, bool ByPrinting) {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  size_t Count = Text.size() - 1;
  Decision Out;
  Out.Read = ByPrinting ? ReadCanonicalPathByPrinting(Text.data(), Count, &Path, &Size)
                        : ReadCanonicalPath(Text.data(), Count, &Path, &Size);
  FUZZ_CHECK((Path != nullptr) == (Out.Read == CanonicalReading::Taken));
  if (Path != nullptr) {
    Out.Bytes.assign((const uint8_t*)Path, (const uint8_t*)Path + Size);
    PoolFree(Path);
  }
  return Out;
}

// Text, with its NUL after it, decided both ways.
void CheckText(std::vector<CHAR16> Text, uint8_t FailAt) {
  Text.push_back(0);
  Decision Fast = Decide(Text, false);
  Decision Printed = Decide(Text, true);
  FUZZ_CHECK(Fast.Read == Printed.Read);
  FUZZ_CHECK(Fast.Bytes == Printed.Bytes);
  if (FailAt == 0) {
    return;
  }
  PoolFailure Failure(FailAt);
  Decision Refused = Decide(Text, false);
  bool Hit = Failure.Disarm();
  FUZZ_CHECK(Hit || (Refused.Read == Fast.Read && Refused.Bytes == Fast.Bytes));
  FUZZ_CHECK(Refused.Read == CanonicalReading::OutOfMemory || Refused.Read == CanonicalReading::NotCanonical ||
             (Refused.Read == Fast.Read && Refused.Bytes == Fast.Bytes));
}

// The nodes the bytes hold, as far as their Lengths go, and an end node.
std::vector<uint8_t> ClosedPath(const uint8_t* Data, size_t Size) {
  std::vector<uint8_t> Path;
  size_t At = 0;
  while (Size - At >= 4) {
    uint16_t Length = (uint16_t)(Data[At + 2] | Data[At + 3] << 8);
    if (Length < 4 || Length > Size - At) {
      break;
    }
    bool EndEntire = Data[At] == 0x7F && Data[At + 1] == 0xFF;
    Path.insert(Path.end(), Data + At, Data + At + Length);
    At += Length;
    if (EndEntire) {
      return Path;
    }
  }
  const uint8_t End[] = {0x7F, 0xFF, 4, 0};
  Path.insert(Path.end(), End, End + sizeof(End));
  return Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  PoolLeakGuard Leaks;
  uint8_t FailAt = TakePoolFailure(&Data, &Size);
  if (Size == 0) {
    return 0;
  }
  uint8_t Mode = Data[0];
  Data++;
  Size--;
  if ((Mode & 1) == 0) {
    CheckText(DecodeText(Data, Size, 8192), FailAt);
    return 0;
  }
  std::vector<uint8_t> Path = ClosedPath(Data, Size);
  CHAR16* Printed = nullptr;
  if (EFI_ERROR(DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Path.data(), Path.size(), (Mode >> 1) & 1,
                                 ((Mode >> 2) & 1) == 0, &Printed, nullptr))) {
    return 0;
  }
  std::vector<CHAR16> Text;
  for (const CHAR16* At = Printed; *At != 0; At++) {
    Text.push_back(*At);
  }
  PoolFree(Printed);
  if ((Mode & 8) != 0) {
    std::vector<CHAR16> Again = Text;
    Text.push_back((Mode & 0x20) != 0 ? u',' : u'/');
    Text.insert(Text.end(), Again.begin(), Again.end());
  }
  if ((Mode & 0x10) != 0 && Text.size() > 4) {
    Text.resize(4 + (Text.size() - 4) / 2);
  }
  CheckText(Text, FailAt);
  return 0;
}
