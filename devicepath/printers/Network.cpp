// Printers of the network messaging nodes and the IPv6 address text they share.
#include "devicepath/Bytes.h"
#include "devicepath/Node.h"
#include "devicepath/NodeLayouts.h"
#include "devicepath/Pool.h"
#include "devicepath/printers/PrinterFields.h"

namespace {

// Stands in for the gateway and mask fields that the older, shorter layouts lack, so
// that one argument list serves both forms without reading past the node.
const uint8_t AbsentAddress[16] = {};

const CHAR16* IpProtocolWord(uint16_t Protocol) {
  return Protocol == 6 ? u"TCP" : Protocol == 17 ? u"UDP" : nullptr;
}

// Indexed [numeric protocol][full layout].
const CHAR16* const Ipv4Formats[2][2] = {
    {u"IPv4(" IPV4_TEXT u",%s,%s," IPV4_TEXT u")",
     u"IPv4(" IPV4_TEXT u",%s,%s," IPV4_TEXT u"," IPV4_TEXT u"," IPV4_TEXT u")"},
    {u"IPv4(" IPV4_TEXT u",0x%x,%s," IPV4_TEXT u")",
     u"IPv4(" IPV4_TEXT u",0x%x,%s," IPV4_TEXT u"," IPV4_TEXT u"," IPV4_TEXT u")"},
};

// The origin texts carry the commas around them.
const CHAR16* const Ipv6Formats[2][2] = {
    {u"IPv6(" IPV6_TEXT u",%s%s" IPV6_TEXT u")", u"IPv6(" IPV6_TEXT u",%s%s" IPV6_TEXT u",0x%x," IPV6_TEXT u")"},
    {u"IPv6(" IPV6_TEXT u",0x%x%s" IPV6_TEXT u")",
     u"IPv6(" IPV6_TEXT u",0x%x%s" IPV6_TEXT u",0x%x," IPV6_TEXT u")"},
};
const CHAR16* const Ipv6OriginTexts[] = {u",Static,", u",StatelessAutoConfigure,", u",StatefulAutoConfigure,"};

#define ISCSI_TAIL u",0x%x,0x" HEX_BYTES_8 u",%s,%s,%s,%s)"

// Indexed [first slot][last slot]: the separators and parentheses ride on the slots.
const CHAR16* const DnsIpv4Formats[2][2] = {
    {u"," IPV4_TEXT, u"," IPV4_TEXT u")"},
    {u"Dns(" IPV4_TEXT, u"Dns(" IPV4_TEXT u")"},
};
const CHAR16* const DnsIpv6Formats[2][2] = {
    {u"," IPV6_TEXT, u"," IPV6_TEXT u")"},
    {u"Dns(" IPV6_TEXT, u"Dns(" IPV6_TEXT u")"},
};

}  // namespace

CHAR16* AppendIpv6Address(TextBuffer* Buffer, const uint8_t* Address) {
  return AppendFormatted(Buffer, IPV6_TEXT, BYTE_ARGS_16(Address));
}

void PrintIpv4(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  uint16_t Length = NodeLength(Node);
  if (Length < Ipv4ShortLength) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  const Ipv4Node* Ip = (const Ipv4Node*)Node;
  if (DisplayOnly) {
    AppendFormatted(Buffer, u"IPv4(" IPV4_TEXT u")", BYTE_ARGS_4(Ip->RemoteAddress));
    return;
  }
  bool Full = Length == sizeof(Ipv4Node);
  const uint8_t* Gateway = Full ? Ip->GatewayAddress : AbsentAddress;
  const uint8_t* Mask = Full ? Ip->SubnetMask : AbsentAddress;
  const CHAR16* Kind = Ip->StaticAddress != 0 ? u"Static" : u"DHCP";
  uint16_t Protocol = ReadU16(Ip->Protocol);
  const CHAR16* Word = IpProtocolWord(Protocol);
  if (Word != nullptr) {
    AppendFormatted(Buffer, Ipv4Formats[0][Full], BYTE_ARGS_4(Ip->RemoteAddress), Word, Kind,
                    BYTE_ARGS_4(Ip->LocalAddress), BYTE_ARGS_4(Gateway), BYTE_ARGS_4(Mask));
  } else {
    AppendFormatted(Buffer, Ipv4Formats[1][Full], BYTE_ARGS_4(Ip->RemoteAddress), (uint32_t)Protocol, Kind,
                    BYTE_ARGS_4(Ip->LocalAddress), BYTE_ARGS_4(Gateway), BYTE_ARGS_4(Mask));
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
  if (DisplayOnly) {
    AppendFormatted(Buffer, u"IPv6(" IPV6_TEXT u")", BYTE_ARGS_16(Ip->RemoteAddress));
    return;
  }
  bool Full = Length == sizeof(Ipv6Node);
  const uint8_t* Gateway = Full ? Ip->GatewayAddress : AbsentAddress;
  uint32_t Prefix = Full ? Ip->PrefixLength : 0;
  const CHAR16* Origin = Ipv6OriginTexts[Ip->AddressOrigin < 2 ? Ip->AddressOrigin : 2];
  uint16_t Protocol = ReadU16(Ip->Protocol);
  const CHAR16* Word = IpProtocolWord(Protocol);
  if (Word != nullptr) {
    AppendFormatted(Buffer, Ipv6Formats[0][Full], BYTE_ARGS_16(Ip->RemoteAddress), Word, Origin,
                    BYTE_ARGS_16(Ip->LocalAddress), Prefix, BYTE_ARGS_16(Gateway));
  } else {
    AppendFormatted(Buffer, Ipv6Formats[1][Full], BYTE_ARGS_16(Ip->RemoteAddress), (uint32_t)Protocol, Origin,
                    BYTE_ARGS_16(Ip->LocalAddress), Prefix, BYTE_ARGS_16(Gateway));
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

  const uint8_t* Name = NodeBytes(Node) + sizeof(IscsiNode);
  uint64_t Room = NodeLength(Node) - sizeof(IscsiNode);
  uint64_t NameLength = BoundedAsciiLength(Name, Room);
  if (NameLength < Room) {
    AppendFormatted(Buffer, u"iSCSI(%a" ISCSI_TAIL, Name, Tag, BYTE_ARGS_8(Iscsi->Lun), HeaderDigest, DataDigest, Auth,
                    Protocol);
    return;
  }
  // The name runs to the node's end without its NUL.
  AppendFormatted(Buffer, u"iSCSI(");
  AppendAsciiChars(Buffer, Name, NameLength);
  AppendFormatted(Buffer, ISCSI_TAIL, Tag, BYTE_ARGS_8(Iscsi->Lun), HeaderDigest, DataDigest, Auth, Protocol);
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
  for (uint32_t I = 0; I < Count; I++, Slot += DnsSlotSize) {
    bool First = I == 0;
    bool Last = I + 1 == Count;
    if (Dns->IsIpv6 == 0) {
      AppendFormatted(Buffer, DnsIpv4Formats[First][Last], BYTE_ARGS_4(Slot));
    } else {
      AppendFormatted(Buffer, DnsIpv6Formats[First][Last], BYTE_ARGS_16(Slot));
    }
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
