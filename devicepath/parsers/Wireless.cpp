// Wireless messaging keywords: "Bluetooth", "Wi-Fi" and "BluetoothLE".
#include "devicepath/NodeLayouts.h"
#include "devicepath/Scanners.h"
#include "devicepath/parsers/Parsers.h"

static constexpr uint64_t BluetoothAddressSize = 6;
static constexpr uint64_t SsidSize = sizeof(WifiNode::Ssid);

// The first twelve hex digits in text order; a shorter or malformed address stays 0,
// which is why the reader's status is dropped.
static void BluetoothAddressFromText(const CHAR16* Text, uint8_t* Address) {
  (void)HexTextToBytes(Text, 2 * BluetoothAddressSize, Address, BluetoothAddressSize);
}

EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothNode(CHAR16* Text) {
  CHAR16* Address = NextParam(&Text);
  BluetoothNode* Node =
      (BluetoothNode*)CreateNode(MessagingDevicePathType, MsgBluetoothSubType, sizeof(BluetoothNode));
  if (Node == nullptr) {
    return nullptr;
  }
  BluetoothAddressFromText(Address, Node->Address);
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseWifiNode(CHAR16* Text) {
  CHAR16* Ssid = NextParam(&Text);
  WifiNode* Node = (WifiNode*)CreateNode(MessagingDevicePathType, MsgWifiSubType, sizeof(WifiNode));
  if (Node == nullptr) {
    return nullptr;
  }
  uint64_t SsidLength = BoundedTextLength(Ssid, SsidSize + 1);
  if (SsidLength > SsidSize) {
    Ssid[SsidSize] = 0;
    SsidLength = SsidSize;
  }
  for (uint64_t I = 0; I < SsidLength; I++) {
    Node->Ssid[I] = (uint8_t)Ssid[I];
  }
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothLeNode(CHAR16* Text) {
  CHAR16* Address = NextParam(&Text);
  CHAR16* AddressType = NextParam(&Text);
  BluetoothLeNode* Node =
      (BluetoothLeNode*)CreateNode(MessagingDevicePathType, MsgBluetoothLeSubType, sizeof(BluetoothLeNode));
  if (Node == nullptr) {
    return nullptr;
  }
  BluetoothAddressFromText(Address, Node->Address);
  Node->AddressType = (uint8_t)NumberFromText(AddressType);
  return &Node->Header;
}
