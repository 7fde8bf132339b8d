// Printers of their own code of the storage, bus, USB, serial and wireless messaging
// nodes; those of fixed forms are FixedPrinters.cpp's.
#include "devicepath/core/Bytes.h"
#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/NodeTable.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Words.h"
#include "devicepath/printers/PrintedNames.h"
#include "devicepath/printers/PrinterFields.h"

namespace {}  // namespace

void PrintAta(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  const AtaNode* Ata = NodeOrGeneric<AtaNode>(Buffer, Node);
  if (Ata == nullptr) {
    return;
  }
  uint32_t Lun = ReadU16(Ata->Lun);
  // The display form leaves out channel and drive, so LUN 0 prints as Ata(0x0).
  if (DisplayOnly) {
    AppendFormatted(Buffer, u"Ata(0x%x)", Lun);
    return;
  }
  // Each comparison reduces the stored byte to 0 or 1 before the lookup, so a channel of 5 prints
  // the same word as 0.
  AppendFormatted(Buffer, u"Ata(%s,%s,0x%x)", WordOfValue(AtaChannelWords, Ata->Channel == 1),
                  WordOfValue(AtaDriveWords, Ata->Drive == 1), Lun);
}

void PrintFibreEx(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                  uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const FibreNode* Fibre = NodeOrGeneric<FibreNode>(Buffer, Node);
  if (Fibre == nullptr) {
    return;
  }
  // Eight bytes make 16 digits, and the NUL is the seventeenth character.
  CHAR16 Name[17];
  CHAR16 Lun[17];
  PutHexBytes(Name, Fibre->WorldWideName, sizeof(Fibre->WorldWideName));
  PutHexBytes(Lun, Fibre->Lun, sizeof(Fibre->Lun));
  // The node has the same layout as in PrintFibre, but both values are printed byte by byte with
  // all their digits. PutHexBytes writes digits alone, so the 0x comes from the format.
  AppendFormatted(Buffer, u"FibreEx(0x%s,0x%s)", Name, Lun);
}

void PrintSasEx(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const SasExNode* Sas = NodeOrGeneric<SasExNode>(Buffer, Node);
  if (Sas == nullptr) {
    return;
  }
  CHAR16 Address[17];
  CHAR16 Lun[17];
  CHAR16 Topology[TopologyTextSize];
  PutHexBytes(Address, Sas->SasAddress, sizeof(Sas->SasAddress));
  PutHexBytes(Lun, Sas->Lun, sizeof(Sas->Lun));
  // The topology word is turned into text of its own, which may hold several parameters, so it
  // goes last as one %s.
  PutTopologyText(Topology, ReadU16(Sas->DeviceTopology));
  AppendFormatted(Buffer, u"SasEx(0x%s,0x%s,0x%x,%s)", Address, Lun, (uint32_t)ReadU16(Sas->RelativeTargetPort),
                  Topology);
}

void PrintNvme(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const NvmeNode* Nvme = NodeOrGeneric<NvmeNode>(Buffer, Node);
  if (Nvme == nullptr) {
    return;
  }
  // The identifier's bytes from the last stored to the first, joined by "-".
  CHAR16 Eui[24];
  // Each of the eight bytes takes two digits and a dash, which fills the 24 characters exactly.
  CHAR16* Out = Eui;
  // The index is signed because the loop ends when it drops below zero, which an unsigned index
  // never does.
  for (int I = (int)sizeof(Nvme->Eui64) - 1; I >= 0; I--) {
    Out = PutHexBytes(Out, &Nvme->Eui64[I], 1);
    *Out++ = u'-';
  }
  // The dash after the final byte gives way to the NUL. Bytes stored as 01 02 03 04 05 06 07 08
  // print as 08-07-06-05-04-03-02-01.
  Out[-1] = 0;
  AppendFormatted(Buffer, u"NVMe(0x%x,%s)", ReadU32(Nvme->NamespaceId), Eui);
}

void PrintUsbWwid(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                  uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const UsbWwidNode* Wwid = NodeOrGeneric<UsbWwidNode>(Buffer, Node);
  if (Wwid == nullptr) {
    return;
  }
  const uint8_t* Serial = NodeBytes(Node) + sizeof(UsbWwidNode);
  // The serial is counted in 16-bit units and an odd last byte is dropped: 7 bytes give 3 units.
  // The subtraction relies on NodeOrGeneric turning away nodes shorter than the layout, as it
  // would wrap otherwise.
  uint32_t Count = (NodeLength(Node) - (uint32_t)sizeof(UsbWwidNode)) / 2;
  uint32_t Vendor = ReadU16(Wwid->VendorId);
  uint32_t Product = ReadU16(Wwid->ProductId);
  uint32_t Interface = ReadU16(Wwid->InterfaceNumber);

  // These defaults serve an empty serial, which prints as a pair of quotes. Copy stays null unless
  // a pool buffer is taken, and PoolFree at the end receives it in either case.
  const CHAR16* Text = u"";
  CHAR16* Copy = nullptr;
  if (Count != 0) {
    // The node itself serves when its serial ends in NUL and sits where UTF-16 may be read.
    bool Aligned = ((uintptr_t)Serial & 1) == 0;
    // Testing the last unit is enough, since %s stops at the first NUL and one is then certain to
    // lie within the node. With 5 units the test reads bytes 8 and 9.
    if (Aligned && ReadU16(Serial + 2 * (Count - 1)) == 0) {
      Text = (const CHAR16*)Serial;
    } else {
      // The extra two bytes are for the NUL added below, so 5 units need 12 bytes.
      Copy = (CHAR16*)PoolAlloc(2 * (uint64_t)Count + 2);
      // When the pool has no memory, the same text is written in three appends, with the serial's
      // length limited to Count units. The return keeps the single append below from printing the
      // node twice.
      if (Copy == nullptr) {
        AppendFormatted(Buffer, u"UsbWwid(0x%x,0x%x,0x%x,\"", Vendor, Product, Interface);
        AppendWideChars(Buffer, Serial, BoundedWideLength(Serial, Count));
        AppendFormatted(Buffer, u"\")");
        return;
      }
      // Copying as bytes works from an odd address too, and the copy can then be read as CHAR16
      // text.
      CopyBytes(Copy, Serial, 2 * (uint64_t)Count);
      Copy[Count] = 0;
      Text = Copy;
    }
  }
  AppendFormatted(Buffer, u"UsbWwid(0x%x,0x%x,0x%x,\"%s\")", Vendor, Product, Interface, Text);
  PoolFree(Copy);
}

void PrintUsbClass(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                   uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const UsbClassNode* Usb = NodeOrGeneric<UsbClassNode>(Buffer, Node);
  if (Usb == nullptr) {
    return;
  }
  const CHAR16* Keyword;
  uint32_t Fields[5];
  uint32_t Count = UsbClassShown(Usb, &Keyword, Fields);
  CHAR16 Text[64];
  CHAR16* Out = PutText(Text, Keyword);
  for (uint32_t I = 0; I < Count; I++) {
    *Out++ = I == 0 ? u'(' : u',';
    Out = PutHexValue(Out, Fields[I]);
  }
  *Out++ = u')';
  AppendText(Buffer, Text, (uint64_t)(Out - Text));
}

void PrintMac(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const MacNode* Mac = NodeOrGeneric<MacNode>(Buffer, Node);
  if (Mac == nullptr) {
    return;
  }
  uint32_t Type = Mac->InterfaceType;
  CHAR16 Address[2 * sizeof(Mac->Address) + 1];
  // Interface types 0 and 1 print the first 6 bytes, which makes 12 digits. Any other type prints
  // the whole address field, padding included, and the buffer is sized for that.
  PutHexBytes(Address, Mac->Address, Type == 0 || Type == 1 ? 6 : sizeof(Mac->Address));
  AppendFormatted(Buffer, u"MAC(%s,0x%x)", Address, Type);
}

void PrintInfiniband(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                     uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const InfinibandNode* Ib = NodeOrGeneric<InfinibandNode>(Buffer, Node);
  if (Ib == nullptr) {
    return;
  }
  // The port GID is 16 bytes long, the same as a GUID, and is shown in GUID form.
  CHAR16 PortGid[GuidTextSize];
  PutGuidText(PortGid, Ib->PortGid);
  AppendFormatted(Buffer, u"Infiniband(0x%x,%s,0x%lx,0x%lx,0x%lx)", ReadU32(Ib->ResourceFlags), PortGid,
                  ReadU64(Ib->ServiceId), ReadU64(Ib->TargetPortId), ReadU64(Ib->DeviceId));
}

void PrintUart(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const UartNode* Uart = NodeOrGeneric<UartNode>(Buffer, Node);
  if (Uart == nullptr) {
    return;
  }
  // DEFAULT stands for a zero baud rate or data bits.
  CHAR16 Baud[21];
  // Data bits go up to 255, three digits and a NUL. The baud buffer likewise fits the longest
  // signed 64-bit number, 20 characters with its sign, plus a NUL.
  CHAR16 DataBits[4];
  const CHAR16* Default = u"DEFAULT";
  PutDecimal(Baud, (int64_t)ReadU64(Uart->BaudRate));
  PutDecimal(DataBits, Uart->DataBits);
  // The range check keeps the index inside UartParityLetters; a parity beyond the table prints as
  // x, and so do unknown stop bits below.
  uint32_t Parity = Uart->Parity < UartParityCount ? UartParityLetters[Uart->Parity] : (uint32_t)u'x';
  const CHAR16* StopBits = WordOfValue(UartStopBitsWords, Uart->StopBits);
  // A decimal text that starts with 0 can only be zero, so the first character decides. A zero
  // baud rate with 8 data bits starts as Uart(DEFAULT,8, while 115200 is printed as it is.
  AppendFormatted(Buffer, u"Uart(%s,%s,%c,%s)", Baud[0] == u'0' ? Default : Baud,
                  DataBits[0] == u'0' ? Default : DataBits, Parity, StopBits != nullptr ? StopBits : u"x");
}

void PrintBluetooth(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                    uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const BluetoothNode* Bt = NodeOrGeneric<BluetoothNode>(Buffer, Node);
  if (Bt == nullptr) {
    return;
  }
  CHAR16 Address[2 * sizeof(Bt->Address) + 1];
  // The address prints as one run of digits, two a byte and without separators, in a buffer sized
  // from the field itself.
  PutHexBytes(Address, Bt->Address, sizeof(Bt->Address));
  AppendFormatted(Buffer, u"Bluetooth(%s)", Address);
}

void PrintWifi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const WifiNode* Wifi = NodeOrGeneric<WifiNode>(Buffer, Node);
  if (Wifi == nullptr) {
    return;
  }
  // An SSID may fill its field without a NUL, so it is copied into a buffer one byte longer and
  // terminated there. A shorter one ends at its own first NUL when %a prints it.
  char Ssid[sizeof(Wifi->Ssid) + 1];
  CopyBytes(Ssid, Wifi->Ssid, sizeof(Wifi->Ssid));
  Ssid[sizeof(Wifi->Ssid)] = 0;
  AppendFormatted(Buffer, u"Wi-Fi(%a)", Ssid);
}

void PrintBluetoothLe(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                      uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const BluetoothLeNode* Ble = NodeOrGeneric<BluetoothLeNode>(Buffer, Node);
  if (Ble == nullptr) {
    return;
  }
  CHAR16 Address[2 * sizeof(Ble->Address) + 1];
  PutHexBytes(Address, Ble->Address, sizeof(Ble->Address));
  // The address type is padded to two digits, so type 1 prints as 0x01.
  AppendFormatted(Buffer, u"BluetoothLE(%s,0x%02x)", Address, (uint32_t)Ble->AddressType);
}
