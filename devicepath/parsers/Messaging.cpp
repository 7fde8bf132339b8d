// Parsers of the storage, bus, terminal-vendor and MAC messaging keywords (node type 3).
#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"

alignas(uint8_t) const uint8_t AtaRecipe[] = {
    MessagingDevicePathType,
    MsgAtaSubType,
    sizeof(AtaNode),
    PARAM_FIELD(AtaNode, Channel, ReadChannel),
    PARAM_FIELD(AtaNode, Drive, ReadDrive),
    PARAM_FIELD(AtaNode, Lun, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t ScsiRecipe[] = {
    MessagingDevicePathType,
    MsgScsiSubType,
    sizeof(ScsiNode),
    PARAM_FIELD(ScsiNode, Target, ReadNumber),
    PARAM_FIELD(ScsiNode, Lun, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t FibreRecipe[] = {
    MessagingDevicePathType,
    MsgFibreSubType,
    sizeof(FibreNode),
    PARAM_FIELD(FibreNode, WorldWideName, ReadNumber),
    PARAM_FIELD(FibreNode, Lun, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t FibreExRecipe[] = {
    MessagingDevicePathType,
    MsgFibreExSubType,
    sizeof(FibreNode),
    PARAM_FIELD(FibreNode, WorldWideName, ReadNumberMsb),
    PARAM_FIELD(FibreNode, Lun, ReadNumberMsb),
    0,
};

// The 1394 GUID is hex with or without its "0x".
alignas(uint8_t) const uint8_t I1394Recipe[] = {
    MessagingDevicePathType, Msg1394SubType, sizeof(I1394Node), PARAM_FIELD(I1394Node, Guid, ReadHex), 0,
};

alignas(uint8_t) const uint8_t UsbRecipe[] = {
    MessagingDevicePathType,
    MsgUsbSubType,
    sizeof(UsbNode),
    PARAM_FIELD(UsbNode, ParentPort, ReadNumber),
    PARAM_FIELD(UsbNode, Interface, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t I2oRecipe[] = {
    MessagingDevicePathType, MsgI2oSubType, sizeof(I2oNode), PARAM_FIELD(I2oNode, Tid, ReadNumber), 0,
};

alignas(uint8_t) const uint8_t InfinibandRecipe[] = {
    MessagingDevicePathType,
    MsgInfinibandSubType,
    sizeof(InfinibandNode),
    PARAM_FIELD(InfinibandNode, ResourceFlags, ReadNumber),
    PARAM_FIELD(InfinibandNode, PortGid, ReadGuid),
    PARAM_FIELD(InfinibandNode, ServiceId, ReadNumber),
    PARAM_FIELD(InfinibandNode, TargetPortId, ReadNumber),
    PARAM_FIELD(InfinibandNode, DeviceId, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t VendorRecipe[] = {MessagingDevicePathType, MsgVendorSubType, sizeof(VendorNode), 0};

alignas(uint8_t) const uint8_t UartFlowControlRecipe[] = {
    MessagingDevicePathType,
    MsgVendorSubType,
    sizeof(UartFlowControlNode),
    PARAM_FIELD(UartFlowControlNode, FlowControlMap, ReadFlowControl),
    0,
};

alignas(uint8_t) const uint8_t NvmeRecipe[] = {
    MessagingDevicePathType,
    MsgNvmeSubType,
    sizeof(NvmeNode),
    PARAM_FIELD(NvmeNode, NamespaceId, ReadNumber),
    PARAM_FIELD(NvmeNode, Eui64, ReadEui64),
    0,
};

alignas(uint8_t) const uint8_t MacRecipe[] = {
    MessagingDevicePathType,
    MsgMacSubType,
    sizeof(MacNode),
    PARAM_FIELD(MacNode, Address, ReadMacAddress),
    PARAM_FIELD(MacNode, InterfaceType, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t UfsRecipe[] = {
    MessagingDevicePathType,
    MsgUfsSubType,
    sizeof(UfsNode),
    PARAM_FIELD(UfsNode, Target, ReadNumber),
    PARAM_FIELD(UfsNode, Lun, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t SdRecipe[] = {
    MessagingDevicePathType, MsgSdSubType, sizeof(SlotNode), PARAM_FIELD(SlotNode, Slot, ReadNumber), 0,
};

alignas(uint8_t) const uint8_t EmmcRecipe[] = {
    MessagingDevicePathType, MsgEmmcSubType, sizeof(SlotNode), PARAM_FIELD(SlotNode, Slot, ReadNumber), 0,
};

// Location, connection and drive bay are read with the device type.
alignas(uint8_t) const uint8_t SasRecipe[] = {
    MessagingDevicePathType,
    MsgVendorSubType,
    sizeof(SasNode),
    PARAM_FIELD(SasNode, SasAddress, ReadNumber),
    PARAM_FIELD(SasNode, Lun, ReadNumber),
    PARAM_FIELD(SasNode, RelativeTargetPort, ReadNumber),
    PARAM_FIELD(SasNode, DeviceTopology, ReadTopology),
    PARAM_SKIP(SasNode, DeviceTopology),
    PARAM_SKIP(SasNode, DeviceTopology),
    PARAM_SKIP(SasNode, DeviceTopology),
    PARAM_FIELD(SasNode, Reserved, ReadNumber),
    0,
};

alignas(uint8_t) const uint8_t SasExRecipe[] = {
    MessagingDevicePathType,
    MsgSasExSubType,
    sizeof(SasExNode),
    PARAM_FIELD(SasExNode, SasAddress, ReadNumberMsb),
    PARAM_FIELD(SasExNode, Lun, ReadNumberMsb),
    PARAM_FIELD(SasExNode, RelativeTargetPort, ReadNumber),
    PARAM_FIELD(SasExNode, DeviceTopology, ReadTopology),
    PARAM_SKIP(SasExNode, DeviceTopology),
    PARAM_SKIP(SasExNode, DeviceTopology),
    PARAM_SKIP(SasExNode, DeviceTopology),
    0,
};

namespace {

// A vendor node of the given recipe with the keyword's GUID.
EFI_DEVICE_PATH_PROTOCOL* FixedVendorNode(CHAR16* Text, const uint8_t* Recipe, const EFI_GUID& Guid) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseFixedNode(Text, Recipe);
  if (Node != nullptr) {
    CopyBytes(((VendorNode*)Node)->Guid, &Guid, sizeof(Guid));
  }
  return Node;
}

}  // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseAtaNode(CHAR16* Text) { return ParseFixedNode(Text, AtaRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseScsiNode(CHAR16* Text) { return ParseFixedNode(Text, ScsiRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseFibreNode(CHAR16* Text) { return ParseFixedNode(Text, FibreRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseFibreExNode(CHAR16* Text) { return ParseFixedNode(Text, FibreExRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseI1394Node(CHAR16* Text) { return ParseFixedNode(Text, I1394Recipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseUsbNode(CHAR16* Text) { return ParseFixedNode(Text, UsbRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseI2oNode(CHAR16* Text) { return ParseFixedNode(Text, I2oRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseInfinibandNode(CHAR16* Text) { return ParseFixedNode(Text, InfinibandRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseVenMsgNode(CHAR16* Text) {
  return ParseVendorNode(Text, MessagingDevicePathType, MsgVendorSubType);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenPcAnsiNode(CHAR16* Text) { return FixedVendorNode(Text, VendorRecipe, PcAnsiGuid); }

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100Node(CHAR16* Text) { return FixedVendorNode(Text, VendorRecipe, Vt100Guid); }

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100PlusNode(CHAR16* Text) {
  return FixedVendorNode(Text, VendorRecipe, Vt100PlusGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenUtf8Node(CHAR16* Text) { return FixedVendorNode(Text, VendorRecipe, VtUtf8Guid); }

EFI_DEVICE_PATH_PROTOCOL* ParseDebugPortNode(CHAR16* Text) {
  return FixedVendorNode(Text, VendorRecipe, DebugPortGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUartFlowCtrlNode(CHAR16* Text) {
  return FixedVendorNode(Text, UartFlowControlRecipe, UartFlowControlGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseSasNode(CHAR16* Text) { return FixedVendorNode(Text, SasRecipe, SasDeviceGuid); }

EFI_DEVICE_PATH_PROTOCOL* ParseSasExNode(CHAR16* Text) { return ParseFixedNode(Text, SasExRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseNvmeNode(CHAR16* Text) { return ParseFixedNode(Text, NvmeRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseUfsNode(CHAR16* Text) { return ParseFixedNode(Text, UfsRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseSdNode(CHAR16* Text) { return ParseFixedNode(Text, SdRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseEmmcNode(CHAR16* Text) { return ParseFixedNode(Text, EmmcRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseMacNode(CHAR16* Text) { return ParseFixedNode(Text, MacRecipe); }
