// DevicePathProtocols.efi inside the firmware: loaded and started from its bytes, its
// handle found by the from-text protocol that U-Boot lacks, then its three protocols
// run on paths built here and on U-Boot's own device paths. Only our protocols are
// called; U-Boot's paths are read as data. Every block received goes back through
// U-Boot's FreePool.
#include "devicepath/core/Bytes.h"
#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"
#include "path/PathUtilities.h"
#include "tests/firmware/Checks.h"
#include "tests/firmware/Console.h"
#include "tests/support/LossyForms.h"
#include "uefi/DevicePathProtocols.h"

namespace {

// RunProtocolChecks sets this and CheckImage before it calls a helper, since the helpers below
// take both from here and not as parameters.
EFI_BOOT_SERVICES* BootServices;
EFI_HANDLE CheckImage;
// These three stay null until FindOurHandle has read them from the loaded image's handle. The
// checks that call through them therefore run only after it has returned true.
const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL* ToText;
const EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL* FromText;
const EFI_DEVICE_PATH_UTILITIES_PROTOCOL* Utilities;

// Both counters run across all scenarios. RunProtocolChecks turns them into its last verdict, so a
// block that skips Release is missing from that total.
uint32_t BlocksReceived;
uint32_t FreeFailures;

// Every block the protocols hand out comes back here.
void Release(const void* Block) {
  // A null is neither counted nor freed, so callers can pass a failed result without testing it.
  // The check's own pool block and the firmware's handle buffers go straight to FreePool instead,
  // which keeps BlocksReceived a count of what the protocols handed out.
  if (Block != nullptr) {
    BlocksReceived++;
    FreeFailures += EFI_ERROR(BootServices->FreePool((void*)Block)) ? 1 : 0;
  }
}

typedef const EFI_DEVICE_PATH_PROTOCOL* ConstPath;

// The Length field sits at offset 2 of a node and includes the 4 header bytes, so adding it to a
// node's offset gives the next node.
uint16_t LengthAt(const uint8_t* Bytes) { return ReadU16(Bytes + 2); }

// The path's size by a walk of the check's own within MaxDevicePathSize; 0 when
// malformed. Multi (when given) says whether an end-of-instance node came first.
uint64_t OwnSize(const void* Path, bool* Multi = nullptr) {
  const uint8_t* Bytes = (const uint8_t*)Path;
  bool Instances = false;
  // The test on Offset + 4 keeps the header read within the limit. A null path skips the loop and
  // gives 0.
  for (uint64_t Offset = 0; Bytes != nullptr && Offset + 4 <= MaxDevicePathSize;) {
    uint16_t Length = LengthAt(Bytes + Offset);
    // A Length below 4 cannot cover its own header, and 0 would keep the walk on the same node for
    // good. The second test stops a node that starts within the limit but ends beyond it.
    if (Length < 4 || Offset + Length > MaxDevicePathSize) {
      break;
    }
    // Only the end of the entire path stops the walk. For TwoInstances the nodes start at 0, 6, 10
    // and 16, so the result is 16 + 4 = 20 and Multi is true because of the node at 6.
    if (Bytes[Offset] == 0x7F && Bytes[Offset + 1] == 0xFF) {
      // Multi is written only here, so for a malformed path the caller's variable keeps the value
      // it had.
      if (Multi != nullptr) {
        *Multi = Instances;
      }
      return Offset + Length;
    }
    // An end-of-instance node (7F 01) is noted and stepped over like any other node, so the size
    // covers all instances.
    Instances |= Bytes[Offset] == 0x7F && Bytes[Offset + 1] == 0x01;
    Offset += Length;
  }
  return 0;
}

// Both blocks must hold Count bytes. Callers compare the measured sizes first, and && then keeps
// this from reading past a shorter result.
bool SameBytes(const void* A, const void* B, uint64_t Count) {
  const uint8_t* X = (const uint8_t*)A;
  const uint8_t* Y = (const uint8_t*)B;
  for (uint64_t I = 0; I < Count; I++) {
    if (X[I] != Y[I]) {
      return false;
    }
  }
  return true;
}

// Two nulls count as the same text. A caller that needs a text to exist has to test for null as
// well, as CheckFirmwarePath does.
bool SameText(const CHAR16* A, const CHAR16* B) {
  if (A == nullptr || B == nullptr) {
    return A == B;
  }
  uint64_t I = 0;
  for (; A[I] != 0; I++) {
    if (A[I] != B[I]) {
      return false;
    }
  }
  // The loop ends at A's terminator, so B must end there too: "ab" against "abc" leaves the loop
  // at index 2, where B still holds 'c'. If B is the shorter one, its terminator already differs
  // inside the loop and nothing beyond it is read.
  return B[I] == 0;
}

// Only digits and capital letters have a value. Anything else, a lowercase letter included, counts
// as 0, so the expected texts must be written in capitals.
uint32_t HexValue(char C) {
  return C >= '0' && C <= '9' ? (uint32_t)(C - '0') : C >= 'A' && C <= 'F' ? (uint32_t)(C - 'A' + 10) : 0;
}

// A hex text into Bytes (room for 96); the byte count.
constexpr uint64_t HexRoom = 96;
// Two digits make a byte, the high half first, and spaces may stand anywhere. For "02 1F" the
// digit 1 stores 0x10, F then ors in 0x0F for 0x1F, and four digits return 2. A single digit left
// at the end is not counted, and reading stops once 96 bytes are full.
uint64_t FromHex(const char* Hex, uint8_t* Bytes) {
  uint64_t Digits = 0;
  for (uint64_t I = 0; Hex[I] != 0 && Digits / 2 < HexRoom; I++) {
    if (Hex[I] == ' ') {
      continue;
    }
    uint32_t Value = HexValue(Hex[I]);
    // The high digit overwrites the whole byte, which clears whatever the caller's uninitialised
    // buffer held. The low digit can then be or-ed in.
    Bytes[Digits / 2] = (uint8_t)(Digits % 2 == 0 ? Value << 4 : (Bytes[Digits / 2] | Value));
    Digits++;
  }
  return Digits / 2;
}

// One verdict: Result is the path of Expected's bytes (null: no path at all). The
// result is released.
bool ExpectPath(EFI_DEVICE_PATH_PROTOCOL* Result, const char* Expected, Line& What) {
  uint8_t Want[HexRoom];
  uint64_t Size = Expected != nullptr ? FromHex(Expected, Want) : 0;
  uint64_t Got = OwnSize(Result);
  // With Expected null, Want is never filled and never read. Otherwise the result is measured by
  // OwnSize first, so a malformed one gives 0, differs from Size and is not compared byte by byte.
  bool Ok = Expected == nullptr ? Result == nullptr : Result != nullptr && Got == Size && SameBytes(Result, Want, Size);
  if (!Ok) {
    What.Put(": got ");
    if (Result == nullptr) {
      What.Put("null");
    } else {
      // A malformed result has no known size, so only its 4 header bytes are printed. A longer one
      // is cut at 48 bytes to keep the line readable.
      What.PutBytes((const uint8_t*)Result, Got == 0 ? 4 : Got < 48 ? Got : 48);
    }
  }
  // The block is freed only after its bytes have gone into the line above.
  Release(Result);
  return Report(Ok, What);
}

bool ExpectPath(EFI_DEVICE_PATH_PROTOCOL* Result, const char* Expected, const char* What) {
  Line Text{};
  Text.Put(What);
  return ExpectPath(Result, Expected, Text);
}

// ---- Paths built here -----------------------------------------------------------

#define END_BYTES 0x7F, 0xFF, 0x04, 0x00
// Each node is written twice, as hex text for expected results and as a byte list for inputs, and
// both must change together. The literals join into one text: PCI_HEX USB_HEX END_HEX is 6 + 6 + 4
// = 16 bytes.
#define PCI_HEX "01 01 06 00 02 1F "
#define USB_HEX "03 05 06 00 01 00 "
#define END_HEX "7F FF 04 00"
#define INSTANCE_HEX "7F 01 04 00 "

// The function number comes before the device number in the bytes, while the text has them the
// other way round: 02 1F is Pci(0x1F,0x2) in the cases below.
#define PCI_BYTES 0x01, 0x01, 0x06, 0x00, 0x02, 0x1F
#define USB_BYTES 0x03, 0x05, 0x06, 0x00, 0x01, 0x00
#define INSTANCE_BYTES 0x7F, 0x01, 0x04, 0x00

const uint8_t PciPath[] = {PCI_BYTES, END_BYTES};
const uint8_t UsbPath[] = {USB_BYTES, END_BYTES};
// A bare node with no end node after it, as AppendDeviceNode takes it. It is measured by its
// Length of 6 and must not be walked as a path.
const uint8_t UsbNode[] = {USB_BYTES};
// 20 bytes in all. The second instance starts at 6 + 4 = 10, the offset at which CheckBuiltPaths
// expects the cursor after the first instance.
const uint8_t TwoInstances[] = {PCI_BYTES, INSTANCE_BYTES, USB_BYTES, END_BYTES};
// First nodes of Length 0 to 3, each followed by an end node that a walk stepping
// over the short node would take for the path's end.
const uint8_t ShortNodes[4][8] = {
    {0x01, 0x01, 0x00, 0x00, END_BYTES},
    {0x01, 0x01, 0x01, 0x00, END_BYTES},
    {0x01, 0x01, 0x02, 0x00, END_BYTES},
    {0x01, 0x01, 0x03, 0x00, END_BYTES},
};

ConstPath P(const uint8_t* Bytes) { return (ConstPath)Bytes; }

// One call and the result it must give. The calls are lambdas without captures that read Utilities
// and FromText when run, so the table can be constant although those pointers are set much later.
struct UtilityCase {
  const char* What;
  EFI_DEVICE_PATH_PROTOCOL* (*Call)();
  const char* Expected;  // null: no path
  // A single node has no end node, so OwnSize would walk past its block. This flag sends the
  // result to ExpectNode instead.
  bool Node;             // the result is one node, measured by its Length
};

// The results belong to the check: ExpectPath or ExpectNode frees each one. A new case needs no
// cleanup of its own, but its expected text must fit HexRoom.
const UtilityCase UtilityCases[] = {
    {"DuplicateDevicePath copies", [] { return Utilities->DuplicateDevicePath(P(TwoInstances)); },
     PCI_HEX INSTANCE_HEX USB_HEX END_HEX, false},
    {"DuplicateDevicePath(null) is null", [] { return Utilities->DuplicateDevicePath(nullptr); }, nullptr, false},
    {"AppendDevicePath joins", [] { return Utilities->AppendDevicePath(P(PciPath), P(UsbPath)); },
     PCI_HEX USB_HEX END_HEX, false},
    {"AppendDevicePath(path, null) copies", [] { return Utilities->AppendDevicePath(P(PciPath), nullptr); },
     PCI_HEX END_HEX, false},
    {"AppendDevicePath(null, path) copies", [] { return Utilities->AppendDevicePath(nullptr, P(UsbPath)); },
     USB_HEX END_HEX, false},
    {"AppendDevicePath(null, null) is the end node", [] { return Utilities->AppendDevicePath(nullptr, nullptr); },
     END_HEX, false},
    {"AppendDeviceNode inserts before the end node", [] { return Utilities->AppendDeviceNode(P(PciPath), P(UsbNode)); },
     PCI_HEX USB_HEX END_HEX, false},
    {"AppendDeviceNode(path, null) copies", [] { return Utilities->AppendDeviceNode(P(PciPath), nullptr); },
     PCI_HEX END_HEX, false},
    {"AppendDeviceNode(null, node) ends the node", [] { return Utilities->AppendDeviceNode(nullptr, P(UsbNode)); },
     USB_HEX END_HEX, false},
    {"AppendDeviceNode(null, null) is the end node", [] { return Utilities->AppendDeviceNode(nullptr, nullptr); },
     END_HEX, false},
    {"AppendDeviceNode of a node of Length 3 is null",
     [] { return Utilities->AppendDeviceNode(P(PciPath), P(ShortNodes[3])); }, nullptr, false},
    {"AppendDevicePathInstance joins two instances",
     [] { return Utilities->AppendDevicePathInstance(P(PciPath), P(UsbPath)); }, PCI_HEX INSTANCE_HEX USB_HEX END_HEX,
     false},
    {"AppendDevicePathInstance(null, instance) copies",
     [] { return Utilities->AppendDevicePathInstance(nullptr, P(UsbPath)); }, USB_HEX END_HEX, false},
    {"AppendDevicePathInstance(path, null) is null",
     [] { return Utilities->AppendDevicePathInstance(P(PciPath), nullptr); }, nullptr, false},
    {"CreateDeviceNode(1, 1, 6) is zeroed after the header", [] { return Utilities->CreateDeviceNode(1, 1, 6); },
     "01 01 06 00 00 00", true},
    {"CreateDeviceNode of Length 3 is null", [] { return Utilities->CreateDeviceNode(1, 1, 3); }, nullptr, false},
    {"ConvertTextToDeviceNode(null) is null", [] { return FromText->ConvertTextToDeviceNode(nullptr); }, nullptr,
     false},
    {"ConvertTextToDevicePath(null) is null", [] { return FromText->ConvertTextToDevicePath(nullptr); }, nullptr,
     false},
    {"ConvertTextToDevicePath of an unknown keyword is null",
     [] { return FromText->ConvertTextToDevicePath(u"Pci(0x0,0x0)/Bogus(1)"); }, nullptr, false},
    {"ConvertTextToDevicePath of two instances",
     [] { return FromText->ConvertTextToDevicePath(u"Pci(0x1F,0x2),USB(0x1,0x0)"); },
     PCI_HEX INSTANCE_HEX USB_HEX END_HEX, false},
    {"ConvertTextToDeviceNode takes one node without an end node",
     [] { return FromText->ConvertTextToDeviceNode(u"USB(0x1,0x0)"); }, USB_HEX, true},
    {"ConvertTextToDeviceNode of two nodes is null",
     [] { return FromText->ConvertTextToDeviceNode(u"Pci(0x1F,0x2)/USB(0x1,0x0)"); }, nullptr, true},
};

// One verdict: Result is the node of Expected's bytes, measured by its Length (null:
// no node). The result is released.
bool ExpectNode(EFI_DEVICE_PATH_PROTOCOL* Result, const char* Expected, const char* What) {
  uint8_t Want[HexRoom];
  uint64_t Size = Expected != nullptr ? FromHex(Expected, Want) : 0;
  // The size comes from the header alone, because no end node follows. A null result counts as 0
  // and is then judged by the null tests in the next line.
  uint16_t Got = Result != nullptr ? LengthAt((const uint8_t*)Result) : 0;
  bool Ok = Expected == nullptr ? Result == nullptr : Result != nullptr && Got == Size && SameBytes(Result, Want, Size);
  Line Text{};
  Text.Put(What);
  if (!Ok) {
    Text.Put(": got ");
    if (Result == nullptr) {
      Text.Put("null");
    } else {
      Text.PutBytes((const uint8_t*)Result, Got < 32 ? Got : 32);
    }
  }
  Release(Result);
  return Report(Ok, Text);
}

void CheckBuiltPaths() {
  SetScenario("protocols: built paths");
  for (const UtilityCase& Case : UtilityCases) {
    // The two functions differ in how they measure the result, by its Length or by a walk to the
    // end node. For a null result it makes no difference.
    if (Case.Node) {
      ExpectNode(Case.Call(), Case.Expected, Case.What);
    } else {
      ExpectPath(Case.Call(), Case.Expected, Case.What);
    }
  }
  CheckValue(Utilities->GetDevicePathSize(P(TwoInstances)), sizeof(TwoInstances), "GetDevicePathSize of two instances");
  CheckValue(Utilities->GetDevicePathSize(nullptr), 0, "GetDevicePathSize(null) is 0");
  CheckValue(Utilities->IsDevicePathMultiInstance(P(TwoInstances)), 1, "IsDevicePathMultiInstance of two instances");
  CheckValue(Utilities->IsDevicePathMultiInstance(P(PciPath)), 0, "IsDevicePathMultiInstance of one instance");
  CheckValue(Utilities->IsDevicePathMultiInstance(nullptr), 0, "IsDevicePathMultiInstance(null) is false");
  Check(ToText->ConvertDeviceNodeToText(nullptr, 0, 1) == nullptr, "ConvertDeviceNodeToText(null) is null");
  Check(ToText->ConvertDevicePathToText(nullptr, 0, 1) == nullptr, "ConvertDevicePathToText(null) is null");

  // The instance members' null rules.
  UINTN Size = 99;
  // Size starts at 99 so that a 0 afterwards can only have been written by the member. The &&
  // makes sure that Size is read after the call.
  Check(Utilities->GetNextDevicePathInstance(nullptr, &Size) == nullptr && Size == 0,
        "GetNextDevicePathInstance(null, &Size) is null with Size 0");
  // The other null form: the pointer to the cursor is valid, but the cursor itself is null, which
  // is also how a finished walk looks.
  EFI_DEVICE_PATH_PROTOCOL* Cursor = nullptr;
  Size = 99;
  Check(Utilities->GetNextDevicePathInstance(&Cursor, &Size) == nullptr && Size == 0,
        "GetNextDevicePathInstance of a null *Instance is null with Size 0");
  // The same cursor serves the next two calls, so their order matters: the first must leave it on
  // the second instance for the last one to be taken.
  Cursor = (EFI_DEVICE_PATH_PROTOCOL*)TwoInstances;
  // The expected bytes end in a full end node, although the source has an end-of-instance node
  // there: what comes back is a path of its own in a new block.
  ExpectPath(Utilities->GetNextDevicePathInstance(&Cursor, nullptr), PCI_HEX END_HEX,
             "GetNextDevicePathInstance without Size: the first instance");
  Check(Cursor == (EFI_DEVICE_PATH_PROTOCOL*)(TwoInstances + 10),
        "GetNextDevicePathInstance: the cursor on the second");
  Size = 0;
  ExpectPath(Utilities->GetNextDevicePathInstance(&Cursor, &Size), USB_HEX END_HEX,
             "GetNextDevicePathInstance: the last instance");
  // Size counts the end node of the returned instance: 6 bytes of USB node and 4 of end node make
  // 10. A null cursor tells the caller that no instance is left.
  Check(Cursor == nullptr && Size == 10, "GetNextDevicePathInstance: Size 10, the cursor null after the last");

  // Malformed: a first node of Length 0 to 3 gives null or 0 from every member.
  for (uint32_t Length = 0; Length < 4; Length++) {
    ConstPath Bad = P(ShortNodes[Length]);
    Size = 99;
    // The cursor starts on the bad node and not on null, so finding null afterwards shows that the
    // member has cleared it.
    EFI_DEVICE_PATH_PROTOCOL* BadCursor = (EFI_DEVICE_PATH_PROTOCOL*)ShortNodes[Length];
    // The bad path is tried in each argument position with a well-formed partner, so a null can
    // only be due to the bad node. All calls are made before any result is released.
    EFI_DEVICE_PATH_PROTOCOL* Results[] = {
        Utilities->DuplicateDevicePath(Bad),
        Utilities->AppendDevicePath(Bad, P(PciPath)),
        Utilities->AppendDevicePath(P(PciPath), Bad),
        Utilities->AppendDevicePath(Bad, nullptr),
        Utilities->AppendDeviceNode(Bad, P(UsbNode)),
        Utilities->AppendDeviceNode(P(PciPath), Bad),
        Utilities->AppendDevicePathInstance(Bad, P(PciPath)),
        Utilities->AppendDevicePathInstance(P(PciPath), Bad),
        Utilities->GetNextDevicePathInstance(&BadCursor, &Size),
    };
    CHAR16* Texts[] = {ToText->ConvertDevicePathToText(Bad, 0, 1), ToText->ConvertDeviceNodeToText(Bad, 0, 1)};
    uint32_t Given = 0;
    for (EFI_DEVICE_PATH_PROTOCOL* Result : Results) {
      // The comparison adds 1 for each result that is not null. Release still gets every result,
      // so a wrongly given block is freed as well as counted.
      Given += Result != nullptr;
      Release(Result);
    }
    for (CHAR16* Result : Texts) {
      Given += Result != nullptr;
      Release(Result);
    }
    // Besides the results, the size must be 0, the multi-instance answer false, and the cursor and
    // Size, seeded with the node's address and 99, must both be cleared.
    bool Ok = Given == 0 && Utilities->GetDevicePathSize(Bad) == 0 && !Utilities->IsDevicePathMultiInstance(Bad) &&
              BadCursor == nullptr && Size == 0;
    Line Malformed{};
    Malformed.Put("a first node of Length ").PutDec(Length).Put(": every member gives null, 0 or false");
    if (!Ok) {
      Malformed.Put(": ").PutDec(Given).Put(" results");
    }
    Report(Ok, Malformed);
  }
}

// A pool block of the 1 MiB limit: sixteen nodes of the largest Length and one of
// 16 bytes, without an end node; then the same with the end node ending at the limit.
void CheckTheLimit() {
  SetScenario("protocols: the 1 MiB limit");
  void* Block = nullptr;
  // Without the block there is nothing to build on, so the scenario ends here with this one failed
  // verdict.
  if (!CheckValue(BootServices->AllocatePool(EfiBootServicesData, MaxDevicePathSize, &Block), EFI_SUCCESS,
                  "a 1 MiB block from the pool")) {
    return;
  }
  uint8_t* Bytes = (uint8_t*)Block;
  // The filler keeps the payloads free of 7F FF, so nothing inside a node can pass for an end
  // node.
  for (uint64_t I = 0; I < MaxDevicePathSize; I++) {
    Bytes[I] = 0x5A;
  }
  uint64_t Offset = 0;
  // Offset moves on in the loop header and so ends behind the sixteenth node, at 16 * 65535 =
  // 1048560. The node of 16 bytes placed there ends at 1048576, exactly 1 MiB, and leaves no room
  // for an end node.
  for (uint32_t I = 0; I < 16; I++, Offset += 0xFFFF) {
    Bytes[Offset] = 0x01;
    Bytes[Offset + 1] = 0x04;
    WriteU16(Bytes + Offset + 2, 0xFFFF);
  }
  Bytes[Offset] = 0x04;
  Bytes[Offset + 1] = 0x04;
  WriteU16(Bytes + Offset + 2, 16);
  ConstPath Path = P(Bytes);
  EFI_DEVICE_PATH_PROTOCOL* Cursor = (EFI_DEVICE_PATH_PROTOCOL*)Bytes;
  // The oversized path is tried as first and as second argument. A walk that did not stop at the
  // limit would leave the block here, since nothing in it ends the path.
  EFI_DEVICE_PATH_PROTOCOL* Results[] = {
      Utilities->DuplicateDevicePath(Path),
      Utilities->AppendDevicePath(Path, P(PciPath)),
      Utilities->AppendDeviceNode(Path, P(UsbNode)),
      Utilities->AppendDevicePathInstance(P(PciPath), Path),
      Utilities->GetNextDevicePathInstance(&Cursor, nullptr),
  };
  CHAR16* Text = ToText->ConvertDevicePathToText(Path, 0, 1);
  // The text counts together with the five paths below, so one verdict covers all six results.
  uint32_t Given = Text != nullptr;
  Release(Text);
  for (EFI_DEVICE_PATH_PROTOCOL* Result : Results) {
    Given += Result != nullptr;
    Release(Result);
  }
  CheckValue(Utilities->GetDevicePathSize(Path), 0, "no end node within 1 MiB: GetDevicePathSize is 0");
  CheckValue(Given, 0, "no end node within 1 MiB: every path member gives null");
  Check(!Utilities->IsDevicePathMultiInstance(Path) && Cursor == nullptr,
        "no end node within 1 MiB: not multi-instance, the instance cursor null");

  // The last node shortened by 4 bytes makes room for an end node ending at the limit.
  WriteU16(Bytes + Offset + 2, 12);
  // The shortened node ends at 1048560 + 12 = 1048572, and the 4 bytes of the end node fill the
  // rest up to 1048576. The limit itself is therefore still allowed.
  Bytes[Offset + 12] = 0x7F;
  Bytes[Offset + 13] = 0xFF;
  WriteU16(Bytes + Offset + 14, 4);
  CheckValue(Utilities->GetDevicePathSize(Path), MaxDevicePathSize, "an end node ending at the limit: 1 MiB");
  // The copy is compared over the full 1 MiB, so a copy cut short at one of the large nodes would
  // show.
  EFI_DEVICE_PATH_PROTOCOL* Copy = Utilities->DuplicateDevicePath(Path);
  Check(Copy != nullptr && SameBytes(Copy, Bytes, MaxDevicePathSize), "an end node ending at the limit: duplicated");
  Release(Copy);
  // The 6 bytes of UsbNode would make 1048582, past the limit, although the path and the node are
  // each well formed.
  EFI_DEVICE_PATH_PROTOCOL* Longer = Utilities->AppendDeviceNode(Path, P(UsbNode));
  Check(Longer == nullptr, "a node more would pass the limit: null");
  Release(Longer);
  (void)BootServices->FreePool(Block);  // the check's own block
}

// ---- U-Boot's paths -------------------------------------------------------------

enum RoundTrip { RoundTripExact, RoundTripLossy, RoundTripBroken };

// The bytes of a path, or of one node when Node is set: by a walk, or by its Length.
uint64_t ResultSize(const void* Result, bool Node) {
  return Result == nullptr ? 0 : Node ? LengthAt((const uint8_t*)Result) : OwnSize(Result);
}

// Whether a node of the path, up to its end node, takes a form of the lossy-forms
// table, printed as the checks print it.
bool HoldsLossyForm(const void* Path, uint64_t Size) {
  const uint8_t* Bytes = (const uint8_t*)Path;
  // The steps rely on a Size that OwnSize or the node's own Length has given: the Lengths are then
  // at least 4 and the walk ends exactly at Size. For a single node the loop runs once.
  for (uint64_t Offset = 0; Offset < Size; Offset += LengthAt(Bytes + Offset)) {
    if (IsLossyNode(Bytes + Offset, LengthAt(Bytes + Offset), 0)) {
      return true;
    }
  }
  return false;
}

// Text, the text of Size bytes at Original, read back through our from-text members
// (the node member when Node): exactly the bytes; or, for bytes that hold a form of
// the lossy-forms table, other bytes whose own text reads back as themselves, stable
// from the first reading on; or neither. Detail gets the other bytes.
RoundTrip ReadBack(const void* Original, uint64_t Size, const CHAR16* Text, bool Node, Line& Detail) {
  if (Text == nullptr) {
    Detail.Put(": no text");
    return RoundTripBroken;
  }
  // The node member must be used for a node's text, since the path member's result would carry an
  // end node that Original does not have.
  EFI_DEVICE_PATH_PROTOCOL* Back =
      Node ? FromText->ConvertTextToDeviceNode(Text) : FromText->ConvertTextToDevicePath(Text);
  uint64_t BackSize = ResultSize(Back, Node);
  // Sizes are compared before bytes, so a shorter result is not read past its end.
  if (Back != nullptr && BackSize == Size && SameBytes(Back, Original, Size)) {
    Release(Back);
    return RoundTripExact;
  }
  Detail.Put(": reads back as ");
  // There is no block to release in this case, and no second reading to try.
  if (Back == nullptr) {
    Detail.Put("nothing");
    return RoundTripBroken;
  }
  Detail.PutBytes((const uint8_t*)Back, BackSize < 48 ? BackSize : 48);
  // Second round: the bytes that came back are printed and read once more. A null at any step
  // makes the next one null, so Stable ends up false.
  CHAR16* Again = Node ? ToText->ConvertDeviceNodeToText(Back, 0, 1) : ToText->ConvertDevicePathToText(Back, 0, 1);
  EFI_DEVICE_PATH_PROTOCOL* Twice = Again == nullptr ? nullptr
                                    : Node           ? FromText->ConvertTextToDeviceNode(Again)
                                                     : FromText->ConvertTextToDevicePath(Again);
  // The second reading is compared with the first and not with Original, which is already known to
  // differ. What counts is that the loss happens once and does not go on.
  bool Stable = Twice != nullptr && ResultSize(Twice, Node) == BackSize && SameBytes(Twice, Back, BackSize);
  Release(Back);
  Release(Again);
  Release(Twice);
  // The table is asked about the original bytes, because a node that has lost something in the
  // text may no longer show the form it had.
  bool Listed = HoldsLossyForm(Original, Size);
  if (!Listed) {
    Detail.Put(", and the lossy-forms table lists none of its nodes");
  } else if (!Stable) {
    Detail.Put(", which does not read back as itself");
  }
  // Both conditions are needed: a listed form that keeps changing is broken, and so is a stable
  // change in a path with no listed form.
  return Listed && Stable ? RoundTripLossy : RoundTripBroken;
}

// The verdict line of a firmware path: its name, then what was checked.
Line& Named(Line& Text, const char* Name, uint64_t Number) {
  // Number 0 means that the name stands alone, so handles are numbered from 1: ("handle ", 3)
  // gives "handle 3: ". The line is returned so that the caller can go on adding to it.
  Text.Put(Name);
  if (Number != 0) {
    Text.PutDec(Number);
  }
  return Text.Put(": ");
}

// Prints the path, converts it to text and back through our protocols, node by node
// as well, and runs the utilities on it.
void CheckFirmwarePath(ConstPath Path, const char* Name, uint64_t Number) {
  bool Multi = false;
  // This walk comes first because the loops and comparisons below trust Size and the Lengths
  // within it.
  uint64_t Size = OwnSize(Path, &Multi);
  // Going on with a malformed path could send the node loop below past its end, so it gets one
  // failed verdict and nothing more.
  if (Size == 0) {
    Line Text{};
    Report(false, Named(Text, Name, Number).Put("the firmware's path is malformed"));
    return;
  }
  Line SizeText{};
  Named(SizeText, Name, Number).Put("GetDevicePathSize gives the ").PutDec(Size).Put(" bytes up to its end node");
  Report(Utilities->GetDevicePathSize(Path) == Size, SizeText);

  CHAR16* Text = ToText->ConvertDevicePathToText(Path, 0, 1);
  CHAR16* Library = nullptr;
  (void)DevicePathToText(Path, Size, 0, 1, &Library, nullptr);  // Library stays null on failure
  const CHAR16* Shown = Text != nullptr ? Text : u"(no text)";
  Line Show{};
  Named(Show.Put("paths: "), Name, Number).PutEscaped(Shown);
  ConsoleWrite(Show);
  Line Printed{};
  Named(Printed, Name, Number).PutEscaped(Shown).Put(" is DevicePathToText's text");
  // The null test is needed because SameText takes two nulls as equal: without it, a failure on
  // both sides would pass.
  Report(Text != nullptr && SameText(Text, Library), Printed);
  // This text comes from the library linked into the application and not from the protocols, so it
  // bypasses Release and its count.
  PoolFree(Library);

  Line Detail{};
  RoundTrip Whole = ReadBack(Path, Size, Text, false, Detail);
  Line Back{};
  Named(Back, Name, Number)
      .Put(Whole == RoundTripExact ? "its text reads back byte for byte"
                                   : "its text reads back byte for byte, or as a form the lossy-forms table lists");
  // Detail is empty after an exact round trip. Otherwise it holds the bytes that came back, and
  // they are shown for an accepted lossy form too.
  for (uint32_t I = 0; I < Detail.Length; I++) {
    Back.PutChar(Detail.Text[I]);
  }
  // A lossy round trip passes; only a broken one fails the check.
  Report(Whole != RoundTripBroken, Back);
  // Text can be freed only now, since Shown pointed at it and ReadBack has read from it.
  Release(Text);

  // Node by node: the node members against the path layer's node routines.
  uint32_t Nodes = 0;
  uint32_t Lossy = 0;
  uint32_t Wrong = 0;
  const uint8_t* Bytes = (const uint8_t*)Path;
  // Size includes the end node, so the loop visits it and Nodes counts it: a path of one PCI node
  // and its end node reports 2 nodes.
  for (uint64_t Offset = 0; Offset < Size; Offset += LengthAt(Bytes + Offset)) {
    ConstPath Node = P(Bytes + Offset);
    uint16_t Length = LengthAt(Bytes + Offset);
    CHAR16* NodeText = ToText->ConvertDeviceNodeToText(Node, 0, 1);
    CHAR16* Expected = nullptr;
    (void)DevicePathNodeToText(Node, Length, 0, 1, &Expected, nullptr);  // Expected stays null on failure
    // The end node's text is no node text: printing stops there.
    bool End = Bytes[Offset] == 0x7F && Bytes[Offset + 1] == 0xFF;
    // A fresh line for each node that is never printed. The report gives only the number of wrong
    // nodes.
    Line Ignored{};
    // The end node is not read back, but its text is still compared with the library's below.
    RoundTrip One = End ? RoundTripExact : ReadBack(Node, Length, NodeText, true, Ignored);
    bool Ok = NodeText != nullptr && SameText(NodeText, Expected) && One != RoundTripBroken;
    Wrong += Ok ? 0 : 1;
    Lossy += One == RoundTripLossy ? 1 : 0;
    Nodes++;
    PoolFree(Expected);
    Release(NodeText);
  }
  Line NodeLine{};
  Named(NodeLine, Name, Number)
      .Put("its ")
      .PutDec(Nodes)
      .Put(" nodes print as DevicePathNodeToText prints them and read back");
  // Lossy nodes are mentioned without failing the line, whereas a single wrong one fails it.
  if (Lossy != 0) {
    NodeLine.Put(", ").PutDec(Lossy).Put(" as a form the lossy-forms table lists");
  }
  if (Wrong != 0) {
    NodeLine.Put(": ").PutDec(Wrong).Put(" do not");
  }
  Report(Wrong == 0, NodeLine);

  // The utilities on the firmware's path: copies, and its one instance.
  EFI_DEVICE_PATH_PROTOCOL* Copy = Utilities->DuplicateDevicePath(Path);
  EFI_DEVICE_PATH_PROTOCOL* Alone = Utilities->AppendDevicePath(Path, nullptr);
  // The cursor is a separate variable, so Path still points at the start for the comparisons that
  // follow. The cast is needed because the member takes a cursor to non-const.
  EFI_DEVICE_PATH_PROTOCOL* Cursor = (EFI_DEVICE_PATH_PROTOCOL*)Path;
  UINTN InstanceSize = 0;
  EFI_DEVICE_PATH_PROTOCOL* Instance = Utilities->GetNextDevicePathInstance(&Cursor, &InstanceSize);
  bool Copies = Copy != nullptr && OwnSize(Copy) == Size && SameBytes(Copy, Path, Size) && Alone != nullptr &&
                OwnSize(Alone) == Size && SameBytes(Alone, Path, Size);
  // InstanceSize must equal the whole Size, end node included. This is worked out for any path but
  // reported only for one with a single instance.
  bool OneInstance =
      Instance != nullptr && InstanceSize == Size && SameBytes(Instance, Path, Size) && Cursor == nullptr;
  Line Utility{};
  Named(Utility, Name, Number).Put("duplicated and appended to nothing, unchanged");
  Report(Copies, Utility);
  Line Single{};
  Named(Single, Name, Number).Put(Multi ? "several instances: " : "one instance: ");
  Single.Put("IsDevicePathMultiInstance agrees");
  Report(Utilities->IsDevicePathMultiInstance(Path) == (Multi ? 1 : 0), Single);
  // The checks below expect the first instance to be the whole path, which cannot hold when there
  // are several.
  if (!Multi) {
    Line Taken{};
    Named(Taken, Name, Number).Put("GetNextDevicePathInstance gives it whole and ends the walk");
    Report(OneInstance, Taken);

    // Twice, as two instances, then split again.
    EFI_DEVICE_PATH_PROTOCOL* Twice = Utilities->AppendDevicePathInstance(Copy, Path);
    // Split moves on with each call and ends as null, while Twice keeps the address of the block
    // for its release.
    EFI_DEVICE_PATH_PROTOCOL* Split = Twice;
    UINTN FirstSize = 0;
    UINTN SecondSize = 0;
    // If the join failed, Split is null and both calls give null, so Halves is false and the
    // releases below do nothing.
    EFI_DEVICE_PATH_PROTOCOL* FirstHalf = Utilities->GetNextDevicePathInstance(&Split, &FirstSize);
    EFI_DEVICE_PATH_PROTOCOL* SecondHalf = Utilities->GetNextDevicePathInstance(&Split, &SecondSize);
    // The joined size is exactly twice Size because the first end node gives way to an
    // end-of-instance node of the same 4 bytes: two paths of 10 bytes make 20.
    bool Halves = Twice != nullptr && OwnSize(Twice) == 2 * Size && Utilities->IsDevicePathMultiInstance(Twice) &&
                  FirstHalf != nullptr && SecondHalf != nullptr && FirstSize == Size && SecondSize == Size &&
                  SameBytes(FirstHalf, Path, Size) && SameBytes(SecondHalf, Path, Size) && Split == nullptr;
    Line Joined{};
    Named(Joined, Name, Number).Put("joined to itself as a second instance and split again");
    Report(Halves, Joined);
    Release(Twice);
    Release(FirstHalf);
    Release(SecondHalf);
  }
  // Copy has to live until here, since it was also the first argument of the join above.
  Release(Copy);
  Release(Alone);
  Release(Instance);
}

void CheckFirmwarePaths(EFI_HANDLE ProtocolsImage) {
  SetScenario("protocols: U-Boot's paths");
  UINTN Count = 0;
  EFI_HANDLE* Handles = nullptr;
  EFI_STATUS Status =
      BootServices->LocateHandleBuffer(ByProtocol, &EfiDevicePathProtocolGuid, nullptr, &Count, &Handles);
  Line Found{};
  Found.Put("LocateHandleBuffer(ByProtocol, EFI_DEVICE_PATH_PROTOCOL): ").PutDec(Count).Put(" handles");
  // No handles at all counts as a failure, since the loop below would otherwise pass without
  // having checked a path. The loaded images are then skipped too.
  if (!Report(!EFI_ERROR(Status) && Count != 0, Found)) {
    return;
  }
  for (UINTN I = 0; I < Count; I++) {
    void* Interface = nullptr;
    EFI_STATUS Found = BootServices->HandleProtocol(Handles[I], &EfiDevicePathProtocolGuid, &Interface);
    if (EFI_ERROR(Found) || Interface == nullptr) {
      Line Text{};
      // A handle that fails is reported under its number and the loop goes on with the rest.
      Report(false, Named(Text, "handle ", I + 1).Put("HandleProtocol(EFI_DEVICE_PATH_PROTOCOL): ").PutHex(Found, 1));
      continue;
    }
    CheckFirmwarePath((ConstPath)Interface, "handle ", I + 1);
  }
  (void)BootServices->FreePool(Handles);  // the firmware's buffer, not ours

  // These two paths are asked for on the image handles themselves: this application's, and the one
  // that LoadImage returned in LoadProtocols.
  struct {
    const char* Name;
    EFI_HANDLE Image;
  } Images[] = {{"loaded image FirmwareCheck.efi", CheckImage},
                {"loaded image DevicePathProtocols.efi", ProtocolsImage}};
  for (const auto& Image : Images) {
    void* Interface = nullptr;
    Status = BootServices->HandleProtocol(Image.Image, &EfiLoadedImageDevicePathProtocolGuid, &Interface);
    if (EFI_ERROR(Status) || Interface == nullptr) {
      Line Text{};
      Report(false, Named(Text, Image.Name, 0).Put("no loaded-image device path: ").PutHex(Status, 1));
      continue;
    }
    CheckFirmwarePath((ConstPath)Interface, Image.Name, 0);
  }
}

// ---- Loading the image and finding its handle ----------------------------------

uint64_t HandlesWith(const EFI_GUID* Guid) {
  UINTN Count = 0;
  EFI_HANDLE* Handles = nullptr;
  // LocateHandleBuffer reports an error when no handle has the protocol, so an error counts as 0
  // handles and there is no buffer to free.
  if (EFI_ERROR(BootServices->LocateHandleBuffer(ByProtocol, Guid, nullptr, &Count, &Handles))) {
    return 0;
  }
  (void)BootServices->FreePool(Handles);  // the firmware's buffer, not ours
  return Count;
}

// Only byte arrays, so the compiler adds no padding and the end node follows directly at offset
// 24, where the first node's Length leads.
struct MemoryDevicePath {
  uint8_t Node[24];
  uint8_t End[4];
};

bool LoadProtocols(EFI_HANDLE* Image) {
  MemoryDevicePath Path{};
  // A memory-mapped node: the memory type at offset 4, the start address at 8 and the end address
  // at 16. The end is the last byte and not the one after it, hence the - 1: a start of 0x1000 and
  // a size of 0x200 give 0x11FF.
  Path.Node[0] = 0x01;
  Path.Node[1] = 0x03;
  WriteU16(Path.Node + 2, sizeof(Path.Node));
  WriteU32(Path.Node + 4, EfiBootServicesCode);
  WriteU64(Path.Node + 8, (uint64_t)(UINTN)ProtocolsImageBytes);
  WriteU64(Path.Node + 16, (uint64_t)(UINTN)ProtocolsImageBytes + ProtocolsImageSize - 1);
  Path.End[0] = 0x7F;
  Path.End[1] = 0xFF;
  WriteU16(Path.End + 2, sizeof(Path.End));
  // With a source buffer given, the image is read from the bytes in memory and the path only
  // describes where they are. CheckImage becomes the parent.
  EFI_STATUS Status = BootServices->LoadImage(0, CheckImage, (EFI_DEVICE_PATH_PROTOCOL*)&Path,
                                              (void*)ProtocolsImageBytes, ProtocolsImageSize, Image);
  Line Text{};
  Text.Put("LoadImage of DevicePathProtocols.efi (").PutDec(ProtocolsImageSize).Put(" bytes)");
  if (EFI_ERROR(Status)) {
    Text.Put(": ").PutHex(Status, 1);
  }
  if (!Report(!EFI_ERROR(Status), Text)) {
    return false;
  }
  // The image is started only once it has loaded. Its entry point returns here, and the protocols
  // it installed are what the remaining checks call.
  return CheckValue(BootServices->StartImage(*Image, nullptr, nullptr), EFI_SUCCESS,
                    "StartImage: the entry point returned InstallMultipleProtocolInterfaces' Success");
}

bool FindOurHandle() {
  UINTN Count = 0;
  EFI_HANDLE* Handles = nullptr;
  EFI_STATUS Status =
      BootServices->LocateHandleBuffer(ByProtocol, &EfiDevicePathFromTextProtocolGuid, nullptr, &Count, &Handles);
  Line Text{};
  Text.Put("one handle carries the from-text protocol");
  if (EFI_ERROR(Status) || Count != 1) {
    Text.Put(": ").PutHex(Status, 1).Put(", ").PutDec(Count).Put(" handles");
  }
  bool One = Report(!EFI_ERROR(Status) && Count == 1, Text);
  // The handle is copied out before the buffer is freed. Handles[0] is read only when the search
  // has found exactly one.
  EFI_HANDLE Ours = One ? Handles[0] : nullptr;
  if (Handles != nullptr) {
    (void)BootServices->FreePool(Handles);  // the firmware's buffer, not ours
  }
  if (!One) {
    return false;
  }
  void* Interfaces[3] = {nullptr, nullptr, nullptr};
  // The order here fixes which slot of Interfaces holds which protocol, and the three casts at the
  // end of the function depend on it.
  const EFI_GUID* Guids[3] = {&EfiDevicePathToTextProtocolGuid, &EfiDevicePathFromTextProtocolGuid,
                              &EfiDevicePathUtilitiesProtocolGuid};
  bool All = true;
  for (uint32_t I = 0; I < 3; I++) {
    // All three are taken from this one handle, because U-Boot may have to-text and utilities
    // protocols of its own and a search by GUID alone could return those.
    All &= !EFI_ERROR(BootServices->HandleProtocol(Ours, Guids[I], &Interfaces[I])) && Interfaces[I] != nullptr;
  }
  if (!Check(All, "the same handle carries our to-text and utilities protocols")) {
    return false;
  }
  ToText = (const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL*)Interfaces[0];
  FromText = (const EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL*)Interfaces[1];
  Utilities = (const EFI_DEVICE_PATH_UTILITIES_PROTOCOL*)Interfaces[2];
  return true;
}

}  // namespace

namespace {

// The pool calls that the protocols make through the boot-services table, counted
// while one of their members runs.
EFI_STATUS(EFIAPI* FirmwareAllocatePool)(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer);
EFI_STATUS(EFIAPI* FirmwareFreePool)(void* Buffer);
// The replacements below stay installed for a whole pass, so this flag limits the count to the
// time in which a member runs. The frees made by Release go through the same table and must not
// count.
bool CountingPool;
uint32_t PoolCalls;

// Forwards to the saved firmware function whether it counts or not, so a block allocated while the
// replacement is in place is an ordinary pool block.
EFI_STATUS EFIAPI CountedAllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer) {
  PoolCalls += CountingPool ? 1 : 0;
  return FirmwareAllocatePool(PoolType, Size, Buffer);
}

EFI_STATUS EFIAPI CountedFreePool(void* Buffer) {
  PoolCalls += CountingPool ? 1 : 0;
  return FirmwareFreePool(Buffer);
}

// One pass of the boot-entry corpus through ConvertTextToDevicePath and back through
// ConvertDevicePathToText, with the pool calls of each member counted and printed: the
// figures bench/report shows beside their goals.
void CountPoolCalls() {
  SetScenario("protocols: pool calls");
  // The firmware's functions are saved before the table is changed. In the other order the
  // replacements would be saved as the originals and would call themselves.
  FirmwareAllocatePool = BootServices->AllocatePool;
  FirmwareFreePool = BootServices->FreePool;
  BootServices->AllocatePool = CountedAllocatePool;
  BootServices->FreePool = CountedFreePool;
  uint32_t FromTextCalls = 0;
  uint32_t ToTextCalls = 0;
  uint32_t Paths = 0;
  uint32_t Back = 0;
  // Static, so these 2048 bytes stay off the firmware's stack.
  static CHAR16 Text[1024];
  // One line of the corpus per turn. A last line without a newline ends at BootPathsSize, and At
  // then moves past it and ends the loop.
  for (uint64_t At = 0; At < BootPathsSize;) {
    uint64_t End = At;
    while (End < BootPathsSize && BootPathsBytes[End] != '\n') {
      End++;
    }
    uint64_t Length = End - At;
    // Empty lines, lines starting with '#' and lines too long for Text are skipped and do not
    // count as paths. At most 1023 characters pass, which leaves room for the terminator. The
    // length test comes first, so the first character is read only when there is one.
    if (Length != 0 && Length < sizeof(Text) / sizeof(Text[0]) && BootPathsBytes[At] != '#') {
      for (uint64_t I = 0; I < Length; I++) {
        Text[I] = BootPathsBytes[At + I];
      }
      Text[Length] = 0;
      PoolCalls = 0;
      CountingPool = true;
      EFI_DEVICE_PATH_PROTOCOL* Path = FromText->ConvertTextToDevicePath(Text);
      CountingPool = false;
      FromTextCalls += PoolCalls;
      PoolCalls = 0;
      CountingPool = true;
      // A text that could not be read gives no print either. It still counts in Paths, so the last
      // verdict of this function fails.
      CHAR16* Printed = Path == nullptr ? nullptr : ToText->ConvertDevicePathToText(Path, 0, 1);
      CountingPool = false;
      ToTextCalls += PoolCalls;
      Back += Printed != nullptr && SameText(Printed, Text) ? 1 : 0;
      Paths++;
      Release(Printed);
      Release(Path);
    }
    At = End + 1;
  }
  // The firmware's functions go back into the table before the function returns, so later pool
  // calls no longer pass through this application's code.
  BootServices->AllocatePool = FirmwareAllocatePool;
  BootServices->FreePool = FirmwareFreePool;
  // The figures are bench/report's to judge; the check is that each path's result was
  // seen coming from the pool.
  Line Printing{};
  Printing.Put("ConvertDevicePathToText, a pass of the ").PutDec(Paths).Put(" boot paths: ").PutDec(ToTextCalls);
  // Each result is a block of its own, so there must be at least one allocation per path. A lower
  // count would mean that the members did not allocate through the replaced entries.
  Report(Paths != 0 && ToTextCalls >= Paths, Printing.Put(" pool calls"));
  Line Reading{};
  Reading.Put("ConvertTextToDevicePath, a pass of the ").PutDec(Paths).Put(" boot paths: ").PutDec(FromTextCalls);
  Report(Paths != 0 && FromTextCalls >= Paths, Reading.Put(" pool calls"));
  Line Same{};
  Same.Put("each of the ").PutDec(Paths).Put(" boot paths prints back as its text: ").PutDec(Back);
  Report(Paths != 0 && Back == Paths, Same);
}

}  // namespace

void RunProtocolChecks(EFI_HANDLE ImageHandle, EFI_BOOT_SERVICES* Services) {
  BootServices = Services;
  CheckImage = ImageHandle;
  SetScenario("protocols: loading");
  // The ready-to-boot images loaded before publish none of these.
  CheckValue(HandlesWith(&EfiDevicePathFromTextProtocolGuid), 0, "before loading: no handle has a from-text protocol");
  // Taken before the image is loaded, because these protocols may already be there from U-Boot.
  // The checks after loading look for exactly one more and not for a total of one.
  uint64_t ToTextBefore = HandlesWith(&EfiDevicePathToTextProtocolGuid);
  uint64_t UtilitiesBefore = HandlesWith(&EfiDevicePathUtilitiesProtocolGuid);
  EFI_HANDLE Image = nullptr;
  // FindOurHandle runs only if loading has succeeded. If either fails, the protocol pointers are
  // not set, and the checks below would call through null.
  if (!LoadProtocols(&Image) || !FindOurHandle()) {
    return;
  }
  CheckValue(HandlesWith(&EfiDevicePathToTextProtocolGuid), ToTextBefore + 1, "one more to-text handle");
  CheckValue(HandlesWith(&EfiDevicePathUtilitiesProtocolGuid), UtilitiesBefore + 1, "one more utilities handle");
  CheckBuiltPaths();
  CheckTheLimit();
  CheckFirmwarePaths(Image);
  CountPoolCalls();
  SetScenario("protocols");
  // This verdict has to come last, since each of the checks above adds to both counters.
  Line Freed{};
  Freed.Put("every block received (").PutDec(BlocksReceived).Put(") went back through U-Boot's FreePool");
  if (FreeFailures != 0) {
    Freed.Put(": ").PutDec(FreeFailures).Put(" refused");
  }
  // A run that received no block fails as well, since it would have shown nothing about freeing.
  Report(FreeFailures == 0 && BlocksReceived != 0, Freed);
}
