// Placeholder printers until this family is written: each prints the generic form.
#include "devicepath/printers/Printers.h"

void PrintAcpi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintAcpiEx(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintAcpiAdr(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}
