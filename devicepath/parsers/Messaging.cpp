// Placeholder parsers until this family is written: every one returns null.
#include "devicepath/parsers/Parsers.h"

EFI_DEVICE_PATH_PROTOCOL* ParseAtaNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseScsiNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseFibreNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseFibreExNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseI1394Node(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseI2oNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseInfinibandNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenMsgNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenPcAnsiNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100Node(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100PlusNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenUtf8Node(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUartFlowCtrlNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseSasNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseSasExNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseNvmeNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUfsNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseSdNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseEmmcNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseDebugPortNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseMacNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}
