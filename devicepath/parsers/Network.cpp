// Network messaging keywords: "IPv4", "IPv6", "iSCSI", "Vlan", "Uri" and "Dns".
// An address that does not parse leaves its field 0, which is why the address
// readers' statuses are dropped throughout.
#include "devicepath/NodeLayouts.h"
#include "devicepath/Pool.h"
#include "devicepath/Scanners.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/WordTables.h"

static constexpr uint64_t MaxNodeLength = 0xFFFF;
static constexpr uint64_t MaxIscsiTargetName = MaxNodeLength - sizeof(IscsiNode) - 1;
static constexpr uint64_t MaxUri = MaxNodeLength - sizeof(UriNode);
static constexpr uint64_t MaxDnsServers = (MaxNodeLength - sizeof(DnsNode)) / DnsSlotSize;

static const CHAR16 ProtocolWords[] = u"UDP\0\x11" u"TCP\0\6";

static const CHAR16 Ipv6OriginWords[] = u"Static\0\0" u"StatelessAutoConfigure\0\1";
static constexpr uint8_t Ipv6OriginOther = 2;

uint64_t ProtocolFromText(const CHAR16* Text) { return WordOrNumber(ProtocolWords, Text); }

EFI_DEVICE_PATH_PROTOCOL* ParseIpv4Node(CHAR16* Text) {
  CHAR16* Remote = NextParam(&Text);
  CHAR16* Protocol = NextParam(&Text);
  CHAR16* AddressKind = NextParam(&Text);
  CHAR16* Local = NextParam(&Text);
  CHAR16* Gateway = NextParam(&Text);
  CHAR16* SubnetMask = NextParam(&Text);
  Ipv4Node* Node = (Ipv4Node*)CreateNode(MessagingDevicePathType, MsgIpv4SubType, sizeof(Ipv4Node));
  if (Node == nullptr) {
    return nullptr;
  }
  (void)TextToIpv4(Local, Node->LocalAddress);
  (void)TextToIpv4(Remote, Node->RemoteAddress);
  WriteU16(Node->Protocol, (uint16_t)ProtocolFromText(Protocol));
  Node->StaticAddress = TextEquals(AddressKind, u"Static") ? 1 : 0;
  if (Gateway[0] != 0 && SubnetMask[0] != 0) {
    (void)TextToIpv4(Gateway, Node->GatewayAddress);
    (void)TextToIpv4(SubnetMask, Node->SubnetMask);
  }
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseIpv6Node(CHAR16* Text) {
  CHAR16* Remote = NextParam(&Text);
  CHAR16* Protocol = NextParam(&Text);
  CHAR16* Origin = NextParam(&Text);
  CHAR16* Local = NextParam(&Text);
  CHAR16* PrefixLength = NextParam(&Text);
  CHAR16* Gateway = NextParam(&Text);
  Ipv6Node* Node = (Ipv6Node*)CreateNode(MessagingDevicePathType, MsgIpv6SubType, sizeof(Ipv6Node));
  if (Node == nullptr) {
    return nullptr;
  }
  (void)TextToIpv6(Local, Node->LocalAddress);
  (void)TextToIpv6(Remote, Node->RemoteAddress);
  WriteU16(Node->Protocol, (uint16_t)ProtocolFromText(Protocol));
  uint16_t OriginValue = Ipv6OriginOther;
  (void)FindParamWord(Ipv6OriginWords, Origin, &OriginValue);
  Node->AddressOrigin = (uint8_t)OriginValue;
  if (PrefixLength[0] != 0 && Gateway[0] != 0) {
    Node->PrefixLength = (uint8_t)NumberFromText(PrefixLength);
    (void)TextToIpv6(Gateway, Node->GatewayAddress);
  }
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseIscsiNode(CHAR16* Text) {
  CHAR16* TargetName = NextParam(&Text);
  CHAR16* PortalGroupTag = NextParam(&Text);
  CHAR16* Lun = NextParam(&Text);
  CHAR16* HeaderDigest = NextParam(&Text);
  CHAR16* DataDigest = NextParam(&Text);
  CHAR16* Authentication = NextParam(&Text);
  CHAR16* Protocol = NextParam(&Text);
  uint64_t NameLength = BoundedTextLength(TargetName, MaxIscsiTargetName + 1);
  // A longer name would not fit the 16-bit Length.
  if (NameLength > MaxIscsiTargetName) {
    return nullptr;
  }
  IscsiNode* Node =
      (IscsiNode*)CreateNode(MessagingDevicePathType, MsgIscsiSubType, (uint16_t)(sizeof(IscsiNode) + NameLength + 1));
  if (Node == nullptr) {
    return nullptr;
  }
  uint8_t* Name = NodeBytes(&Node->Header) + sizeof(IscsiNode);
  for (uint64_t I = 0; I < NameLength; I++) {
    Name[I] = (uint8_t)TargetName[I];
  }
  WriteU16(Node->TargetPortalGroupTag, (uint16_t)NumberFromText(PortalGroupTag));
  uint64_t LunValue = 0;
  Number64FromText(Lun, &LunValue);
  WriteU64Msb(Node->Lun, LunValue);
  uint16_t Options = 0;
  if (TextEquals(HeaderDigest, u"CRC32C")) {
    Options |= IscsiHeaderDigestCrc32c;
  }
  if (TextEquals(DataDigest, u"CRC32C")) {
    Options |= IscsiDataDigestCrc32c;
  }
  if (TextEquals(Authentication, u"None")) {
    Options |= IscsiAuthNone;
  } else if (TextEquals(Authentication, u"CHAP_UNI")) {
    Options |= IscsiAuthChapUni;
  }
  WriteU16(Node->LoginOptions, Options);
  bool Tcp = Protocol[0] == 0 || TextEquals(Protocol, u"TCP");
  WriteU16(Node->NetworkProtocol, Tcp ? 0 : 1);
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVlanNode(CHAR16* Text) {
  CHAR16* VlanId = NextParam(&Text);
  VlanNode* Node = (VlanNode*)CreateNode(MessagingDevicePathType, MsgVlanSubType, sizeof(VlanNode));
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU16(Node->VlanId, (uint16_t)NumberFromText(VlanId));
  return &Node->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUriNode(CHAR16* Text) {
  CHAR16* Uri = NextParam(&Text);
  uint64_t UriLength = BoundedTextLength(Uri, MaxUri);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      CreateNode(MessagingDevicePathType, MsgUriSubType, (uint16_t)(sizeof(UriNode) + UriLength));
  if (Node == nullptr) {
    return nullptr;
  }
  uint8_t* Bytes = NodeBytes(Node) + sizeof(UriNode);
  for (uint64_t I = 0; I < UriLength; I++) {
    Bytes[I] = (uint8_t)Uri[I];
  }
  return Node;
}

// Counts on a copy, so that the caller's text still holds its commas for the flag
// scan and the second pass.
static uint64_t CountDnsServers(const CHAR16* Text, bool* NoMemory) {
  uint64_t TextLength = BoundedTextLength(Text, ~(uint64_t)0);
  CHAR16* Copy = (CHAR16*)PoolAllocCopy((TextLength + 1) * sizeof(CHAR16), Text);
  *NoMemory = Copy == nullptr;
  if (Copy == nullptr) {
    return 0;
  }
  uint64_t Count = 0;
  CHAR16* Rest = Copy;
  // Past the largest list that fits a node the exact count no longer matters.
  while (*Rest != 0 && Count <= MaxDnsServers) {
    (void)NextParam(&Rest);
    Count++;
  }
  PoolFree(Copy);
  return Count;
}

EFI_DEVICE_PATH_PROTOCOL* ParseDnsNode(CHAR16* Text) {
  bool NoMemory = false;
  uint64_t Count = CountDnsServers(Text, &NoMemory);
  if (NoMemory || Count == 0 || Count > MaxDnsServers) {
    return nullptr;
  }
  DnsNode* Node = (DnsNode*)CreateNode(MessagingDevicePathType, MsgDnsSubType,
                                       (uint16_t)(sizeof(DnsNode) + DnsSlotSize * Count));
  if (Node == nullptr) {
    return nullptr;
  }
  // The first address decides the kind of all of them.
  const CHAR16* P = Text;
  while (*P != 0 && *P != u'.' && *P != u':') {
    P++;
  }
  Node->IsIpv6 = *P == u':' ? 1 : 0;
  uint8_t* Slot = NodeBytes(&Node->Header) + sizeof(DnsNode);
  for (uint64_t K = 0; K < Count; K++, Slot += DnsSlotSize) {
    CHAR16* Server = NextParam(&Text);
    if (Node->IsIpv6 != 0) {
      (void)TextToIpv6(Server, Slot);
    } else {
      (void)TextToIpv4(Server, Slot);
    }
  }
  return &Node->Header;
}
