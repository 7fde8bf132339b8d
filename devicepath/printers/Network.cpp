// Printers of the network messaging nodes and the IPv6 address text they share.
#include "devicepath/Bytes.h"
#include "devicepath/Node.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/Pool.h"
#include "devicepath/printers/PrinterFields.h"

namespace {

const CHAR16* IpProtocolWord(uint16_t Protocol) {
  return Protocol == 6 ? u"TCP" : Protocol == 17 ? u"UDP" : nullptr;
}

// Indexed [numeric protocol][full layout]; the gateway and the mask (IPv4), the prefix
// length and the gateway (IPv6) appear only in the full layout.
const CHAR16* const Ipv4Formats[2][2] = {
    {u"IPv4(%s,%s,%s,%s)", u"IPv4(%s,%s,%s,%s,%s,%s)"},
    {u"IPv4(%s,0x%x,%s,%s)", u"IPv4(%s,0x%x,%s,%s,%s,%s)"},
};
// The origin texts carry the commas around them.
const CHAR16* const Ipv6Formats[2][2] = {
    {u"IPv6(%s,%s%s%s)", u"IPv6(%s,%s%s%s,0x%x,%s)"},
    {u"IPv6(%s,0x%x%s%s)", u"IPv6(%s,0x%x%s%s,0x%x,%s)"},
};
const CHAR16* const Ipv6OriginTexts[] = {u",Static,", u",StatelessAutoConfigure,", u",StatefulAutoConfigure,"};

#define ISCSI_TAIL u",0x%x,0x%s,%s,%s,%s,%s)"

// Indexed [first slot][last slot]: the separators and parentheses ride on the slots.
const CHAR16* const DnsFormats[2][2] = {
    {u",%s", u",%s)"},
    {u"Dns(%s", u"Dns(%s)"},
};

}  // namespace

CHAR16* AppendIpv6Address(TextBuffer* Buffer, const uint8_t* Address) {
  CHAR16 Text[Ipv6TextSize];
  PutIpv6Text(Text, Address);
  return AppendFormatted(Buffer, u"%s", Text);
}

void PrintIpv4(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  uint16_t Length = NodeLength(Node);
  if (Length < Ipv4ShortLength) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  const Ipv4Node* Ip = (const Ipv4Node*)Node;
  CHAR16 Remote[Ipv4TextSize];
  PutIpv4Text(Remote, Ip->RemoteAddress);
  if (DisplayOnly) {
    AppendFormatted(Buffer, u"IPv4(%s)", Remote);
    return;
  }
  bool Full = Length == sizeof(Ipv4Node);
  CHAR16 Local[Ipv4TextSize];
  CHAR16 Gateway[Ipv4TextSize] = {};
  CHAR16 Mask[Ipv4TextSize] = {};
  PutIpv4Text(Local, Ip->LocalAddress);
  if (Full) {
    PutIpv4Text(Gateway, Ip->GatewayAddress);
    PutIpv4Text(Mask, Ip->SubnetMask);
  }
  const CHAR16* Kind = Ip->StaticAddress != 0 ? u"Static" : u"DHCP";
  uint16_t Protocol = ReadU16(Ip->Protocol);
  const CHAR16* Word = IpProtocolWord(Protocol);
  if (Word != nullptr) {
    AppendFormatted(Buffer, Ipv4Formats[0][Full], Remote, Word, Kind, Local, Gateway, Mask);
  } else {
    AppendFormatted(Buffer, Ipv4Formats[1][Full], Remote, (uint32_t)Protocol, Kind, Local, Gateway, Mask);
  }
}

void PrintIpv6(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  uint16_t Length = NodeLength(Node);
  if (Length < Ipv6ShortLength) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  const Ipv6Node* Ip = (const Ipv6Node*)Node;
  CHAR16 Remote[Ipv6TextSize];
  PutIpv6Text(Remote, Ip->RemoteAddress);
  if (DisplayOnly) {
    AppendFormatted(Buffer, u"IPv6(%s)", Remote);
    return;
  }
  bool Full = Length == sizeof(Ipv6Node);
  CHAR16 Local[Ipv6TextSize];
  CHAR16 Gateway[Ipv6TextSize] = {};
  PutIpv6Text(Local, Ip->LocalAddress);
  uint32_t Prefix = 0;
  if (Full) {
    PutIpv6Text(Gateway, Ip->GatewayAddress);
    Prefix = Ip->PrefixLength;
  }
  const CHAR16* Origin = Ipv6OriginTexts[Ip->AddressOrigin < 2 ? Ip->AddressOrigin : 2];
  uint16_t Protocol = ReadU16(Ip->Protocol);
  const CHAR16* Word = IpProtocolWord(Protocol);
  if (Word != nullptr) {
    AppendFormatted(Buffer, Ipv6Formats[0][Full], Remote, Word, Origin, Local, Prefix, Gateway);
  } else {
    AppendFormatted(Buffer, Ipv6Formats[1][Full], Remote, (uint32_t)Protocol, Origin, Local, Prefix, Gateway);
  }
}

void PrintIscsi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const IscsiNode* Iscsi = NodeAs<IscsiNode>(Node);
  if (Iscsi == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint16_t Options = ReadU16(Iscsi->LoginOptions);
  const CHAR16* HeaderDigest = (Options & IscsiHeaderDigestCrc32c) ? u"CRC32C" : u"None";
  const CHAR16* DataDigest = (Options & IscsiDataDigestCrc32c) ? u"CRC32C" : u"None";
  const CHAR16* Auth = (Options & IscsiAuthNone) ? u"None" : (Options & IscsiAuthChapUni) ? u"CHAP_UNI" : u"CHAP_BI";
  const CHAR16* Protocol = ReadU16(Iscsi->NetworkProtocol) == 0 ? u"TCP" : u"reserved";
  uint32_t Tag = ReadU16(Iscsi->TargetPortalGroupTag);
  CHAR16 Lun[2 * sizeof(Iscsi->Lun) + 1];
  PutHexBytes(Lun, Iscsi->Lun, sizeof(Iscsi->Lun));

  const uint8_t* Name = NodeBytes(Node) + sizeof(IscsiNode);
  uint64_t Room = NodeLength(Node) - sizeof(IscsiNode);
  uint64_t NameLength = BoundedAsciiLength(Name, Room);
  if (NameLength < Room) {
    AppendFormatted(Buffer, u"iSCSI(%a" ISCSI_TAIL, Name, Tag, Lun, HeaderDigest, DataDigest, Auth, Protocol);
    return;
  }
  // The name runs to the node's end without its NUL.
  AppendFormatted(Buffer, u"iSCSI(");
  AppendAsciiChars(Buffer, Name, NameLength);
  AppendFormatted(Buffer, ISCSI_TAIL, Tag, Lun, HeaderDigest, DataDigest, Auth, Protocol);
}

void PrintVlan(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const VlanNode* Vlan = NodeAs<VlanNode>(Node);
  if (Vlan == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"Vlan(%d)", (uint32_t)ReadU16(Vlan->VlanId));
}

void PrintDns(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const DnsNode* Dns = NodeAs<DnsNode>(Node);
  if (Dns == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint32_t Count = (NodeLength(Node) - (uint32_t)sizeof(DnsNode)) / DnsSlotSize;
  if (Count == 0) {
    AppendFormatted(Buffer, u"Dns()");
    return;
  }
  const uint8_t* Slot = NodeBytes(Node) + sizeof(DnsNode);
  CHAR16 Address[Ipv6TextSize];
  for (uint32_t I = 0; I < Count; I++, Slot += DnsSlotSize) {
    if (Dns->IsIpv6 == 0) {
      PutIpv4Text(Address, Slot);
    } else {
      PutIpv6Text(Address, Slot);
    }
    AppendFormatted(Buffer, DnsFormats[I == 0][I + 1 == Count], Address);
  }
}

void PrintUri(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  if (NodeAs<UriNode>(Node) == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  const uint8_t* Uri = NodeBytes(Node) + sizeof(UriNode);
  uint32_t Count = NodeLength(Node) - (uint32_t)sizeof(UriNode);
  char* Copy = (char*)PoolAlloc((uint64_t)Count + 1);
  if (Copy == nullptr) {
    AppendFormatted(Buffer, u"Uri(");
    AppendAsciiChars(Buffer, Uri, BoundedAsciiLength(Uri, Count));
    AppendFormatted(Buffer, u")");
    return;
  }
  CopyBytes(Copy, Uri, Count);
  Copy[Count] = 0;
  AppendFormatted(Buffer, u"Uri(%a)", Copy);
  PoolFree(Copy);
}
