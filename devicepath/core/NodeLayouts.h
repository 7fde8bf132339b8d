// The binary layout of every node kind, written once for the parsers and the printers.
// Every field is a byte array read and written through the helpers of Bytes.h, so the
// structs have no padding and any node may sit at any address.
#pragma once

#include "devicepath/core/Node.h"

#define NODE_LAYOUT(Name, Size) static_assert(sizeof(Name) == (Size), #Name " size")
#define NODE_FIELD(Name, Field, Offset) static_assert(offsetof(Name, Field) == (Offset), #Name "." #Field)

// ---- Generic node: header, then Length - 4 bytes of data.
struct GenericNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
};
NODE_LAYOUT(GenericNode, 4);

// ---- Hardware.
struct PciNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Function;
  uint8_t Device;
};
NODE_LAYOUT(PciNode, 6);
NODE_FIELD(PciNode, Function, 4);
NODE_FIELD(PciNode, Device, 5);

struct PcCardNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Function;
};
NODE_LAYOUT(PcCardNode, 5);

struct MemoryMappedNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t MemoryType[4];
  uint8_t StartAddress[8];
  uint8_t EndAddress[8];
};
NODE_LAYOUT(MemoryMappedNode, 24);
NODE_FIELD(MemoryMappedNode, StartAddress, 8);
NODE_FIELD(MemoryMappedNode, EndAddress, 16);

// Vendor node of types 1, 3 and 4: GUID, then vendor data up to Length.
struct VendorNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Guid[16];
};
NODE_LAYOUT(VendorNode, 20);
NODE_FIELD(VendorNode, Guid, 4);

struct ControllerNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Controller[4];
};
NODE_LAYOUT(ControllerNode, 8);

struct BmcNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t InterfaceType;
  uint8_t BaseAddress[8];
};
NODE_LAYOUT(BmcNode, 13);
NODE_FIELD(BmcNode, BaseAddress, 5);

// ---- ACPI.
// The compressed EISA vendor code of the letters PNP, and the PNP products whose nodes
// have keywords of their own.
constexpr uint16_t PnpVendor = 0x41D0;
enum : uint16_t {
  PnpKeyboardProduct = 0x0301,
  PnpParallelPortProduct = 0x0401,
  PnpSerialProduct = 0x0501,
  PnpFloppyProduct = 0x0604,
  PnpPciRootProduct = 0x0A03,
  PnpPcieRootProduct = 0x0A08,
};

struct AcpiHidNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Hid[4];
  uint8_t Uid[4];
};
NODE_LAYOUT(AcpiHidNode, 12);
NODE_FIELD(AcpiHidNode, Uid, 8);

// Followed by three NUL-terminated 8-bit strings: HID, UID, CID, in that order.
struct AcpiExNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Hid[4];
  uint8_t Uid[4];
  uint8_t Cid[4];
};
NODE_LAYOUT(AcpiExNode, 16);
NODE_FIELD(AcpiExNode, Uid, 8);
NODE_FIELD(AcpiExNode, Cid, 12);
constexpr uint16_t AcpiExMinLength = sizeof(AcpiExNode) + 3;

// One or more 32-bit ADR values.
struct AcpiAdrNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Adr[4];
};
NODE_LAYOUT(AcpiAdrNode, 8);

// ---- Messaging.
struct AtaNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Channel;
  uint8_t Drive;
  uint8_t Lun[2];
};
NODE_LAYOUT(AtaNode, 8);
NODE_FIELD(AtaNode, Lun, 6);

struct ScsiNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Target[2];
  uint8_t Lun[2];
};
NODE_LAYOUT(ScsiNode, 8);

// "Fibre" keeps both numbers little-endian, "FibreEx" most significant byte first.
struct FibreNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Reserved[4];
  uint8_t WorldWideName[8];
  uint8_t Lun[8];
};
NODE_LAYOUT(FibreNode, 24);
NODE_FIELD(FibreNode, WorldWideName, 8);
NODE_FIELD(FibreNode, Lun, 16);

struct I1394Node {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Reserved[4];
  uint8_t Guid[8];
};
NODE_LAYOUT(I1394Node, 16);
NODE_FIELD(I1394Node, Guid, 8);

struct UsbNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t ParentPort;
  uint8_t Interface;
};
NODE_LAYOUT(UsbNode, 6);

struct I2oNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Tid[4];
};
NODE_LAYOUT(I2oNode, 8);

struct InfinibandNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t ResourceFlags[4];
  uint8_t PortGid[16];
  uint8_t ServiceId[8];
  uint8_t TargetPortId[8];
  uint8_t DeviceId[8];
};
NODE_LAYOUT(InfinibandNode, 48);
NODE_FIELD(InfinibandNode, PortGid, 8);
NODE_FIELD(InfinibandNode, ServiceId, 24);
NODE_FIELD(InfinibandNode, TargetPortId, 32);
NODE_FIELD(InfinibandNode, DeviceId, 40);

struct UartFlowControlNode {
  VendorNode Vendor;
  uint8_t FlowControlMap[4];
};
NODE_LAYOUT(UartFlowControlNode, 24);
NODE_FIELD(UartFlowControlNode, FlowControlMap, 20);

struct SasNode {
  VendorNode Vendor;
  uint8_t Reserved[4];
  uint8_t SasAddress[8];
  uint8_t Lun[8];
  uint8_t DeviceTopology[2];
  uint8_t RelativeTargetPort[2];
};
NODE_LAYOUT(SasNode, 44);
NODE_FIELD(SasNode, Reserved, 20);
NODE_FIELD(SasNode, SasAddress, 24);
NODE_FIELD(SasNode, Lun, 32);
NODE_FIELD(SasNode, DeviceTopology, 40);
NODE_FIELD(SasNode, RelativeTargetPort, 42);

// Address and LUN most significant byte first.
struct SasExNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t SasAddress[8];
  uint8_t Lun[8];
  uint8_t DeviceTopology[2];
  uint8_t RelativeTargetPort[2];
};
NODE_LAYOUT(SasExNode, 24);
NODE_FIELD(SasExNode, Lun, 12);
NODE_FIELD(SasExNode, DeviceTopology, 20);
NODE_FIELD(SasExNode, RelativeTargetPort, 22);

// The EUI-64 is stored with the text's first byte last.
struct NvmeNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t NamespaceId[4];
  uint8_t Eui64[8];
};
NODE_LAYOUT(NvmeNode, 16);
NODE_FIELD(NvmeNode, Eui64, 8);

struct UfsNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Target;
  uint8_t Lun;
};
NODE_LAYOUT(UfsNode, 6);

// "SD" and "eMMC".
struct SlotNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Slot;
};
NODE_LAYOUT(SlotNode, 5);

struct MacNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Address[32];
  uint8_t InterfaceType;
};
NODE_LAYOUT(MacNode, 37);
NODE_FIELD(MacNode, InterfaceType, 36);

struct Ipv4Node {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t LocalAddress[4];
  uint8_t RemoteAddress[4];
  uint8_t LocalPort[2];
  uint8_t RemotePort[2];
  uint8_t Protocol[2];
  uint8_t StaticAddress;
  uint8_t GatewayAddress[4];
  uint8_t SubnetMask[4];
};
NODE_LAYOUT(Ipv4Node, 27);
NODE_FIELD(Ipv4Node, RemoteAddress, 8);
NODE_FIELD(Ipv4Node, Protocol, 16);
NODE_FIELD(Ipv4Node, StaticAddress, 18);
NODE_FIELD(Ipv4Node, GatewayAddress, 19);
NODE_FIELD(Ipv4Node, SubnetMask, 23);
// The older layout ends after the static-address flag.
constexpr uint16_t Ipv4ShortLength = 19;

struct Ipv6Node {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t LocalAddress[16];
  uint8_t RemoteAddress[16];
  uint8_t LocalPort[2];
  uint8_t RemotePort[2];
  uint8_t Protocol[2];
  uint8_t AddressOrigin;
  uint8_t PrefixLength;
  uint8_t GatewayAddress[16];
};
NODE_LAYOUT(Ipv6Node, 60);
NODE_FIELD(Ipv6Node, RemoteAddress, 20);
NODE_FIELD(Ipv6Node, Protocol, 40);
NODE_FIELD(Ipv6Node, AddressOrigin, 42);
NODE_FIELD(Ipv6Node, PrefixLength, 43);
NODE_FIELD(Ipv6Node, GatewayAddress, 44);
// The older layout ends after the address origin.
constexpr uint16_t Ipv6ShortLength = 43;

struct UartNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Reserved[4];
  uint8_t BaudRate[8];
  uint8_t DataBits;
  uint8_t Parity;
  uint8_t StopBits;
};
NODE_LAYOUT(UartNode, 19);
NODE_FIELD(UartNode, BaudRate, 8);
NODE_FIELD(UartNode, DataBits, 16);

struct UsbClassNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t VendorId[2];
  uint8_t ProductId[2];
  uint8_t DeviceClass;
  uint8_t DeviceSubClass;
  uint8_t DeviceProtocol;
};
NODE_LAYOUT(UsbClassNode, 11);
NODE_FIELD(UsbClassNode, DeviceClass, 8);

// Followed by the serial number as UTF-16 code units, no terminator.
struct UsbWwidNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t InterfaceNumber[2];
  uint8_t VendorId[2];
  uint8_t ProductId[2];
};
NODE_LAYOUT(UsbWwidNode, 10);
NODE_FIELD(UsbWwidNode, VendorId, 6);
NODE_FIELD(UsbWwidNode, ProductId, 8);

struct UnitNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Lun;
};
NODE_LAYOUT(UnitNode, 5);

struct SataNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t HbaPort[2];
  uint8_t PortMultiplierPort[2];
  uint8_t Lun[2];
};
NODE_LAYOUT(SataNode, 10);

// Followed by the target name, 8-bit, NUL-terminated inside Length.
struct IscsiNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t NetworkProtocol[2];
  uint8_t LoginOptions[2];
  uint8_t Lun[8];
  uint8_t TargetPortalGroupTag[2];
};
NODE_LAYOUT(IscsiNode, 18);
NODE_FIELD(IscsiNode, LoginOptions, 6);
NODE_FIELD(IscsiNode, Lun, 8);
NODE_FIELD(IscsiNode, TargetPortalGroupTag, 16);

enum : uint16_t {
  IscsiHeaderDigestCrc32c = 0x0002,
  IscsiDataDigestCrc32c = 0x0008,
  IscsiAuthNone = 0x0800,
  IscsiAuthChapUni = 0x1000,
};

struct VlanNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t VlanId[2];
};
NODE_LAYOUT(VlanNode, 6);

// Followed by the URI, 8-bit, its end given by Length.
struct UriNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
};
NODE_LAYOUT(UriNode, 4);

// Followed by 16-byte server address slots.
struct DnsNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t IsIpv6;
};
NODE_LAYOUT(DnsNode, 5);
constexpr uint16_t DnsSlotSize = 16;

struct BluetoothNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Address[6];
};
NODE_LAYOUT(BluetoothNode, 10);

struct WifiNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Ssid[32];
};
NODE_LAYOUT(WifiNode, 36);

struct BluetoothLeNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Address[6];
  uint8_t AddressType;
};
NODE_LAYOUT(BluetoothLeNode, 11);

// ---- Media.
struct HardDriveNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t PartitionNumber[4];
  uint8_t PartitionStart[8];
  uint8_t PartitionSize[8];
  uint8_t Signature[16];
  uint8_t PartitionFormat;
  uint8_t SignatureType;
};
NODE_LAYOUT(HardDriveNode, 42);
NODE_FIELD(HardDriveNode, PartitionStart, 8);
NODE_FIELD(HardDriveNode, PartitionSize, 16);
NODE_FIELD(HardDriveNode, Signature, 24);
NODE_FIELD(HardDriveNode, PartitionFormat, 40);
NODE_FIELD(HardDriveNode, SignatureType, 41);
// PartitionFormat and SignatureType: an MBR disk's partition has format 1 and a 32-bit
// signature (type 1); a GPT disk's, format 2 and the partition's GUID (type 2).
constexpr uint8_t PartitionFormatMbr = 1;
constexpr uint8_t PartitionFormatGpt = 2;
constexpr uint8_t SignatureTypeMbr = 1;
constexpr uint8_t SignatureTypeGuid = 2;

struct CdromNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t BootEntry[4];
  uint8_t PartitionStart[8];
  uint8_t PartitionSize[8];
};
NODE_LAYOUT(CdromNode, 24);

// Followed by the path name, UTF-16, NUL-terminated inside Length.
struct FilePathNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
};
NODE_LAYOUT(FilePathNode, 4);

// "Media", "FvFile" and "Fv".
struct GuidNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Guid[16];
};
NODE_LAYOUT(GuidNode, 20);

struct OffsetNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Reserved[4];
  uint8_t StartingOffset[8];
  uint8_t EndingOffset[8];
};
NODE_LAYOUT(OffsetNode, 24);
NODE_FIELD(OffsetNode, StartingOffset, 8);

struct RamDiskNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t StartingAddress[8];
  uint8_t EndingAddress[8];
  uint8_t DiskType[16];
  uint8_t Instance[2];
};
NODE_LAYOUT(RamDiskNode, 38);
NODE_FIELD(RamDiskNode, EndingAddress, 12);
NODE_FIELD(RamDiskNode, DiskType, 20);
NODE_FIELD(RamDiskNode, Instance, 36);

// ---- BIOS boot: followed by the description, 8-bit, NUL-terminated inside Length.
struct BbsNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t DeviceType[2];
  uint8_t StatusFlag[2];
};
NODE_LAYOUT(BbsNode, 8);

// ---- End nodes: the header alone.
struct EndNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
};
NODE_LAYOUT(EndNode, 4);

#undef NODE_LAYOUT
#undef NODE_FIELD
