// Printers of the storage, bus, USB, serial and wireless messaging nodes.
#include "devicepath/Bytes.h"
#include "devicepath/Node.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/Pool.h"
#include "devicepath/printers/PrinterFields.h"

namespace {

struct ByteKeywordRow {
  uint8_t Value;
  const CHAR16* Keyword;
};

const ByteKeywordRow UsbClassKeywordTable[] = {
    {1, u"UsbAudio"},   {2, u"UsbCDCControl"}, {3, u"UsbHID"},        {6, u"UsbImage"},
    {7, u"UsbPrinter"}, {8, u"UsbMassStorage"}, {9, u"UsbHub"},       {10, u"UsbCDCData"},
    {11, u"UsbSmartCard"}, {14, u"UsbVideo"},  {220, u"UsbDiagnostic"}, {224, u"UsbWireless"},
    {0, nullptr},
};

// Subclasses of the application-specific class 254.
const ByteKeywordRow UsbApplicationKeywordTable[] = {
    {1, u"UsbDeviceFirmwareUpdate"},
    {2, u"UsbIrdaBridge"},
    {3, u"UsbTestAndMeasurement"},
    {0, nullptr},
};
constexpr uint8_t UsbApplicationClass = 254;

const CHAR16* KeywordOf(const ByteKeywordRow* Table, uint8_t Value) {
  for (; Table->Keyword != nullptr; Table++) {
    if (Table->Value == Value) {
      return Table->Keyword;
    }
  }
  return nullptr;
}

const CHAR16 UartParityLetters[] = u"DNEOMS";
constexpr uint8_t UartParityCount = sizeof(UartParityLetters) / sizeof(CHAR16) - 1;
const CHAR16* const UartStopBitsTexts[] = {u"D)", u"1)", u"1.5)", u"2)"};
constexpr uint8_t UartStopBitsCount = sizeof(UartStopBitsTexts) / sizeof(UartStopBitsTexts[0]);


}  // namespace

void PrintAta(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  const AtaNode* Ata = NodeAs<AtaNode>(Node);
  if (Ata == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint32_t Lun = ReadU16(Ata->Lun);
  if (DisplayOnly) {
    AppendFormatted(Buffer, u"Ata(0x%x)", Lun);
    return;
  }
  AppendFormatted(Buffer, u"Ata(%s,%s,0x%x)", Ata->Channel == 1 ? u"Secondary" : u"Primary",
                  Ata->Drive == 1 ? u"Slave" : u"Master", Lun);
}

void PrintScsi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const ScsiNode* Scsi = NodeAs<ScsiNode>(Node);
  if (Scsi == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"Scsi(0x%x,0x%x)", (uint32_t)ReadU16(Scsi->Target), (uint32_t)ReadU16(Scsi->Lun));
}

void PrintFibre(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const FibreNode* Fibre = NodeAs<FibreNode>(Node);
  if (Fibre == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"Fibre(0x%lx,0x%lx)", ReadU64(Fibre->WorldWideName), ReadU64(Fibre->Lun));
}

void PrintFibreEx(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                  uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const FibreNode* Fibre = NodeAs<FibreNode>(Node);
  if (Fibre == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  CHAR16 Name[17];
  CHAR16 Lun[17];
  PutHexBytes(Name, Fibre->WorldWideName, sizeof(Fibre->WorldWideName));
  PutHexBytes(Lun, Fibre->Lun, sizeof(Fibre->Lun));
  AppendFormatted(Buffer, u"FibreEx(0x%s,0x%s)", Name, Lun);
}

void PrintSasEx(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const SasExNode* Sas = NodeAs<SasExNode>(Node);
  if (Sas == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  CHAR16 Address[17];
  CHAR16 Lun[17];
  PutHexBytes(Address, Sas->SasAddress, sizeof(Sas->SasAddress));
  PutHexBytes(Lun, Sas->Lun, sizeof(Sas->Lun));
  uint32_t Port = ReadU16(Sas->RelativeTargetPort);
  uint32_t T = ReadU16(Sas->DeviceTopology);
  if ((T & 0x8F) == 0) {
    AppendFormatted(Buffer, u"SasEx(0x%s,0x%s,0x%x,NoTopology,0,0,0)", Address, Lun, Port);
    return;
  }
  if ((T & 0x0F) > 2 || (T & 0x80) != 0) {
    AppendFormatted(Buffer, u"SasEx(0x%s,0x%s,0x%x,0x%x,0,0,0)", Address, Lun, Port, T);
    return;
  }
  const CHAR16* Device = (T & 0x10) ? u"SATA" : u"SAS";
  const CHAR16* Location = (T & 0x20) ? u"External" : u"Internal";
  const CHAR16* Connection = (T & 0x40) ? u"Expanded" : u"Direct";
  if ((T & 0x0F) == 1) {
    AppendFormatted(Buffer, u"SasEx(0x%s,0x%s,0x%x,%s,%s,%s,0)", Address, Lun, Port, Device, Location, Connection);
    return;
  }
  AppendFormatted(Buffer, u"SasEx(0x%s,0x%s,0x%x,%s,%s,%s,0x%x)", Address, Lun, Port, Device, Location, Connection,
                  (T >> 8) + 1);
}

void PrintNvme(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const NvmeNode* Nvme = NodeAs<NvmeNode>(Node);
  if (Nvme == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  // The identifier's bytes from the last stored to the first, joined by "-".
  CHAR16 Eui[24];
  CHAR16* Out = Eui;
  for (int I = (int)sizeof(Nvme->Eui64) - 1; I >= 0; I--) {
    Out = PutHexBytes(Out, &Nvme->Eui64[I], 1);
    *Out++ = u'-';
  }
  Out[-1] = 0;
  AppendFormatted(Buffer, u"NVMe(0x%x,%s)", ReadU32(Nvme->NamespaceId), Eui);
}

void PrintUfs(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const UfsNode* Ufs = NodeAs<UfsNode>(Node);
  if (Ufs == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"UFS(0x%x,0x%x)", (uint32_t)Ufs->Target, (uint32_t)Ufs->Lun);
}

void PrintSd(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const SlotNode* Sd = NodeAs<SlotNode>(Node);
  if (Sd == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"SD(0x%x)", (uint32_t)Sd->Slot);
}

void PrintEmmc(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const SlotNode* Emmc = NodeAs<SlotNode>(Node);
  if (Emmc == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"eMMC(0x%x)", (uint32_t)Emmc->Slot);
}

void PrintI1394(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const I1394Node* I1394 = NodeAs<I1394Node>(Node);
  if (I1394 == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"I1394(%016lx)", ReadU64(I1394->Guid));
}

void PrintUsb(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const UsbNode* Usb = NodeAs<UsbNode>(Node);
  if (Usb == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"USB(0x%x,0x%x)", (uint32_t)Usb->ParentPort, (uint32_t)Usb->Interface);
}

void PrintUsbWwid(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                  uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const UsbWwidNode* Wwid = NodeAs<UsbWwidNode>(Node);
  if (Wwid == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  const uint8_t* Serial = NodeBytes(Node) + sizeof(UsbWwidNode);
  uint32_t Count = (NodeLength(Node) - (uint32_t)sizeof(UsbWwidNode)) / 2;
  uint32_t Vendor = ReadU16(Wwid->VendorId);
  uint32_t Product = ReadU16(Wwid->ProductId);
  uint32_t Interface = ReadU16(Wwid->InterfaceNumber);

  const CHAR16* Text = u"";
  CHAR16* Copy = nullptr;
  if (Count != 0) {
    // The node itself serves when its serial ends in NUL and sits where UTF-16 may be read.
    bool Aligned = ((uintptr_t)Serial & 1) == 0;
    if (Aligned && ReadU16(Serial + 2 * (Count - 1)) == 0) {
      Text = (const CHAR16*)Serial;
    } else {
      Copy = (CHAR16*)PoolAlloc(2 * (uint64_t)Count + 2);
      if (Copy == nullptr) {
        AppendFormatted(Buffer, u"UsbWwid(0x%x,0x%x,0x%x,\"", Vendor, Product, Interface);
        AppendWideChars(Buffer, Serial, BoundedWideLength(Serial, Count));
        AppendFormatted(Buffer, u"\")");
        return;
      }
      CopyBytes(Copy, Serial, 2 * (uint64_t)Count);
      Copy[Count] = 0;
      Text = Copy;
    }
  }
  AppendFormatted(Buffer, u"UsbWwid(0x%x,0x%x,0x%x,\"%s\")", Vendor, Product, Interface, Text);
  PoolFree(Copy);
}

void PrintUnit(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const UnitNode* Unit = NodeAs<UnitNode>(Node);
  if (Unit == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"Unit(0x%x)", (uint32_t)Unit->Lun);
}

void PrintUsbClass(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                   uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const UsbClassNode* Usb = NodeAs<UsbClassNode>(Node);
  if (Usb == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint32_t Vendor = ReadU16(Usb->VendorId);
  uint32_t Product = ReadU16(Usb->ProductId);
  uint32_t SubClass = Usb->DeviceSubClass;
  uint32_t Protocol = Usb->DeviceProtocol;
  const CHAR16* Keyword = KeywordOf(UsbClassKeywordTable, Usb->DeviceClass);
  if (Keyword != nullptr) {
    AppendFormatted(Buffer, u"%s(0x%x,0x%x,0x%x,0x%x)", Keyword, Vendor, Product, SubClass, Protocol);
    return;
  }
  if (Usb->DeviceClass == UsbApplicationClass) {
    Keyword = KeywordOf(UsbApplicationKeywordTable, Usb->DeviceSubClass);
    if (Keyword != nullptr) {
      AppendFormatted(Buffer, u"%s(0x%x,0x%x,0x%x)", Keyword, Vendor, Product, Protocol);
      return;
    }
  }
  AppendFormatted(Buffer, u"UsbClass(0x%x,0x%x,0x%x,0x%x,0x%x)", Vendor, Product, (uint32_t)Usb->DeviceClass,
                  SubClass, Protocol);
}

void PrintSata(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const SataNode* Sata = NodeAs<SataNode>(Node);
  if (Sata == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"Sata(0x%x,0x%x,0x%x)", (uint32_t)ReadU16(Sata->HbaPort),
                  (uint32_t)ReadU16(Sata->PortMultiplierPort), (uint32_t)ReadU16(Sata->Lun));
}

void PrintI2o(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const I2oNode* I2o = NodeAs<I2oNode>(Node);
  if (I2o == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"I2O(0x%x)", ReadU32(I2o->Tid));
}

void PrintMac(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const MacNode* Mac = NodeAs<MacNode>(Node);
  if (Mac == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint32_t Type = Mac->InterfaceType;
  CHAR16 Address[2 * sizeof(Mac->Address) + 1];
  PutHexBytes(Address, Mac->Address, Type == 0 || Type == 1 ? 6 : sizeof(Mac->Address));
  AppendFormatted(Buffer, u"MAC(%s,0x%x)", Address, Type);
}

void PrintInfiniband(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                     uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const InfinibandNode* Ib = NodeAs<InfinibandNode>(Node);
  if (Ib == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  CHAR16 PortGid[GuidTextSize];
  PutGuidText(PortGid, Ib->PortGid);
  AppendFormatted(Buffer, u"Infiniband(0x%x,%s,0x%lx,0x%lx,0x%lx)", ReadU32(Ib->ResourceFlags), PortGid,
                  ReadU64(Ib->ServiceId), ReadU64(Ib->TargetPortId), ReadU64(Ib->DeviceId));
}

void PrintUart(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const UartNode* Uart = NodeAs<UartNode>(Node);
  if (Uart == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint64_t Baud = ReadU64(Uart->BaudRate);
  uint32_t DataBits = Uart->DataBits;
  uint32_t Parity = Uart->Parity < UartParityCount ? UartParityLetters[Uart->Parity] : (uint32_t)u'x';
  const CHAR16* Stop = Uart->StopBits < UartStopBitsCount ? UartStopBitsTexts[Uart->StopBits] : u"x)";
  if (Baud == 0) {
    if (DataBits == 0) {
      AppendFormatted(Buffer, u"Uart(DEFAULT,DEFAULT,%c,%s", Parity, Stop);
    } else {
      AppendFormatted(Buffer, u"Uart(DEFAULT,%d,%c,%s", DataBits, Parity, Stop);
    }
  } else if (DataBits == 0) {
    AppendFormatted(Buffer, u"Uart(%ld,DEFAULT,%c,%s", Baud, Parity, Stop);
  } else {
    AppendFormatted(Buffer, u"Uart(%ld,%d,%c,%s", Baud, DataBits, Parity, Stop);
  }
}

void PrintBluetooth(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                    uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const BluetoothNode* Bt = NodeAs<BluetoothNode>(Node);
  if (Bt == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  CHAR16 Address[2 * sizeof(Bt->Address) + 1];
  PutHexBytes(Address, Bt->Address, sizeof(Bt->Address));
  AppendFormatted(Buffer, u"Bluetooth(%s)", Address);
}

void PrintWifi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const WifiNode* Wifi = NodeAs<WifiNode>(Node);
  if (Wifi == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  char Ssid[sizeof(Wifi->Ssid) + 1];
  CopyBytes(Ssid, Wifi->Ssid, sizeof(Wifi->Ssid));
  Ssid[sizeof(Wifi->Ssid)] = 0;
  AppendFormatted(Buffer, u"Wi-Fi(%a)", Ssid);
}

void PrintBluetoothLe(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                      uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const BluetoothLeNode* Ble = NodeAs<BluetoothLeNode>(Node);
  if (Ble == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  CHAR16 Address[2 * sizeof(Ble->Address) + 1];
  PutHexBytes(Address, Ble->Address, sizeof(Ble->Address));
  AppendFormatted(Buffer, u"BluetoothLE(%s,0x%02x)", Address, (uint32_t)Ble->AddressType);
}
