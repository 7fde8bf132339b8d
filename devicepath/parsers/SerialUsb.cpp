// Serial, USB and storage messaging keywords: "Uart", the USB class keywords,
// "UsbWwid", "Unit" and "Sata".
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"

static constexpr uint64_t MaxUsbSerial = (MaxNodeLength - sizeof(UsbWwidNode)) / sizeof(CHAR16);

alignas(uint8_t) const uint8_t UartRecipe[] = {
    MessagingDevicePathType,
    MsgUartSubType,
    sizeof(UartNode),
    PARAM_FIELD(UartNode, BaudRate, ReadBaudRate),
    PARAM_FIELD(UartNode, DataBits, ReadDataBits),
    PARAM_FIELD(UartNode, Parity, ReadParity),
    PARAM_FIELD(UartNode, StopBits, ReadStopBits),
    0,
};

EFI_DEVICE_PATH_PROTOCOL* ParseUartNode(CHAR16* Text) { return ParseFixedNode(Text, UartRecipe); }

#if DP_FOR_SIZE
// Fields that read all ones when their parameter is empty; blanks are not empty.
static uint64_t NumberOrAllOnesFromText(const CHAR16* Text) {
  return Text[0] == 0 ? ~(uint64_t)0 : NumberFromText(Text);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(CHAR16* Text, const UsbClassTemplate* Template) {
  UsbClassNode* Node = (UsbClassNode*)CreateNode(MessagingDevicePathType, MsgUsbClassSubType, sizeof(UsbClassNode));
  if (Node == nullptr) {
    return nullptr;
  }
  CHAR16* Vendor = NextParam(&Text);
  CHAR16* Product = NextParam(&Text);
  Node->DeviceClass =
      Template->ClassFromText != 0 ? (uint8_t)NumberOrAllOnesFromText(NextParam(&Text)) : Template->FixedClass;
  Node->DeviceSubClass =
      Template->SubClassFromText != 0 ? (uint8_t)NumberOrAllOnesFromText(NextParam(&Text)) : Template->FixedSubClass;
  Node->DeviceProtocol = (uint8_t)NumberOrAllOnesFromText(NextParam(&Text));
  WriteU16(Node->VendorId, (uint16_t)NumberOrAllOnesFromText(Vendor));
  WriteU16(Node->ProductId, (uint16_t)NumberOrAllOnesFromText(Product));
  return &Node->Header;
}
#else
// Fields that read all ones when their parameter is empty; blanks are not empty. The
// host library reads each number as its parameter is cut.
static uint64_t NextNumberOrAllOnesParam(CHAR16** Text) {
  if (**Text == 0 || **Text == u',') {
    (void)NextParam(Text);
    return ~(uint64_t)0;
  }
  return NextNumberParam(Text);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(CHAR16* Text, const UsbClassTemplate* Template) {
  UsbClassNode* Node = (UsbClassNode*)CreateNode(MessagingDevicePathType, MsgUsbClassSubType, sizeof(UsbClassNode));
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU16(Node->VendorId, (uint16_t)NextNumberOrAllOnesParam(&Text));
  WriteU16(Node->ProductId, (uint16_t)NextNumberOrAllOnesParam(&Text));
  Node->DeviceClass = Template->ClassFromText != 0 ? (uint8_t)NextNumberOrAllOnesParam(&Text) : Template->FixedClass;
  Node->DeviceSubClass =
      Template->SubClassFromText != 0 ? (uint8_t)NextNumberOrAllOnesParam(&Text) : Template->FixedSubClass;
  Node->DeviceProtocol = (uint8_t)NextNumberOrAllOnesParam(&Text);
  return &Node->Header;
}
#endif

// Templates: class from text?, fixed class, subclass from text?, fixed subclass.
const UsbClassTemplate UsbAnyTemplate = {1, 0, 1, 0};
const UsbClassTemplate UsbAudioTemplate = {0, 0x01, 1, 0};
const UsbClassTemplate UsbCdcControlTemplate = {0, 0x02, 1, 0};
const UsbClassTemplate UsbHidTemplate = {0, 0x03, 1, 0};
const UsbClassTemplate UsbImageTemplate = {0, 0x06, 1, 0};
const UsbClassTemplate UsbPrinterTemplate = {0, 0x07, 1, 0};
const UsbClassTemplate UsbMassStorageTemplate = {0, 0x08, 1, 0};
const UsbClassTemplate UsbHubTemplate = {0, 0x09, 1, 0};
const UsbClassTemplate UsbCdcDataTemplate = {0, 0x0A, 1, 0};
const UsbClassTemplate UsbSmartCardTemplate = {0, 0x0B, 1, 0};
const UsbClassTemplate UsbVideoTemplate = {0, 0x0E, 1, 0};
const UsbClassTemplate UsbDiagnosticTemplate = {0, 0xDC, 1, 0};
const UsbClassTemplate UsbWirelessTemplate = {0, 0xE0, 1, 0};
const UsbClassTemplate UsbDeviceFirmwareUpdateTemplate = {0, 0xFE, 0, 0x01};
const UsbClassTemplate UsbIrdaBridgeTemplate = {0, 0xFE, 0, 0x02};
const UsbClassTemplate UsbTestAndMeasurementTemplate = {0, 0xFE, 0, 0x03};

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassKeywordNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbAnyTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbAudioNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbAudioTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbCdcControlNode(CHAR16* Text) {
  return ParseUsbClassNode(Text, &UsbCdcControlTemplate);
}
EFI_DEVICE_PATH_PROTOCOL* ParseUsbHidNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbHidTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbImageNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbImageTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbPrinterNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbPrinterTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbMassStorageNode(CHAR16* Text) {
  return ParseUsbClassNode(Text, &UsbMassStorageTemplate);
}
EFI_DEVICE_PATH_PROTOCOL* ParseUsbHubNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbHubTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbCdcDataNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbCdcDataTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbSmartCardNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbSmartCardTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbVideoNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbVideoTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbDiagnosticNode(CHAR16* Text) {
  return ParseUsbClassNode(Text, &UsbDiagnosticTemplate);
}
EFI_DEVICE_PATH_PROTOCOL* ParseUsbWirelessNode(CHAR16* Text) { return ParseUsbClassNode(Text, &UsbWirelessTemplate); }
EFI_DEVICE_PATH_PROTOCOL* ParseUsbDeviceFirmwareUpdateNode(CHAR16* Text) {
  return ParseUsbClassNode(Text, &UsbDeviceFirmwareUpdateTemplate);
}
EFI_DEVICE_PATH_PROTOCOL* ParseUsbIrdaBridgeNode(CHAR16* Text) {
  return ParseUsbClassNode(Text, &UsbIrdaBridgeTemplate);
}
EFI_DEVICE_PATH_PROTOCOL* ParseUsbTestAndMeasurementNode(CHAR16* Text) {
  return ParseUsbClassNode(Text, &UsbTestAndMeasurementTemplate);
}

// The serial number is copied after the fields.
alignas(uint8_t) const uint8_t UsbWwidFields[] = {
    PARAM_FIELD(UsbWwidNode, VendorId, ReadNumber),
    PARAM_FIELD(UsbWwidNode, ProductId, ReadNumber),
    PARAM_FIELD(UsbWwidNode, InterfaceNumber, ReadNumber),
    PARAM_HELD(sizeof(UsbWwidNode), HeldWideText),
    0,
};

EFI_DEVICE_PATH_PROTOCOL* ParseUsbWwidNode(CHAR16* Text) {
  CHAR16* Params[MaxRecipeParams];
  CutParams(Text, Params, UsbWwidFields);
  CHAR16* Serial = Params[3];
  // Two more than the largest serial, so that a quoted one is still measured exactly.
  uint64_t SerialLength = BoundedTextLength(Serial, MaxUsbSerial + 3);
  if (SerialLength > MaxUsbSerial + 2) {
    return nullptr;
  }
  if (SerialLength >= 2 && Serial[0] == u'"' && Serial[SerialLength - 1] == u'"') {
    Serial[SerialLength - 1] = 0;
    Serial++;
    SerialLength -= 2;
  }
  // A longer serial would not fit the 16-bit Length.
  if (SerialLength > MaxUsbSerial) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(MessagingDevicePathType, MsgUsbWwidSubType,
                                              (uint16_t)(sizeof(UsbWwidNode) + sizeof(CHAR16) * SerialLength));
  if (Node == nullptr) {
    return nullptr;
  }
  FillFields(Node, Params, UsbWwidFields);
  // UTF-16 code units are stored as they are: node fields are little-endian, as the text is.
  CopyBytes(NodeBytes(Node) + sizeof(UsbWwidNode), Serial, sizeof(CHAR16) * SerialLength);
  return Node;
}

alignas(uint8_t) const uint8_t UnitRecipe[] = {
    MessagingDevicePathType, MsgUnitSubType, sizeof(UnitNode), PARAM_FIELD(UnitNode, Lun, ReadNumber), 0,
};

alignas(uint8_t) const uint8_t SataRecipe[] = {
    MessagingDevicePathType,
    MsgSataSubType,
    sizeof(SataNode),
    PARAM_FIELD(SataNode, HbaPort, ReadNumber),
    PARAM_FIELD(SataNode, PortMultiplierPort, ReadNumberOrAllOnes),
    PARAM_FIELD(SataNode, Lun, ReadNumber),
    0,
};

EFI_DEVICE_PATH_PROTOCOL* ParseUnitNode(CHAR16* Text) { return ParseFixedNode(Text, UnitRecipe); }

EFI_DEVICE_PATH_PROTOCOL* ParseSataNode(CHAR16* Text) { return ParseFixedNode(Text, SataRecipe); }
