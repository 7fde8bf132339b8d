// Parsers of the storage, bus, terminal-vendor and MAC messaging keywords (node type 3).
#include "devicepath/KnownGuids.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/Scanners.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/WordTables.h"

namespace {

const ParamWordRow ChannelWords[] = {{u"Primary", 0}, {u"Secondary", 1}, {nullptr, 0}};
const ParamWordRow DriveWords[] = {{u"Master", 0}, {u"Slave", 1}, {nullptr, 0}};
const ParamWordRow FlowControlWords[] = {{u"XonXoff", 2}, {u"Hardware", 1}, {nullptr, 0}};
const ParamWordRow LocationWords[] = {{u"External", 1}, {u"Internal", 0}, {nullptr, 0}};
const ParamWordRow ConnectionWords[] = {{u"Expanded", 1}, {u"Direct", 0}, {nullptr, 0}};

enum : uint16_t { TopologyNone, TopologySas, TopologySata };
const ParamWordRow DeviceTypeWords[] = {
    {u"NoTopology", TopologyNone}, {u"SAS", TopologySas}, {u"SATA", TopologySata}, {nullptr, 0}};

// The device and topology field of "SAS" and "SasEx".
uint16_t TopologyFromText(const CHAR16* DeviceType, const CHAR16* Location, const CHAR16* Connection,
                          const CHAR16* DriveBay) {
  uint16_t Topology = 0;
  if (!FindParamWord(DeviceTypeWords, DeviceType, &Topology)) {
    return (uint16_t)NumberFromText(DeviceType);
  }
  if (Topology == TopologyNone) {
    return 0;
  }
  uint16_t Bay = (uint16_t)NumberFromText(DriveBay);
  uint32_t Info = Bay == 0 ? 1 : 2;
  if (Topology == TopologySata) {
    Info |= 1u << 4;
  }
  Info |= (uint32_t)(WordOrNumber(LocationWords, Location) & 1) << 5;
  Info |= (uint32_t)(WordOrNumber(ConnectionWords, Connection) & 3) << 6;
  if (Bay != 0) {
    Info |= (uint32_t)(uint8_t)(Bay - 1) << 8;
  }
  return (uint16_t)Info;
}

EFI_DEVICE_PATH_PROTOCOL* FixedVendorNode(const EFI_GUID& Guid) {
  VendorNode* Vendor = (VendorNode*)CreateNode(MessagingDevicePathType, MsgVendorSubType, sizeof(VendorNode));
  if (Vendor == nullptr) {
    return nullptr;
  }
  CopyBytes(Vendor->Guid, &Guid, sizeof(Guid));
  return &Vendor->Header;
}

// "Fibre" and "FibreEx" differ only in their subtype and byte order.
EFI_DEVICE_PATH_PROTOCOL* FibreNodeFromText(CHAR16* Text, uint8_t SubType, void (*Write)(uint8_t*, uint64_t)) {
  CHAR16* Position = Text;
  CHAR16* WorldWideName = NextParam(&Position);
  CHAR16* Lun = NextParam(&Position);
  FibreNode* Fibre = (FibreNode*)CreateNode(MessagingDevicePathType, SubType, sizeof(FibreNode));
  if (Fibre == nullptr) {
    return nullptr;
  }
  Write(Fibre->WorldWideName, Number64Param(WorldWideName));
  Write(Fibre->Lun, Number64Param(Lun));
  return &Fibre->Header;
}

// "SD" and "eMMC" differ only in their subtype.
EFI_DEVICE_PATH_PROTOCOL* SlotNodeFromText(CHAR16* Text, uint8_t SubType) {
  CHAR16* Position = Text;
  CHAR16* Slot = NextParam(&Position);
  SlotNode* Node = (SlotNode*)CreateNode(MessagingDevicePathType, SubType, sizeof(SlotNode));
  if (Node == nullptr) {
    return nullptr;
  }
  Node->Slot = (uint8_t)NumberFromText(Slot);
  return &Node->Header;
}

}  // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseAtaNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Channel = NextParam(&Position);
  CHAR16* Drive = NextParam(&Position);
  CHAR16* Lun = NextParam(&Position);
  AtaNode* Ata = (AtaNode*)CreateNode(MessagingDevicePathType, MsgAtaSubType, sizeof(AtaNode));
  if (Ata == nullptr) {
    return nullptr;
  }
  Ata->Channel = (uint8_t)WordOrNumber(ChannelWords, Channel);
  Ata->Drive = (uint8_t)WordOrNumber(DriveWords, Drive);
  WriteU16(Ata->Lun, (uint16_t)NumberFromText(Lun));
  return &Ata->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseScsiNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Target = NextParam(&Position);
  CHAR16* Lun = NextParam(&Position);
  ScsiNode* Scsi = (ScsiNode*)CreateNode(MessagingDevicePathType, MsgScsiSubType, sizeof(ScsiNode));
  if (Scsi == nullptr) {
    return nullptr;
  }
  WriteU16(Scsi->Target, (uint16_t)NumberFromText(Target));
  WriteU16(Scsi->Lun, (uint16_t)NumberFromText(Lun));
  return &Scsi->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseFibreNode(CHAR16* Text) { return FibreNodeFromText(Text, MsgFibreSubType, WriteU64); }

EFI_DEVICE_PATH_PROTOCOL* ParseFibreExNode(CHAR16* Text) {
  return FibreNodeFromText(Text, MsgFibreExSubType, WriteU64Msb);
}

EFI_DEVICE_PATH_PROTOCOL* ParseI1394Node(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Guid = NextParam(&Position);
  I1394Node* I1394 = (I1394Node*)CreateNode(MessagingDevicePathType, Msg1394SubType, sizeof(I1394Node));
  if (I1394 == nullptr) {
    return nullptr;
  }
  // The 1394 GUID is hex with or without its "0x".
  WriteU64(I1394->Guid, HexTextToU64(Guid));
  return &I1394->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* ParentPort = NextParam(&Position);
  CHAR16* Interface = NextParam(&Position);
  UsbNode* Usb = (UsbNode*)CreateNode(MessagingDevicePathType, MsgUsbSubType, sizeof(UsbNode));
  if (Usb == nullptr) {
    return nullptr;
  }
  Usb->ParentPort = (uint8_t)NumberFromText(ParentPort);
  Usb->Interface = (uint8_t)NumberFromText(Interface);
  return &Usb->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseI2oNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Tid = NextParam(&Position);
  I2oNode* I2o = (I2oNode*)CreateNode(MessagingDevicePathType, MsgI2oSubType, sizeof(I2oNode));
  if (I2o == nullptr) {
    return nullptr;
  }
  WriteU32(I2o->Tid, (uint32_t)NumberFromText(Tid));
  return &I2o->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseInfinibandNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Flags = NextParam(&Position);
  CHAR16* PortGid = NextParam(&Position);
  CHAR16* ServiceId = NextParam(&Position);
  CHAR16* TargetPortId = NextParam(&Position);
  CHAR16* DeviceId = NextParam(&Position);
  InfinibandNode* Infiniband =
      (InfinibandNode*)CreateNode(MessagingDevicePathType, MsgInfinibandSubType, sizeof(InfinibandNode));
  if (Infiniband == nullptr) {
    return nullptr;
  }
  WriteU32(Infiniband->ResourceFlags, (uint32_t)NumberFromText(Flags));
  EFI_GUID Gid;
  if (TextToGuid(PortGid, &Gid) == EFI_SUCCESS) {
    CopyBytes(Infiniband->PortGid, &Gid, sizeof(Gid));
  }
  WriteU64(Infiniband->ServiceId, Number64Param(ServiceId));
  WriteU64(Infiniband->TargetPortId, Number64Param(TargetPortId));
  WriteU64(Infiniband->DeviceId, Number64Param(DeviceId));
  return &Infiniband->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenMsgNode(CHAR16* Text) {
  return ParseVendorNode(Text, MessagingDevicePathType, MsgVendorSubType);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenPcAnsiNode(CHAR16* Text) {
  (void)Text;
  return FixedVendorNode(PcAnsiGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100Node(CHAR16* Text) {
  (void)Text;
  return FixedVendorNode(Vt100Guid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100PlusNode(CHAR16* Text) {
  (void)Text;
  return FixedVendorNode(Vt100PlusGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenUtf8Node(CHAR16* Text) {
  (void)Text;
  return FixedVendorNode(VtUtf8Guid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseDebugPortNode(CHAR16* Text) {
  (void)Text;
  return FixedVendorNode(DebugPortGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUartFlowCtrlNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* FlowControl = NextParam(&Position);
  UartFlowControlNode* Uart = (UartFlowControlNode*)CreateNode(MessagingDevicePathType, MsgVendorSubType,
                                                               sizeof(UartFlowControlNode));
  if (Uart == nullptr) {
    return nullptr;
  }
  CopyBytes(Uart->Vendor.Guid, &UartFlowControlGuid, sizeof(EFI_GUID));
  // Only the two words count: any other text, a number included, is no flow control.
  uint16_t Map = 0;
  (void)FindParamWord(FlowControlWords, FlowControl, &Map);
  WriteU32(Uart->FlowControlMap, Map);
  return &Uart->Vendor.Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseSasNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Address = NextParam(&Position);
  CHAR16* Lun = NextParam(&Position);
  CHAR16* TargetPort = NextParam(&Position);
  CHAR16* DeviceType = NextParam(&Position);
  CHAR16* Location = NextParam(&Position);
  CHAR16* Connection = NextParam(&Position);
  CHAR16* DriveBay = NextParam(&Position);
  CHAR16* Reserved = NextParam(&Position);
  SasNode* Sas = (SasNode*)CreateNode(MessagingDevicePathType, MsgVendorSubType, sizeof(SasNode));
  if (Sas == nullptr) {
    return nullptr;
  }
  CopyBytes(Sas->Vendor.Guid, &SasDeviceGuid, sizeof(EFI_GUID));
  WriteU32(Sas->Reserved, (uint32_t)NumberFromText(Reserved));
  WriteU64(Sas->SasAddress, Number64Param(Address));
  WriteU64(Sas->Lun, Number64Param(Lun));
  WriteU16(Sas->DeviceTopology, TopologyFromText(DeviceType, Location, Connection, DriveBay));
  WriteU16(Sas->RelativeTargetPort, (uint16_t)NumberFromText(TargetPort));
  return &Sas->Vendor.Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseSasExNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Address = NextParam(&Position);
  CHAR16* Lun = NextParam(&Position);
  CHAR16* TargetPort = NextParam(&Position);
  CHAR16* DeviceType = NextParam(&Position);
  CHAR16* Location = NextParam(&Position);
  CHAR16* Connection = NextParam(&Position);
  CHAR16* DriveBay = NextParam(&Position);
  SasExNode* SasEx = (SasExNode*)CreateNode(MessagingDevicePathType, MsgSasExSubType, sizeof(SasExNode));
  if (SasEx == nullptr) {
    return nullptr;
  }
  WriteU64Msb(SasEx->SasAddress, Number64Param(Address));
  WriteU64Msb(SasEx->Lun, Number64Param(Lun));
  WriteU16(SasEx->DeviceTopology, TopologyFromText(DeviceType, Location, Connection, DriveBay));
  WriteU16(SasEx->RelativeTargetPort, (uint16_t)NumberFromText(TargetPort));
  return &SasEx->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseNvmeNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* NamespaceId = NextParam(&Position);
  CHAR16* Piece = NextParam(&Position);
  NvmeNode* Nvme = (NvmeNode*)CreateNode(MessagingDevicePathType, MsgNvmeSubType, sizeof(NvmeNode));
  if (Nvme == nullptr) {
    return nullptr;
  }
  WriteU32(Nvme->NamespaceId, (uint32_t)NumberFromText(NamespaceId));
  // The EUI-64 is written first byte first and stored first byte last.
  CHAR16* Rest = Piece;
  for (int K = 0; K < 8; K++) {
    Piece = Rest;
    while (*Rest != 0 && *Rest != u'-') {
      Rest++;
    }
    if (*Rest == u'-') {
      *Rest = 0;
      Rest++;
    }
    // A refused piece reads as 0, an overflowing one as all ones.
    uint64_t Value = 0;
    (void)HexTextToUintn(Piece, nullptr, &Value);
    Nvme->Eui64[7 - K] = (uint8_t)Value;
  }
  return &Nvme->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUfsNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Target = NextParam(&Position);
  CHAR16* Lun = NextParam(&Position);
  UfsNode* Ufs = (UfsNode*)CreateNode(MessagingDevicePathType, MsgUfsSubType, sizeof(UfsNode));
  if (Ufs == nullptr) {
    return nullptr;
  }
  Ufs->Target = (uint8_t)NumberFromText(Target);
  Ufs->Lun = (uint8_t)NumberFromText(Lun);
  return &Ufs->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseSdNode(CHAR16* Text) { return SlotNodeFromText(Text, MsgSdSubType); }

EFI_DEVICE_PATH_PROTOCOL* ParseEmmcNode(CHAR16* Text) { return SlotNodeFromText(Text, MsgEmmcSubType); }

EFI_DEVICE_PATH_PROTOCOL* ParseMacNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Address = NextParam(&Position);
  CHAR16* InterfaceType = NextParam(&Position);
  MacNode* Mac = (MacNode*)CreateNode(MessagingDevicePathType, MsgMacSubType, sizeof(MacNode));
  if (Mac == nullptr) {
    return nullptr;
  }
  Mac->InterfaceType = (uint8_t)NumberFromText(InterfaceType);
  // Ethernet types 0 and 1 carry 6 address bytes; any other type fills all 32.
  uint64_t Size = Mac->InterfaceType <= 1 ? 6 : sizeof(Mac->Address);
  // An address with too few hex digits leaves the field 0.
  (void)HexTextToBytes(Address, 2 * Size, Mac->Address, Size);
  return &Mac->Header;
}
