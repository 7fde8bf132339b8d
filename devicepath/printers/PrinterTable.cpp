// The printer table and the node-type name table, from the node-kind list, and the
// printer lookup through an index by type and subtype built from the same list.
#include "devicepath/core/Node.h"
#include "devicepath/core/NodeTable.h"
#include "devicepath/printers/Printers.h"

const NodePrinterRow NodePrinterTable[NodePrinterCount + 1] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, Printer, ...) \
  {Type, SubTypeName, Printer},
#include "devicepath/core/NodeKinds.def"
    {0, 0, nullptr},
};

const NodeTypeNameRow NodeTypeNameTable[NodeTypeNameCount + 1] = {
#define NODE_TYPE(Name, Value, GenericKeyword, Description) {Name##DevicePathType, GenericKeyword},
#include "devicepath/core/NodeKinds.def"
    {0, nullptr},
};

namespace {

// The printer rows by type and subtype: each type, told apart by its low three bits,
// has a run of slots, one per subtype up to its highest, holding the row of that pair
// or none. A byte per slot, about sixty in all.
constexpr uint8_t TypeKeyBits = 7;
constexpr uint8_t NoPrinter = 0xFF;
static_assert(NodePrinterCount < NoPrinter, "a row fits its byte");

struct ListedPair {
  uint8_t Type;
  uint8_t SubType;
};
constexpr ListedPair PrinterPairs[NodePrinterCount] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, ...) {Type, SubType},
#include "devicepath/core/NodeKinds.def"
};

// Each type key's highest subtype plus one, 0 for a key no type has.
struct TypeLimits {
  uint32_t Limit[TypeKeyBits + 1];
};
constexpr TypeLimits FindTypeLimits() {
  TypeLimits Out = {};
  for (const ListedPair& Pair : PrinterPairs) {
    uint32_t& Limit = Out.Limit[Pair.Type & TypeKeyBits];
    Limit = Pair.SubType + 1u > Limit ? Pair.SubType + 1u : Limit;
  }
  return Out;
}
constexpr TypeLimits PrinterTypeLimits = FindTypeLimits();

constexpr uint32_t CountPrinterSlots() {
  uint32_t Count = 0;
  for (uint32_t Limit : PrinterTypeLimits.Limit) {
    Count += Limit;
  }
  return Count;
}

struct PrinterIndex {
  uint8_t First[TypeKeyBits + 1];  // a type key's first slot
  uint8_t Limit[TypeKeyBits + 1];  // the subtypes below it have a slot
  uint8_t Row[CountPrinterSlots()];
};
static_assert(CountPrinterSlots() < 256, "a slot's number fits its byte");

constexpr PrinterIndex BuildPrinterIndex() {
  PrinterIndex Index = {};
  uint32_t Next = 0;
  for (uint32_t Key = 0; Key <= TypeKeyBits; Key++) {
    Index.First[Key] = (uint8_t)Next;
    Index.Limit[Key] = (uint8_t)PrinterTypeLimits.Limit[Key];
    Next += PrinterTypeLimits.Limit[Key];
  }
  for (uint8_t& Row : Index.Row) {
    Row = NoPrinter;
  }
  for (int Row = 0; Row < NodePrinterCount; Row++) {
    Index.Row[Index.First[PrinterPairs[Row].Type & TypeKeyBits] + PrinterPairs[Row].SubType] = (uint8_t)Row;
  }
  return Index;
}

constexpr PrinterIndex PrinterLookup = BuildPrinterIndex();

constexpr bool EveryRowHasItsSlot() {
  for (int Row = 0; Row < NodePrinterCount; Row++) {
    if (PrinterLookup.Row[PrinterLookup.First[PrinterPairs[Row].Type & TypeKeyBits] + PrinterPairs[Row].SubType] !=
        Row) {
      return false;
    }
  }
  return true;
}
static_assert(EveryRowHasItsSlot(), "two node types share their low three bits and a subtype");

}  // namespace

const NodePrinterRow* FindNodePrinter(uint8_t Type, uint8_t SubType) {
  uint32_t Key = Type & TypeKeyBits;
  if (SubType >= PrinterLookup.Limit[Key]) {
    return nullptr;
  }
  uint8_t Row = PrinterLookup.Row[PrinterLookup.First[Key] + SubType];
  if (Row == NoPrinter || NodePrinterTable[Row].Type != Type) {
    return nullptr;
  }
  return &NodePrinterTable[Row];
}
