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

// Keywords that the node-type name table shares with the keyword table.
extern const CHAR16 KeywordHardwarePath[];
extern const CHAR16 KeywordAcpiPath[];
extern const CHAR16 KeywordMsg[];
extern const CHAR16 KeywordMediaPath[];
extern const CHAR16 KeywordBbsPath[];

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

// Generic, hardware and ACPI keywords (Generic.cpp, Hardware.cpp, Acpi.cpp).
EFI_DEVICE_PATH_PROTOCOL* ParsePathNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseHardwarePathNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePciNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePcCardNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseMemoryMappedNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenHwNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseCtrlNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseBmcNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiPathNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePciRootNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePcieRootNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFloppyNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseKeyboardNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSerialNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseParallelPortNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExpNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiAdrNode(CHAR16* Text);

// Messaging keywords I (Messaging.cpp).
EFI_DEVICE_PATH_PROTOCOL* ParseMsgNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseAtaNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseScsiNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFibreNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFibreExNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseI1394Node(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseI2oNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseInfinibandNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenMsgNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenPcAnsiNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100Node(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100PlusNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenUtf8Node(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUartFlowCtrlNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSasNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSasExNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseNvmeNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUfsNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSdNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseEmmcNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseDebugPortNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseMacNode(CHAR16* Text);

// Network keywords (Network.cpp).
EFI_DEVICE_PATH_PROTOCOL* ParseIpv4Node(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseIpv6Node(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseIscsiNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVlanNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUriNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseDnsNode(CHAR16* Text);

// Serial, USB, storage and wireless keywords (SerialUsb.cpp, Wireless.cpp).
EFI_DEVICE_PATH_PROTOCOL* ParseUartNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassKeywordNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbAudioNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbCdcControlNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbHidNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbImageNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbPrinterNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbMassStorageNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbHubNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbCdcDataNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbSmartCardNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbVideoNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbDiagnosticNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbWirelessNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbDeviceFirmwareUpdateNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbIrdaBridgeNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbTestAndMeasurementNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbWwidNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUnitNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSataNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseWifiNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothLeNode(CHAR16* Text);

// Media and BIOS-boot keywords (Media.cpp).
EFI_DEVICE_PATH_PROTOCOL* ParseMediaPathNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseHardDriveNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseCdromNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenMediaNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseMediaProtocolNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFvNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFvFileNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseOffsetNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVirtualDiskNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVirtualCdNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualDiskNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualCdNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseBbsPathNode(CHAR16* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseBbsNode(CHAR16* Text);
