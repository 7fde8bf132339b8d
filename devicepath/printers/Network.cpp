// Placeholder printers until this family is written: each prints the generic form.
#include "devicepath/printers/Printers.h"

void PrintIpv4(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintIpv6(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintIscsi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintVlan(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintDns(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintUri(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}
