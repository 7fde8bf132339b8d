// Printers of the simple hardware nodes: Pci, PcCard, MemoryMapped, Ctrl and BMC.
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/NodeTable.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"

// Turns fixed-size hardware nodes into text by describing each one as a keyword plus a list of its
// fields and handing both to PrintFixedForm. Each printer builds its FixedForm on the spot from
// the size of the node's layout struct and the fields named in FIXED_FIELD, so a changed layout
// reaches the form when the code is rebuilt, while a new field has to be added to the list by
// hand. The display and shortcut flags are part of the common printer signature and have no effect
// here. Nothing is kept between calls.
void PrintPci(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintFixedForm(Buffer, Node, KeywordPci,
                 FixedForm<sizeof(PciNode)>(FIXED_FIELD(PciNode, Device), FIXED_FIELD(PciNode, Function)));
}

void PrintPcCard(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintFixedForm(Buffer, Node, KeywordPcCard, FixedForm<sizeof(PcCardNode)>(FIXED_FIELD(PcCardNode, Function)));
}

void PrintMemoryMapped(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                       uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintFixedForm(Buffer, Node, KeywordMemoryMapped,
                 FixedForm<sizeof(MemoryMappedNode)>(FIXED_FIELD(MemoryMappedNode, MemoryType),
                                                     FIXED_FIELD(MemoryMappedNode, StartAddress),
                                                     FIXED_FIELD(MemoryMappedNode, EndAddress)));
}

void PrintCtrl(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintFixedForm(Buffer, Node, KeywordCtrl, FixedForm<sizeof(ControllerNode)>(FIXED_FIELD(ControllerNode, Controller)));
}

void PrintBmc(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintFixedForm(Buffer, Node, KeywordBmc,
                 FixedForm<sizeof(BmcNode)>(FIXED_FIELD(BmcNode, InterfaceType), FIXED_FIELD(BmcNode, BaseAddress)));
}
