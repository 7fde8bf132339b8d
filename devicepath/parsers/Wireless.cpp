// Wireless messaging keywords: "Bluetooth", "Wi-Fi" and "BluetoothLE".
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"

static constexpr uint64_t SsidSize = sizeof(WifiNode::Ssid);

// An address is its first twelve hex digits in text order; a shorter or malformed one
// stays 0.
alignas(uint8_t) const uint8_t BluetoothRecipe[] = {
    MessagingDevicePathType,
    MsgBluetoothSubType,
    sizeof(BluetoothNode),
    PARAM_FIELD(BluetoothNode, Address, ReadBluetoothAddress),
    0,
};

alignas(uint8_t) const uint8_t BluetoothLeRecipe[] = {
    MessagingDevicePathType,
    MsgBluetoothLeSubType,
    sizeof(BluetoothLeNode),
    PARAM_FIELD(BluetoothLeNode, Address, ReadBluetoothAddress),
    PARAM_FIELD(BluetoothLeNode, AddressType, ReadNumber),
    0,
};

EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothNode(CHAR16* Text) { return ParseFixedNode(Text, BluetoothRecipe); }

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
  PutNarrowText(Node->Ssid, Ssid, SsidLength);
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothLeNode(CHAR16* Text) { return ParseFixedNode(Text, BluetoothLeRecipe); }
