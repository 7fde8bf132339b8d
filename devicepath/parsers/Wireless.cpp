// Placeholder parsers until this family is written: every one returns null.
#include "devicepath/parsers/Parsers.h"

EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseWifiNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}

EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothLeNode(CHAR16* Text) {
  (void)Text;
  return nullptr;
}
