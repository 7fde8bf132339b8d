// Node texts as firmware and boot managers write them, each checked field by field.
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

class RealWorldNodes : public PoolTest {};

#define Z4 "00 00 00 00"
#define Z8 "00 00 00 00 00 00 00 00"
#define Z16 Z8 " " Z8

TEST_F(RealWorldNodes, Parse) {
  static const KeywordCase Cases[] = {
      // HID PNP0A03, UID 0.
      {u"PciRoot", u"0x0", "02 01 0C 00  D0 41 03 0A  00 00 00 00"},
      {u"PcieRoot", u"0x1", "02 01 0C 00  D0 41 08 0A  01 00 00 00"},
      {u"Acpi", u"PNP0A03,0x0", "02 01 0C 00  D0 41 03 0A  00 00 00 00"},
      // HID HWP0002, UID 0, CID PNP0A03, three empty strings.
      {u"AcpiEx", u"HWP0002,PNP0A03,0x0,,,", "02 02 13 00  F0 22 02 00  00 00 00 00  D0 41 03 0A  00  00  00"},
      // Function, device.
      {u"Pci", u"0x1D,0x0", "01 01 06 00  00  1D"},
      {u"Pci", u"0x1F,0x2", "01 01 06 00  02  1F"},
      // Parent port, interface.
      {u"USB", u"0x1,0x0", "03 05 06 00  01  00"},
      // HBA port, port multiplier port, logical unit.
      {u"Sata", u"0x0,0xFFFF,0x0", "03 12 0A 00  00 00  FF FF  00 00"},
      // Namespace 1; the EUI-64 is stored last byte first.
      {u"NVMe", u"0x1,00-25-38-5B-21-B4-58-1E", "03 17 10 00  01 00 00 00  1E 58 B4 21 5B 38 25 00"},
      // Partition number, start, size, signature, format, signature type.
      {u"HD", u"1,GPT,C12A7328-F81F-11D2-BA4B-00A0C93EC93B,0x800,0x100000",
       "04 01 2A 00  01 00 00 00  00 08 00 00 00 00 00 00  00 00 10 00 00 00 00 00"
       "  28 73 2A C1 1F F8 D2 11 BA 4B 00 A0 C9 3E C9 3B  02  02"},
      {u"HD", u"2,MBR,0x0008E6C8,0x2800,0x1F3F000",
       "04 01 2A 00  02 00 00 00  00 28 00 00 00 00 00 00  00 F0 F3 01 00 00 00 00"
       "  C8 E6 08 00 00 00 00 00 00 00 00 00 00 00 00 00  01  01"},
      // Address (6 bytes for type 1), interface type.
      {u"MAC", u"525400123456,0x1", "03 0B 25 00  52 54 00 12 34 56  00 00 " Z8 " " Z16 "  01"},
      // Local, remote, ports, protocol, static flag, gateway, mask.
      {u"IPv4", u"0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0",
       "03 0C 1B 00  " Z4 "  " Z4 "  00 00  00 00  00 00  00  " Z4 "  " Z4},
      {u"IPv4", u"192.168.1.10,TCP,Static,192.168.1.20,192.168.1.1,255.255.255.0",
       "03 0C 1B 00  C0 A8 01 14  C0 A8 01 0A  00 00  00 00  06 00  01  C0 A8 01 01  FF FF FF 00"},
      // Local, remote, ports, protocol, origin, prefix length, gateway.
      {u"IPv6", u"::,0x0,Static,::,0x40,::", "03 0D 3C 00  " Z16 "  " Z16 "  00 00  00 00  00 00  00  40  " Z16},
      {u"IPv6", u"2001:db8::5,UDP,StatelessAutoConfigure,fe80::1,64,fe80::fffe",
       "03 0D 3C 00  FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01"
       "  20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 05  00 00  00 00  11 00  01  40"
       "  FE 80 00 00 00 00 00 00 00 00 00 00 00 00 FF FE"},
      // The URI's 8-bit characters, no terminator.
      {u"Uri", u"https://host/boot.iso", "03 18 19 00  68 74 74 70 73 3A 2F 2F 68 6F 73 74 2F 62 6F 6F 74 2E 69 73 6F"},
      // Vendor GUIDs; VenMsg with the PC-ANSI GUID is the same node as VenPcAnsi().
      {u"VenHw", u"480B3204-C23C-4AE1-BB16-A73FADDA475F",
       "01 04 14 00  04 32 0B 48 3C C2 E1 4A BB 16 A7 3F AD DA 47 5F"},
      {u"VenMsg", u"E0C14753-F9BE-11D2-9A0C-0090273FC14D",
       "03 0A 14 00  53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D"},
      {u"VenMsg", u"E0C14753-F9BE-11D2-9A0C-0090273FC14D,0102030405",
       "03 0A 19 00  53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D  01 02 03 04 05"},
      {u"VenPcAnsi", u"", "03 0A 14 00  53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D"},
      // Vendor, product, class, subclass, protocol.
      {u"UsbClass", u"0x46D,0xC52B,0x3,0x1,0x2", "03 0F 0B 00  6D 04  2B C5  03  01  02"},
      // Protocol, login options (authentication None), LUN, portal group tag, name.
      {u"iSCSI", u"iqn.2004-05.com.ubuntu:target,0x1,0x0,None,None,None,TCP",
       "03 13 30 00  00 00  00 08  " Z8 "  01 00"
       "  69 71 6E 2E 32 30 30 34 2D 30 35 2E 63 6F 6D 2E 75 62 75 6E 74 75 3A 74 61 72 67 65 74 00"},
      // Reserved, baud rate, data bits, parity, stop bits.
      {u"Uart", u"115200,8,N,1", "03 0E 13 00  " Z4 "  00 C2 01 00 00 00 00 00  08  01  01"},
      // Firmware volume and file names.
      {u"Fv", u"7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1", "04 07 14 00  C9 BD B8 7C EB F8 34 4F AA EA 3E E4 AF 65 16 A1"},
      {u"FvFile", u"462CAA21-7614-4503-836E-8AB6F4662331",
       "04 06 14 00  21 AA 2C 46 14 76 03 45 83 6E 8A B6 F4 66 23 31"},
      // Reserved, starting offset, ending offset.
      {u"Offset", u"0x0,0x1FF", "04 08 18 00  " Z4 "  " Z8 "  FF 01 00 00 00 00 00 00"},
      // Device type, status flag, description.
      {u"BBS", u"HD,Disk,0x0", "05 01 0D 00  02 00  00 00  44 69 73 6B 00"},
      {u"Vlan", u"0x64", "03 14 06 00  64 00"},
      {u"Scsi", u"0x0,0x0", "03 02 08 00  00 00  00 00"},
      {u"CDROM", u"0x0,0x1B4,0x2000", "04 02 18 00  " Z4 "  B4 01 00 00 00 00 00 00  00 20 00 00 00 00 00 00"},
      {u"Dns", u"192.168.1.1,8.8.8.8",
       "03 1F 25 00  00  C0 A8 01 01 00 00 00 00 00 00 00 00 00 00 00 00  08 08 08 08 00 00 00 00 00 00 00 00 00 00 00 "
       "00"},
  };
  CheckKeywordCases(Cases);
}

}  // namespace
