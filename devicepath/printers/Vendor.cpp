// The vendor printer of hardware, messaging and media nodes, with the keywords of
// the well-known messaging GUIDs and the SAS form.
#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Words.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"

namespace {

// Each type name by its node type (see Words.h).
alignas(CHAR16) const CHAR16 VendorTypeNames[] =
    u"Hw\0\x01"
    u"Msg\0\x03"
    u"Media\0\x04";

// Compared in this order.
alignas(VendorShortcutRow) const VendorShortcutRow VendorShortcutTable[] = {
    {&PcAnsiGuid, u"VenPcAnsi", sizeof(VendorNode), ShortcutEmpty},
    {&Vt100Guid, u"VenVt100", sizeof(VendorNode), ShortcutEmpty},
    {&Vt100PlusGuid, u"VenVt100Plus", sizeof(VendorNode), ShortcutEmpty},
    {&VtUtf8Guid, u"VenUtf8", sizeof(VendorNode), ShortcutEmpty},
    {&UartFlowControlGuid, u"UartFlowCtrl", sizeof(UartFlowControlNode), ShortcutFlowControl},
    {&SasDeviceGuid, u"SAS", sizeof(SasNode), ShortcutSas},
    {&DebugPortGuid, u"DebugPort", sizeof(VendorNode), ShortcutEmpty},
};

// The shortcut form of the node, or false when the node cannot be shown that way and
// the generic vendor form must be used.
bool PrintShortcut(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const VendorShortcutRow* Row) {
  if (NodeLength(Node) < Row->MinLength) {
    return false;
  }
  if (Row->Form == ShortcutSas) {
    const SasNode* Sas = (const SasNode*)Node;
    CHAR16 Topology[TopologyTextSize];
    PutTopologyText(Topology, ReadU16(Sas->DeviceTopology));
    AppendFormatted(Buffer, u"%s(0x%lx,0x%lx,0x%x,%s,0x%x)", Row->Keyword, ReadU64(Sas->SasAddress), ReadU64(Sas->Lun),
                    (uint32_t)ReadU16(Sas->RelativeTargetPort), Topology, ReadU32(Sas->Reserved));
    return true;
  }
  if (Row->Form == ShortcutFlowControl) {
    const CHAR16* Word = WordOfValue(FlowControlWords, ReadU32(((const UartFlowControlNode*)Node)->FlowControlMap) & 3);
    if (Word == nullptr) {
      return false;
    }
    AppendFormatted(Buffer, u"%s(%s)", Row->Keyword, Word);
    return true;
  }
  AppendFormatted(Buffer, u"%s()", Row->Keyword);
  return true;
}

}  // namespace

const VendorShortcutRow* FindVendorShortcut(const uint8_t* Guid) {
  for (const VendorShortcutRow& Row : VendorShortcutTable) {
    if (GuidEquals(Guid, Row.Guid)) {
      return &Row;
    }
  }
  return nullptr;
}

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
    const VendorShortcutRow* Row = FindVendorShortcut(Vendor->Guid);
    if (Row != nullptr && PrintShortcut(Buffer, Node, Row)) {
      return;
    }
  }
  // "Ven", the type name, "(" and the GUID.
  CHAR16 Head[sizeof(u"VenMedia(") / sizeof(CHAR16) - 1 + GuidTextSize];
  static_assert(sizeof(Head) / sizeof(CHAR16) <= HexDataHeadChars, "the head fits the first piece");
  CHAR16* Out = PutText(PutText(Head, u"Ven"), Name);
  *Out++ = u'(';
  PutGuidText(Out, Vendor->Guid);
  AppendWithHexData(Buffer, Head, NodeBytes(Node) + sizeof(VendorNode), NodeLength(Node) - sizeof(VendorNode));
}
