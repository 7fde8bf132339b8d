// The text accumulator, the printer table and every node kind's printer.
#pragma once

#include "uefi/Uefi.h"

struct TextBuffer {
  CHAR16* Text;
  uint64_t Count;
  uint64_t Capacity;
};

// Appends formatted UTF-16 text; returns Text, which is null once a growth has failed.
CHAR16* AppendFormatted(TextBuffer* Buffer, const CHAR16* Format, ...);
// Appends Count characters, none of them NUL, as "%s" of them would append them, without
// the engine: text a printer has already built.
CHAR16* AppendText(TextBuffer* Buffer, const CHAR16* Text, uint64_t Count);
// Room for Count more characters and a NUL after the text, the block grown as an append
// of that many would grow it; null once the text is lost. The caller writes them and
// the NUL there and adds Count to the buffer's Count.
CHAR16* ReserveText(TextBuffer* Buffer, uint64_t Count);

// The characters an append can add without growing the block; none without a block.
uint64_t TextRoom(const TextBuffer* Buffer);

typedef void (*NodePrinter)(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                            uint8_t AllowShortcuts);

struct NodePrinterRow {
  uint8_t Type;
  uint8_t SubType;
  NodePrinter Printer;
};

constexpr int NodePrinterCount = 0
#define NODE_KIND(...) +1
#include "devicepath/core/NodeKinds.def"
    ;
extern const NodePrinterRow NodePrinterTable[NodePrinterCount + 1];

// The row of a node of this type and subtype, or null when no printer prints it.
const NodePrinterRow* FindNodePrinter(uint8_t Type, uint8_t SubType);

struct NodeTypeNameRow {
  uint8_t Type;
  const CHAR16* Name;
};
// A row per node type with a generic keyword, then an empty row.
constexpr int NodeTypeNameCount = 0
#define NODE_TYPE(...) +1
#include "devicepath/core/NodeKinds.def"
    ;
extern const NodeTypeNameRow NodeTypeNameTable[NodeTypeNameCount + 1];

// Appends Head, then "," and the hex text of Count data bytes ("%02x" per byte, no
// separator) when there are any, then ")". Long data costs a few appends of large
// pieces instead of one per byte. Head has fewer than HexDataHeadChars characters.
constexpr uint64_t HexDataHeadChars = 48;
void AppendWithHexData(TextBuffer* Buffer, const CHAR16* Head, const uint8_t* Data, uint64_t Count);

// The form for a node no printer can read: the type's generic keyword (or "Path"
// with the type), the subtype and the data as hex, so that it parses back unchanged.
void PrintGenericNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node);

// Every node kind's printer; each lives in the file of its family under
// devicepath/printers/.
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, Printer, ...) \
  void Printer(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts);
#include "devicepath/core/NodeKinds.def"

CHAR16* AppendIpv6Address(TextBuffer* Buffer, const uint8_t* Address);
// A URI node's text; Copied formats it from a pool copy, as PrintUri does, and without
// it the URI is appended straight from the node (the path layer's own block has room).
void PrintUriText(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, bool Copied);

// The messaging vendor nodes that print as a keyword of their own when shortcuts are
// allowed: the GUID, the keyword, the Length that form reads, and what follows the
// keyword.
enum VendorShortcutForm : uint8_t {
  ShortcutEmpty,        // "()"
  ShortcutFlowControl,  // the flow-control word in parentheses
  ShortcutSas,          // the SAS fields in parentheses
};
struct VendorShortcutRow {
  const EFI_GUID* Guid;
  const CHAR16* Keyword;
  uint16_t MinLength;
  VendorShortcutForm Form;
};
// The row of the GUID's shortcut, or null when a node with that GUID has none.
const VendorShortcutRow* FindVendorShortcut(const uint8_t* Guid);
