// The C API of libdevicepath: UTF-8 text and errno codes over the path layer. Every
// block, the caller's results too, comes from the pool, which in the library is
// malloc and needs no set-up; a test's accounting pool sees every allocation.
#include "include/devicepath/devicepath.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "devicepath/core/BootServices.h"
#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "loadoption/LoadOption.h"
#include "path/DevicePath.h"
#include "tools/reader/CanonicalText.h"
#include "tools/reader/PathMatch.h"
#include "tools/reader/PathText.h"
#include "tools/reader/StrictGrammar.h"
#include "tools/reader/ToolText.h"

#ifndef DEVICEPATH_VERSION
#error "the build defines DEVICEPATH_VERSION"
#endif

namespace {

// The pool functions under PoolAlloc and PoolFree in the library. A type other than
// EfiBootServicesData is refused, so that is the one kind of memory this pool hands out.
EFI_STATUS EFIAPI ApiAllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer) {
  if (Buffer == nullptr || PoolType != EfiBootServicesData) {
    return EFI_INVALID_PARAMETER;
  }
  *Buffer = malloc(Size == 0 ? 1 : Size);
  // A request of 0 bytes was raised to 1 above, because malloc(0) may return null; a null here
  // therefore means that memory ran out.
  return *Buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI ApiFreePool(void* Buffer) {
  free(Buffer);
  return EFI_SUCCESS;
}

// It has static storage because DriverBootServices may keep pointing at it for as long as the
// library is loaded.
EFI_BOOT_SERVICES ApiServices;

// Installed while the library loads, before any thread can call it; a host that
// installed boot services of its own (the tests' accounting pool) keeps them.
[[maybe_unused]] const bool ApiServicesInstalled = [] {
  // Both pool services are filled in before the table's address is published below, so whoever
  // finds it through DriverBootServices finds them ready.
  ApiServices.AllocatePool = ApiAllocatePool;
  ApiServices.FreePool = ApiFreePool;
  if (DriverBootServices == nullptr) {
    DriverBootServices = &ApiServices;
  }
  return true;
}();

// The calls that take flags refuse a bit outside this mask with -EINVAL. A new flag has to be
// added here as well, or those calls reject it.
const unsigned KnownFlags = DP_DISPLAY_ONLY | DP_NO_SHORTCUTS | DP_LENIENT | DP_EFIBOOTMGR;

// Fills the caller's record, if there is one, and hands Code back so that a failure can be
// reported and returned in one statement. Message is stored as a pointer, not copied, so it has to
// outlive the call; the callers here pass string literals or rows of FaultTable.
int Fail(dp_error* Error, int Code, int Fault, uint64_t Status, size_t Offset, const char* Message) {
  if (Error != nullptr) {
    *Error = {Code, Fault, Status, Offset, Message};
  }
  return Code;
}

// Success overwrites the record too, so a dp_error used for several calls does not keep the fault
// of an earlier one.
int Succeed(dp_error* Error) { return Fail(Error, 0, DP_FAULT_NONE, 0, 0, "success"); }

int NoMemory(dp_error* Error, size_t Offset) {
  return Fail(Error, -ENOMEM, DP_FAULT_OUT_OF_MEMORY, EFI_OUT_OF_RESOURCES, Offset, "out of memory");
}

int BadArgument(dp_error* Error, const char* Message) {
  return Fail(Error, -EINVAL, DP_FAULT_INVALID_ARGUMENT, 0, 0, Message);
}

// One row translates a fault of the path layer into the public fault number and its text. Messages
// are fixed strings, so reporting a failure needs no allocation.
struct FaultRow {
  PathFault Path;
  int Fault;
  const char* Message;
  const char* InPath[2];  // the message when dp_same_target's first or second path is at fault
};

// The prefixed messages are made by joining adjacent string literals, so Message has to be a
// literal and not a variable.
#define FAULT_ROW(PathFault, Fault, Message)                                               \
  {                                                                                        \
    PathFault, Fault, Message, { "the first path: " Message, "the second path: " Message } \
  }

// PathFailure walks the rows until it meets the fault or the PathFaultNone row. That row must stay
// last: it ends the search, and it also answers for a fault that has no row of its own.
const FaultRow FaultTable[] = {
    FAULT_ROW(PathFaultUnknownKeyword, DP_FAULT_UNKNOWN_KEYWORD, "unknown node keyword (keywords are case-sensitive)"),
    FAULT_ROW(PathFaultUnbalancedParenthesis, DP_FAULT_UNBALANCED_PARENTHESIS, "unbalanced parenthesis"),
    FAULT_ROW(PathFaultEmptyNode, DP_FAULT_EMPTY_NODE, "empty node"),
    FAULT_ROW(PathFaultTextAfterNode, DP_FAULT_TEXT_AFTER_NODE, "text after the node's closing parenthesis"),
    FAULT_ROW(PathFaultNodeTooLong, DP_FAULT_NODE_TOO_LONG, "file name too long for one node"),
    FAULT_ROW(PathFaultNodeRefused, DP_FAULT_BAD_PARAMETERS, "the keyword builds no node from empty parameters"),
    FAULT_ROW(PathFaultNodeNotBuilt, DP_FAULT_BAD_PARAMETERS,
              "the parameters built no node: too long for one node, or memory ran out"),
    FAULT_ROW(PathFaultEndNodeInText, DP_FAULT_END_NODE_IN_TEXT,
              "an end-of-entire-path node cannot stand inside a path"),
    FAULT_ROW(PathFaultLengthBelowFour, DP_FAULT_LENGTH_BELOW_FOUR, "node Length below 4"),
    FAULT_ROW(PathFaultLengthPastEnd, DP_FAULT_LENGTH_PAST_END, "node runs past the end of the bytes"),
    FAULT_ROW(PathFaultNoEndNode, DP_FAULT_NO_END_NODE, "no end-of-entire-path node within the bytes"),
    FAULT_ROW(PathFaultTrailingBytes, DP_FAULT_TRAILING_BYTES, "bytes after the node"),
    FAULT_ROW(PathFaultNone, DP_FAULT_BAD_PARAMETERS, "not a device path"),
};

#undef FAULT_ROW

// A path-layer failure, its offset already in the caller's units; InPath 0 or 1 names
// which of two paths is at fault, -1 that the call has one.
int PathFailure(dp_error* Error, const PathReport& Report, size_t Offset, int InPath = -1) {
  // Memory running out has no row in the table; it takes -ENOMEM instead of the -EBADMSG that the
  // rows share.
  if (Report.Fault == PathFaultOutOfResources) {
    return NoMemory(Error, Offset);
  }
  const FaultRow* Row = FaultTable;
  while (Row->Path != Report.Fault && Row->Path != PathFaultNone) {
    Row++;
  }
  return Fail(Error, -EBADMSG, Row->Fault, Report.Status, Offset, InPath < 0 ? Row->Message : Row->InPath[InPath]);
}

// A UTF-16 text with, for each unit, the byte offset in the UTF-8 text it came from.
// A short text, the usual one, is held in the text's own room.
struct Utf16Text {
  // Points either at Room or at a pool block, and the destructor tells the two apart by comparing
  // with Room. Whoever sets it to something else must keep to that rule.
  CHAR16* Units = nullptr;
  size_t* ByteOffsets = nullptr;  // Count + 1 entries; none for ASCII, where unit and byte agree
  size_t Count = 0;
  bool Looked = false;  // LooksLeftToStrictReading's look taken, its answer in LeftToStrict
  bool LeftToStrict = false;
  CHAR16 Room[512];
  Utf16Text() = default;
  // Copying is ruled out because a copied Units could point into the other object's Room, and a
  // pool block would be freed twice.
  Utf16Text(const Utf16Text&) = delete;
  Utf16Text& operator=(const Utf16Text&) = delete;
  ~Utf16Text() {
    if (Units != Room) {
      PoolFree(Units);
    }
    PoolFree(ByteOffsets);
  }
  // Turns a unit index from a reader into a byte offset in the caller's text. An index past the
  // end is clamped to Count, which maps to the text's length. For "é/" the units 0 and 1 come from
  // bytes 0 and 2, and index 2 gives 3.
  size_t ByteOffset(uint64_t Unit) const {
    size_t At = Unit < Count ? (size_t)Unit : Count;
    return ByteOffsets == nullptr ? At : ByteOffsets[At];
  }
};

// Decodes Length bytes of UTF-8; 0 or the failure, with the offset of the bad byte.
int FromUtf8(const char* Text, size_t Length, Utf16Text* Out, dp_error* Error) {
  // Keeps (Length + 1) * sizeof(size_t), the larger of the two allocations below, from wrapping
  // around; the smaller one for the units is covered with it.
  if (Length >= SIZE_MAX / sizeof(size_t)) {
    return Fail(Error, -E2BIG, DP_FAULT_TOO_LARGE, 0, 0, "the text is longer than memory can hold");
  }
  // Room's 512 units serve texts of up to 511 bytes, which leaves one unit for the NUL. Length + 1
  // units are enough for longer ones, since no UTF-8 sequence gives more units than it has bytes:
  // four bytes become two units at most.
  Out->Units =
      Length < sizeof(Out->Room) / sizeof(CHAR16) ? Out->Room : (CHAR16*)PoolAlloc((Length + 1) * sizeof(CHAR16));
  if (Out->Units == nullptr) {
    return NoMemory(Error, 0);
  }
  // ASCII without a NUL, the usual text, is widened as it is: no decoding, no offsets,
  // and the canonical reading's look at it taken on the way.
  if (WidenAscii(Text, Length, Out->Units, &Out->LeftToStrict)) {
    Out->Count = Length;
    Out->Looked = true;
    return 0;
  }
  const unsigned char* Bytes = (const unsigned char*)Text;
  // Reached when the text is not plain ASCII or holds a NUL. The loop below starts again from byte
  // 0 and overwrites whatever the widening left in Units.
  Out->ByteOffsets = (size_t*)PoolAlloc((Length + 1) * sizeof(size_t));
  if (Out->Units == nullptr || Out->ByteOffsets == nullptr) {
    return NoMemory(Error, 0);
  }
  size_t I = 0;
  while (I < Length) {
    // A NUL has to be refused here, because the lenient path reader is given no length and would
    // take the text as ending at that unit.
    if (Bytes[I] == 0) {
      return Fail(Error, -EINVAL, DP_FAULT_NUL_IN_TEXT, 0, I, "NUL byte inside the text");
    }
    uint32_t Code;
    size_t Size;
    switch (DecodeUtf8(Bytes, Length, I, &Code, &Size)) {
      case Utf8Fault::None:
        break;
      case Utf8Fault::BadLead:
        return Fail(Error, -EILSEQ, DP_FAULT_INVALID_UTF8, 0, I, "invalid UTF-8: a byte that starts no character");
      case Utf8Fault::CutOff:
        return Fail(Error, -EILSEQ, DP_FAULT_INVALID_UTF8, 0, I, "invalid UTF-8: a character cut off by the end");
      case Utf8Fault::Interrupted:
        return Fail(Error, -EILSEQ, DP_FAULT_INVALID_UTF8, 0, I,
                    "invalid UTF-8: a character's sequence is interrupted");
      case Utf8Fault::Overlong:
        return Fail(Error, -EILSEQ, DP_FAULT_INVALID_UTF8, 0, I, "invalid UTF-8: an overlong sequence");
      case Utf8Fault::OutOfRange:
        return Fail(Error, -EILSEQ, DP_FAULT_INVALID_UTF8, 0, I, "invalid UTF-8: a surrogate or a code past U+10FFFF");
    }
    // A code above U+FFFF becomes a surrogate pair, and both halves record the offset of the same
    // first byte. U+1F600 less 0x10000 is 0xF600: the upper ten bits give 0xD83D, the lower ten
    // 0xDE00.
    if (Code >= 0x10000) {
      Code -= 0x10000;
      Out->ByteOffsets[Out->Count] = I;
      Out->Units[Out->Count++] = (CHAR16)(0xD800 + (Code >> 10));
      Out->ByteOffsets[Out->Count] = I;
      Out->Units[Out->Count++] = (CHAR16)(0xDC00 + (Code & 0x3FF));
    } else {
      Out->ByteOffsets[Out->Count] = I;
      Out->Units[Out->Count++] = (CHAR16)Code;
    }
    I += Size;
  }
  // The extra entry lets a fault reported at the very end of the text map to Length, and the NUL
  // below ends the text for readers that are given no count.
  Out->ByteOffsets[Out->Count] = Length;
  Out->Units[Out->Count] = 0;
  return 0;
}

// Encodes Count units (or up to the NUL when Count is SIZE_MAX) as a pool block of UTF-8
// text; an unpaired surrogate fails unless Replace, where it becomes U+FFFD.
int ToUtf8(const CHAR16* Units, size_t Count, bool Replace, char** Text, dp_error* Error) {
  // SIZE_MAX stands for a text that ends at its NUL; with a count given, the loops below do not
  // look for one.
  if (Count == SIZE_MAX) {
    Count = 0;
    while (Units[Count] != 0) {
      Count++;
    }
  }
  size_t Plain = 0;
  while (Plain < Count && Units[Plain] < 0x80) {
    Plain++;
  }
  char* Out = nullptr;
  if (Plain == Count) {
    // ASCII, the usual text: a byte a unit, nothing to measure or check.
    Out = (char*)PoolAlloc(Count + 1);
    if (Out == nullptr) {
      return NoMemory(Error, 0);
    }
    for (size_t I = 0; I < Count; I++) {
      Out[I] = (char)Units[I];
    }
    Out[Count] = 0;
    *Text = Out;
    return 0;
  }
  // Two passes: the first measures and checks, the second writes.
  for (int Pass = 0; Pass < 2; Pass++) {
    // Restarted for each pass: in the first it ends as the size to allocate, in the second it is
    // the place to write at.
    size_t Used = 0;
    for (size_t I = 0; I < Count; I++) {
      uint32_t Code = Units[I];
      if (Code >= 0xD800 && Code <= 0xDBFF && I + 1 < Count && Units[I + 1] >= 0xDC00 && Units[I + 1] <= 0xDFFF) {
        Code = 0x10000 + ((Code - 0xD800) << 10) + (Units[I + 1] - 0xDC00u);
        I++;
      } else if (Code >= 0xD800 && Code <= 0xDFFF) {
        // An unpaired surrogate shows up in the measuring pass, before a block exists. The offset
        // reported is Used, the bytes of UTF-8 that would come before it, and not a position in
        // the UTF-16 text; dp_load_option_parse works out its own for that reason.
        if (!Replace) {
          PoolFree(Out);
          return Fail(Error, -EILSEQ, DP_FAULT_INVALID_UTF16, 0, Used,
                      "an unpaired surrogate in the UTF-16 text (DP_LENIENT shows it as U+FFFD)");
        }
        Code = 0xFFFD;
      }
      unsigned char Encoded[4];
      size_t N = EncodeUtf8(Code, Encoded);
      if (Out != nullptr) {
        memcpy(Out + Used, Encoded, N);
      }
      Used += N;
    }
    // True only in the second pass, once the block has been written. In the first, Out is still
    // null and the code goes on to allocate Used bytes and the NUL.
    if (Out != nullptr) {
      Out[Used] = 0;
      break;
    }
    Out = (char*)PoolAlloc(Used + 1);
    if (Out == nullptr) {
      return NoMemory(Error, 0);
    }
  }
  *Text = Out;
  return 0;
}

// The common checks of the from-text calls; the text's length resolved.
int CheckFromText(const char* Text, size_t* Length, unsigned Flags, uint8_t** Out, size_t* Size, dp_error* Error) {
  if (Text == nullptr || Out == nullptr || Size == nullptr) {
    return BadArgument(Error, "a null text or result pointer");
  }
  if ((Flags & ~KnownFlags) != 0) {
    return BadArgument(Error, "unknown flag bits");
  }
  // SIZE_MAX as the length means a NUL-terminated text. Text is known not to be null by now, which
  // strlen needs.
  if (*Length == SIZE_MAX) {
    *Length = strlen(Text);
  }
  return 0;
}

// Ends a successful reading: the pool block goes to the caller as it is, without a copy, and is
// the caller's to release with dp_free. The from-text results are written here, so a failed call
// leaves them untouched.
int TakeBytes(EFI_DEVICE_PATH_PROTOCOL* Block, size_t Size, uint8_t** Out, size_t* OutSize, dp_error* Error) {
  *Out = (uint8_t*)Block;
  *OutSize = Size;
  return Succeed(Error);
}

// Takes over Printed whatever the outcome: an ASCII text is returned in that same block, and any
// other is converted into a new block and the old one freed. The caller must not touch Printed
// afterwards.
int TakeText(CHAR16* Printed, unsigned Flags, char** Text, dp_error* Error) {
  // ASCII, the usual text, is narrowed in its own block as it is read: byte I lies
  // in units before unit I, which have been read by then.
  char* Narrowed = (char*)Printed;
  size_t I = 0;
  for (;; I++) {
    CHAR16 Unit = Printed[I];
    if (Unit >= 0x80) {
      break;
    }
    Narrowed[I] = (char)Unit;
    if (Unit == 0) {
      *Text = Narrowed;
      return Succeed(Error);
    }
  }
  // Past ASCII: the units narrowed so far are widened back, the last first, each from
  // its byte, which no unit after it overlays.
  for (size_t J = I; J-- > 0;) {
    Printed[J] = (unsigned char)Narrowed[J];
  }
  char* Out = nullptr;
  // Either flag lets an unpaired surrogate through as U+FFFD; without them the text is refused,
  // since the replacement loses what the path held.
  int Code = ToUtf8(Printed, SIZE_MAX, (Flags & (DP_LENIENT | DP_DISPLAY_ONLY)) != 0, &Out, Error);
  PoolFree(Printed);
  if (Code != 0) {
    return Code;
  }
  *Text = Out;
  return Succeed(Error);
}

int CheckToText(const uint8_t* Path, unsigned Flags, char** Text, dp_error* Error) {
  if (Path == nullptr || Text == nullptr) {
    return BadArgument(Error, "a null path or result pointer");
  }
  if ((Flags & ~KnownFlags) != 0) {
    return BadArgument(Error, "unknown flag bits");
  }
  return 0;
}

// Checks that List holds whole device paths back to back; their count, or the failure
// with its offset counted from Base.
int CheckPathList(const uint8_t* List, size_t Size, size_t Base, size_t* Count, dp_error* Error) {
  // An empty list would pass the loop below with a count of 0, so it is refused on its own.
  // dp_load_option_parse relies on this check for an option whose list is empty.
  if (Size == 0) {
    return Fail(Error, -EBADMSG, DP_FAULT_PATH_LIST_EMPTY, 0, Base, "FilePathListLength is 0: no device path");
  }
  size_t Offset = 0;
  *Count = 0;
  // Each path is measured against the bytes still left, and the next one starts right after its
  // end node. Bytes left over at the end are taken as one more path, so they have to form a whole
  // one too.
  while (Offset < Size) {
    uint64_t PathSize = 0;
    PathReport Report = {};
    if (EFI_ERROR(
            DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)(List + Offset), Size - Offset, &PathSize, &Report))) {
      // Three offsets add up: with the list at byte 30 of an option, a first path of 24 bytes and
      // a fault 4 bytes into the second, the caller is told 30 + 24 + 4 = 58.
      return PathFailure(Error, Report, Base + Offset + Report.Offset);
    }
    Offset += PathSize;
    ++*Count;
  }
  return 0;
}

// What a detailed failure says beyond struct dp_error, gathered where it is known.
struct Account {
  std::string Message;
  std::string Keyword;
  size_t Parameter = 0;
  std::string ParameterText;
  std::string Expected;
};

// What a parameter of each kind must be, for a caller that shows it.
std::string ExpectedOf(const ParamSlot& Slot) {
  switch (Slot.Kind) {
    case Param::Number:
      // Width counts bytes, so a slot of width 2 is described as a number of 16 bits.
      return Format("a number of %u bits at most (decimal, or hex after \"0x\")", 8u * Slot.Width);
    case Param::Hex:
      return Format("a hex number of %u bits at most", 8u * Slot.Width);
    case Param::EisaId:
      return "an EISA ID (three letters and four hex digits, PNP0A03)";
    case Param::EisaIdOrZero:
      return "an EISA ID, or 0 for none";
    case Param::NumberOrAllOnes:
      return Format("a number of %u bits at most, or nothing for all ones", 8u * Slot.Width);
    case Param::Guid:
      return "a GUID (8-4-4-4-12 hex digits)";
    case Param::BluetoothAddress:
      return "a Bluetooth address (12 hex digits)";
    case Param::Channel:
      return "Primary, Secondary or a number";
    case Param::Drive:
      return "Master, Slave or a number";
    case Param::FlowControl:
      return "XonXoff, Hardware or None";
    case Param::BaudRate:
      return "DEFAULT or a number";
    case Param::DataBits:
      return "DEFAULT or a number";
    case Param::Parity:
      return "D, N, E, O, M, S or a number";
    case Param::StopBits:
      return "D, 1, 1.5, 2 or a number";
    case Param::Topology:
      return "a SAS device type and its location, connection and drive bay";
    case Param::Ipv4:
      return "an IPv4 address (a.b.c.d)";
    case Param::Ipv6:
      return "an IPv6 address";
    case Param::Protocol:
      return "TCP, UDP or a number";
    case Param::StaticAddress:
      return "Static or DHCP";
    case Param::Ipv6Origin:
      return "Static, StatelessAutoConfigure or StatefulAutoConfigure";
    case Param::Ipv4Gateway:
      return "a gateway and a subnet mask, both or neither";
    case Param::Ipv6Gateway:
      return "a prefix length and a gateway, both or neither";
    case Param::BbsDeviceType:
      return "Floppy, HD, CDROM, PCMCIA, USB, Network or a number";
    case Param::Eui64:
      return "an EUI-64 (eight hex bytes joined by -)";
    case Param::MacAddress:
      return "a MAC address in hex digits, as many as the interface type needs";
    case Param::Signature:
      return "MBR, GPT or a signature type number, with the signature after it";
    // A general answer: ExpectedAt looks at the slot before this one and gives a more exact text
    // where it has one.
    case Param::ReadByBefore:
      return "a value that fits the parameter before it";
    case Param::NarrowText:
      return "a text of 8-bit characters";
    case Param::WideText:
      return "a text";
    case Param::IscsiDigest:
      return "None or CRC32C";
    case Param::IscsiLogin:
      return "None, CHAP_UNI or CHAP_BI";
    case Param::IscsiProtocol:
      return "TCP, or nothing for TCP";
    case Param::HexData:
      return "hex digits";
    case Param::EvenHexData:
      return "hex digits in pairs";
    case Param::UriText:
      return "a URI of 8-bit characters";
    case Param::SsidText:
      return "an SSID of 32 8-bit characters at most";
    case Param::NumberList:
      return "one or more numbers";
    case Param::AddressList:
      return "one or more IPv4 addresses, or IPv6 ones";
  }
  // A kind without a case of its own ends here and gives an empty expectation; a new Param needs
  // its text in the switch above.
  return "";
}

// A parameter read with the one before it takes what that one says.
std::string ExpectedAt(const std::vector<ParamSlot>& Grammar, size_t Index) {
  // The first slot has nothing before it to look at, so it is described by its own kind; the test
  // also keeps Index - 1 from wrapping.
  if (Grammar[Index].Kind != Param::ReadByBefore || Index == 0) {
    return ExpectedOf(Grammar[Index]);
  }
  switch (Grammar[Index - 1].Kind) {
    case Param::Signature:
      return "the signature: a GUID after GPT, a 32-bit number after MBR";
    case Param::MacAddress:
      return "the interface type, a number of 8 bits at most";
    case Param::Ipv4Gateway:
      return "the subnet mask (a.b.c.d), given with the gateway";
    case Param::Ipv6Gateway:
      return "the gateway (an IPv6 address), given with the prefix length";
    case Param::Topology:
      return "what the SAS device type before it takes";
    default:
      return "a value that fits the parameter before it";
  }
}

// In these kinds blanks belong to the value, so AccountForParameter shows them untrimmed.
bool IsTextParam(Param Kind) {
  return Kind == Param::NarrowText || Kind == Param::WideText || Kind == Param::UriText || Kind == Param::SsidText;
}

// The parameter at fault in a strict reading: the node text at the reading's offset
// split as the reader splits it, its number taken from the reader's message.
void AccountForParameter(const TextReading& Reading, const Utf16Text& Wide, Account* Acc) {
  // A fault at the end of the text has no node to split. Like the other early returns here, this
  // leaves the account with its message alone, which is still a usable detail.
  if (Reading.Offset >= Wide.Count) {
    return;
  }
  const CHAR16* Node = Wide.Units + Reading.Offset;
  NodeTextShape Shape = {};
  if (EFI_ERROR(ScanNodeText(Node, Wide.Count - Reading.Offset, 1, &Shape, nullptr)) || Shape.Open >= Shape.End ||
      Shape.Close >= Shape.End) {
    return;
  }
  std::u16string Keyword(Node, Shape.Open);
  // The number is trusted only if the message starts with this exact prefix, as in "Pci: parameter
  // 2"; a message worded otherwise gives no parameter.
  std::string Shown = Utf16ToUtf8(Keyword) + ": parameter ";
  if (Acc->Message.compare(0, Shown.size(), Shown) != 0) {
    return;
  }
  size_t Number = 0;
  for (size_t I = Shown.size(); I < Acc->Message.size() && Acc->Message[I] >= '0' && Acc->Message[I] <= '9'; I++) {
    Number = Number * 10 + (size_t)(Acc->Message[I] - '0');
    // A node cannot have more parameters than this, and stopping here also keeps a long run of
    // digits from overflowing Number.
    if (Number > Shape.End) {
      return;
    }
  }
  // Parameters count from 1, so 0 means that no digit followed the prefix; going on would make
  // Number - 1 wrap.
  if (Number == 0) {
    return;
  }
  // FvVol is efibootmgr's spelling and is looked up under Fv, whose grammar describes it. The
  // account still shows the keyword as written.
  std::u16string Table = Keyword == u"FvVol" ? std::u16string(u"Fv") : Keyword;
  const NodeParserRow* Row = FindNodeParser(Table.data(), Table.size());
  if (Row == nullptr) {
    return;
  }
  std::vector<ParamSlot> Grammar = KeywordGrammar(Row);
  // A grammar made of a single list slot takes any number of values, so parameter 5 of such a node
  // is described by slot 0 as well.
  bool Repeats = Grammar.size() == 1 && (Grammar[0].Kind == Param::NumberList || Grammar[0].Kind == Param::AddressList);
  size_t SlotIndex = Repeats ? 0 : Number - 1;
  // Null when the text has more parameters than the keyword has slots; the expectation then says
  // how many are allowed.
  const ParamSlot* Slot = SlotIndex < Grammar.size() ? &Grammar[SlotIndex] : nullptr;
  // The reader splits at every comma between the parentheses.
  std::u16string Written(Node + Shape.Open + 1, Shape.Close - Shape.Open - 1);
  // Steps over Number - 1 commas to the start of the parameter. In "1,0x2,3" parameter 2 starts at
  // index 2 and the next comma, at 5, ends it, giving "0x2".
  size_t Start = 0;
  for (size_t I = 1; I < Number && Start != std::u16string::npos; I++) {
    size_t Comma = Written.find(u',', Start);
    Start = Comma == std::u16string::npos ? Comma : Comma + 1;
  }
  std::u16string Text;
  // Start is npos when the text has too few commas, that is, when the parameter is missing; its
  // text is then shown as empty.
  if (Start != std::u16string::npos) {
    size_t Comma = Written.find(u',', Start);
    Text = Written.substr(Start, Comma == std::u16string::npos ? std::u16string::npos : Comma - Start);
    if (Slot == nullptr || !IsTextParam(Slot->Kind)) {
      size_t First = Text.find_first_not_of(u" \t");
      size_t Last = Text.find_last_not_of(u" \t");
      Text = First == std::u16string::npos ? std::u16string() : Text.substr(First, Last - First + 1);
    }
  }
  Acc->Keyword = Utf16ToUtf8(Keyword);
  Acc->Parameter = Number;
  Acc->ParameterText = Utf16ToUtf8(Text);
  Acc->Expected = Slot != nullptr       ? ExpectedAt(Grammar, SlotIndex)
                  : Grammar.size() == 1 ? "1 parameter at most"
                                        : Format("%zu parameters at most", Grammar.size());
}

// A failure of the strict reader, in the caller's bytes of UTF-8.
int ReadingFailure(dp_error* Error, const TextReading& Reading, const Utf16Text& Wide) {
  // The reader counts UTF-16 units, so its offset goes through the byte map before it reaches the
  // caller.
  size_t Offset = Wide.ByteOffset(Reading.Offset);
  switch (Reading.Fault) {
    // Goes through PathFailure so that a syntax fault gets the same number and message whether the
    // strict or the lenient reader found it.
    case TextFault::Syntax: {
      PathReport Report = {};
      Report.Fault = Reading.Syntax;
      Report.Status = EFI_INVALID_PARAMETER;
      return PathFailure(Error, Report, Offset);
    }
    case TextFault::UnknownKeyword:
      return Fail(Error, -EBADMSG, DP_FAULT_UNKNOWN_KEYWORD, EFI_INVALID_PARAMETER, Offset,
                  "unknown node keyword (keywords are case-sensitive)");
    case TextFault::NodeTooLong:
      return Fail(Error, -EBADMSG, DP_FAULT_NODE_TOO_LONG, EFI_INVALID_PARAMETER, Offset,
                  "file name too long for one node");
    case TextFault::OutOfMemory:
      return NoMemory(Error, Offset);
    case TextFault::NulCharacter:
      return Fail(Error, -EINVAL, DP_FAULT_NUL_IN_TEXT, 0, Offset, "NUL byte inside the text");
    case TextFault::EntryLine:
      return Fail(Error, -EBADMSG, DP_FAULT_EFIBOOTMGR_TEXT, EFI_INVALID_PARAMETER, Offset,
                  "not an efibootmgr entry line, or its dp: lines are malformed");
    // Both leave the switch for the general parameter message below; the exact parameter, when
    // known, is in the account and not in dp_error.
    case TextFault::Parameter:
    case TextFault::None:
      break;
  }
  return Fail(Error, -EBADMSG, DP_FAULT_INVALID_PARAMETER, EFI_INVALID_PARAMETER, Offset,
              "a parameter not valid for its field: a number too large, a malformed GUID, MAC, IP or EUI-64 "
              "address, a word the keyword does not take, or parameters missing or too many (DP_LENIENT reads "
              "as firmware does)");
}

// The strict reading of the devpath tool, and efibootmgr's dialect when asked for.
int ReadStrictly(const Utf16Text& Wide, unsigned Flags, bool NodeOnly, uint8_t** Out, size_t* Size, dp_error* Error,
                 Account* Acc) {
  TextOptions Options;
  Options.Lenient = (Flags & DP_LENIENT) != 0;
  Options.NodeOnly = NodeOnly;
  Options.Efibootmgr = (Flags & DP_EFIBOOTMGR) != 0;
  // The reader works on a string with an explicit count. The copy can throw, as can the strings
  // below, and FromText catches that.
  TextReading Reading = ReadPathText(std::u16string(Wide.Units, Wide.Count), Options);
  if (!Reading.Ok) {
    if (Acc != nullptr) {
      // The reader's message without its "offset N: ", which counts UTF-16 units.
      size_t Colon = Reading.Error.find(": ");
      // "offset 12: unknown keyword" is cut to "unknown keyword". The prefix is dropped because
      // the detail carries its offset separately, in bytes of the caller's text.
      Acc->Message = Reading.Error.compare(0, 7, "offset ") == 0 && Colon != std::string::npos
                         ? Reading.Error.substr(Colon + 2)
                         : Reading.Error;
      if (Reading.Fault == TextFault::Parameter) {
        AccountForParameter(Reading, Wide, Acc);
      }
    }
    return ReadingFailure(Error, Reading, Wide);
  }
  // The reader recognizes efibootmgr's dialect even when not asked for it, so the caller can be
  // pointed to the flag instead of getting a path in a spelling it did not expect.
  if (Reading.Efibootmgr && !Options.Efibootmgr) {
    return Fail(Error, -EBADMSG, DP_FAULT_EFIBOOTMGR_TEXT, EFI_INVALID_PARAMETER, 0,
                "efibootmgr's spelling of a path (File(), FvVol(), an entry line): DP_EFIBOOTMGR reads it");
  }
  // The reader's bytes belong to Reading and go away with it, so the result is copied into a pool
  // block that dp_free can release.
  uint8_t* Block = (uint8_t*)PoolAlloc(Reading.Bytes.size());
  if (Block == nullptr) {
    return NoMemory(Error, 0);
  }
  memcpy(Block, Reading.Bytes.data(), Reading.Bytes.size());
  return TakeBytes((EFI_DEVICE_PATH_PROTOCOL*)Block, Reading.Bytes.size(), Out, Size, Error);
}

// The one way in for all the from-text calls. DP_LENIENT alone selects the path layer's own parser
// at the end; every other combination tries the canonical reading where it applies and then the
// strict one.
int FromText(const char* Text, size_t Length, unsigned Flags, uint8_t** Out, size_t* Size, dp_error* Error,
             bool NodeOnly, Account* Acc = nullptr) {
  int Code = CheckFromText(Text, &Length, Flags, Out, Size, Error);
  if (Code != 0) {
    return Code;
  }
  // Its destructor releases the units and offsets on each return below, so nothing here may keep a
  // pointer into them.
  Utf16Text Wide;
  Code = FromUtf8(Text, Length, &Wide, Error);
  if (Code != 0) {
    return Code;
  }
  // True unless DP_LENIENT is set without DP_EFIBOOTMGR. With both set the strict reader still
  // runs, with its Lenient option on.
  if ((Flags & (DP_LENIENT | DP_EFIBOOTMGR)) != DP_LENIENT) {
    // A canonical text, the usual one, needs none of the strict reading's work.
    EFI_DEVICE_PATH_PROTOCOL* Canonical = nullptr;
    uint64_t CanonicalSize = 0;
    // The shortcut is skipped for a single node, for efibootmgr text and for a text already found
    // to need the strict reading. If widening has looked at the text, the variant that does not
    // look again is used; a text with non-ASCII characters has not been looked at.
    CanonicalReading Read = NodeOnly || (Flags & DP_EFIBOOTMGR) != 0 || (Wide.Looked && Wide.LeftToStrict)
                                ? CanonicalReading::NotCanonical
                            : Wide.Looked ? ReadLookedCanonicalPath(Wide.Units, Wide.Count, &Canonical, &CanonicalSize)
                                          : ReadCanonicalPath(Wide.Units, Wide.Count, &Canonical, &CanonicalSize);
    if (Read == CanonicalReading::OutOfMemory) {
      return NoMemory(Error, 0);
    }
    if (Read == CanonicalReading::Taken) {
      return TakeBytes(Canonical, CanonicalSize, Out, Size, Error);
    }
    // The reader's strings throw when memory runs out; nothing is thrown past the API.
    try {
      return ReadStrictly(Wide, Flags, NodeOnly, Out, Size, Error, Acc);
    } catch (...) {
      // The exception may have come while the account was being filled. Clearing it keeps a
      // half-made account from being reported next to an out-of-memory failure.
      if (Acc != nullptr) {
        *Acc = Account();
      }
      return NoMemory(Error, 0);
    }
  }
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t PathSize = 0;
  PathReport Report = {};
  EFI_STATUS Status;
  // The node reader is given the count, while the path reader stops at the NUL that FromUtf8
  // guarantees. Both report offsets in units, mapped to bytes on failure.
  if (NodeOnly) {
    Status = DevicePathNodeFromText(Wide.Units, Wide.Count, &Path, &Report);
    // The length is read from the new node itself, so only after success, when Path points at one.
    PathSize = EFI_ERROR(Status) ? 0 : NodeLength(Path);
  } else {
    Status = DevicePathFromText(Wide.Units, &Path, &PathSize, &Report);
  }
  if (EFI_ERROR(Status)) {
    return PathFailure(Error, Report, Wide.ByteOffset(Report.Offset));
  }
  return TakeBytes(Path, PathSize, Out, Size, Error);
}

int ToText(const uint8_t* Path, size_t Size, unsigned Flags, char** Text, dp_error* Error, bool NodeOnly) {
  int Code = CheckToText(Path, Flags, Text, Error);
  if (Code != 0) {
    return Code;
  }
  const EFI_DEVICE_PATH_PROTOCOL* In = (const EFI_DEVICE_PATH_PROTOCOL*)Path;
  // The comparison matters: it turns the flag bit into 0 or 1, where a plain conversion to uint8_t
  // would drop a bit above the low eight.
  uint8_t DisplayOnly = (Flags & DP_DISPLAY_ONLY) != 0;
  uint8_t Shortcuts = (Flags & DP_NO_SHORTCUTS) == 0;
  CHAR16* Printed = nullptr;
  PathReport Report = {};
  EFI_STATUS Status = NodeOnly ? DevicePathNodeToText(In, Size, DisplayOnly, Shortcuts, &Printed, &Report)
                               : DevicePathToText(In, Size, DisplayOnly, Shortcuts, &Printed, &Report);
  if (EFI_ERROR(Status)) {
    return PathFailure(Error, Report, Report.Offset);
  }
  // Type 0x7F with subtype 0xFF is the end-of-entire-path node. The bytes are looked at only after
  // the printer has accepted them.
  if (NodeOnly && In->Type == 0x7F && In->SubType == 0xFF) {
    // A whole path's text ends there with nothing: the node alone prints the same.
    Printed[0] = 0;
  }
  return TakeText(Printed, Flags, Text, Error);
}

// Copies the strings into one block after the record; pointers into the block.
template <typename Record>
char* StringsAfter(Record** Out, const std::string* const* Strings, const char** const* Slots, size_t Count) {
  // Rounds the record's size up to a multiple of 16, so a record of 56 bytes puts the strings at
  // 64. The record and its strings share one block, and one free releases them all.
  size_t Head = (sizeof(Record) + 15) & ~(size_t)15;
  size_t Total = Head;
  for (size_t I = 0; I < Count; I++) {
    Total += Strings[I]->size() + 1;
  }
  uint8_t* Block = (uint8_t*)PoolAlloc(Total);
  if (Block == nullptr) {
    return nullptr;
  }
  *Out = (Record*)Block;
  char* At = (char*)Block + Head;
  for (size_t I = 0; I < Count; I++) {
    // The copy takes the NUL with it, which is why each string was counted as its size plus 1. The
    // slots need not lie in the new block: callers here point them at a local record and copy that
    // record in afterwards.
    memcpy(At, Strings[I]->c_str(), Strings[I]->size() + 1);
    *Slots[I] = At;
    At += Strings[I]->size() + 1;
  }
  return (char*)Block;
}

int FromTextDetailed(const char* Text, size_t Length, unsigned Flags, uint8_t** Out, size_t* Size, dp_error* Error,
                     dp_error_detail** Detail, bool NodeOnly) {
  if (Detail == nullptr) {
    return FromText(Text, Length, Flags, Out, Size, Error, NodeOnly);
  }
  *Detail = nullptr;
  // Stands in when the caller passes no dp_error, because the detail below is built from the
  // recorded code, fault and offset.
  dp_error Own;
  dp_error* Record = Error != nullptr ? Error : &Own;
  Account Acc;
  int Code = FromText(Text, Length, Flags, Out, Size, Record, NodeOnly, &Acc);
  if (Code == 0) {
    return 0;
  }
  // A detail that cannot be had leaves the call's own failure as it is.
  try {
    // The account has a message only when the strict reader refused the text. For a bad argument,
    // invalid UTF-8 or lack of memory, the one in the error record is used.
    if (Acc.Message.empty()) {
      Acc.Message = Record->message;
    }
    dp_error_detail Made = {};
    Made.code = Record->code;
    Made.fault = Record->fault;
    Made.offset = Record->offset;
    Made.parameter = Acc.Parameter;
    const std::string* Strings[] = {&Acc.Message, &Acc.Keyword, &Acc.ParameterText, &Acc.Expected};
    dp_error_detail* Block = nullptr;
    // The slots are the fields of Made, so StringsAfter sets its pointers first and the assignment
    // below then carries them into the block. Copying Made any earlier would leave null pointers
    // in the result.
    const char** Slots[] = {&Made.message, &Made.keyword, &Made.parameter_text, &Made.expected};
    if (StringsAfter(&Block, Strings, Slots, 4) != nullptr) {
      *Block = Made;
      *Detail = Block;
    }
  } catch (...) {
  }
  return Code;
}

// The node at Offset, checked against the Size bytes, with its kind's name and text.
int PathNode(const uint8_t* Path, size_t Size, size_t Offset, unsigned Flags, dp_node** Out, dp_error* Error) {
  if (Path == nullptr || Out == nullptr) {
    return BadArgument(Error, "a null path or result pointer");
  }
  if ((Flags & ~KnownFlags) != 0) {
    return BadArgument(Error, "unknown flag bits");
  }
  // An offset equal to Size is let through and left to NextPathNode to judge. The test also keeps
  // the starting offset within the bytes.
  if (Offset > Size) {
    return BadArgument(Error, "an offset past the end of the bytes");
  }
  // Goes in as the offset of the wanted node and comes back as that of the one after it, so Next -
  // Offset is the node's length. A node at 12 with 6 bytes gives 18.
  uint64_t Next = Offset;
  const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
  PathReport Report = {};
  if (EFI_ERROR(NextPathNode((const EFI_DEVICE_PATH_PROTOCOL*)Path, Size, &Next, &Node, &Report))) {
    return PathFailure(Error, Report, Report.Offset);
  }
  char* Text = nullptr;
  int Code = ToText((const uint8_t*)Node, Next - Offset, Flags, &Text, Error, true);
  if (Code != 0) {
    if (Error != nullptr) {
      Error->offset += Offset;
    }
    return Code;
  }
  try {
    std::string Kind = NodeKindName(Node->Type, Node->SubType);
    std::string Printed = Text;
    // The text is freed as soon as it has been copied, and the pointer cleared, so that the
    // handler below does not free it again if a later step throws.
    PoolFree(Text);
    Text = nullptr;
    dp_node Made = {};
    Made.offset = Offset;
    // The end node answers 0, so a caller can walk a path by passing next back as the offset until
    // it is 0. No other node can give that value, since the one after it lies further on.
    Made.next = Node->Type == 0x7F && Node->SubType == 0xFF ? 0 : (size_t)Next;
    Made.type = Node->Type;
    Made.subtype = Node->SubType;
    Made.length = (uint16_t)(Next - Offset);
    const std::string* Strings[] = {&Kind, &Printed};
    const char** Slots[] = {&Made.kind, &Made.text};
    dp_node* Block = nullptr;
    if (StringsAfter(&Block, Strings, Slots, 2) == nullptr) {
      return NoMemory(Error, Offset);
    }
    *Block = Made;
    *Out = Block;
  } catch (...) {
    PoolFree(Text);
    return NoMemory(Error, Offset);
  }
  return Succeed(Error);
}

// The match of two paths, each checked first; the matcher's containers and its
// canonical forms throw when memory runs out.
int SameTarget(const uint8_t* A, size_t ASize, const uint8_t* B, size_t BSize, dp_error* Error) {
  if (A == nullptr || B == nullptr) {
    return BadArgument(Error, "a null path");
  }
  const uint8_t* Paths[] = {A, B};
  const size_t Sizes[] = {ASize, BSize};
  uint64_t Own[2] = {0, 0};
  for (int I = 0; I < 2; I++) {
    PathReport Report = {};
    if (EFI_ERROR(DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)Paths[I], Sizes[I], &Own[I], &Report))) {
      return PathFailure(Error, Report, Report.Offset, I);
    }
  }
  PathMatch Match;
  try {
    // Only each path's own bytes are copied, whatever follows its end node.
    Match = MatchPaths(std::vector<uint8_t>(A, A + Own[0]), std::vector<uint8_t>(B, B + Own[1]));
  } catch (...) {
    return NoMemory(Error, 0);
  }
  // The returned code is dropped here, since this call answers with a kind of match instead of 0;
  // only the error record is wanted.
  Succeed(Error);
  switch (Match) {
    case PathMatch::Equal:
      return DP_MATCH_EQUAL;
    case PathMatch::Canonical:
      return DP_MATCH_CANONICAL;
    case PathMatch::ShortForm:
      return DP_MATCH_SHORT_FORM;
    case PathMatch::Different:
      break;
  }
  return DP_MATCH_DIFFERENT;
}

}  // namespace

extern "C" {

// A length of SIZE_MAX has the text measured by its NUL. The result goes back to the pool through
// dp_free, and path and size are set only on success.
int dp_from_text(const char* text, size_t length, unsigned flags, uint8_t** path, size_t* size, dp_error* error) {
  return FromText(text, length, flags, path, size, error, false);
}

int dp_node_from_text(const char* text, size_t length, unsigned flags, uint8_t** node, size_t* size, dp_error* error) {
  return FromText(text, length, flags, node, size, error, true);
}

int dp_to_text(const uint8_t* path, size_t size, unsigned flags, char** text, dp_error* error) {
  return ToText(path, size, flags, text, error, false);
}

int dp_node_to_text(const uint8_t* node, size_t size, unsigned flags, char** text, dp_error* error) {
  return ToText(node, size, flags, text, error, true);
}

// Returns what dp_from_text would. On failure detail gets a block of its own to free, or null when
// there was no memory for one; on success it is null.
int dp_from_text_detailed(const char* text, size_t length, unsigned flags, uint8_t** path, size_t* size,
                          dp_error* error, dp_error_detail** detail) {
  return FromTextDetailed(text, length, flags, path, size, error, detail, false);
}

int dp_node_from_text_detailed(const char* text, size_t length, unsigned flags, uint8_t** node, size_t* size,
                               dp_error* error, dp_error_detail** detail) {
  return FromTextDetailed(text, length, flags, node, size, error, detail, true);
}

int dp_path_node(const uint8_t* path, size_t size, size_t offset, unsigned flags, dp_node** node, dp_error* error) {
  return PathNode(path, size, offset, flags, node, error);
}

int dp_same_target(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size, dp_error* error) {
  return SameTarget(a, a_size, b, b_size, error);
}

// Checks the option from the outside in: the fixed fields, then the path list, then the
// description. The result is built in one block only after all of them pass, so a failed call
// leaves option unset.
int dp_load_option_parse(const uint8_t* data, size_t size, unsigned flags, dp_load_option** option, dp_error* error) {
  if (data == nullptr || option == nullptr) {
    return BadArgument(error, "a null data or result pointer");
  }
  if ((flags & ~KnownFlags) != 0) {
    return BadArgument(error, "unknown flag bits");
  }
  LoadOptionLayout Layout;
  switch (ReadLoadOption(data, size, &Layout)) {
    case LoadOptionFault::Truncated:
      return Fail(error, -EBADMSG, DP_FAULT_OPTION_TRUNCATED, 0, size,
                  "load option shorter than its Attributes and FilePathListLength (6 bytes)");
    case LoadOptionFault::DescriptionUnterminated:
      return Fail(error, -EBADMSG, DP_FAULT_DESCRIPTION_UNTERMINATED, 0, LoadOptionDescriptionOffset,
                  "the description has no terminating NUL within the bytes");
    case LoadOptionFault::PathListPastEnd:
      // Offset 4 is where FilePathListLength itself lies, after the four bytes of Attributes: the
      // length is what is wrong, not the bytes it runs past.
      return Fail(error, -EBADMSG, DP_FAULT_PATH_LIST_PAST_END, 0, 4,
                  "FilePathListLength runs past the end of the load option");
    // An empty list is not reported here but goes on to CheckPathList, which has the message for
    // it and gives the list's own offset.
    case LoadOptionFault::PathListEmpty:
    case LoadOptionFault::None:
      break;
  }
  size_t ListStart = Layout.FilePathListOffset;
  size_t ListSize = Layout.FilePathListLength;
  size_t Count = 0;
  int Code = CheckPathList(data + ListStart, ListSize, ListStart, &Count, error);
  if (Code != 0) {
    return Code;
  }
  // The units are gathered from the option's bytes into an array of CHAR16, which ToUtf8 needs.
  // The one extra unit keeps the request above zero for an empty description.
  size_t Units = Layout.DescriptionUnits;
  CHAR16* Description = (CHAR16*)PoolAlloc((Units + 1) * sizeof(CHAR16));
  if (Description == nullptr) {
    return NoMemory(error, LoadOptionDescriptionOffset);
  }
  for (size_t I = 0; I < Units; I++) {
    Description[I] = LoadOptionDescriptionUnit(data, I);
  }
  char* Text = nullptr;
  Code = ToUtf8(Description, Units, (flags & DP_LENIENT) != 0, &Text, error);
  // ToUtf8 counts its offset in UTF-8 output, which means nothing to a caller holding the option's
  // bytes, so the place is searched for again in UTF-16.
  if (Code != 0 && error != nullptr && error->fault == DP_FAULT_INVALID_UTF16) {
    // The offset of the unpaired surrogate in the option's bytes.
    size_t I = 0;
    while (I < Units && !(Description[I] >= 0xD800 && Description[I] <= 0xDFFF &&
                          !(Description[I] <= 0xDBFF && I + 1 < Units && Description[I + 1] >= 0xDC00 &&
                            Description[I + 1] <= 0xDFFF))) {
      // A surrogate that gets here is the first half of a valid pair, so both halves are skipped.
      // For D83D DE00 D800 the search goes from 0 to 2 and stops there, 4 bytes into the
      // description.
      I += Description[I] >= 0xD800 && Description[I] <= 0xDBFF ? 2 : 1;
    }
    error->offset = LoadOptionDescriptionOffset + 2 * I;
  }
  // Freed only now because the search above still reads the units; from here on the UTF-8 text
  // takes its place.
  PoolFree(Description);
  if (Code != 0) {
    return Code;
  }
  size_t TextSize = strlen(Text) + 1;
  size_t OptionalSize = Layout.OptionalDataSize;
  // The block holds the record, the path list, the optional data and the description, in that
  // order. With a Head of 64, a list of 40 bytes and 8 bytes of optional data, they start at 0,
  // 64, 104 and 112. The text comes last as it needs no alignment.
  size_t Head = (sizeof(dp_load_option) + 15) & ~(size_t)15;
  uint8_t* Block = (uint8_t*)PoolAlloc(Head + ListSize + OptionalSize + TextSize);
  if (Block == nullptr) {
    PoolFree(Text);
    return NoMemory(error, 0);
  }
  dp_load_option* Option = (dp_load_option*)Block;
  Option->attributes = Layout.Attributes;
  Option->file_path_list = Block + Head;
  memcpy(Option->file_path_list, data + ListStart, ListSize);
  Option->file_path_list_size = ListSize;
  Option->path_count = Count;
  // Null when there is no optional data, so that the pointer does not lead to the description,
  // which would start at that very place.
  Option->optional_data = OptionalSize == 0 ? nullptr : Block + Head + ListSize;
  if (OptionalSize != 0) {
    memcpy(Option->optional_data, data + ListStart + ListSize, OptionalSize);
  }
  Option->optional_data_size = OptionalSize;
  Option->description = (char*)(Block + Head + ListSize + OptionalSize);
  memcpy(Option->description, Text, TextSize);
  PoolFree(Text);
  *option = Option;
  return Succeed(error);
}

int dp_load_option_build(uint32_t attributes, const char* description, const uint8_t* file_path_list,
                         size_t file_path_list_size, const uint8_t* optional_data, size_t optional_data_size,
                         uint8_t** data, size_t* size, dp_error* error) {
  // Optional data may be null if its size is 0; the other pointers are required. The description
  // has no length parameter and must end with a NUL.
  if (description == nullptr || file_path_list == nullptr || (optional_data == nullptr && optional_data_size != 0) ||
      data == nullptr || size == nullptr) {
    return BadArgument(error, "a null description, list, data or result pointer");
  }
  // FilePathListLength is a 16-bit field, so 65535 bytes is the most it can say. This check is
  // what makes the cast to uint16_t further down lossless.
  if (file_path_list_size > 0xFFFF) {
    return Fail(error, -E2BIG, DP_FAULT_TOO_LARGE, 0, 0, "the path list is longer than FilePathListLength can say");
  }
  size_t Count = 0;
  // The list is checked before it is written, with a base of 0, so a fault's offset counts from
  // the start of file_path_list.
  int Code = CheckPathList(file_path_list, file_path_list_size, 0, &Count, error);
  if (Code != 0) {
    return Code;
  }
  Utf16Text Wide;
  Code = FromUtf8(description, strlen(description), &Wide, error);
  if (Code != 0) {
    return Code;
  }
  // A size of 0 is taken as a failure like one beyond SIZE_MAX; the second test matters where
  // size_t is narrower than 64 bits.
  uint64_t Size = LoadOptionSize(Wide.Count, file_path_list_size, optional_data_size);
  if (Size == 0 || Size > SIZE_MAX) {
    return Fail(error, -E2BIG, DP_FAULT_TOO_LARGE, 0, 0, "the load option would not fit in memory");
  }
  uint8_t* Out = (uint8_t*)PoolAlloc(Size);
  if (Out == nullptr) {
    return NoMemory(error, 0);
  }
  // Wide.Count is the same count that the size was computed from. The two have to agree, since the
  // block was allocated to exactly that size.
  WriteLoadOption(Out, attributes, Wide.Units, Wide.Count, file_path_list, (uint16_t)file_path_list_size, optional_data,
                  optional_data_size);
  *data = Out;
  *size = Size;
  return Succeed(error);
}

// Releases any result of this API. Records such as dp_node and dp_load_option are single blocks,
// so their strings and lists go with them and must not be freed on their own.
void dp_free(void* block) { PoolFree(block); }

const char* dp_version(void) { return DEVICEPATH_VERSION; }

}  // extern "C"
