// How long each printable node kind must be before its printer may read it: the
// printers read their whole layout, and some read strings up to a NUL.
#include "devicepath/KnownGuids.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/printers/Printers.h"
#include "path/DevicePath.h"

namespace {

typedef bool (*NodeCheck)(const uint8_t* Bytes, uint16_t Length, uint8_t AllowShortcuts);

struct NodeLengthRow {
  uint16_t MinLength;
  NodeCheck Check;  // null when MinLength says all
};

bool HasNulByte(const uint8_t* Bytes, uint16_t From, uint16_t Length) {
  for (uint16_t I = From; I < Length; I++) {
    if (Bytes[I] == 0) {
      return true;
    }
  }
  return false;
}

// The name must end with its one NUL: a name cut short or followed by more bytes
// would print as text that reads back as a different node.
bool FilePathNameFits(const uint8_t* Bytes, uint16_t Length, uint8_t) {
  if ((Length - sizeof(FilePathNode)) % 2 != 0) {
    return false;
  }
  for (uint16_t I = sizeof(FilePathNode); I + 2 < Length; I += 2) {
    if (ReadU16(Bytes + I) == 0) {
      return false;
    }
  }
  return ReadU16(Bytes + Length - 2) == 0;
}

bool AcpiExStringsFit(const uint8_t* Bytes, uint16_t Length, uint8_t) {
  int Nuls = 0;
  for (uint16_t I = sizeof(AcpiExNode); I < Length && Nuls < 3; I++) {
    Nuls += Bytes[I] == 0;
  }
  return Nuls == 3;
}

bool IscsiNameFits(const uint8_t* Bytes, uint16_t Length, uint8_t) {
  return HasNulByte(Bytes, sizeof(IscsiNode), Length);
}

bool BbsDescriptionFits(const uint8_t* Bytes, uint16_t Length, uint8_t) {
  return HasNulByte(Bytes, sizeof(BbsNode), Length);
}

// Two shortcut forms read fields beyond the GUID.
bool MessagingVendorFits(const uint8_t* Bytes, uint16_t Length, uint8_t AllowShortcuts) {
  if (!AllowShortcuts) {
    return true;
  }
  const uint8_t* Guid = Bytes + offsetof(VendorNode, Guid);
  if (GuidEquals(Guid, &UartFlowControlGuid)) {
    return Length >= sizeof(UartFlowControlNode);
  }
  if (GuidEquals(Guid, &SasDeviceGuid)) {
    return Length >= sizeof(SasNode);
  }
  return true;
}

bool EndInstanceFits(const uint8_t*, uint16_t Length, uint8_t) { return Length == sizeof(EndNode); }

// In NodePrinterTable's order, so that a printer row's index is its row here.
const NodeLengthRow NodeLengthTable[NodePrinterCount] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, ...) \
  {FitLength, FitCheck},
#include "devicepath/NodeKinds.def"
};

#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, ...) \
  static_assert((PrintLength) <= (FitLength), #Name ": what reads back can be printed");
#include "devicepath/NodeKinds.def"

}  // namespace

bool NodeFitsPrinterRow(const NodePrinterRow* Printer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t AllowShortcuts) {
  const NodeLengthRow& Row = NodeLengthTable[Printer - NodePrinterTable];
  uint16_t Length = NodeLength(Node);
  if (Length < Row.MinLength) {
    return false;
  }
  return Row.Check == nullptr || Row.Check(NodeBytes(Node), Length, AllowShortcuts);
}

bool NodeFitsItsPrinter(const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t AllowShortcuts) {
  const NodePrinterRow* Printer = FindNodePrinter(Node->Type, Node->SubType);
  return Printer == nullptr || NodeFitsPrinterRow(Printer, Node, AllowShortcuts);
}
