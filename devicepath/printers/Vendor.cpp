// The vendor printer of hardware, messaging and media nodes, with the keywords of
// the well-known messaging GUIDs and the SAS form.
#include "devicepath/KnownGuids.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"
#include "print/Print.h"

namespace {

struct VendorTypeRow {
  uint8_t Type;
  const CHAR16* Name;
};

const VendorTypeRow VendorTypeTable[] = {
    {HardwareDevicePathType, u"Hw"},
    {MessagingDevicePathType, u"Msg"},
    {MediaDevicePathType, u"Media"},
    {0, nullptr},
};

// A shortcut prints the node under its own keyword, or returns false when the node
// cannot be shown that way and the generic vendor form must be used.
typedef bool (*ShortcutPrinter)(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const CHAR16* Text);

bool PrintFixedShortcut(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const CHAR16* Text) {
  (void)Node;
  AppendFormatted(Buffer, Text);
  return true;
}

// Indexed by bits 0 and 1 of the map; both set has no word.
const CHAR16* const FlowControlWords[4] = {u"None", u"Hardware", u"XonXoff", nullptr};

bool PrintFlowControlShortcut(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const CHAR16* Text) {
  const UartFlowControlNode* Uart = NodeAs<UartFlowControlNode>(Node);
  if (Uart == nullptr) {
    return false;
  }
  const CHAR16* Word = FlowControlWords[ReadU32(Uart->FlowControlMap) & 3];
  if (Word == nullptr) {
    return false;
  }
  AppendFormatted(Buffer, Text, Word);
  return true;
}

bool PrintSasShortcut(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const CHAR16* Text) {
  (void)Text;
  const SasNode* Sas = NodeAs<SasNode>(Node);
  if (Sas == nullptr) {
    return false;
  }
  uint64_t Address = ReadU64(Sas->SasAddress);
  uint64_t Lun = ReadU64(Sas->Lun);
  uint32_t Port = ReadU16(Sas->RelativeTargetPort);
  uint32_t Topology = ReadU16(Sas->DeviceTopology);
  uint32_t Reserved = ReadU32(Sas->Reserved);
  if ((Topology & 0x8F) == 0) {
    AppendFormatted(Buffer, u"SAS(0x%lx,0x%lx,0x%x," u"NoTopology,0,0,0," u"0x%x)", Address, Lun, Port, Reserved);
    return true;
  }
  if ((Topology & 0x0F) > 2 || (Topology & 0x80) != 0) {
    AppendFormatted(Buffer, u"SAS(0x%lx,0x%lx,0x%x," u"0x%x,0,0,0," u"0x%x)", Address, Lun, Port, Topology,
                    Reserved);
    return true;
  }
  const CHAR16* Device = (Topology & 0x10) != 0 ? u"SATA" : u"SAS";
  const CHAR16* Location = (Topology & 0x20) != 0 ? u"External" : u"Internal";
  const CHAR16* Connection = (Topology & 0x40) != 0 ? u"Expanded" : u"Direct";
  if ((Topology & 0x0F) == 1) {
    AppendFormatted(Buffer, u"SAS(0x%lx,0x%lx,0x%x," u"%s,%s,%s," u"0," u"0x%x)", Address, Lun, Port, Device,
                    Location, Connection, Reserved);
  } else {
    AppendFormatted(Buffer, u"SAS(0x%lx,0x%lx,0x%x," u"%s,%s,%s," u"0x%x," u"0x%x)", Address, Lun, Port, Device,
                    Location, Connection, (Topology >> 8) + 1, Reserved);
  }
  return true;
}

struct VendorShortcutRow {
  const EFI_GUID* Guid;
  ShortcutPrinter Print;
  const CHAR16* Text;
};

// Compared in this order; the terminal and debug-port keywords show no vendor data.
const VendorShortcutRow VendorShortcutTable[] = {
    {&PcAnsiGuid, PrintFixedShortcut, u"VenPcAnsi()"},
    {&Vt100Guid, PrintFixedShortcut, u"VenVt100()"},
    {&Vt100PlusGuid, PrintFixedShortcut, u"VenVt100Plus()"},
    {&VtUtf8Guid, PrintFixedShortcut, u"VenUtf8()"},
    {&UartFlowControlGuid, PrintFlowControlShortcut, u"UartFlowCtrl(%s)"},
    {&SasDeviceGuid, PrintSasShortcut, nullptr},
    {&DebugPortGuid, PrintFixedShortcut, u"DebugPort()"},
    {nullptr, nullptr, nullptr},
};

}  // namespace

void PrintVendor(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  const VendorNode* Vendor = NodeAs<VendorNode>(Node);
  const CHAR16* Name = nullptr;
  for (const VendorTypeRow* Row = VendorTypeTable; Row->Name != nullptr; Row++) {
    if (Row->Type == Node->Type) {
      Name = Row->Name;
      break;
    }
  }
  if (Vendor == nullptr || Name == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  if (Node->Type == MessagingDevicePathType && AllowShortcuts != 0) {
    for (const VendorShortcutRow* Row = VendorShortcutTable; Row->Guid != nullptr; Row++) {
      if (GuidEquals(Vendor->Guid, Row->Guid)) {
        if (Row->Print(Buffer, Node, Row->Text)) {
          return;
        }
        break;
      }
    }
  }
  // The GUID text is rendered once here rather than once in each of the append's two passes.
  CHAR16 GuidText[37];
  FormatWide(GuidText, sizeof(GuidText), u"%g", (const void*)Vendor->Guid);
  HexDataText Hex(NodeBytes(Node) + sizeof(VendorNode), NodeLength(Node) - sizeof(VendorNode));
  AppendFormatted(Buffer, u"Ven%s(%s%s", Name, GuidText, Hex.Next());
  while (!Hex.Done()) {
    AppendFormatted(Buffer, u"%s", Hex.Next());
  }
}
