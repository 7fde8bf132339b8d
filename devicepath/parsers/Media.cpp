// Placeholder parsers until this family is written: every one returns null.
#include "devicepath/parsers/Parsers.h"

EFI_DEVICE_PATH_PROTOCOL* ParseHardDriveNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseCdromNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenMediaNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseMediaProtocolNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseFvNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseFvFileNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseOffsetNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVirtualDiskNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVirtualCdNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualDiskNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualCdNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseBbsNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}
