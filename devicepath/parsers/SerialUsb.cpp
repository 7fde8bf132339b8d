// Placeholder parsers until this family is written: every one returns null.
#include "devicepath/parsers/Parsers.h"

EFI_DEVICE_PATH_PROTOCOL* ParseUartNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassKeywordNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbAudioNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbCdcControlNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbHidNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbImageNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbPrinterNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbMassStorageNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbHubNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbCdcDataNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbSmartCardNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbVideoNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbDiagnosticNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbWirelessNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbDeviceFirmwareUpdateNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbIrdaBridgeNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbTestAndMeasurementNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbWwidNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUnitNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseSataNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}
