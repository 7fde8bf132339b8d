// Parsers of the hardware keywords (node type 1).
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"

// Turns the parameter text of the hardware keywords into device path nodes. Each recipe gives the
// node's type, subtype and length, then one entry per parameter, and the one-line parsers hand
// text and recipe to ParseFixedNode, which cuts the text, creates the node and fills it. Entries
// stand in text order, not layout order: "31,2" puts 31 in Device and 2 in Function. The vendor
// keyword has data of varying length and goes to ParseVendorNode instead.
alignas(uint8_t) const uint8_t PciRecipe[] = {
    HardwareDevicePathType,
    HwPciSubType,
    sizeof(PciNode),
    PARAM_FIELD(PciNode, Device, ReadNumber),
    PARAM_FIELD(PciNode, Function, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t PcCardRecipe[] = {
    HardwareDevicePathType, HwPcCardSubType, sizeof(PcCardNode), PARAM_FIELD(PcCardNode, Function, ReadNumber), 0,
};

alignas(uint8_t) const uint8_t MemoryMappedRecipe[] = {
    HardwareDevicePathType,
    HwMemoryMappedSubType,
    sizeof(MemoryMappedNode),
    PARAM_FIELD(MemoryMappedNode, MemoryType, ReadNumber),
    PARAM_FIELD(MemoryMappedNode, StartAddress, ReadNumber),
    PARAM_FIELD(MemoryMappedNode, EndAddress, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t CtrlRecipe[] = {
    HardwareDevicePathType,
    HwControllerSubType,
    sizeof(ControllerNode),
    PARAM_FIELD(ControllerNode, Controller, ReadNumber),
    0,
};

// The base address is hex with or without its "0x".
alignas(uint8_t) const uint8_t BmcRecipe[] = {
    HardwareDevicePathType,
    HwBmcSubType,
    sizeof(BmcNode),
    PARAM_FIELD(BmcNode, InterfaceType, ReadNumber),
    PARAM_FIELD(BmcNode, BaseAddress, ReadHex),
    0,
};

EFI_DEVICE_PATH_PROTOCOL* ParsePciNode(CHAR16* Text) { return ParseFixedNode(Text, PciRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParsePcCardNode(CHAR16* Text) { return ParseFixedNode(Text, PcCardRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseMemoryMappedNode(CHAR16* Text) { return ParseFixedNode(Text, MemoryMappedRecipe); }

// No recipe, since the length follows the text: after the GUID two hex digits make a byte, so five
// digits add three bytes.
EFI_DEVICE_PATH_PROTOCOL* ParseVenHwNode(CHAR16* Text) {
  return ParseVendorNode(Text, HardwareDevicePathType, HwVendorSubType);
}

EFI_DEVICE_PATH_PROTOCOL* ParseCtrlNode(CHAR16* Text) { return ParseFixedNode(Text, CtrlRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseBmcNode(CHAR16* Text) { return ParseFixedNode(Text, BmcRecipe); }
