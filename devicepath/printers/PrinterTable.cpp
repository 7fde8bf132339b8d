// The printer table and the node-type name table, from the node-kind list, and the
// printer lookup.
#include "devicepath/Node.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/printers/Printers.h"

constexpr int NodeKindListCount = 0
#define NODE_KIND(...) +1
#include "devicepath/NodeKinds.def"
    ;
static_assert(NodeKindListCount == NodePrinterCount, "the node-kind list has a row per printer");

const NodePrinterRow NodePrinterTable[NodePrinterCount + 1] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, Printer, ...) \
  {Type, SubTypeName, Printer},
#include "devicepath/NodeKinds.def"
    {0, 0, nullptr},
};

const NodeTypeNameRow NodeTypeNameTable[6] = {
#define NODE_TYPE(Name, Value, GenericKeyword, Description) {Name##DevicePathType, GenericKeyword},
#include "devicepath/NodeKinds.def"
    {0, nullptr},
};

const NodePrinterRow* FindNodePrinter(uint8_t Type, uint8_t SubType) {
  for (const NodePrinterRow* Row = NodePrinterTable; Row->Printer != nullptr; Row++) {
    if (Row->Type == Type && Row->SubType == SubType) {
      return Row;
    }
  }
  return nullptr;
}
