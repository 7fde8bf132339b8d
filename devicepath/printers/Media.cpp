// Placeholder printers until this family is written: each prints the generic form.
#include "devicepath/printers/Printers.h"

void PrintHardDrive(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintCdrom(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintFilePath(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintMediaProtocol(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintFv(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintFvFile(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintOffset(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintRamDisk(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintBbs(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintEndInstance(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}
