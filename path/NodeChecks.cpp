// How long each printable node kind must be before its printer may read it: the
// printers read their whole layout, and some read strings up to a NUL.
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/printers/Printers.h"
#include "path/DevicePath.h"

namespace {

typedef bool (*NodeCheck)(const uint8_t* Bytes, uint16_t Length, uint8_t AllowShortcuts);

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

// A shortcut form may read fields beyond the GUID; its row says how far.
bool MessagingVendorFits(const uint8_t* Bytes, uint16_t Length, uint8_t AllowShortcuts) {
  if (!AllowShortcuts) {
    return true;
  }
  const VendorShortcutRow* Shortcut = FindVendorShortcut(Bytes + offsetof(VendorNode, Guid));
  return Shortcut == nullptr || Length >= Shortcut->MinLength;
}

bool EndInstanceFits(const uint8_t*, uint16_t Length, uint8_t) { return Length == sizeof(EndNode); }

// In NodePrinterTable's order, so that a printer row's index is its row here. One
// byte per kind, and the few checks in a table of their own: rows of a length and a
// pointer would take 16 bytes each.
const uint8_t NodeMinLengthTable[NodePrinterCount] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, ...) FitLength,
#include "devicepath/core/NodeKinds.def"
};
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, ...) \
  static_assert((FitLength) <= 0xFF, #Name ": the minimum length fits its byte");
#include "devicepath/core/NodeKinds.def"

constexpr NodeCheck NodeCheckOfRow[NodePrinterCount] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, ...) FitCheck,
#include "devicepath/core/NodeKinds.def"
};

constexpr int CountNodeChecks() {
  int Count = 0;
  for (NodeCheck Check : NodeCheckOfRow) {
    Count += Check != nullptr;
  }
  return Count;
}

// A row's check by its number: a byte per row, and a pointer per check.
struct NodeCheckIndex {
  uint8_t OfRow[NodePrinterCount];  // 0: none; else the check's place in Check, plus one
  NodeCheck Check[CountNodeChecks()];
};

constexpr NodeCheckIndex GatherNodeChecks() {
  NodeCheckIndex Out = {};
  int Count = 0;
  for (int Row = 0; Row < NodePrinterCount; Row++) {
    if (NodeCheckOfRow[Row] != nullptr) {
      Out.Check[Count++] = NodeCheckOfRow[Row];
      Out.OfRow[Row] = (uint8_t)Count;
    }
  }
  return Out;
}

constexpr NodeCheckIndex NodeCheckTable = GatherNodeChecks();

#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, ...) \
  static_assert((PrintLength) <= (FitLength), #Name ": what reads back can be printed");
#include "devicepath/core/NodeKinds.def"

}  // namespace

bool NodeFitsPrinterRow(const NodePrinterRow* Printer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t AllowShortcuts) {
  uint8_t Row = (uint8_t)(Printer - NodePrinterTable);
  uint16_t Length = NodeLength(Node);
  if (Length < NodeMinLengthTable[Row]) {
    return false;
  }
  uint8_t Check = NodeCheckTable.OfRow[Row];
  return Check == 0 || NodeCheckTable.Check[Check - 1](NodeBytes(Node), Length, AllowShortcuts);
}

bool NodeFitsItsPrinter(const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t AllowShortcuts) {
  const NodePrinterRow* Printer = FindNodePrinter(Node->Type, Node->SubType);
  return Printer == nullptr || NodeFitsPrinterRow(Printer, Node, AllowShortcuts);
}
