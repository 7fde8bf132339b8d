// The vendor printer of hardware, messaging and media nodes, with the keywords of
// the well-known messaging GUIDs and the SAS form.
#include "devicepath/KnownGuids.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"

namespace {

// Each type name after its node type (see KeyedWord).
alignas(CHAR16) const CHAR16 VendorTypeNames[] =
    u"\001Hw\0"
    u"\003Msg\0"
    u"\004Media\0";

// Compared in this order. The text of the GUID at index I has the key I + 1; the
// SAS device has no fixed text, and the terminal and debug-port texts show no vendor data.
alignas(EFI_GUID) const EFI_GUID VendorShortcutGuids[] = {
    PcAnsiGuid, Vt100Guid, Vt100PlusGuid, VtUtf8Guid, UartFlowControlGuid, SasDeviceGuid, DebugPortGuid,
};
constexpr uint32_t VendorShortcutCount = sizeof(VendorShortcutGuids) / sizeof(VendorShortcutGuids[0]);
constexpr uint32_t FlowControlShortcut = 4;
constexpr uint32_t SasShortcut = 5;
alignas(CHAR16) const CHAR16 VendorShortcutTexts[] =
    u"\001VenPcAnsi()\0"
    u"\002VenVt100()\0"
    u"\003VenVt100Plus()\0"
    u"\004VenUtf8()\0"
    u"\005UartFlowCtrl(%s)\0"
    u"\007DebugPort()\0";
// Keyed by bits 0 and 1 of the map, plus 1; both set has no word.
alignas(CHAR16) const CHAR16 FlowControlWords[] =
    u"\001None\0"
    u"\002Hardware\0"
    u"\003XonXoff\0";

// The shortcut form of the node whose GUID is at Index, or false when the node cannot
// be shown that way and the generic vendor form must be used.
bool PrintShortcut(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint32_t Index) {
  const CHAR16* Word = nullptr;
  if (Index == FlowControlShortcut) {
    const UartFlowControlNode* Uart = NodeAs<UartFlowControlNode>(Node);
    if (Uart == nullptr) {
      return false;
    }
    Word = KeyedWord(FlowControlWords, (ReadU32(Uart->FlowControlMap) & 3) + 1);
    if (Word == nullptr) {
      return false;
    }
  }
  if (Index != SasShortcut) {
    AppendFormatted(Buffer, KeyedWord(VendorShortcutTexts, Index + 1), Word);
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
  const CHAR16* Name = KeyedWord(VendorTypeNames, Node->Type);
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
