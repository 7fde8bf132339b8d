// The parsers of the keyword list's rows that have no code of their own, as templates
// over the row; NodeParserTable holds their instances.
#pragma once

#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/NodeRecipes.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"

// ParseFormNode<Form>: FixedNodes.h.
template <typename Form, const EFI_GUID* Guid>
EFI_DEVICE_PATH_PROTOCOL* ParseFixedVendorRow(CHAR16* Text) {
  return ParseFixedVendorNode(Text, Form::Recipe.Bytes, *Guid);
}
template <uint16_t Product>
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiHidRow(CHAR16* Text) {
  return ParseAcpiHidNode(Text, Product);
}
template <uint8_t Type>
EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskRow(CHAR16* Text) {
  return ParseRamDiskWithType(Text, &RamDiskTypeTable[Type].DiskType);
}
template <uint8_t ClassFromText, uint8_t Class, uint8_t SubClassFromText, uint8_t SubClass>
struct UsbClassRow {
  static constexpr UsbClassTemplate Template = {ClassFromText, Class, SubClassFromText, SubClass};
};
template <uint8_t ClassFromText, uint8_t Class, uint8_t SubClassFromText, uint8_t SubClass>
EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassRow(CHAR16* Text) {
  return ParseUsbClassNode(Text, &UsbClassRow<ClassFromText, Class, SubClassFromText, SubClass>::Template);
}
template <uint8_t Type>
EFI_DEVICE_PATH_PROTOCOL* ParseGenericRow(CHAR16* Text) {
  return ParseGenericNode(Type, Text);
}
template <uint8_t Type, uint8_t SubType>
EFI_DEVICE_PATH_PROTOCOL* ParseVendorRow(CHAR16* Text) {
  return ParseVendorNode(Text, Type, SubType);
}

// The instances that call a builder of a family are made in that family's file, where
// the builder is at hand, as the keyword parsers of their own once were; those of the
// field rows where NodeParserTable takes them.
#define ACPI_HID(Product) extern template EFI_DEVICE_PATH_PROTOCOL* ParseAcpiHidRow<Product>(CHAR16*);
#define GENERIC(Type) extern template EFI_DEVICE_PATH_PROTOCOL* ParseGenericRow<Type>(CHAR16*);
#define FIXED_VENDOR(Form, Guid) \
  extern template EFI_DEVICE_PATH_PROTOCOL* ParseFixedVendorRow<NodeForm::Form, &Guid>(CHAR16*);
#define RAM_DISK(Type) extern template EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskRow<Type>(CHAR16*);
#define USB_CLASS(ClassFromText, Class, SubClassFromText, SubClass) \
  extern template EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassRow<ClassFromText, Class, SubClassFromText, SubClass>(CHAR16*);
#include "devicepath/core/KeywordColumn.def"

// The recipe that alone builds the node of the keyword of Row, a row of
// NodeParserTable (a FORM row of the keyword list), or null when the keyword's parser
// does more: a fixed member, a string, a list, a generic or vendor node. With
// BuildFixedNode, a caller builds such a node from its text into a block of its own.
const uint8_t* FindNodeRecipe(const NodeParserRow* Row);
