// Placeholder parsers until this family is written: every one returns null.
#include "devicepath/parsers/Parsers.h"

EFI_DEVICE_PATH_PROTOCOL* ParsePathNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseHardwarePathNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseAcpiPathNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseMsgNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseMediaPathNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseBbsPathNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}
