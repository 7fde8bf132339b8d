// The keyword table and every keyword's parser: parameter text in, new pool node out.
#pragma once

#include "devicepath/core/NodeRecipes.h"
#include "devicepath/core/NodeTable.h"
#include "uefi/Uefi.h"

// The row of the keyword of Length characters (it need not end with a NUL), or null.
const NodeParserRow* FindNodeParser(const CHAR16* Keyword, uint64_t Length);

// The parsers of their own code, OWN in the keyword list.
#define OWN(Parser, Grammar) EFI_DEVICE_PATH_PROTOCOL* Parser(CHAR16* ParameterText);
#include "devicepath/core/KeywordColumn.def"

// Shared builders.
EFI_DEVICE_PATH_PROTOCOL* ParseGenericNode(uint8_t Type, CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVendorNode(CHAR16* Text, uint8_t Type, uint8_t SubType);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiHidNode(CHAR16* Text, uint16_t ProductNumber);
uint32_t EisaIdFromText(const CHAR16* Text);
// A GUID that does not parse leaves the field 0.
void GuidFieldFromText(const CHAR16* Text, uint8_t* Field);
uint64_t ProtocolFromText(const CHAR16* Text);

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(CHAR16* Text, const UsbClassTemplate* Template);
// A vendor node of the recipe with the keyword's GUID.
EFI_DEVICE_PATH_PROTOCOL* ParseFixedVendorNode(CHAR16* Text, const uint8_t* Recipe, const EFI_GUID& Guid);
// A RAM disk node of the FixedRamDisk recipe and that type, or of the RamDisk one for
// none.
EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskWithType(CHAR16* Text, const EFI_GUID* FixedType);
