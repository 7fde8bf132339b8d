// The keyword table and every keyword's parser: parameter text in, new pool node out.
#pragma once

#include "uefi/Uefi.h"

#include "devicepath/core/NodeRecipes.h"
#include "devicepath/core/NodeTable.h"

// The row of the keyword of Length characters (it need not end with a NUL), or null.
const NodeParserRow* FindNodeParser(const CHAR16* Keyword, uint64_t Length);

// Every keyword's parser.
#define KEYWORD(Name, Text, Parser, Grammar) EFI_DEVICE_PATH_PROTOCOL* Parser(CHAR16* ParameterText);
#include "devicepath/core/Keywords.def"

// Shared builders.
EFI_DEVICE_PATH_PROTOCOL* ParseGenericNode(uint8_t Type, CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVendorNode(CHAR16* Text, uint8_t Type, uint8_t SubType);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiHidNode(CHAR16* Text, uint16_t ProductNumber);
uint32_t EisaIdFromText(const CHAR16* Text);
// A GUID that does not parse leaves the field 0.
void GuidFieldFromText(const CHAR16* Text, uint8_t* Field);
uint64_t ProtocolFromText(const CHAR16* Text);

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(CHAR16* Text, const UsbClassTemplate* Template);
