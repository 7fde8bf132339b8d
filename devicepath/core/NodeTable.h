// What the parsers and the printers share of the node table: each keyword's text and
// row, the keyword table's shape, and the RAM-disk types that have keywords of their
// own. The keyword list is Keywords.def, the node kinds NodeKinds.def.
#pragma once

#include "uefi/Uefi.h"

// Takes the writable text between a node's parentheses and cuts it in place.
typedef EFI_DEVICE_PATH_PROTOCOL* (*NodeParser)(CHAR16* Text);

struct NodeParserRow {
  const CHAR16* Keyword;
  NodeParser Parser;
};

constexpr int NodeParserCount = 0
#define KEYWORD(Name, Text, Parser) +1
#include "devicepath/core/Keywords.def"
    ;

// A row per keyword in the keyword list's order, then an empty row. The parsers define
// it, since its second column is theirs, and with it the keyword texts and the RAM-disk
// rows below (devicepath/parsers/ParserTable.cpp, Media.cpp).
extern const NodeParserRow NodeParserTable[NodeParserCount + 1];

// Every keyword's row in NodeParserTable (KeywordRowPci, ...): a byte where a table
// would otherwise hold a pointer to the keyword's text.
enum KeywordRowNumber : uint8_t {
#define KEYWORD(Name, Text, Parser) KeywordRow##Name,
#include "devicepath/core/Keywords.def"
};

// Every keyword's text: KeywordPci, KeywordHardwarePath, ...
#define KEYWORD(Name, Text, Parser) extern const CHAR16 Keyword##Name[];
#include "devicepath/core/Keywords.def"

// The RAM-disk types that have keywords of their own; the printer compares them in
// this order.
struct RamDiskTypeRow {
  const CHAR16* Keyword;
  EFI_GUID DiskType;
};
enum : uint8_t {
  RamDiskVirtualDisk,
  RamDiskVirtualCd,
  RamDiskPersistentVirtualDisk,
  RamDiskPersistentVirtualCd,
  RamDiskTypeCount,
};
extern const RamDiskTypeRow RamDiskTypeTable[RamDiskTypeCount];
