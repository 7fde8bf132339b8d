// Printers of the network messaging nodes and the IPv6 address text they share.
#include "devicepath/core/Bytes.h"
#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/NodeTable.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Words.h"
#include "devicepath/printers/PrinterFields.h"

namespace {

// The protocol as "TCP", "UDP" or "0x%x", between the commas around it.
CHAR16* PutProtocolText(CHAR16* Out, uint16_t Protocol) {
  *Out++ = u',';
  if (Protocol == 6 || Protocol == 17) {
    Out = PutText(Out, WordOfValue(IpProtocolWords, Protocol));
  } else {
    Out = PutHexValue(Out, Protocol);
  }
  *Out++ = u',';
  return Out;
}

// The slots' addresses after "Dns(", joined by ",", then ")", in pieces. A piece holds
// the slots whose text fits the Room the buffer has left, or the next slot alone when
// that does not fit: the buffer then grows at the slots, and to the sizes, that one
// append per slot would make it grow, with one append per piece.
class DnsSlotText {
 public:
  DnsSlotText(const uint8_t* Slots, uint32_t Count, bool Ipv6) : Slots(Slots), Count(Count), Ipv6(Ipv6) {}
  bool Done() const { return Index == Count; }
  const CHAR16* Next(uint64_t Room) {
    CHAR16* Out = Piece;
    for (uint32_t Taken = 0; Index < Count && Taken < SlotsPerPiece; Taken++) {
      CHAR16* Past = PutText(Out, Index == 0 ? u"Dns(" : u",");
      const uint8_t* Slot = Slots + (uint64_t)Index * DnsSlotSize;
      Past = Ipv6 ? PutIpv6Text(Past, Slot) : PutIpv4Text(Past, Slot);
      if (Index + 1 == Count) {
        Past = PutText(Past, u")");
      }
      if (Taken != 0 && (uint64_t)(Past - Piece) > Room) {
        *Out = 0;
        break;
      }
      Out = Past;
      Index++;
    }
    return Piece;
  }

 private:
  static constexpr uint32_t SlotsPerPiece = 32;
  const uint8_t* Slots;
  uint32_t Count;
  uint32_t Index = 0;
  bool Ipv6;
  CHAR16 Piece[SlotsPerPiece * Ipv6TextSize + 8];
};

}  // namespace

CHAR16* AppendIpv6Address(TextBuffer* Buffer, const uint8_t* Address) {
  CHAR16 Text[Ipv6TextSize];
  return AppendText(Buffer, Text, (uint64_t)(PutIpv6Text(Text, Address) - Text));
}

// The parameters of the IPv4 and IPv6 forms are rendered whole and appended in one "%s".
void PrintIpv4(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  const Ipv4Node* Ip = (const Ipv4Node*)NodeOrGeneric(Buffer, Node, Ipv4ShortLength);
  if (Ip == nullptr) {
    return;
  }
  uint16_t Length = NodeLength(Node);
  CHAR16 Text[4 * Ipv4TextSize + 16];
  CHAR16* Out = PutIpv4Text(Text, Ip->RemoteAddress);
  if (!DisplayOnly) {
    Out = PutProtocolText(Out, ReadU16(Ip->Protocol));
    Out = PutText(Out, Ip->StaticAddress != 0 ? u"Static," : u"DHCP,");
    Out = PutIpv4Text(Out, Ip->LocalAddress);
    if (Length == sizeof(Ipv4Node)) {
      *Out++ = u',';
      Out = PutIpv4Text(Out, Ip->GatewayAddress);
      *Out++ = u',';
      PutIpv4Text(Out, Ip->SubnetMask);
    }
  }
  AppendFormatted(Buffer, u"IPv4(%s)", Text);
}

void PrintIpv6(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  const Ipv6Node* Ip = (const Ipv6Node*)NodeOrGeneric(Buffer, Node, Ipv6ShortLength);
  if (Ip == nullptr) {
    return;
  }
  uint16_t Length = NodeLength(Node);
  CHAR16 Text[3 * Ipv6TextSize + 40];
  CHAR16* Out = PutIpv6Text(Text, Ip->RemoteAddress);
  if (!DisplayOnly) {
    Out = PutProtocolText(Out, ReadU16(Ip->Protocol));
    Out = PutText(Out, WordOfValue(Ipv6OriginWords, Ip->AddressOrigin < 2 ? Ip->AddressOrigin : 2u));
    *Out++ = u',';
    Out = PutIpv6Text(Out, Ip->LocalAddress);
    if (Length == sizeof(Ipv6Node)) {
      *Out++ = u',';
      Out = PutHexValue(Out, Ip->PrefixLength);
      *Out++ = u',';
      PutIpv6Text(Out, Ip->GatewayAddress);
    }
  }
  AppendFormatted(Buffer, u"IPv6(%s)", Text);
}

void PrintIscsi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const IscsiNode* Iscsi = NodeOrGeneric<IscsiNode>(Buffer, Node);
  if (Iscsi == nullptr) {
    return;
  }
  // Everything after the name, rendered once for either way of appending the name.
  uint16_t Options = ReadU16(Iscsi->LoginOptions);
  CHAR16 Tail[80];
  CHAR16* Out = PutText(Tail, u",");
  Out = PutHexValue(Out, ReadU16(Iscsi->TargetPortalGroupTag));
  Out = PutText(Out, u",0x");
  Out = PutHexBytes(Out, Iscsi->Lun, sizeof(Iscsi->Lun));
  Out = PutText(Out, (Options & IscsiHeaderDigestCrc32c) ? u",CRC32C," : u",None,");
  Out = PutText(Out, (Options & IscsiDataDigestCrc32c) ? u"CRC32C," : u"None,");
  Out = PutText(Out, (Options & IscsiAuthNone) ? u"None," : (Options & IscsiAuthChapUni) ? u"CHAP_UNI," : u"CHAP_BI,");
  Out = PutText(Out, ReadU16(Iscsi->NetworkProtocol) == 0 ? u"TCP)" : u"reserved)");

  const uint8_t* Name = NodeBytes(Node) + sizeof(IscsiNode);
  uint64_t Room = NodeLength(Node) - sizeof(IscsiNode);
  uint64_t NameLength = BoundedAsciiLength(Name, Room);
  if (NameLength < Room) {
    AppendFormatted(Buffer, u"iSCSI(%a%s", Name, Tail);
    return;
  }
  // The name runs to the node's end without its NUL.
  AppendFormatted(Buffer, u"iSCSI(");
  AppendAsciiChars(Buffer, Name, NameLength);
  AppendText(Buffer, Tail, (uint64_t)(Out - Tail));
}

void PrintDns(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const DnsNode* Dns = NodeOrGeneric<DnsNode>(Buffer, Node);
  if (Dns == nullptr) {
    return;
  }
  uint32_t Count = (NodeLength(Node) - (uint32_t)sizeof(DnsNode)) / DnsSlotSize;
  if (Count == 0) {
    AppendFormatted(Buffer, u"Dns()");
    return;
  }
  DnsSlotText Slots(NodeBytes(Node) + sizeof(DnsNode), Count, Dns->IsIpv6 != 0);
  while (!Slots.Done()) {
    AppendFormatted(Buffer, u"%s", Slots.Next(TextRoom(Buffer)));
  }
}

void PrintUri(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  PrintUriText(Buffer, Node, true);
}

void PrintUriText(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, bool Copied) {
  if (NodeOrGeneric<UriNode>(Buffer, Node) == nullptr) {
    return;
  }
  const uint8_t* Uri = NodeBytes(Node) + sizeof(UriNode);
  uint32_t Count = NodeLength(Node) - (uint32_t)sizeof(UriNode);
  char* Copy = Copied ? (char*)PoolAlloc((uint64_t)Count + 1) : nullptr;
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
