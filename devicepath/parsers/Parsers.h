// The keyword table and every keyword's parser: parameter text in, new pool node out.
#pragma once

#include "uefi/Uefi.h"

// Takes the writable text between a node's parentheses and cuts it in place.
typedef EFI_DEVICE_PATH_PROTOCOL* (*NodeParser)(CHAR16* Text);

struct NodeParserRow {
  const CHAR16* Keyword;
  NodeParser Parser;
};

constexpr int NodeParserCount = 86;
extern const NodeParserRow NodeParserTable[NodeParserCount + 1];

// The row of the keyword of Length characters (it need not end with a NUL), or null.
const NodeParserRow* FindNodeParser(const CHAR16* Keyword, uint64_t Length);

// Every keyword's row in NodeParserTable (KeywordRowPci, ...): a byte where a table
// would otherwise hold a pointer to the keyword's text.
enum KeywordRowNumber : uint8_t {
#define KEYWORD(Name, Text, Parser, Grammar) KeywordRow##Name,
#include "devicepath/parsers/Keywords.def"
};

// Every keyword's text (KeywordPci, KeywordHardwarePath, ...) and its parser.
#define KEYWORD(Name, Text, Parser, Grammar) \
  extern const CHAR16 Keyword##Name[];       \
  EFI_DEVICE_PATH_PROTOCOL* Parser(CHAR16* ParameterText);
#include "devicepath/parsers/Keywords.def"

// The RAM-disk types that have keywords of their own, shared with the printer, which
// compares them in this order.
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

// Shared builders.
EFI_DEVICE_PATH_PROTOCOL* ParseGenericNode(uint8_t Type, CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVendorNode(CHAR16* Text, uint8_t Type, uint8_t SubType);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiHidNode(CHAR16* Text, uint16_t ProductNumber);
uint32_t EisaIdFromText(const CHAR16* Text);
// A GUID that does not parse leaves the field 0.
void GuidFieldFromText(const CHAR16* Text, uint8_t* Field);
uint64_t ProtocolFromText(const CHAR16* Text);

struct UsbClassTemplate {
  uint8_t ClassFromText;
  uint8_t FixedClass;
  uint8_t SubClassFromText;
  uint8_t FixedSubClass;
};
static_assert(sizeof(UsbClassTemplate) == 4, "UsbClassTemplate is four bytes");
EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(CHAR16* Text, const UsbClassTemplate* Template);
