// The text accumulator, the printer table and every node kind's printer.
#pragma once

#include "uefi/Uefi.h"

struct TextBuffer {
  CHAR16* Text;
  uint64_t Count;
  uint64_t Capacity;
};

// Appends formatted UTF-16 text; returns Text, which is null once a growth has failed.
CHAR16* AppendFormatted(TextBuffer* Buffer, const CHAR16* Format, ...);

typedef void (*NodePrinter)(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                            uint8_t AllowShortcuts);

struct NodePrinterRow {
  uint8_t Type;
  uint8_t SubType;
  NodePrinter Printer;
};

constexpr int NodePrinterCount = 49;
extern const NodePrinterRow NodePrinterTable[NodePrinterCount + 1];

struct NodeTypeNameRow {
  uint8_t Type;
  const CHAR16* Name;
};
extern const NodeTypeNameRow NodeTypeNameTable[6];

// Appends Head, then "," and the hex text of Count data bytes ("%02x" per byte, no
// separator) when there are any, then ")". Long data costs a few appends of large
// pieces instead of one per byte.
void AppendWithHexData(TextBuffer* Buffer, const CHAR16* Head, const uint8_t* Data, uint64_t Count);

// The form for a node no printer can read: the type's generic keyword (or "Path"
// with the type), the subtype and the data as hex, so that it parses back unchanged.
void PrintGenericNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node);

// Hardware printers (Hardware.cpp).
void PrintPci(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts);
void PrintPcCard(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts);
void PrintMemoryMapped(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                       uint8_t AllowShortcuts);
void PrintCtrl(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts);
void PrintBmc(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts);

// Vendor and ACPI printers (Vendor.cpp, Acpi.cpp).
void PrintVendor(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts);
void PrintAcpi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts);
void PrintAcpiEx(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts);
void PrintAcpiAdr(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                  uint8_t AllowShortcuts);

// Messaging printers (Messaging.cpp, Network.cpp).
#define DECLARE_NODE_PRINTER(Name)                                                                  \
  void Name(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, \
            uint8_t AllowShortcuts)
DECLARE_NODE_PRINTER(PrintAta);
DECLARE_NODE_PRINTER(PrintScsi);
DECLARE_NODE_PRINTER(PrintFibre);
DECLARE_NODE_PRINTER(PrintFibreEx);
DECLARE_NODE_PRINTER(PrintSasEx);
DECLARE_NODE_PRINTER(PrintNvme);
DECLARE_NODE_PRINTER(PrintUfs);
DECLARE_NODE_PRINTER(PrintSd);
DECLARE_NODE_PRINTER(PrintEmmc);
DECLARE_NODE_PRINTER(PrintI1394);
DECLARE_NODE_PRINTER(PrintUsb);
DECLARE_NODE_PRINTER(PrintUsbWwid);
DECLARE_NODE_PRINTER(PrintUnit);
DECLARE_NODE_PRINTER(PrintUsbClass);
DECLARE_NODE_PRINTER(PrintSata);
DECLARE_NODE_PRINTER(PrintI2o);
DECLARE_NODE_PRINTER(PrintMac);
DECLARE_NODE_PRINTER(PrintIpv4);
DECLARE_NODE_PRINTER(PrintIpv6);
DECLARE_NODE_PRINTER(PrintInfiniband);
DECLARE_NODE_PRINTER(PrintUart);
DECLARE_NODE_PRINTER(PrintIscsi);
DECLARE_NODE_PRINTER(PrintVlan);
DECLARE_NODE_PRINTER(PrintDns);
DECLARE_NODE_PRINTER(PrintUri);
DECLARE_NODE_PRINTER(PrintBluetooth);
DECLARE_NODE_PRINTER(PrintWifi);
DECLARE_NODE_PRINTER(PrintBluetoothLe);

// Media, BIOS-boot and end printers (Media.cpp).
DECLARE_NODE_PRINTER(PrintHardDrive);
DECLARE_NODE_PRINTER(PrintCdrom);
DECLARE_NODE_PRINTER(PrintFilePath);
DECLARE_NODE_PRINTER(PrintMediaProtocol);
DECLARE_NODE_PRINTER(PrintFv);
DECLARE_NODE_PRINTER(PrintFvFile);
DECLARE_NODE_PRINTER(PrintOffset);
DECLARE_NODE_PRINTER(PrintRamDisk);
DECLARE_NODE_PRINTER(PrintBbs);
DECLARE_NODE_PRINTER(PrintEndInstance);

CHAR16* AppendIpv6Address(TextBuffer* Buffer, const uint8_t* Address);

// The messaging vendor nodes that print as a keyword of their own when shortcuts are
// allowed: the GUID, the keyword, the Length that form reads, and what follows the
// keyword.
enum VendorShortcutForm : uint8_t {
  ShortcutEmpty,        // "()"
  ShortcutFlowControl,  // the flow-control word in parentheses
  ShortcutSas,          // the SAS fields in parentheses
};
struct VendorShortcutRow {
  const EFI_GUID* Guid;
  const CHAR16* Keyword;
  uint16_t MinLength;
  VendorShortcutForm Form;
};
// The row of the GUID's shortcut, or null when a node with that GUID has none.
const VendorShortcutRow* FindVendorShortcut(const uint8_t* Guid);
