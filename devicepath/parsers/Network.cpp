// Network messaging keywords of their own code: "iSCSI", "Uri" and "Dns"; "IPv4",
// "IPv6" and "Vlan" are built from their field rows.
// An address that does not parse leaves its field 0, which is why the address
// readers' statuses are dropped throughout.
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/core/Words.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"

static constexpr uint64_t MaxIscsiTargetName = MaxNodeLength - sizeof(IscsiNode) - 1;
static constexpr uint64_t MaxUri = MaxNodeLength - sizeof(UriNode);
static constexpr uint64_t MaxDnsServers = (MaxNodeLength - sizeof(DnsNode)) / DnsSlotSize;

uint64_t ProtocolFromText(const CHAR16* Text) { return WordOrNumber(IpProtocolWords, Text); }

// The login-option bit a word sets, or 0.
static uint16_t IscsiOptionBit(const CHAR16* Words, const CHAR16* Text) {
  uint16_t Bit = 0;
  (void)FindParamWord(Words, Text, &Bit);
  return Bit;
}

EFI_DEVICE_PATH_PROTOCOL* ParseIscsiNode(CHAR16* Text) {
  CHAR16* Params[MaxRecipeParams];
  CutParams(Text, Params, NodeForm::Iscsi::Entries);
  const CHAR16* TargetName = Params[0];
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
  FillFields(&Node->Header, Params, NodeForm::Iscsi::Entries);
  PutNarrowText(NodeBytes(&Node->Header) + sizeof(IscsiNode), TargetName, NameLength);
  // The data digest's bit lies two above the header digest's, so one word list serves both.
  static_assert(IscsiDataDigestCrc32c == IscsiHeaderDigestCrc32c << 2, "digest bits");
  static_assert(IscsiHeaderDigestCrc32c == 0x2, "header digest bit");
  static_assert(IscsiAuthNone == 0x800 && IscsiAuthChapUni == 0x1000, "authentication bits");
  const CHAR16* DigestWords = u"CRC32C\0\x02";
  uint16_t Options = (uint16_t)(IscsiOptionBit(DigestWords, Params[3]) | IscsiOptionBit(DigestWords, Params[4]) << 2 |
                                IscsiOptionBit(u"None\0\x800"
                                               u"CHAP_UNI\0\x1000",
                                               Params[5]));
  WriteU16(Node->LoginOptions, Options);
  const CHAR16* Protocol = Params[6];
  bool Tcp = Protocol[0] == 0 || TextEquals(Protocol, u"TCP");
  WriteU16(Node->NetworkProtocol, Tcp ? 0 : 1);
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
  PutNarrowText(NodeBytes(Node) + sizeof(UriNode), Uri, UriLength);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseDnsNode(CHAR16* Text) {
  // Counts on a copy, so that the caller's text still holds its commas for the flag scan
  // and the second pass. Past the largest list that fits a node the exact count no
  // longer matters.
  uint64_t TextLength = BoundedTextLength(Text, ~(uint64_t)0);
  CHAR16* Copy = (CHAR16*)PoolAllocCopy((TextLength + 1) * sizeof(CHAR16), Text);
  if (Copy == nullptr) {
    return nullptr;
  }
  uint64_t Count = 0;
  for (CHAR16* Rest = Copy; *Rest != 0 && Count <= MaxDnsServers; Count++) {
    (void)NextParam(&Rest);
  }
  PoolFree(Copy);
  if (Count == 0 || Count > MaxDnsServers) {
    return nullptr;
  }
  DnsNode* Node =
      (DnsNode*)CreateNode(MessagingDevicePathType, MsgDnsSubType, (uint16_t)(sizeof(DnsNode) + DnsSlotSize * Count));
  if (Node == nullptr) {
    return nullptr;
  }
  // The first address decides the kind of all of them.
  const CHAR16* P = Text;
  while (*P != 0 && *P != u'.' && *P != u':') {
    P++;
  }
  Node->IsIpv6 = *P == u':' ? 1 : 0;
  EFI_STATUS (*ReadAddress)(const CHAR16*, uint8_t*) = Node->IsIpv6 != 0 ? TextToIpv6 : TextToIpv4;
  uint8_t* Slot = NodeBytes(&Node->Header) + sizeof(DnsNode);
  for (uint64_t K = 0; K < Count; K++, Slot += DnsSlotSize) {
    (void)ReadAddress(NextParam(&Text), Slot);
  }
  return &Node->Header;
}
