// "Wi-Fi"; "Bluetooth" and "BluetoothLE" are built from their field rows.
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"

// Builds the wireless messaging nodes, all of fixed size. The Bluetooth keywords are described by
// recipes that ParseFixedNode carries out, while Wi-Fi fills its name field by hand because a long
// name is shortened to fit.
static constexpr uint64_t SsidSize = sizeof(WifiNode::Ssid);

EFI_DEVICE_PATH_PROTOCOL* ParseWifiNode(CHAR16* Text) {
  CHAR16* Ssid = NextParam(&Text);
  WifiNode* Node = (WifiNode*)CreateNode(MessagingDevicePathType, MsgWifiSubType, sizeof(WifiNode));
  if (Node == nullptr) {
    return nullptr;
  }
  // Measuring one character past the field is enough to tell that a name is too long.
  uint64_t SsidLength = BoundedTextLength(Ssid, SsidSize + 1);
  if (SsidLength > SsidSize) {
    // The text is longer than SsidSize here, so this index lies inside it. The cut changes the
    // caller's buffer, and the name is kept in part, not refused.
    Ssid[SsidSize] = 0;
    SsidLength = SsidSize;
  }
  PutNarrowText(Node->Ssid, Ssid, SsidLength);
  return &Node->Header;
}
