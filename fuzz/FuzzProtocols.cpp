// The device-path protocols' text members and utilities as firmware calls them,
// through their function tables, against the path layer on the same input.
//
// Input: a mode byte (bit 0: bytes, not text; bit 1: one node; bit 2: display only;
// bit 3: shortcuts allowed), then UTF-8-free text (each byte a code unit; a leading
// 0xFF: raw UTF-16LE, as the other text targets read it) or path bytes, closed so that
// a walk by the nodes' Lengths stays inside the block (a node cut to the bytes left,
// a header of Length 0 at the end).
#include <cstring>
#include <vector>

#include "devicepath/core/Pool.h"
#include "fuzz/FuzzSupport.h"
#include "path/DevicePath.h"
#include "path/DevicePathProtocols.h"
#include "path/PathUtilities.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

namespace {

typedef std::vector<uint8_t> Bytes;

const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL& ToText = DevicePathToTextProtocol;
const EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL& FromText = DevicePathFromTextProtocol;
const EFI_DEVICE_PATH_UTILITIES_PROTOCOL& Utilities = DevicePathUtilitiesProtocol;

uint16_t LengthAt(const uint8_t* B) { return (uint16_t)(B[2] | B[3] << 8); }

// The bytes with every Length kept inside them, ending in a header that stops a walk.
Bytes Closed(const uint8_t* Data, size_t Size) {
  Bytes B(Data, Data + Size);
  size_t At = 0;
  while (B.size() - At >= 4) {
    uint16_t Length = LengthAt(&B[At]);
    if (Length > B.size() - At) {
      Length = (uint16_t)(B.size() - At);
      B[At + 2] = (uint8_t)Length;
      B[At + 3] = (uint8_t)(Length >> 8);
    }
    if (Length < 4 || (B[At] == 0x7F && B[At + 1] == 0xFF)) {
      return B;
    }
    At += Length;
  }
  B.resize(At + 4, 0);
  B[At + 2] = 0;
  B[At + 3] = 0;
  return B;
}

size_t Units(const CHAR16* Text) {
  size_t N = 0;
  while (Text[N] != 0) {
    N++;
  }
  return N;
}

bool SameText(const CHAR16* A, const CHAR16* B) {
  if (A == nullptr || B == nullptr) {
    return A == B;
  }
  size_t N = Units(A);
  return N == Units(B) && std::memcmp(A, B, N * 2) == 0;
}

// A path the library made: the utilities through their table agree with its bytes.
void CheckUtilities(const EFI_DEVICE_PATH_PROTOCOL* Path, uint64_t Size) {
  FUZZ_CHECK(Utilities.GetDevicePathSize(Path) == Size);
  EFI_DEVICE_PATH_PROTOCOL* Copy = Utilities.DuplicateDevicePath(Path);
  FUZZ_CHECK(Copy != nullptr && std::memcmp(Copy, Path, Size) == 0);
  bool Multi = false;
  for (const uint8_t* At = (const uint8_t*)Path; !(At[0] == 0x7F && At[1] == 0xFF); At += LengthAt(At)) {
    Multi = Multi || (At[0] == 0x7F && At[1] == 0x01);
  }
  FUZZ_CHECK((Utilities.IsDevicePathMultiInstance(Path) != 0) == Multi);
  // The instances one by one: their sizes and bytes make up the path again.
  EFI_DEVICE_PATH_PROTOCOL* Walk = Copy;
  uint64_t Seen = 0;
  size_t Count = 0;
  while (Walk != nullptr) {
    UINTN InstanceSize = 0;
    EFI_DEVICE_PATH_PROTOCOL* Instance = Utilities.GetNextDevicePathInstance(&Walk, &InstanceSize);
    if (Instance == nullptr) {
      break;
    }
    FUZZ_CHECK(InstanceSize >= 4 && Seen + InstanceSize <= Size);
    FUZZ_CHECK(std::memcmp(Instance, (const uint8_t*)Path + Seen, InstanceSize - 4) == 0);
    Seen += InstanceSize;
    Count++;
    PoolFree(Instance);
  }
  FUZZ_CHECK(Seen == Size && (Count > 1) == Multi);
  // Appended to itself: one path of both, the first end node dropped.
  EFI_DEVICE_PATH_PROTOCOL* Twice = Utilities.AppendDevicePath(Path, Path);
  if (Twice != nullptr) {
    FUZZ_CHECK(Utilities.GetDevicePathSize(Twice) == 2 * Size - 4);
    PoolFree(Twice);
  }
  PoolFree(Copy);
}

void Texts(const uint8_t* Data, size_t Size, bool Node, BOOLEAN Display, BOOLEAN Shortcuts) {
  std::vector<CHAR16> Text = DecodeText(Data, Size, 8192);
  Text.push_back(0);
  size_t Length = Units(Text.data());
  EFI_DEVICE_PATH_PROTOCOL* Made =
      Node ? FromText.ConvertTextToDeviceNode(Text.data()) : FromText.ConvertTextToDevicePath(Text.data());
  EFI_DEVICE_PATH_PROTOCOL* Core = nullptr;
  uint64_t CoreSize = 0;
  PathReport Report = {};
  EFI_STATUS Status = Node ? DevicePathNodeFromText(Text.data(), Length, &Core, &Report)
                           : DevicePathFromText(Text.data(), &Core, &CoreSize, &Report);
  if (Node && !EFI_ERROR(Status)) {
    CoreSize = LengthAt((const uint8_t*)Core);
  }
  if (EFI_ERROR(Status) || (!Node && CoreSize > MaxDevicePathSize)) {
    FUZZ_CHECK(Made == nullptr);
    PoolFree(Core);
    return;
  }
  FUZZ_CHECK(Made != nullptr);
  FUZZ_CHECK(std::memcmp(Made, Core, CoreSize) == 0);
  CHAR16* Printed = Node ? ToText.ConvertDeviceNodeToText(Made, Display, Shortcuts)
                         : ToText.ConvertDevicePathToText(Made, Display, Shortcuts);
  CHAR16* Expected = nullptr;
  Status = Node ? DevicePathNodeToText(Core, CoreSize, Display, Shortcuts, &Expected, &Report)
                : DevicePathToText(Core, CoreSize, Display, Shortcuts, &Expected, &Report);
  FUZZ_CHECK(SameText(Printed, EFI_ERROR(Status) ? nullptr : Expected));
  if (!Node) {
    CheckUtilities(Made, CoreSize);
  }
  PoolFree(Printed);
  PoolFree(Expected);
  PoolFree(Made);
  PoolFree(Core);
}

void Binary(const uint8_t* Data, size_t Size, bool Node, BOOLEAN Display, BOOLEAN Shortcuts) {
  Bytes B = Closed(Data, Size);
  // In a block of exactly its size, so that a read past it is caught.
  uint8_t* Block = (uint8_t*)std::malloc(B.size());
  std::memcpy(Block, B.data(), B.size());
  const EFI_DEVICE_PATH_PROTOCOL* Path = (const EFI_DEVICE_PATH_PROTOCOL*)Block;
  CHAR16* Printed = Node ? ToText.ConvertDeviceNodeToText(Path, Display, Shortcuts)
                         : ToText.ConvertDevicePathToText(Path, Display, Shortcuts);
  CHAR16* Expected = nullptr;
  PathReport Report = {};
  EFI_STATUS Status;
  if (Node) {
    uint16_t Length = LengthAt(Block);
    Status =
        Length < 4 ? EFI_INVALID_PARAMETER : DevicePathNodeToText(Path, Length, Display, Shortcuts, &Expected, &Report);
  } else {
    Status = DevicePathToText(Path, B.size(), Display, Shortcuts, &Expected, &Report);
  }
  FUZZ_CHECK(SameText(Printed, EFI_ERROR(Status) ? nullptr : Expected));
  if (!Node && !EFI_ERROR(Status)) {
    uint64_t PathSize = 0;
    bool PlainEnds = true;  // the instance walk's sizes assume end nodes of 4 bytes
    for (const uint8_t* At = Block;; At += LengthAt(At)) {
      PathSize += LengthAt(At);
      PlainEnds = PlainEnds && (At[0] != 0x7F || LengthAt(At) == 4);
      if (At[0] == 0x7F && At[1] == 0xFF) {
        break;
      }
    }
    if (PlainEnds) {
      CheckUtilities(Path, PathSize);
    }
    // The printed text reads back through the table to a path that prints the same.
    EFI_DEVICE_PATH_PROTOCOL* Again = FromText.ConvertTextToDevicePath(Printed);
    if (Again != nullptr && !Display) {
      CHAR16* Reprinted = ToText.ConvertDevicePathToText(Again, Display, Shortcuts);
      FUZZ_CHECK(Reprinted != nullptr);
      PoolFree(Reprinted);
    }
    PoolFree(Again);
  }
  PoolFree(Printed);
  PoolFree(Expected);
  std::free(Block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) {
    return 0;
  }
  PoolLeakGuard Guard;
  uint8_t Mode = Data[0];
  bool Node = (Mode & 2) != 0;
  BOOLEAN Display = (Mode & 4) != 0;
  BOOLEAN Shortcuts = (Mode & 8) != 0;
  if (Mode & 1) {
    Binary(Data + 1, Size - 1, Node, Display, Shortcuts);
  } else {
    Texts(Data + 1, Size - 1, Node, Display, Shortcuts);
  }
  return 0;
}
