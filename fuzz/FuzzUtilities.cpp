// The device-path protocols' utility and to-text members on two fuzzed paths, A and
// B, against a model written here over the same bytes.
//
// Input: a selector byte (bit 0: A is null, bit 1: B is null, bit 2: walk the
// instances without a size, bit 3: display-only text, bits 4-7: the allocation that
// fails, 0 for none), A's length as two little-endian bytes (also the Length given
// to CreateDeviceNode), then A's bytes and B's. Each path sits at the
// end of a block of exactly its size; where the walk would run past it, a node is
// cut to the bytes left or a header of Length 0 closes it, so that a walk that has no
// size of its own never has a reason to read past the block.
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

uint16_t LengthAt(const Bytes& B, size_t At) { return (uint16_t)(B[At + 2] | B[At + 3] << 8); }

bool IsEnd(const Bytes& B, size_t At, uint8_t SubType) { return B[At] == 0x7F && B[At + 1] == SubType; }

// Closes the walk inside the bytes, as the header says.
Bytes Closed(const uint8_t* Data, size_t Size) {
  Bytes B(Data, Data + Size);
  for (size_t At = 0;;) {
    if (B.size() - At < 4) {
      B.resize(At + 4, 0);
      B[At + 2] = 0;
      B[At + 3] = 0;
      return B;
    }
    uint16_t Length = LengthAt(B, At);
    if (Length < 4 || IsEnd(B, At, 0xFF)) {
      if (Length > B.size() - At) {
        B[At + 2] = (uint8_t)(B.size() - At);
        B[At + 3] = (uint8_t)((B.size() - At) >> 8);
      }
      return B;
    }
    if (Length > B.size() - At) {
      Length = (uint16_t)(B.size() - At);
      B[At + 2] = (uint8_t)Length;
      B[At + 3] = (uint8_t)(Length >> 8);
    }
    At += Length;
  }
}

// What the model finds: the path's size (0: malformed), the bytes before its end
// node, and its instances, each without its end node.
struct Model {
  uint64_t Size = 0;
  uint64_t EndOffset = 0;
  std::vector<Bytes> Instances;
  bool Malformed = true;
};

Model Walk(const Bytes& B) {
  Model M;
  Bytes Instance;
  for (size_t At = 0; At + 4 <= B.size();) {
    uint16_t Length = LengthAt(B, At);
    if (Length < 4 || Length > B.size() - At) {
      break;
    }
    if (IsEnd(B, At, 0xFF)) {
      M.Size = At + Length;
      M.EndOffset = At;
      M.Instances.push_back(Instance);
      M.Malformed = false;
      return M;
    }
    if (IsEnd(B, At, 0x01)) {
      M.Instances.push_back(Instance);
      Instance.clear();
    } else {
      Instance.insert(Instance.end(), B.begin() + (long)At, B.begin() + (long)At + Length);
    }
    At += Length;
  }
  // A malformed path still gives the instances before its fault.
  return M;
}

const Bytes EndEntire = {0x7F, 0xFF, 0x04, 0x00};
const Bytes EndInstance = {0x7F, 0x01, 0x04, 0x00};

Bytes Cat(std::initializer_list<Bytes> Parts) {
  Bytes Out;
  for (const Bytes& Part : Parts) {
    Out.insert(Out.end(), Part.begin(), Part.end());
  }
  return Out;
}

Bytes Head(const Bytes& B, const Model& M) { return Bytes(B.begin(), B.begin() + (long)M.EndOffset); }
Bytes Whole(const Bytes& B, const Model& M) { return Bytes(B.begin(), B.begin() + (long)M.Size); }

// A path in a block of exactly its size, or null.
struct Block {
  uint8_t* Data = nullptr;
  size_t Size = 0;
  Block(const Bytes* B) {
    if (B != nullptr) {
      Size = B->size();
      Data = (uint8_t*)std::malloc(Size);
      std::memcpy(Data, B->data(), Size);
    }
  }
  ~Block() { std::free(Data); }
  EFI_DEVICE_PATH_PROTOCOL* Path() const { return (EFI_DEVICE_PATH_PROTOCOL*)Data; }
};

const EFI_DEVICE_PATH_UTILITIES_PROTOCOL& Utilities = DevicePathUtilitiesProtocol;
const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL& ToText = DevicePathToTextProtocol;

// Whether the armed allocation failure happened during the call just made.
bool FailedNow(bool Before) { return !Before && HostPoolFailureHit(); }

// The result is the expected path (null when Expected is), or null because the
// failure happened inside this call. The result is released.
void ExpectPath(EFI_DEVICE_PATH_PROTOCOL* Result, const Bytes* Expected, bool Before) {
  if (FailedNow(Before)) {
    FUZZ_CHECK(Result == nullptr);
    return;
  }
  if (Expected == nullptr) {
    FUZZ_CHECK(Result == nullptr);
    return;
  }
  FUZZ_CHECK(Result != nullptr);
  FUZZ_CHECK(HostPoolBlockSize(Result) == Expected->size());
  FUZZ_CHECK(std::memcmp(Result, Expected->data(), Expected->size()) == 0);
  PoolFree(Result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 3) {
    return 0;
  }
  uint8_t Selector = Data[0];
  size_t Rest = Size - 3;
  size_t SizeA = (size_t)(Data[1] | Data[2] << 8);
  if (SizeA > Rest) {
    SizeA = Rest;
  }
  Bytes A = Closed(Data + 3, SizeA);
  Bytes B = Closed(Data + 3 + SizeA, Rest - SizeA);
  bool NullA = (Selector & 1) != 0;
  bool NullB = (Selector & 2) != 0;
  Model MA = Walk(A);
  Model MB = Walk(B);
  Block BlockA(NullA ? nullptr : &A);
  Block BlockB(NullB ? nullptr : &B);
  EFI_DEVICE_PATH_PROTOCOL* PathA = BlockA.Path();
  EFI_DEVICE_PATH_PROTOCOL* PathB = BlockB.Path();
  bool BadA = !NullA && MA.Malformed;
  bool BadB = !NullB && MB.Malformed;

  PoolLeakGuard Guard;
  HostPoolFailAt(Selector >> 4);
  bool Before;

  FUZZ_CHECK(Utilities.GetDevicePathSize(PathA) == (NullA ? 0 : MA.Size));
  FUZZ_CHECK(Utilities.IsDevicePathMultiInstance(PathA) == (!NullA && !MA.Malformed && MA.Instances.size() > 1));

  Before = HostPoolFailureHit();
  Bytes CopyA = NullA || MA.Malformed ? Bytes() : Whole(A, MA);
  ExpectPath(Utilities.DuplicateDevicePath(PathA), NullA || MA.Malformed ? nullptr : &CopyA, Before);

  // AppendDevicePath: A without its end node, then B; a null side gives the other.
  Bytes Joined = NullA && NullB ? EndEntire
                 : NullB        ? (BadA ? Bytes() : Whole(A, MA))
                 : NullA        ? (BadB ? Bytes() : Whole(B, MB))
                 : BadA || BadB ? Bytes()
                                : Cat({Head(A, MA), Whole(B, MB)});
  bool JoinedNull = (NullB && BadA) || (NullA && BadB) || (!NullA && !NullB && (BadA || BadB));
  Before = HostPoolFailureHit();
  ExpectPath(Utilities.AppendDevicePath(PathA, PathB), JoinedNull ? nullptr : &Joined, Before);

  // AppendDeviceNode: B's first node (cut to B's bytes) before A's end node.
  const uint8_t* Node = nullptr;
  Bytes NodeBytes;
  if (!NullB && B.size() >= 4 && LengthAt(B, 0) <= B.size()) {
    Node = BlockB.Data;
    uint16_t Length = LengthAt(B, 0);
    NodeBytes.assign(B.begin(), B.begin() + Length);
  }
  bool NodeBad = Node != nullptr && NodeBytes.size() < 4;
  Bytes WithNode;
  if (Node == nullptr) {
    WithNode = NullA ? EndEntire : BadA ? Bytes() : Whole(A, MA);
  } else {
    WithNode = Cat({NullA || BadA ? Bytes() : Head(A, MA), NodeBytes, EndEntire});
  }
  bool WithNodeNull = BadA || NodeBad;
  Before = HostPoolFailureHit();
  ExpectPath(Utilities.AppendDeviceNode(PathA, (const EFI_DEVICE_PATH_PROTOCOL*)Node),
             WithNodeNull ? nullptr : &WithNode, Before);

  // AppendDevicePathInstance: A's end node becomes an end-of-instance node, then B.
  Bytes Instances = NullA ? (BadB || NullB ? Bytes() : Whole(B, MB))
                          : (BadA || BadB || NullB ? Bytes() : Cat({Head(A, MA), EndInstance, Whole(B, MB)}));
  bool InstancesNull = NullB || BadB || BadA;
  Before = HostPoolFailureHit();
  ExpectPath(Utilities.AppendDevicePathInstance(PathA, PathB), InstancesNull ? nullptr : &Instances, Before);

  // GetNextDevicePathInstance walks A's instances; a malformed one ends the walk.
  bool WithSize = (Selector & 4) == 0;
  EFI_DEVICE_PATH_PROTOCOL* Cursor = PathA;
  size_t Index = 0;
  while (Cursor != nullptr) {
    EFI_DEVICE_PATH_PROTOCOL* Was = Cursor;
    UINTN InstanceSize = 99;
    Before = HostPoolFailureHit();
    EFI_DEVICE_PATH_PROTOCOL* Instance =
        Utilities.GetNextDevicePathInstance(&Cursor, WithSize ? &InstanceSize : nullptr);
    if (FailedNow(Before)) {
      FUZZ_CHECK(Instance == nullptr && Cursor == Was);
      FUZZ_CHECK(!WithSize || InstanceSize == 0);
      continue;  // the failure is spent: the same instance comes next
    }
    if (Index >= MA.Instances.size()) {
      // Past the last whole instance of a malformed path.
      FUZZ_CHECK(MA.Malformed && Instance == nullptr && Cursor == nullptr);
      FUZZ_CHECK(!WithSize || InstanceSize == 0);
      break;
    }
    Bytes Expected = Cat({MA.Instances[Index], EndEntire});
    FUZZ_CHECK(!WithSize || InstanceSize == Expected.size());
    ExpectPath(Instance, &Expected, true);
    Index++;
    FUZZ_CHECK((Cursor == nullptr) == (Index == MA.Instances.size() && !MA.Malformed));
  }
  FUZZ_CHECK(NullA || Index == MA.Instances.size());

  // CreateDeviceNode: a zeroed node, or null below Length 4.
  uint16_t NewLength = (uint16_t)(Data[1] | Data[2] << 8);
  uint8_t Type = B.empty() ? 0 : B[0];
  Before = HostPoolFailureHit();
  EFI_DEVICE_PATH_PROTOCOL* Created = Utilities.CreateDeviceNode(Type, 0x05, NewLength);
  if (FailedNow(Before) || NewLength < 4) {
    FUZZ_CHECK(Created == nullptr);
  } else {
    Bytes Expected(NewLength, 0);
    Expected[0] = Type;
    Expected[1] = 0x05;
    Expected[2] = (uint8_t)NewLength;
    Expected[3] = (uint8_t)(NewLength >> 8);
    ExpectPath(Created, &Expected, true);
  }

  // The to-text member: the path layer's text for what the walk accepts, else null.
  // A printer that cannot have its scratch copy prints the same text without it, so
  // a failure on the way gives null or the same text.
  Before = HostPoolFailureHit();
  CHAR16* Text = ToText.ConvertDevicePathToText(PathA, Selector & 8, 1);
  if (NullA || MA.Malformed) {
    FUZZ_CHECK(Text == nullptr);
  } else if (Text == nullptr) {
    FUZZ_CHECK(FailedNow(Before));
  } else {
    HostPoolFailAt(0);
    CHAR16* Layer = nullptr;
    FUZZ_CHECK(DevicePathToText(PathA, MA.Size, Selector & 8, 1, &Layer, nullptr) == EFI_SUCCESS);
    size_t I = 0;
    while (Text[I] != 0 && Text[I] == Layer[I]) {
      I++;
    }
    FUZZ_CHECK(Text[I] == Layer[I]);
    PoolFree(Layer);
  }
  PoolFree(Text);
  HostPoolFailAt(0);
  return 0;
}
