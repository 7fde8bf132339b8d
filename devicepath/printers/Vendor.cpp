// The vendor printer of hardware, messaging and media nodes, with the keywords of
// the well-known messaging GUIDs and the SAS form.
#include "devicepath/KnownGuids.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/Words.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"

namespace {

// Each type name by its node type (see Words.h).
alignas(CHAR16) const CHAR16 VendorTypeNames[] =
    u"Hw\0\x01"
    u"Msg\0\x03"
    u"Media\0\x04";

// Compared in this order. The text of the GUID at index I has the value I; the SAS
// device has no fixed text, and the terminal and debug-port texts show no vendor data.
alignas(EFI_GUID) const EFI_GUID VendorShortcutGuids[] = {
    PcAnsiGuid, Vt100Guid, Vt100PlusGuid, VtUtf8Guid, UartFlowControlGuid, SasDeviceGuid, DebugPortGuid,
};
constexpr uint32_t VendorShortcutCount = sizeof(VendorShortcutGuids) / sizeof(VendorShortcutGuids[0]);
constexpr uint32_t FlowControlShortcut = 4;
constexpr uint32_t SasShortcut = 5;
alignas(CHAR16) const CHAR16 VendorShortcutTexts[] =
    u"VenPcAnsi()\0\x00"
    u"VenVt100()\0\x01"
    u"VenVt100Plus()\0\x02"
    u"VenUtf8()\0\x03"
    u"UartFlowCtrl(%s)\0\x04"
    u"DebugPort()\0\x06";

// The shortcut form of the node whose GUID is at Index, or false when the node cannot
// be shown that way and the generic vendor form must be used.
bool PrintShortcut(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint32_t Index) {
  const CHAR16* Word = nullptr;
  if (Index == FlowControlShortcut) {
    const UartFlowControlNode* Uart = NodeAs<UartFlowControlNode>(Node);
    if (Uart == nullptr) {
      return false;
    }
    Word = WordOfValue(FlowControlWords, ReadU32(Uart->FlowControlMap) & 3);
    if (Word == nullptr) {
      return false;
    }
  }
  if (Index != SasShortcut) {
    AppendFormatted(Buffer, WordOfValue(VendorShortcutTexts, Index), Word);
    return true;
  }
  const SasNode* Sas = NodeAs<SasNode>(Node);
  if (Sas == nullptr) {
    return false;
  }
  CHAR16 Topology[TopologyTextSize];
  PutTopologyText(Topology, ReadU16(Sas->DeviceTopology));
  AppendFormatted(Buffer, u"SAS(0x%lx,0x%lx,0x%x,%s,0x%x)", ReadU64(Sas->SasAddress), ReadU64(Sas->Lun),
                  (uint32_t)ReadU16(Sas->RelativeTargetPort), Topology, ReadU32(Sas->Reserved));
  return true;
}

}  // namespace

void PrintVendor(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  const VendorNode* Vendor = NodeAs<VendorNode>(Node);
  const CHAR16* Name = WordOfValue(VendorTypeNames, Node->Type);
  if (Vendor == nullptr || Name == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  if (Node->Type == MessagingDevicePathType && AllowShortcuts != 0) {
    for (uint32_t I = 0; I < VendorShortcutCount; I++) {
      if (GuidEquals(Vendor->Guid, &VendorShortcutGuids[I])) {
        if (PrintShortcut(Buffer, Node, I)) {
          return;
        }
        break;
      }
    }
  }
  // "Ven", the type name, "(" and the GUID.
  CHAR16 Head[sizeof(u"VenMedia(") / sizeof(CHAR16) - 1 + GuidTextSize];
  CHAR16* Out = PutText(PutText(Head, u"Ven"), Name);
  *Out++ = u'(';
  PutGuidText(Out, Vendor->Guid);
  AppendWithHexData(Buffer, Head, NodeBytes(Node) + sizeof(VendorNode), NodeLength(Node) - sizeof(VendorNode));
}
