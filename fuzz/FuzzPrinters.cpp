// Every printer on arbitrary node bytes with an arbitrary Length. The node is
// placed in a block of exactly Length bytes (the header at least), so any read
// past Length is caught.
#include <cstring>

#include "devicepath/Node.h"
#include "devicepath/Pool.h"
#include "devicepath/printers/Printers.h"
#include "devicepath/Scanners.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

// Input: flags byte (bit 0 DisplayOnly, bit 1 AllowShortcuts, bit 7 Length from the
// next two bytes instead of the header), then the node bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) {
    return 0;
  }
  uint8_t Flags = Data[0];
  Data++;
  Size--;
  uint16_t Length = 0;
  if (Flags & 0x80) {
    if (Size < 2) {
      return 0;
    }
    Length = (uint16_t)(Data[0] | Data[1] << 8);
    Data += 2;
    Size -= 2;
  }
  if (Size < 4) {
    return 0;
  }
  if (!(Flags & 0x80)) {
    Length = (uint16_t)(Data[2] | Data[3] << 8);
  }
  size_t Block = Length < 4 ? 4 : Length;
  uint8_t* Node = (uint8_t*)std::malloc(Block);
  std::memset(Node, 0, Block);
  std::memcpy(Node, Data, Size < Block ? Size : Block);
  Node[2] = (uint8_t)Length;
  Node[3] = (uint8_t)(Length >> 8);

  PoolLeakGuard Guard;
  const EFI_DEVICE_PATH_PROTOCOL* Header = (const EFI_DEVICE_PATH_PROTOCOL*)Node;
  const NodePrinterRow* Printer = FindNodePrinter(Header->Type, Header->SubType);
  TextBuffer Buffer = {nullptr, 0, 0};
  if (Printer != nullptr) {
    Printer->Printer(&Buffer, Header, Flags & 1, (Flags >> 1) & 1);
  } else {
    PrintGenericNode(&Buffer, Header);
  }
  if (Buffer.Text != nullptr) {
    FUZZ_CHECK(2 * Buffer.Count + 2 <= Buffer.Capacity);
    FUZZ_CHECK(Buffer.Text[Buffer.Count] == 0);
    FUZZ_CHECK(BoundedTextLength(Buffer.Text, Buffer.Count + 1) <= Buffer.Count);
    PoolFree(Buffer.Text);
  }
  std::free(Node);
  return 0;
}
