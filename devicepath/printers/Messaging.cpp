// Placeholder printers until this family is written: each prints the generic form.
#include "devicepath/printers/Printers.h"

void PrintAta(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintScsi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintFibre(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintFibreEx(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintSasEx(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintNvme(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintUfs(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintSd(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintEmmc(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintI1394(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintUsb(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintUsbWwid(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintUnit(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintUsbClass(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintSata(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintI2o(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintMac(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintInfiniband(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintUart(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintBluetooth(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintWifi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}

void PrintBluetoothLe(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintGenericNode(Buffer, Node);
}
