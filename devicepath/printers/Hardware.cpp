// Placeholder printers until this family is written: each prints the generic form.
#include "devicepath/printers/Printers.h"

void PrintPci(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintPcCard(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintMemoryMapped(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintCtrl(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintBmc(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}
