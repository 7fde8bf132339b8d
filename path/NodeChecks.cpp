// How long each printable node kind must be before its printer may read it: the
// printers read their whole layout, and some read strings up to a NUL.
#include "devicepath/KnownGuids.h"
#include "devicepath/NodeLayouts.h"
#include "path/DevicePath.h"

namespace {

typedef bool (*NodeCheck)(const uint8_t* Bytes, uint16_t Length, uint8_t AllowShortcuts);

struct NodeLengthRow {
  uint8_t Type;
  uint8_t SubType;
  uint16_t MinLength;
  NodeCheck Check;  // null when MinLength says all
};

bool HasNulByte(const uint8_t* Bytes, uint16_t From, uint16_t Length) {
  for (uint16_t I = From; I < Length; I++) {
    if (Bytes[I] == 0) {
      return true;
    }
  }
  return false;
}

// The name must end with its one NUL: a name cut short or followed by more bytes
// would print as text that reads back as a different node.
bool FilePathNameFits(const uint8_t* Bytes, uint16_t Length, uint8_t) {
  if ((Length - sizeof(FilePathNode)) % 2 != 0) {
    return false;
  }
  for (uint16_t I = sizeof(FilePathNode); I + 2 < Length; I += 2) {
    if (ReadU16(Bytes + I) == 0) {
      return false;
    }
  }
  return ReadU16(Bytes + Length - 2) == 0;
}

bool AcpiExStringsFit(const uint8_t* Bytes, uint16_t Length, uint8_t) {
  int Nuls = 0;
  for (uint16_t I = sizeof(AcpiExNode); I < Length && Nuls < 3; I++) {
    Nuls += Bytes[I] == 0;
  }
  return Nuls == 3;
}

bool IscsiNameFits(const uint8_t* Bytes, uint16_t Length, uint8_t) {
  return HasNulByte(Bytes, sizeof(IscsiNode), Length);
}

bool BbsDescriptionFits(const uint8_t* Bytes, uint16_t Length, uint8_t) {
  return HasNulByte(Bytes, sizeof(BbsNode), Length);
}

// Two shortcut forms read fields beyond the GUID.
bool MessagingVendorFits(const uint8_t* Bytes, uint16_t Length, uint8_t AllowShortcuts) {
  if (!AllowShortcuts) {
    return true;
  }
  const uint8_t* Guid = Bytes + offsetof(VendorNode, Guid);
  if (GuidEquals(Guid, &UartFlowControlGuid)) {
    return Length >= sizeof(UartFlowControlNode);
  }
  if (GuidEquals(Guid, &SasDeviceGuid)) {
    return Length >= sizeof(SasNode);
  }
  return true;
}

bool EndInstanceFits(const uint8_t*, uint16_t Length, uint8_t) { return Length == sizeof(EndNode); }

const NodeLengthRow NodeLengthTable[] = {
    {HardwareDevicePathType, HwPciSubType, sizeof(PciNode), nullptr},
    {HardwareDevicePathType, HwPcCardSubType, sizeof(PcCardNode), nullptr},
    {HardwareDevicePathType, HwMemoryMappedSubType, sizeof(MemoryMappedNode), nullptr},
    {HardwareDevicePathType, HwVendorSubType, sizeof(VendorNode), nullptr},
    {HardwareDevicePathType, HwControllerSubType, sizeof(ControllerNode), nullptr},
    {HardwareDevicePathType, HwBmcSubType, sizeof(BmcNode), nullptr},
    {AcpiDevicePathType, AcpiHidSubType, sizeof(AcpiHidNode), nullptr},
    {AcpiDevicePathType, AcpiExSubType, AcpiExMinLength, AcpiExStringsFit},
    {AcpiDevicePathType, AcpiAdrSubType, sizeof(AcpiAdrNode), nullptr},
    {MessagingDevicePathType, MsgAtaSubType, sizeof(AtaNode), nullptr},
    {MessagingDevicePathType, MsgScsiSubType, sizeof(ScsiNode), nullptr},
    {MessagingDevicePathType, MsgFibreSubType, sizeof(FibreNode), nullptr},
    {MessagingDevicePathType, MsgFibreExSubType, sizeof(FibreNode), nullptr},
    {MessagingDevicePathType, MsgSasExSubType, sizeof(SasExNode), nullptr},
    {MessagingDevicePathType, MsgNvmeSubType, sizeof(NvmeNode), nullptr},
    {MessagingDevicePathType, MsgUfsSubType, sizeof(UfsNode), nullptr},
    {MessagingDevicePathType, MsgSdSubType, sizeof(SlotNode), nullptr},
    {MessagingDevicePathType, MsgEmmcSubType, sizeof(SlotNode), nullptr},
    {MessagingDevicePathType, Msg1394SubType, sizeof(I1394Node), nullptr},
    {MessagingDevicePathType, MsgUsbSubType, sizeof(UsbNode), nullptr},
    {MessagingDevicePathType, MsgUsbWwidSubType, sizeof(UsbWwidNode), nullptr},
    {MessagingDevicePathType, MsgUnitSubType, sizeof(UnitNode), nullptr},
    {MessagingDevicePathType, MsgUsbClassSubType, sizeof(UsbClassNode), nullptr},
    {MessagingDevicePathType, MsgSataSubType, sizeof(SataNode), nullptr},
    {MessagingDevicePathType, MsgI2oSubType, sizeof(I2oNode), nullptr},
    {MessagingDevicePathType, MsgMacSubType, sizeof(MacNode), nullptr},
    {MessagingDevicePathType, MsgIpv4SubType, Ipv4ShortLength, nullptr},
    {MessagingDevicePathType, MsgIpv6SubType, Ipv6ShortLength, nullptr},
    {MessagingDevicePathType, MsgInfinibandSubType, sizeof(InfinibandNode), nullptr},
    {MessagingDevicePathType, MsgUartSubType, sizeof(UartNode), nullptr},
    {MessagingDevicePathType, MsgVendorSubType, sizeof(VendorNode), MessagingVendorFits},
    {MessagingDevicePathType, MsgIscsiSubType, sizeof(IscsiNode) + 1, IscsiNameFits},
    {MessagingDevicePathType, MsgVlanSubType, sizeof(VlanNode), nullptr},
    {MessagingDevicePathType, MsgDnsSubType, sizeof(DnsNode), nullptr},
    {MessagingDevicePathType, MsgUriSubType, sizeof(UriNode), nullptr},
    {MessagingDevicePathType, MsgBluetoothSubType, sizeof(BluetoothNode), nullptr},
    {MessagingDevicePathType, MsgWifiSubType, sizeof(WifiNode), nullptr},
    {MessagingDevicePathType, MsgBluetoothLeSubType, sizeof(BluetoothLeNode), nullptr},
    {MediaDevicePathType, MediaHardDriveSubType, sizeof(HardDriveNode), nullptr},
    {MediaDevicePathType, MediaCdromSubType, sizeof(CdromNode), nullptr},
    {MediaDevicePathType, MediaVendorSubType, sizeof(VendorNode), nullptr},
    {MediaDevicePathType, MediaProtocolSubType, sizeof(GuidNode), nullptr},
    {MediaDevicePathType, MediaFilePathSubType, sizeof(FilePathNode) + 2, FilePathNameFits},
    {MediaDevicePathType, MediaFvSubType, sizeof(GuidNode), nullptr},
    {MediaDevicePathType, MediaFvFileSubType, sizeof(GuidNode), nullptr},
    {MediaDevicePathType, MediaOffsetSubType, sizeof(OffsetNode), nullptr},
    {MediaDevicePathType, MediaRamDiskSubType, sizeof(RamDiskNode), nullptr},
    {BbsDevicePathType, BbsBbsSubType, sizeof(BbsNode) + 1, BbsDescriptionFits},
    {EndDevicePathType, EndInstanceSubType, sizeof(EndNode), EndInstanceFits},
    {0, 0, 0, nullptr},
};

}  // namespace

bool NodeFitsItsPrinter(const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t AllowShortcuts) {
  uint16_t Length = NodeLength(Node);
  for (const NodeLengthRow* Row = NodeLengthTable; Row->MinLength != 0; Row++) {
    if (Row->Type == Node->Type && Row->SubType == Node->SubType) {
      if (Length < Row->MinLength) {
        return false;
      }
      return Row->Check == nullptr || Row->Check(NodeBytes(Node), Length, AllowShortcuts);
    }
  }
  return true;
}
