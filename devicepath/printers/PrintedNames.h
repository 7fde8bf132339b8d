// The names the printers give by number, for the printers and for what reads their
// text back: the PNP products' keywords, and the USB class keywords with the fields a
// USB class node prints after its keyword.
#pragma once

#include "devicepath/core/Bytes.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/NodeTable.h"

// The keywords of the PNP products that have one, the usual one first.
struct AcpiNameRow {
  const CHAR16* Keyword;
  uint16_t Product;
};
alignas(AcpiNameRow) inline constexpr AcpiNameRow AcpiNames[] = {
    {KeywordPciRoot, PnpPciRootProduct},   {KeywordPcieRoot, PnpPcieRootProduct},
    {KeywordKeyboard, PnpKeyboardProduct}, {KeywordParallelPort, PnpParallelPortProduct},
    {KeywordSerial, PnpSerialProduct},     {KeywordFloppy, PnpFloppyProduct},
};

// The class keywords by class code, and those of the application-specific class 254
// by subclass, as rows of the keyword table: two bytes a row.
struct UsbClassRow {
  uint8_t Code;
  KeywordRowNumber Keyword;
};
alignas(UsbClassRow) inline constexpr UsbClassRow UsbClassTable[] = {
    {1, KeywordRowUsbAudio},  {2, KeywordRowUsbCdcControl},   {3, KeywordRowUsbHid},
    {6, KeywordRowUsbImage},  {7, KeywordRowUsbPrinter},      {8, KeywordRowUsbMassStorage},
    {9, KeywordRowUsbHub},    {10, KeywordRowUsbCdcData},     {11, KeywordRowUsbSmartCard},
    {14, KeywordRowUsbVideo}, {220, KeywordRowUsbDiagnostic}, {224, KeywordRowUsbWireless},
};
alignas(UsbClassRow) inline constexpr UsbClassRow UsbApplicationTable[] = {
    {1, KeywordRowUsbDeviceFirmwareUpdate},
    {2, KeywordRowUsbIrdaBridge},
    {3, KeywordRowUsbTestAndMeasurement},
};
inline constexpr uint8_t UsbApplicationClass = 254;

// The keyword a USB class node prints with, and the fields after it, each printed as
// "0x%x" would print it; returns how many. A class keyword implies the class, an
// application-specific one the subclass as well.
inline uint32_t UsbClassShown(const UsbClassNode* Usb, const CHAR16** Keyword, uint32_t Fields[5]) {
  *Keyword = KeywordUsbClass;
  Fields[0] = ReadU16(Usb->VendorId);
  Fields[1] = ReadU16(Usb->ProductId);
  Fields[2] = Usb->DeviceClass;
  Fields[3] = Usb->DeviceSubClass;
  Fields[4] = Usb->DeviceProtocol;
  uint32_t Count = 5;
  for (const UsbClassRow& Row : UsbClassTable) {
    if (Row.Code == Usb->DeviceClass) {
      *Keyword = NodeParserTable[Row.Keyword].Keyword;
      Fields[2] = Usb->DeviceSubClass;
      Fields[3] = Usb->DeviceProtocol;
      Count = 4;
    }
  }
  for (const UsbClassRow& Row : UsbApplicationTable) {
    if (Usb->DeviceClass == UsbApplicationClass && Row.Code == Usb->DeviceSubClass) {
      *Keyword = NodeParserTable[Row.Keyword].Keyword;
      Fields[2] = Usb->DeviceProtocol;
      Count = 3;
    }
  }
  return Count;
}
