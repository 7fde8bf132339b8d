// Printers of the simple hardware nodes: Pci, PcCard, MemoryMapped, Ctrl and BMC.
#include "devicepath/NodeLayouts.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"

void PrintPci(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const PciNode* Pci = NodeAs<PciNode>(Node);
  if (Pci == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"Pci(0x%x,0x%x)", (uint32_t)Pci->Device, (uint32_t)Pci->Function);
}

void PrintPcCard(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const PcCardNode* PcCard = NodeAs<PcCardNode>(Node);
  if (PcCard == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"PcCard(0x%x)", (uint32_t)PcCard->Function);
}

void PrintMemoryMapped(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                       uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const MemoryMappedNode* Memory = NodeAs<MemoryMappedNode>(Node);
  if (Memory == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"MemoryMapped(0x%x,0x%lx,0x%lx)", ReadU32(Memory->MemoryType),
                  ReadU64(Memory->StartAddress), ReadU64(Memory->EndAddress));
}

void PrintCtrl(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const ControllerNode* Controller = NodeAs<ControllerNode>(Node);
  if (Controller == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"Ctrl(0x%x)", ReadU32(Controller->Controller));
}

void PrintBmc(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const BmcNode* Bmc = NodeAs<BmcNode>(Node);
  if (Bmc == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"BMC(0x%x,0x%lx)", (uint32_t)Bmc->InterfaceType, ReadU64(Bmc->BaseAddress));
}
