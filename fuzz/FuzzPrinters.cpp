// Every printer on node bytes of every Length. After an optional pool-failure prefix:
// a flags byte, optionally a Length, then the node bytes, at most MaxNode of them. The
// node's Length is the number of bytes given (or the one given, when smaller), and it
// sits in a block of exactly that many bytes (the header at least), so any read past
// Length is caught. A refused allocation leaves the text lost or whole; a buffer that
// already holds text keeps it; the path layer prints a node that fits its printer the same.
#include <cstring>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/printers/Printers.h"
#include "fuzz/FuzzSupport.h"
#include "path/DevicePath.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

namespace {

// Nodes longer than this print as the same few forms, only slower.
constexpr size_t MaxNode = 4096;

enum : uint8_t {
  FlagDisplayOnly = 0x01,
  FlagAllowShortcuts = 0x02,
  FlagTextBefore = 0x04,  // the buffer already holds text
  FlagLength = 0x80,      // the Length is the next two bytes, up to the bytes given
};

const CHAR16 Before[] = u"Before/";
constexpr uint64_t BeforeCount = sizeof(Before) / sizeof(CHAR16) - 1;

struct Printed {
  TextBuffer Buffer = {nullptr, 0, 0};
  Printed() = default;
  Printed(const Printed&) = delete;
  Printed& operator=(const Printed&) = delete;
  ~Printed() { PoolFree(Buffer.Text); }
};

void Print(const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t Flags, TextBuffer* Buffer) {
  const NodePrinterRow* Row = FindNodePrinter(Node->Type, Node->SubType);
  if (Row != nullptr) {
    Row->Printer(Buffer, Node, Flags & FlagDisplayOnly, (Flags & FlagAllowShortcuts) != 0);
  } else {
    PrintGenericNode(Buffer, Node);
  }
}

// A buffer that holds text holds Count characters and a NUL, and no NUL before it.
void CheckWellFormed(const TextBuffer& Buffer) {
  if (Buffer.Text == nullptr) {
    FUZZ_CHECK(Buffer.Count == 0 || Buffer.Capacity != 0);
    return;
  }
  FUZZ_CHECK(HostPoolOwns(Buffer.Text));
  FUZZ_CHECK(2 * Buffer.Count + 2 <= Buffer.Capacity);
  FUZZ_CHECK(Buffer.Text[Buffer.Count] == 0);
  FUZZ_CHECK(BoundedTextLength(Buffer.Text, Buffer.Count + 1) == Buffer.Count);
}

bool SameChars(const CHAR16* A, const CHAR16* B, uint64_t Count) {
  return Count == 0 || std::memcmp(A, B, Count * sizeof(CHAR16)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  uint8_t FailAt = TakePoolFailure(&Data, &Size);
  if (Size < 1) {
    return 0;
  }
  uint8_t Flags = Data[0];
  Data++;
  Size--;
  uint32_t Given = 0;
  if (Flags & FlagLength) {
    if (Size < 2) {
      return 0;
    }
    Given = (uint32_t)(Data[0] | Data[1] << 8);
    Data += 2;
    Size -= 2;
  }
  if (Size < 4) {
    return 0;
  }
  size_t Bytes = Size < MaxNode ? Size : MaxNode;
  uint16_t Length = (uint16_t)Bytes;
  if ((Flags & FlagLength) && Given < Bytes) {
    Length = (uint16_t)Given;
  }
  size_t Block = Length < 4 ? 4 : Length;
  uint8_t* Node = (uint8_t*)std::malloc(Block);
  std::memcpy(Node, Data, Block);
  Node[2] = (uint8_t)Length;
  Node[3] = (uint8_t)(Length >> 8);
  const EFI_DEVICE_PATH_PROTOCOL* Header = (const EFI_DEVICE_PATH_PROTOCOL*)Node;

  PoolLeakGuard Guard;
  {
    Printed Clean;
    Print(Header, Flags, &Clean.Buffer);
    CheckWellFormed(Clean.Buffer);
    FUZZ_CHECK(Clean.Buffer.Text != nullptr || Clean.Buffer.Count == 0);

    // With a refusal armed, and after text when the flags ask for it.
    Printed Armed;
    if (Flags & FlagTextBefore) {
      AppendFormatted(&Armed.Buffer, u"%s", Before);
      FUZZ_CHECK(Armed.Buffer.Text != nullptr && Armed.Buffer.Count == BeforeCount);
    }
    uint64_t Start = Armed.Buffer.Count;
    PoolFailure Failure(FailAt);
    Print(Header, Flags, &Armed.Buffer);
    bool Hit = Failure.Disarm();
    CheckWellFormed(Armed.Buffer);
    if (Armed.Buffer.Text == nullptr) {
      FUZZ_CHECK(Hit || (Start == 0 && Clean.Buffer.Text == nullptr));
    } else {
      FUZZ_CHECK(Armed.Buffer.Count == Start + Clean.Buffer.Count);
      FUZZ_CHECK(SameChars(Armed.Buffer.Text, Before, Start));
      FUZZ_CHECK(SameChars(Armed.Buffer.Text + Start, Clean.Buffer.Text, Clean.Buffer.Count));
    }

    // The path layer, in its own pre-sized buffer, prints a node that fits its printer alike.
    uint8_t DisplayOnly = Flags & FlagDisplayOnly, AllowShortcuts = (Flags & FlagAllowShortcuts) != 0;
    if (Length >= 4 && Clean.Buffer.Count != 0 && NodeFitsItsPrinter(Header, AllowShortcuts)) {
      CHAR16* Text = nullptr;
      FUZZ_CHECK(DevicePathNodeToText(Header, Length, DisplayOnly, AllowShortcuts, &Text, nullptr) == EFI_SUCCESS);
      FUZZ_CHECK(BoundedTextLength(Text, Clean.Buffer.Count + 1) == Clean.Buffer.Count);
      FUZZ_CHECK(SameChars(Text, Clean.Buffer.Text, Clean.Buffer.Count));
      PoolFree(Text);
    }
  }
  std::free(Node);
  return 0;
}
