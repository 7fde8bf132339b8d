// The forms that lose information, each with a recogniser over a node's bytes.
#include "tests/support/LossyForms.h"

#include <stddef.h>

#include "devicepath/core/Bytes.h"
#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/NodeLayouts.h"

namespace {

// Tells whether printing a device path node as text and reading that text back would lose some of
// its bytes. IsLossyPath walks a path and hands each node to IsLossyNode, which asks the
// recognisers of LossyForms in turn until one matches. Each row also carries an example: node
// bytes, display flag, text and the bytes read back. Recognisers meet nodes of any kind, so they
// test type, subtype and Length before reading a field, often through shared helpers.
// FixedLayoutKinds, built at compile time from NodeKinds.def, serves the kinds whose text is their
// layout alone.
bool IsKind(const uint8_t* N, uint8_t Type, uint8_t SubType) { return N[0] == Type && N[1] == SubType; }

// The recognisers use this on fields that the text leaves out and that read back as zero: a
// non-zero byte there is a loss. A Count of 0 gives false.
bool AnyNonzero(const uint8_t* Bytes, size_t Count) {
  for (size_t I = 0; I < Count; I++) {
    if (Bytes[I] != 0) {
      return true;
    }
  }
  return false;
}

// The offset of the first NUL byte in [From, Length), or Length when there is none.
uint16_t FirstNul(const uint8_t* N, uint16_t From, uint16_t Length) {
  // A From at or past Length skips the loop and comes back unchanged, so the result can exceed
  // Length if the caller starts beyond it.
  while (From < Length && N[From] != 0) {
    From++;
  }
  return From;
}

// Whether the characters of Width bytes in Count bytes, up to a NUL, hold a comma (the
// keyword parsers split at every one) or parentheses that do not pair (the path
// parser needs them paired).
bool BreaksKeywordText(const uint8_t* Text, size_t Count, size_t Width) {
  // Depth counts the parentheses open so far. "a(b)" goes to 1 and back to 0 and passes, "a)"
  // drops to -1 and fails at once, and "a(" ends at 1 and fails at the return.
  int Depth = 0;
  for (size_t I = 0; I + Width <= Count; I += Width) {
    uint16_t C = Width == 1 ? Text[I] : ReadU16(Text + I);
    // Only text before the NUL is printed, so a comma after it does no harm; a parenthesis still
    // open here counts through the return.
    if (C == 0) {
      break;
    }
    if (C == u',' || (C == u')' && --Depth < 0)) {
      return true;
    }
    Depth += C == u'(';
  }
  return Depth != 0;
}

// ---- ACPI.

bool AcpiHidOutsidePnp(const uint8_t* N, uint16_t Length, uint8_t) {
  // 0x41D0 in the low half is the EISA code of PNP, and the product number sits in the high half.
  // 0x0A0341D0 is not matched; 0x00000A03 has 0x0A03 in its low half and is.
  return IsKind(N, AcpiDevicePathType, AcpiHidSubType) && Length >= sizeof(AcpiHidNode) &&
         (ReadU32(((const AcpiHidNode*)N)->Hid) & 0xFFFF) != 0x41D0;
}

// An AcpiEx node whose three strings end inside it, as the printer needs them.
struct AcpiExParts {
  uint32_t Hid, Uid, Cid;
  // The node stores the strings as HID, UID, CID, whereas the AcpiEx text gives them as HID, CID,
  // UID.
  uint16_t HidAt, UidAt, CidAt, End;  // each string's offset, then the offset past the last NUL
};

// Out holds usable offsets only after a true result, so callers test the result first with &&.
bool ReadAcpiEx(const uint8_t* N, uint16_t Length, AcpiExParts* Out) {
  if (!IsKind(N, AcpiDevicePathType, AcpiExSubType) || Length < sizeof(AcpiExNode)) {
    return false;
  }
  const AcpiExNode* Node = (const AcpiExNode*)N;
  Out->Hid = ReadU32(Node->Hid);
  Out->Uid = ReadU32(Node->Uid);
  Out->Cid = ReadU32(Node->Cid);
  Out->HidAt = sizeof(AcpiExNode);
  // Each string starts one past the NUL of the one before. With strings ab, ef and cd after the
  // 16-byte layout, the offsets are 16, 19 and 22 and End is 25.
  Out->UidAt = FirstNul(N, Out->HidAt, Length) + 1;
  Out->CidAt = FirstNul(N, Out->UidAt, Length) + 1;
  Out->End = FirstNul(N, Out->CidAt, Length) + 1;
  // End may equal Length, which means the third NUL is the last byte. A 19-byte node with no NUL
  // gets UidAt 20 and is refused.
  return Out->UidAt <= Length && Out->CidAt <= Length && Out->End <= Length;
}

// The display form names a PCI or PCI Express root by the product of HID or CID.
bool AcpiExIsRoot(const AcpiExParts& P) {
  // The product number is the high half of an identifier, so HID 0x0A0341D0 gives 0x0A03. The
  // vendor half is not compared.
  uint32_t H = P.Hid >> 16, C = P.Cid >> 16;
  return H == 0x0A03 || H == 0x0A08 || C == 0x0A03 || C == 0x0A08;
}

bool AcpiExIsExpForm(const uint8_t* N, const AcpiExParts& P) {
  // An empty string is a NUL at its offset. The offsets must come from a successful ReadAcpiEx, or
  // the indexing could leave the node.
  return N[P.HidAt] == 0 && N[P.CidAt] == 0 && N[P.UidAt] != 0;
}

// A root in display mode is left to AcpiExRootDisplay, since its text is not an EISA identifier.
// Elsewhere a HID whose low half is 0xC1D0 prints like 0x41D0 and comes back without bit 15.
bool AcpiExEisaBit15(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  AcpiExParts P;
  return ReadAcpiEx(N, Length, &P) && !(DisplayOnly && AcpiExIsRoot(P)) && ((P.Hid | P.Cid) & 0x8000) != 0;
}

// Only the form whose UID string is set and whose other strings are empty prints as AcpiExp, and
// that text gives the string in place of the number. A numeric UID of 9 beside the string u
// therefore reads back as 0.
bool AcpiExpNumericUid(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  AcpiExParts P;
  return ReadAcpiEx(N, Length, &P) && !(DisplayOnly && AcpiExIsRoot(P)) && AcpiExIsExpForm(N, P) && P.Uid != 0;
}

// The kind itself changes: an AcpiEx root displays as PciRoot(0x2), for example, which reads back
// as a 12-byte Acpi node. No field needs comparing, so being a root is enough in display mode.
bool AcpiExRootDisplay(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  AcpiExParts P;
  return DisplayOnly && ReadAcpiEx(N, Length, &P) && AcpiExIsRoot(P);
}

// Roots and the AcpiExp form have display texts of their own and are excluded here. For the rest a
// single non-empty string is enough, and three empty ones lose nothing by this rule.
bool AcpiExShortDisplay(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  AcpiExParts P;
  return DisplayOnly && ReadAcpiEx(N, Length, &P) && !AcpiExIsRoot(P) && !AcpiExIsExpForm(N, P) &&
         (N[P.HidAt] != 0 || N[P.UidAt] != 0 || N[P.CidAt] != 0);
}

bool AcpiExBytesAfterStrings(const uint8_t* N, uint16_t Length, uint8_t) {
  AcpiExParts P;
  return ReadAcpiEx(N, Length, &P) && P.End < Length;
}

// Each call is given everything up to End, but the scan stops at the first NUL, so it judges one
// string at a time.
bool AcpiExStringBreaksText(const uint8_t* N, uint16_t Length, uint8_t) {
  AcpiExParts P;
  return ReadAcpiEx(N, Length, &P) &&
         (BreaksKeywordText(N + P.HidAt, P.End - P.HidAt, 1) || BreaksKeywordText(N + P.UidAt, P.End - P.UidAt, 1) ||
          BreaksKeywordText(N + P.CidAt, P.End - P.CidAt, 1));
}

bool AcpiAdrPartialAdr(const uint8_t* N, uint16_t Length, uint8_t) {
  // The ADRs are 4 bytes each after the 4-byte header. A Length of 14 leaves 10 bytes: two whole
  // ADRs and 2 bytes that no text shows.
  return IsKind(N, AcpiDevicePathType, AcpiAdrSubType) && Length >= sizeof(AcpiAdrNode) && (Length - 4) % 4 != 0;
}

// ---- Vendor forms, shortcuts allowed.

bool TerminalShortcutWithData(const uint8_t* N, uint16_t Length, uint8_t) {
  // A node of exactly the header and the GUID has no vendor data to lose, hence <= rather than <.
  if (!IsKind(N, MessagingDevicePathType, MsgVendorSubType) || Length <= sizeof(VendorNode)) {
    return false;
  }
  static const EFI_GUID* const Shortcuts[] = {&PcAnsiGuid, &Vt100Guid, &Vt100PlusGuid, &VtUtf8Guid, &DebugPortGuid};
  for (const EFI_GUID* Shortcut : Shortcuts) {
    if (GuidEquals(((const VendorNode*)N)->Guid, Shortcut)) {
      return true;
    }
  }
  return false;
}

bool IsUartFlowControl(const uint8_t* N, uint16_t Length) {
  return IsKind(N, MessagingDevicePathType, MsgVendorSubType) && Length >= sizeof(UartFlowControlNode) &&
         GuidEquals(((const VendorNode*)N)->Guid, &UartFlowControlGuid);
}

// Bits 0 and 1 of the map have words, unless both are set; the word drops the other bits.
bool UartFlowControlMapAboveBitOne(const uint8_t* N, uint16_t Length, uint8_t) {
  // Any other node gets a Map of 0, which fails the test below without a separate return.
  uint32_t Map = IsUartFlowControl(N, Length) ? ReadU32(((const UartFlowControlNode*)N)->FlowControlMap) : 0;
  // Map 6 has 2 in its low bits and prints as XonXoff, so bit 2 is lost and 2 comes back. With
  // both low bits set, no word is used and the node is not matched.
  return (Map & 3) != 3 && (Map & ~3u) != 0;
}

bool UartFlowControlBytesPastMap(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsUartFlowControl(N, Length) && (ReadU32(((const UartFlowControlNode*)N)->FlowControlMap) & 3) != 3 &&
         Length > sizeof(UartFlowControlNode);
}

bool SasBytesPastLayout(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsKind(N, MessagingDevicePathType, MsgVendorSubType) && Length > sizeof(SasNode) &&
         GuidEquals(((const VendorNode*)N)->Guid, &SasDeviceGuid);
}

// The topology text shows the type nibble, bits 4 to 6 and, with two bays, the bay byte;
// with no topology it shows nothing; otherwise the whole word as a number.
bool TopologyTextLoses(uint16_t Topology) {
  // 0x8F covers the type nibble and bit 7. 0x0070 has none of them set, so it prints as NoTopology
  // and reads back as 0.
  if ((Topology & 0x8F) == 0) {
    return Topology != 0;
  }
  // Type 1 without bit 7 is the one-bay form. 0x0101 has a 1 in its high byte that this form
  // cannot show, so 0x0001 comes back.
  return (Topology & 0x0F) == 1 && (Topology & 0x80) == 0 && (Topology >> 8) != 0;
}

// The same topology word occurs in two kinds: the SasEx node, and the vendor node that carries the
// SAS GUID. Both go through TopologyTextLoses.
bool SasTopologyBitsDropped(const uint8_t* N, uint16_t Length, uint8_t) {
  if (IsKind(N, MessagingDevicePathType, MsgSasExSubType) && Length >= sizeof(SasExNode)) {
    return TopologyTextLoses(ReadU16(((const SasExNode*)N)->DeviceTopology));
  }
  return IsKind(N, MessagingDevicePathType, MsgVendorSubType) && Length >= sizeof(SasNode) &&
         GuidEquals(((const VendorNode*)N)->Guid, &SasDeviceGuid) &&
         TopologyTextLoses(ReadU16(((const SasNode*)N)->DeviceTopology));
}

// ---- Messaging.

bool AtaDisplay(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  // Channel, drive and the 2-byte logical unit are tested as one 4-byte run. Logical unit 3
  // displays as Ata(0x3) and returns as channel 3 with unit 0, so only a node with all four bytes
  // zero survives.
  return DisplayOnly && IsKind(N, MessagingDevicePathType, MsgAtaSubType) && Length >= sizeof(AtaNode) &&
         AnyNonzero(N + offsetof(AtaNode, Channel), 4);
}

bool AtaChannelOrDriveAboveOne(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  const AtaNode* Ata = (const AtaNode*)N;
  // Channel and drive have words for 0 and 1 alone. A 2 prints as Primary or Master and reads back
  // as 0.
  return !DisplayOnly && IsKind(N, MessagingDevicePathType, MsgAtaSubType) && Length >= sizeof(AtaNode) &&
         (Ata->Channel > 1 || Ata->Drive > 1);
}

// Accepts the short layout, which ends before the gateway. A caller that reads the gateway or mask
// must first check for the full Length.
bool IsIpv4(const uint8_t* N, uint16_t Length) {
  return IsKind(N, MessagingDevicePathType, MsgIpv4SubType) && Length >= Ipv4ShortLength;
}

bool Ipv4Ports(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsIpv4(N, Length) && AnyNonzero(N + offsetof(Ipv4Node, LocalPort), 4);
}

// Reading builds the full 27-byte layout, so the 19-byte short form grows and a 28-byte node
// shrinks to it; the latter also loses its gateway and mask because it prints the short form.
bool Ipv4LengthOtherThanLayout(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  return !DisplayOnly && IsIpv4(N, Length) && Length != sizeof(Ipv4Node);
}

bool Ipv4StaticAboveOne(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  return !DisplayOnly && IsIpv4(N, Length) && ((const Ipv4Node*)N)->StaticAddress > 1;
}

// The node read back is the full layout with everything but the remote address zero, so a
// difference anywhere else is a loss. The Length test comes first: with || it keeps the last test
// from reading gateway bytes that a short node lacks.
bool Ipv4Display(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  return DisplayOnly && IsIpv4(N, Length) &&
         (Length != sizeof(Ipv4Node) || AnyNonzero(N + offsetof(Ipv4Node, LocalAddress), 4) ||
          AnyNonzero(N + offsetof(Ipv4Node, LocalPort),
                     offsetof(Ipv4Node, GatewayAddress) - offsetof(Ipv4Node, LocalPort)) ||
          AnyNonzero(N + offsetof(Ipv4Node, GatewayAddress), 8));
}

bool IsIpv6(const uint8_t* N, uint16_t Length) {
  return IsKind(N, MessagingDevicePathType, MsgIpv6SubType) && Length >= Ipv6ShortLength;
}

bool Ipv6Ports(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsIpv6(N, Length) && AnyNonzero(N + offsetof(Ipv6Node, LocalPort), 4);
}

bool Ipv6LengthOtherThanLayout(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  return !DisplayOnly && IsIpv6(N, Length) && Length != sizeof(Ipv6Node);
}

// Origin 9 prints as StatefulAutoConfigure and reads back as 2, so only values above 2 change.
bool Ipv6OriginAboveTwo(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  return !DisplayOnly && IsIpv6(N, Length) && ((const Ipv6Node*)N)->AddressOrigin > 2;
}

// The display form reads back with origin 2, the parser's default.
bool Ipv6Display(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  const Ipv6Node* Ip = (const Ipv6Node*)N;
  // The 6 bytes from LocalPort take in both ports and the protocol. Length is tested before the
  // prefix length and gateway, which a short node does not have.
  return DisplayOnly && IsIpv6(N, Length) &&
         (Length != sizeof(Ipv6Node) || AnyNonzero(Ip->LocalAddress, 16) || AnyNonzero(Ip->LocalPort, 6) ||
          Ip->AddressOrigin != 2 || Ip->PrefixLength != 0 || AnyNonzero(Ip->GatewayAddress, 16));
}

bool IsUart(const uint8_t* N, uint16_t Length) {
  return IsKind(N, MessagingDevicePathType, MsgUartSubType) && Length >= sizeof(UartNode);
}

// A baud rate or data bits of 0 prints as DEFAULT, which reads back as 115200 and 8. Parity and
// stop bits of 0 print as D and read back as 0, so they are not tested.
bool UartDefault(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsUart(N, Length) && (ReadU64(((const UartNode*)N)->BaudRate) == 0 || ((const UartNode*)N)->DataBits == 0);
}

// Bit 63 is the sign when the rate is printed: all ones gives -1, and the reader takes the '-' as
// no digits and returns 0.
bool UartNegativeBaud(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsUart(N, Length) && (ReadU64(((const UartNode*)N)->BaudRate) >> 63) != 0;
}

bool UartParityOrStopBitsWithoutText(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsUart(N, Length) && (((const UartNode*)N)->Parity > 5 || ((const UartNode*)N)->StopBits > 3);
}

// For interface types 0 and 1 the text stops after six bytes, so a 77 in byte 6 is lost. Other
// types are not matched here.
bool MacBytesPastSix(const uint8_t* N, uint16_t Length, uint8_t) {
  const MacNode* Mac = (const MacNode*)N;
  return IsKind(N, MessagingDevicePathType, MsgMacSubType) && Length >= sizeof(MacNode) && Mac->InterfaceType <= 1 &&
         AnyNonzero(Mac->Address + 6, sizeof(Mac->Address) - 6);
}

// An iSCSI node whose name ends inside it, as the path layer needs it; Nul gets the NUL's offset.
bool ReadIscsi(const uint8_t* N, uint16_t Length, uint16_t* Nul) {
  if (!IsKind(N, MessagingDevicePathType, MsgIscsiSubType) || Length <= sizeof(IscsiNode)) {
    return false;
  }
  *Nul = FirstNul(N, sizeof(IscsiNode), Length);
  // FirstNul gives Length when the name has no NUL, which makes the result false. Callers use Nul
  // only after true, as it stays unset when the kind does not match.
  return *Nul < Length;
}

bool IscsiLoginOptionsWithoutText(const uint8_t* N, uint16_t Length, uint8_t) {
  uint16_t Nul;
  if (!ReadIscsi(N, Length, &Nul)) {
    return false;
  }
  uint16_t Options = ReadU16(((const IscsiNode*)N)->LoginOptions);
  constexpr uint16_t Auth = IscsiAuthNone | IscsiAuthChapUni;
  // 0x1801 fails both ways: bit 0 has no word, and with both authentication bits set the text can
  // name just one, so 0x0800 comes back.
  return (Options & ~(IscsiHeaderDigestCrc32c | IscsiDataDigestCrc32c | Auth)) != 0 || (Options & Auth) == Auth;
}

// TCP is 0. Protocol 2 prints as reserved, which reads back as 1, so 0 and 1 survive.
bool IscsiProtocolAboveOne(const uint8_t* N, uint16_t Length, uint8_t) {
  uint16_t Nul;
  return ReadIscsi(N, Length, &Nul) && ReadU16(((const IscsiNode*)N)->NetworkProtocol) > 1;
}

// In the row's 22-byte node the name starts at 18 and its NUL is at 19. 20 is below 22, so the
// bytes after it are lost; a NUL in the last place loses nothing.
bool IscsiBytesAfterName(const uint8_t* N, uint16_t Length, uint8_t) {
  uint16_t Nul;
  return ReadIscsi(N, Length, &Nul) && Nul + 1 < Length;
}

bool IscsiNameBreaksText(const uint8_t* N, uint16_t Length, uint8_t) {
  uint16_t Nul;
  return ReadIscsi(N, Length, &Nul) && BreaksKeywordText(N + sizeof(IscsiNode), Nul - sizeof(IscsiNode), 1);
}

bool IsDns(const uint8_t* N, uint16_t Length) {
  return IsKind(N, MessagingDevicePathType, MsgDnsSubType) && Length >= sizeof(DnsNode);
}

bool DnsFlagAboveOne(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsDns(N, Length) && ((const DnsNode*)N)->IsIpv6 > 1;
}

// With 5 bytes of layout and 16 to a slot, a node below 21 bytes prints as Dns() with no address.
bool DnsWithoutWholeSlot(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsDns(N, Length) && Length < sizeof(DnsNode) + DnsSlotSize;
}

// An IPv4 address shows the first 4 bytes of its slot; a partial last slot shows nothing.
bool DnsBytesNoAddressShows(const uint8_t* N, uint16_t Length, uint8_t) {
  if (!IsDns(N, Length) || Length < sizeof(DnsNode) + DnsSlotSize) {
    return false;
  }
  // In the row's 23-byte node 18 bytes follow the layout: one slot of 16 and 2 bytes that print as
  // nothing.
  if ((Length - sizeof(DnsNode)) % DnsSlotSize != 0) {
    return true;
  }
  // The flag in the loop condition ends the loop at once for IPv6, whose addresses show all 16
  // bytes. The step cannot pass Length, because the bytes after the layout are whole slots by now.
  for (uint16_t Slot = sizeof(DnsNode); ((const DnsNode*)N)->IsIpv6 == 0 && Slot < Length; Slot += DnsSlotSize) {
    if (AnyNonzero(N + Slot + 4, DnsSlotSize - 4)) {
      return true;
    }
  }
  return false;
}

bool IsUri(const uint8_t* N, uint16_t Length) {
  return IsKind(N, MessagingDevicePathType, MsgUriSubType) && Length >= sizeof(UriNode);
}

// The node needs no NUL of its own, so even one in the last place counts: the text has no sign of
// it.
bool UriHoldsNul(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsUri(N, Length) && FirstNul(N, sizeof(UriNode), Length) < Length;
}

bool UriBreaksText(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsUri(N, Length) && BreaksKeywordText(N + sizeof(UriNode), Length - sizeof(UriNode), 1);
}

bool IsWifi(const uint8_t* N, uint16_t Length) {
  return IsKind(N, MessagingDevicePathType, MsgWifiSubType) && Length >= sizeof(WifiNode);
}

bool WifiBytesAfterSsid(const uint8_t* N, uint16_t Length, uint8_t) {
  const uint8_t* Ssid = ((const WifiNode*)N)->Ssid;
  if (!IsWifi(N, Length)) {
    return false;
  }
  // Offsets count from the start of the SSID field, so Nul is 32 when all its characters are used
  // and nothing can follow.
  uint16_t Nul = FirstNul(Ssid, 0, sizeof(((const WifiNode*)N)->Ssid));
  // abc, a NUL and 7A gives Nul 3 with 7A beyond it: the text is abc and 7A reads back as 0. Zeros
  // after the NUL lose nothing.
  return Nul < sizeof(((const WifiNode*)N)->Ssid) && AnyNonzero(Ssid + Nul, sizeof(((const WifiNode*)N)->Ssid) - Nul);
}

bool WifiSsidBreaksText(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsWifi(N, Length) && BreaksKeywordText(((const WifiNode*)N)->Ssid, sizeof(((const WifiNode*)N)->Ssid), 1);
}

bool IsUsbWwid(const uint8_t* N, uint16_t Length) {
  return IsKind(N, MessagingDevicePathType, MsgUsbWwidSubType) && Length >= sizeof(UsbWwidNode);
}

// The serial prints up to its first NUL character and is read back without one.
bool UsbWwidSerialHoldsNul(const uint8_t* N, uint16_t Length, uint8_t) {
  if (!IsUsbWwid(N, Length)) {
    return false;
  }
  // Steps by whole 2-byte characters, and I + 2 <= Length leaves out a last odd byte, which
  // UsbWwidOddLength reports. A NUL as the last character counts too, since the serial is read
  // back without one.
  for (uint16_t I = sizeof(UsbWwidNode); I + 2 <= Length; I += 2) {
    if (ReadU16(N + I) == 0) {
      return true;
    }
  }
  return false;
}

bool UsbWwidOddLength(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsUsbWwid(N, Length) && (Length - sizeof(UsbWwidNode)) % 2 != 0;
}

bool UsbWwidSerialBreaksText(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsUsbWwid(N, Length) && BreaksKeywordText(N + sizeof(UsbWwidNode), Length - sizeof(UsbWwidNode), 2);
}

// ---- Media and BIOS boot.

bool IsHardDrive(const uint8_t* N, uint16_t Length) {
  return IsKind(N, MediaDevicePathType, MediaHardDriveSubType) && Length >= sizeof(HardDriveNode);
}

// The text gives MBR the format byte 1 and 4 signature bytes, GPT the format byte 2,
// any other type the format byte 0 and no signature.
bool HardDriveSignatureFieldsDropped(const uint8_t* N, uint16_t Length, uint8_t) {
  const HardDriveNode* Hd = (const HardDriveNode*)N;
  if (!IsHardDrive(N, Length)) {
    return false;
  }
  if (Hd->SignatureType == 1) {
    // The format byte is implied by the type, so 7 with MBR comes back as 1, and only the first 4
    // of 16 signature bytes are printed.
    return Hd->PartitionFormat != 1 || AnyNonzero(Hd->Signature + 4, 12);
  }
  if (Hd->SignatureType == 2) {
    return Hd->PartitionFormat != 2;
  }
  // Type 0 lands here along with 3 and above: no signature is printed, so a non-zero byte in it is
  // a loss.
  return Hd->PartitionFormat != 0 || AnyNonzero(Hd->Signature, 16);
}

bool HardDriveNegativePartition(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsHardDrive(N, Length) && (ReadU32(((const HardDriveNode*)N)->PartitionNumber) >> 31) != 0;
}

// The 16 bytes are the start and the size, 8 each; CDROM(0x1) gives the boot entry alone and both
// read back as 0.
bool CdromDisplay(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  return DisplayOnly && IsKind(N, MediaDevicePathType, MediaCdromSubType) && Length >= sizeof(CdromNode) &&
         AnyNonzero(N + offsetof(CdromNode, PartitionStart), 16);
}

// A name that ends with its one NUL prints as it stands; the path text splits it at
// '/' and ',' and reads a parenthesis as part of a keyword form.
bool FileNameHoldsSeparator(const uint8_t* N, uint16_t Length, uint8_t) {
  // Judges only a name area with at least one character, no odd byte and a NUL at the end. The
  // Length tests come before the ReadU16, which reads the last two bytes.
  if (!IsKind(N, MediaDevicePathType, MediaFilePathSubType) || Length < sizeof(FilePathNode) + 2 ||
      (Length - sizeof(FilePathNode)) % 2 != 0 || ReadU16(N + Length - 2) != 0) {
    return false;
  }
  bool Separator = false;
  // I + 2 < Length stops before the closing NUL, so a NUL met in the loop is an early one and ends
  // the matter with false.
  for (uint16_t I = sizeof(FilePathNode); I + 2 < Length; I += 2) {
    uint16_t C = ReadU16(N + I);
    if (C == 0) {
      return false;
    }
    // The loop does not return at the first separator, because a NUL further on must still turn
    // the answer to false.
    Separator |= C == u'/' || C == u',' || C == u'(' || C == u')';
  }
  return Separator;
}

// A BBS node whose description ends inside it, as the path layer needs it.
bool ReadBbs(const uint8_t* N, uint16_t Length, uint16_t* Nul) {
  if (!IsKind(N, BbsDevicePathType, BbsBbsSubType) || Length <= sizeof(BbsNode)) {
    return false;
  }
  *Nul = FirstNul(N, sizeof(BbsNode), Length);
  return *Nul < Length;
}

bool BbsDisplay(const uint8_t* N, uint16_t Length, uint8_t DisplayOnly) {
  uint16_t Nul;
  return DisplayOnly && ReadBbs(N, Length, &Nul) && ReadU16(((const BbsNode*)N)->StatusFlag) != 0;
}

// With the NUL at 9 in a 12-byte node, 10 is below 12 and the last two bytes are lost.
bool BbsBytesAfterDescription(const uint8_t* N, uint16_t Length, uint8_t) {
  uint16_t Nul;
  return ReadBbs(N, Length, &Nul) && Nul + 1 < Length;
}

bool BbsDescriptionBreaksText(const uint8_t* N, uint16_t Length, uint8_t) {
  uint16_t Nul;
  return ReadBbs(N, Length, &Nul) && BreaksKeywordText(N + sizeof(BbsNode), Nul - sizeof(BbsNode), 1);
}

// ---- Every kind.

// The text ends where the path ends: the end node's own bytes are not printed.
bool EndOfPathLongerThanHeader(const uint8_t* N, uint16_t Length, uint8_t) {
  return IsKind(N, EndDevicePathType, EndEntireSubType) && Length > sizeof(EndNode);
}

// Usable at compile time, where ShowsMoreThanItsLayout needs it. The loop ends at the first
// difference or at the end of A, so the last comparison is true only if both strings end there:
// Ipv4 against Ipv compares 4 with NUL.
constexpr bool SameName(const char* A, const char* B) {
  while (*A != 0 && *A == *B) {
    A++;
    B++;
  }
  return *A == *B;
}

// The kinds whose text shows bytes past their layout (vendor data, strings, lists,
// slots) or that have entries of their own for a Length other than the layout's.
constexpr bool ShowsMoreThanItsLayout(const char* Kind) {
  // The names must match the spelling in NodeKinds.def, which NODE_KIND passes as #Name. A kind of
  // that list that is not named here counts as fixed, and a node longer than its layout is then
  // reported as lossy.
  const char* const Kinds[] = {"VenHw", "VenMsg", "VenMedia", "AcpiEx", "AcpiAdr", "UsbWwid", "Iscsi",
                               "Dns",   "Uri",    "FilePath", "Bbs",    "Ipv4",    "Ipv6",    "EndInstance"};
  for (const char* K : Kinds) {
    if (SameName(K, Kind)) {
      return true;
    }
  }
  return false;
}

struct FixedLayout {
  uint8_t Type;
  uint8_t SubType;
  uint16_t Size;
};

// Every kind of the node-kind list whose text is its layout's fields alone.
constexpr uint32_t FixedLayoutCount = 0
#define NODE_KIND(Name, ...) +(ShowsMoreThanItsLayout(#Name) ? 0 : 1)
#include "devicepath/core/NodeKinds.def"
    ;

// A struct around the array, because a function cannot return a bare array.
struct FixedLayouts {
  FixedLayout Rows[FixedLayoutCount];
};

constexpr FixedLayouts MakeFixedLayouts() {
  FixedLayouts Out = {};
  uint32_t I = 0;
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, ...) \
  if (!ShowsMoreThanItsLayout(#Name)) {                          \
    Out.Rows[I++] = {Type, SubType, sizeof(Layout)};             \
  }
#include "devicepath/core/NodeKinds.def"
  return Out;
}

constexpr FixedLayouts FixedLayoutKinds = MakeFixedLayouts();

// A Length equal to the layout's size, or below it, is not a loss here. The Pci example has 8
// bytes for a 6-byte layout.
bool LongerThanFixedLayout(const uint8_t* N, uint16_t Length, uint8_t) {
  for (const FixedLayout& Kind : FixedLayoutKinds.Rows) {
    if (IsKind(N, Kind.Type, Kind.SubType)) {
      return Length > Kind.Size;
    }
  }
  return false;
}

// The parsers leave every reserved field 0, and no text shows one.
template <typename Layout, uint8_t Type, uint8_t SubType>
bool ReservedFieldSet(const uint8_t* N, uint16_t Length, uint8_t) {
  // Type and SubType are parameters apart from Layout because FibreNode serves both Fibre and
  // FibreEx. The Length test must come before the read of Reserved.
  return IsKind(N, Type, SubType) && Length >= sizeof(Layout) && AnyNonzero(((const Layout*)N)->Reserved, 4);
}

// FE80 and FE80_TEXT are one address as node bytes and as printed text, and must change together;
// DOC and DOC_TEXT are the other such pair.
#define FE80 "FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 01"
#define DOC "20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01"
#define FE80_TEXT "FE80:0000:0000:0000:0000:0000:0000:0001"
#define DOC_TEXT "2001:0DB8:0000:0000:0000:0000:0000:0001"
#define ZERO16 "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
// GUIDs in the byte order a node stores them. They must equal the constants that the recognisers
// compare with, or the rows that use them would not match.
#define PC_ANSI "53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D"
#define FLOW_GUID "9D 9A 49 37 2F 54 89 4C A0 26 35 DA 14 20 94 E4"
#define SAS_GUID "B4 DD 87 D4 8B 00 D9 11 AF DC 00 10 83 FF CA 4D"
// Partition 1, start 0x800, size 0x200.
#define HD_HEAD "01 00 00 00  00 08 00 00 00 00 00 00  00 02 00 00 00 00 00 00"

}  // namespace

// The values of a row are its name, the node's bytes, the display flag, the printed text, the
// bytes read back, the reason and the recogniser. The flag is 1 just where the recogniser needs
// DisplayOnly. Some rows have nullptr for the bytes read back, such as the one whose text Dns()
// builds no node. A node's third and fourth bytes hold its Length, low byte first, so a longer or
// shorter example needs them changed.
const LossyForm LossyForms[] = {
    // ACPI. HID, UID (then CID and the HID, UID and CID strings).
    {"AcpiHidOutsidePnp", "02 01 0C 00  03 0A 00 00  01 00 00 00", 0, "Acpi(0x00000A03,0x1)",
     "02 01 0C 00  10 43 03 0A  01 00 00 00", "a HID outside PNP prints as a number, read back as EISA text",
     AcpiHidOutsidePnp},
    {"AcpiExEisaBit15", "02 02 19 00  D0 C1 03 0A  02 00 00 00  D0 41 08 0A  61 62 00  65 66 00  63 64 00", 0,
     "AcpiEx(PNP0A03,PNP0A08,0x2,ab,cd,ef)",
     "02 02 19 00  D0 41 03 0A  02 00 00 00  D0 41 08 0A  61 62 00  65 66 00  63 64 00",
     "EISA text has no place for bit 15 of an identifier", AcpiExEisaBit15},
    {"AcpiExpDropsNumericUid", "02 02 14 00  D0 41 04 06  09 00 00 00  00 00 00 00  00  75 00  00", 0,
     "AcpiExp(PNP0604,0,u)", "02 02 14 00  D0 41 04 06  00 00 00 00  00 00 00 00  00  75 00  00",
     "AcpiExp has no numeric UID", AcpiExpNumericUid},
    {"AcpiExRootDisplayOnly", "02 02 13 00  D0 41 03 0A  02 00 00 00  00 00 00 00  00  00  00", 1, "PciRoot(0x2)",
     "02 01 0C 00  D0 41 03 0A  02 00 00 00", "the display form of a root names an Acpi node", AcpiExRootDisplay},
    {"AcpiExShortDisplayOnly", "02 02 16 00  D0 41 04 06  07 00 00 00  D0 41 01 03  68 00  75 00  63 00", 1,
     "AcpiEx(PNP0604,PNP0301,0x7)", "02 02 13 00  D0 41 04 06  07 00 00 00  D0 41 01 03  00  00  00",
     "the display form leaves out the strings of nonzero identifiers", AcpiExShortDisplay},
    {"AcpiExStringWithComma", "02 02 16 00  D0 41 04 06  00 00 00 00  D0 41 01 03  2C 00  63 00  62 00", 0,
     "AcpiEx(PNP0604,PNP0301,0x0,,,b,c)", "02 02 14 00  D0 41 04 06  00 00 00 00  D0 41 01 03  00  62 00  00",
     "a comma in a string splits the parameter", AcpiExStringBreaksText},
    {"AcpiExBytesAfterStrings", "02 02 16 00  D0 41 04 06  00 00 00 00  D0 41 01 03  61 00  00  00  00 EE", 0,
     "AcpiEx(PNP0604,PNP0301,0x0,a,,)", "02 02 14 00  D0 41 04 06  00 00 00 00  D0 41 01 03  61 00  00  00",
     "bytes after the third string are not printed", AcpiExBytesAfterStrings},
    {"AcpiAdrPartialAdr", "02 03 0E 00  01 00 00 00  02 00 00 00  EE EE", 0, "AcpiAdr(0x1,0x2)",
     "02 03 0C 00  01 00 00 00  02 00 00 00", "bytes past the last whole ADR are not printed", AcpiAdrPartialAdr},
    // Vendor GUID, then the vendor data.
    {"TerminalShortcutDropsVendorData", "03 0A 16 00  " PC_ANSI "  01 02", 0, "VenPcAnsi()", "03 0A 14 00  " PC_ANSI,
     "terminal shortcuts show no vendor data", TerminalShortcutWithData},
    // Flow-control GUID, then the map.
    {"UartFlowCtrlMapBitsAboveOne", "03 0A 18 00  " FLOW_GUID "  06 00 00 00", 0, "UartFlowCtrl(XonXoff)",
     "03 0A 18 00  " FLOW_GUID "  02 00 00 00", "the words show bits 0 and 1 of the map alone",
     UartFlowControlMapAboveBitOne},
    {"UartFlowCtrlBytesPastMap", "03 0A 1A 00  " FLOW_GUID "  01 00 00 00  EE EE", 0, "UartFlowCtrl(Hardware)",
     "03 0A 18 00  " FLOW_GUID "  01 00 00 00", "the shortcut shows the map alone", UartFlowControlBytesPastMap},
    // SAS GUID, reserved, address, LUN, topology, relative target port.
    {"SasNoTopologyDropsTopologyBits",
     "03 0A 2C 00  " SAS_GUID "  00 00 00 00  10 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  70 00  01 00", 0,
     "SAS(0x10,0x0,0x1,NoTopology,0,0,0,0x0)",
     "03 0A 2C 00  " SAS_GUID "  00 00 00 00  10 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  00 00  01 00",
     "the topology text shows only the bits it has words for", SasTopologyBitsDropped},
    {"SasBytesPastRelativeTargetPort",
     "03 0A 2D 00  " SAS_GUID "  00 00 00 00  10 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  00 00  01 00  EE", 0,
     "SAS(0x10,0x0,0x1,NoTopology,0,0,0,0x0)",
     "03 0A 2C 00  " SAS_GUID "  00 00 00 00  10 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  00 00  01 00",
     "the shortcut shows its fields alone", SasBytesPastLayout},
    // Address and LUN most significant byte first, topology, relative target port.
    {"SasExOneBayDropsBayNumber", "03 16 18 00  00 00 00 00 00 00 00 01  00 00 00 00 00 00 00 02  01 01  00 00", 0,
     "SasEx(0x0000000000000001,0x0000000000000002,0x0,SAS,Internal,Direct,0)",
     "03 16 18 00  00 00 00 00 00 00 00 01  00 00 00 00 00 00 00 02  01 00  00 00",
     "with one bay the topology text has no bay number", SasTopologyBitsDropped},
    // Messaging. Channel, drive, logical unit.
    {"AtaDisplayOnly", "03 01 08 00  01  01  03 00", 1, "Ata(0x3)", "03 01 08 00  03  00  00 00",
     "the display form keeps the logical unit alone, read back as the channel", AtaDisplay},
    {"AtaChannelOrDriveAboveOne", "03 01 08 00  02  02  05 00", 0, "Ata(Primary,Master,0x5)",
     "03 01 08 00  00  00  05 00", "channels and drives other than 1 print as Primary and Master",
     AtaChannelOrDriveAboveOne},
    // Local, remote, local port, remote port, protocol, static flag, gateway, mask.
    {"Ipv4PortsAreNotPrinted",
     "03 0C 1B 00  C0 A8 00 01  C0 A8 00 02  90 1F  50 00  06 00  00  00 00 00 00  00 00 00 00", 0,
     "IPv4(192.168.0.2,TCP,DHCP,192.168.0.1,0.0.0.0,0.0.0.0)",
     "03 0C 1B 00  C0 A8 00 01  C0 A8 00 02  00 00  00 00  06 00  00  00 00 00 00  00 00 00 00",
     "IP ports are never printed", Ipv4Ports},
    {"Ipv4ShortLayoutComesBackFull", "03 0C 13 00  C0 A8 00 01  C0 A8 00 02  00 00  00 00  06 00  00", 0,
     "IPv4(192.168.0.2,TCP,DHCP,192.168.0.1)",
     "03 0C 1B 00  C0 A8 00 01  C0 A8 00 02  00 00  00 00  06 00  00  00 00 00 00  00 00 00 00",
     "the short layout reads back as the long one", Ipv4LengthOtherThanLayout},
    {"Ipv4LongerThanLayoutPrintsShortForm",
     "03 0C 1C 00  00 00 00 00  01 02 03 04  00 00  00 00  06 00  00  0A 00 00 01  FF FF FF 00  00", 0,
     "IPv4(1.2.3.4,TCP,DHCP,0.0.0.0)",
     "03 0C 1B 00  00 00 00 00  01 02 03 04  00 00  00 00  06 00  00  00 00 00 00  00 00 00 00",
     "any Length but the layout's prints the short form", Ipv4LengthOtherThanLayout},
    {"Ipv4StaticFlagAboveOne",
     "03 0C 1B 00  00 00 00 00  01 02 03 04  00 00  00 00  06 00  02  00 00 00 00  00 00 00 00", 0,
     "IPv4(1.2.3.4,TCP,Static,0.0.0.0,0.0.0.0,0.0.0.0)",
     "03 0C 1B 00  00 00 00 00  01 02 03 04  00 00  00 00  06 00  01  00 00 00 00  00 00 00 00",
     "any nonzero static flag prints as Static", Ipv4StaticAboveOne},
    {"Ipv4DisplayOnly", "03 0C 1B 00  C0 A8 00 01  C0 A8 00 02  00 00  00 00  06 00  01  C0 A8 00 FE  FF FF FF 00", 1,
     "IPv4(192.168.0.2)", "03 0C 1B 00  00 00 00 00  C0 A8 00 02  00 00  00 00  00 00  00  00 00 00 00  00 00 00 00",
     "the display form keeps the remote address alone", Ipv4Display},
    // Local, remote, local port, remote port, protocol, origin, prefix length, gateway.
    {"Ipv6PortsAreNotPrinted", "03 0D 3C 00  " DOC "  " FE80 "  12 34  56 78  06 00  00  40  " FE80, 0,
     "IPv6(" FE80_TEXT ",TCP,Static," DOC_TEXT ",0x40," FE80_TEXT ")",
     "03 0D 3C 00  " DOC "  " FE80 "  00 00  00 00  06 00  00  40  " FE80, "IP ports are never printed", Ipv6Ports},
    {"Ipv6ShortLayoutComesBackFull", "03 0D 2B 00  " DOC "  " FE80 "  00 00  00 00  06 00  00", 0,
     "IPv6(" FE80_TEXT ",TCP,Static," DOC_TEXT ")",
     "03 0D 3C 00  " DOC "  " FE80 "  00 00  00 00  06 00  00  00  " ZERO16,
     "the short layout reads back as the long one", Ipv6LengthOtherThanLayout},
    {"Ipv6OriginAboveTwoIsStateful", "03 0D 3C 00  " DOC "  " FE80 "  00 00  00 00  06 00  09  40  " FE80, 0,
     "IPv6(" FE80_TEXT ",TCP,StatefulAutoConfigure," DOC_TEXT ",0x40," FE80_TEXT ")",
     "03 0D 3C 00  " DOC "  " FE80 "  00 00  00 00  06 00  02  40  " FE80,
     "every origin above 1 prints as StatefulAutoConfigure", Ipv6OriginAboveTwo},
    {"Ipv6DisplayOnly", "03 0D 3C 00  " DOC "  " FE80 "  00 00  00 00  06 00  00  40  " FE80, 1, "IPv6(" FE80_TEXT ")",
     "03 0D 3C 00  " ZERO16 "  " FE80 "  00 00  00 00  00 00  02  00  " ZERO16,
     "the display form keeps the remote address alone", Ipv6Display},
    // Reserved, world-wide name, LUN.
    {"FibreReservedField", "03 03 18 00  01 00 00 00  02 01 00 00 00 00 00 00  00 00 00 00 00 00 00 00", 0,
     "Fibre(0x102,0x0)", "03 03 18 00  00 00 00 00  02 01 00 00 00 00 00 00  00 00 00 00 00 00 00 00",
     "the reserved field is not printed", ReservedFieldSet<FibreNode, MessagingDevicePathType, MsgFibreSubType>},
    {"FibreExReservedField", "03 15 18 00  01 00 00 00  00 00 00 00 00 00 01 02  00 00 00 00 00 00 00 00", 0,
     "FibreEx(0x0000000000000102,0x0000000000000000)",
     "03 15 18 00  00 00 00 00  00 00 00 00 00 00 01 02  00 00 00 00 00 00 00 00", "the reserved field is not printed",
     ReservedFieldSet<FibreNode, MessagingDevicePathType, MsgFibreExSubType>},
    // Reserved, identifier.
    {"I1394ReservedField", "03 04 10 00  01 00 00 00  D0 41 00 00 00 00 00 00", 0, "I1394(00000000000041D0)",
     "03 04 10 00  00 00 00 00  D0 41 00 00 00 00 00 00", "the reserved field is not printed",
     ReservedFieldSet<I1394Node, MessagingDevicePathType, Msg1394SubType>},
    // Reserved, baud rate, data bits, parity, stop bits.
    {"UartReservedField", "03 0E 13 00  01 00 00 00  00 C2 01 00 00 00 00 00  08  01  01", 0, "Uart(115200,8,N,1)",
     "03 0E 13 00  00 00 00 00  00 C2 01 00 00 00 00 00  08  01  01", "the reserved field is not printed",
     ReservedFieldSet<UartNode, MessagingDevicePathType, MsgUartSubType>},
    {"UartDefaultComesBackAs115200And8", "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  00  00  00", 0,
     "Uart(DEFAULT,DEFAULT,D,D)", "03 0E 13 00  00 00 00 00  00 C2 01 00 00 00 00 00  08  00  00",
     "DEFAULT reads back as 115200 baud and 8 data bits", UartDefault},
    {"UartNegativeBaudRate", "03 0E 13 00  00 00 00 00  FF FF FF FF FF FF FF FF  08  01  01", 0, "Uart(-1,8,N,1)",
     "03 0E 13 00  00 00 00 00  00 00 00 00 00 00 00 00  08  01  01",
     "a baud rate with the top bit set prints signed, and '-' reads as no digits", UartNegativeBaud},
    {"UartParityAndStopBitsWithoutLetter", "03 0E 13 00  00 00 00 00  00 4B 00 00 00 00 00 00  08  09  07", 0,
     "Uart(19200,8,x,x)", "03 0E 13 00  00 00 00 00  00 4B 00 00 00 00 00 00  08  00  00",
     "parity and stop bits without a letter print as x, read as 0", UartParityOrStopBitsWithoutText},
    // Address, interface type.
    {"MacTypeOnePrintsSixBytes", "03 0B 25 00  52 54 00 12 34 56 77 00 " ZERO16 " 00 00 00 00 00 00 00 00  01", 0,
     "MAC(525400123456,0x1)", "03 0B 25 00  52 54 00 12 34 56 00 00 " ZERO16 " 00 00 00 00 00 00 00 00  01",
     "interface types 0 and 1 print six address bytes", MacBytesPastSix},
    // Protocol, login options, LUN, portal group tag, name.
    {"IscsiLoginOptionBitsWithoutWords", "03 13 14 00  00 00  01 18  00 00 00 00 00 00 00 00  00 00  74 00", 0,
     "iSCSI(t,0x0,0x0000000000000000,None,None,None,TCP)",
     "03 13 14 00  00 00  00 08  00 00 00 00 00 00 00 00  00 00  74 00",
     "login options print only the bits that have words", IscsiLoginOptionsWithoutText},
    {"IscsiProtocolAboveOneIsReserved", "03 13 14 00  02 00  00 00  00 00 00 00 00 00 00 00  00 00  74 00", 0,
     "iSCSI(t,0x0,0x0000000000000000,None,None,CHAP_BI,reserved)",
     "03 13 14 00  01 00  00 00  00 00 00 00 00 00 00 00  00 00  74 00", "every protocol but TCP prints as reserved",
     IscsiProtocolAboveOne},
    {"IscsiNameEndsAtNul", "03 13 16 00  00 00  00 00  00 00 00 00 00 00 00 00  00 00  74 00 75 00", 0,
     "iSCSI(t,0x0,0x0000000000000000,None,None,CHAP_BI,TCP)",
     "03 13 14 00  00 00  00 00  00 00 00 00 00 00 00 00  00 00  74 00", "the name prints up to its first NUL",
     IscsiBytesAfterName},
    {"IscsiNameWithUnpairedParenthesis", "03 13 15 00  00 00  00 00  00 00 00 00 00 00 00 00  00 00  61 29 00", 0,
     "iSCSI(a),0x0,0x0000000000000000,None,None,CHAP_BI,TCP)", nullptr, "a ')' in the name ends the node's text early",
     IscsiNameBreaksText},
    // IPv6 flag, then 16-byte address slots.
    {"DnsFlagAboveOne", "03 1F 15 00  02  01 02 03 04 00 00 00 00 00 00 00 00 00 00 00 00", 0,
     "Dns(0102:0304:0000:0000:0000:0000:0000:0000)", "03 1F 15 00  01  01 02 03 04 00 00 00 00 00 00 00 00 00 00 00 00",
     "any nonzero flag prints IPv6 addresses", DnsFlagAboveOne},
    {"DnsWithoutAWholeSlot", "03 1F 05 00  00", 0, "Dns()", nullptr, "no whole slot prints Dns(), which builds no node",
     DnsWithoutWholeSlot},
    {"DnsIpv4SlotTailAndPartialSlot", "03 1F 17 00  00  01 02 03 04 FF FF FF FF FF FF FF FF FF FF FF FF  05 06", 0,
     "Dns(1.2.3.4)", "03 1F 15 00  00  01 02 03 04 00 00 00 00 00 00 00 00 00 00 00 00",
     "an IPv4 address shows 4 bytes of its slot and a partial slot nothing", DnsBytesNoAddressShows},
    // The URI's characters.
    {"UriEndsAtNul", "03 18 08 00  61 62 00 63", 0, "Uri(ab)", "03 18 06 00  61 62",
     "the URI prints up to its first NUL", UriHoldsNul},
    {"UriWithUnpairedParenthesis", "03 18 06 00  61 29", 0, "Uri(a))", nullptr,
     "a ')' in the URI ends the node's text early", UriBreaksText},
    // The SSID's 32 characters.
    {"WifiSsidEndsAtNul", "03 1C 24 00  61 62 63 00 7A 00 00 00 " ZERO16 " 00 00 00 00 00 00 00 00", 0, "Wi-Fi(abc)",
     "03 1C 24 00  61 62 63 00 00 00 00 00 " ZERO16 " 00 00 00 00 00 00 00 00", "the SSID prints up to its first NUL",
     WifiBytesAfterSsid},
    {"WifiSsidWithComma", "03 1C 24 00  61 2C 62 00 00 00 00 00 " ZERO16 " 00 00 00 00 00 00 00 00", 0, "Wi-Fi(a,b)",
     "03 1C 24 00  61 00 00 00 00 00 00 00 " ZERO16 " 00 00 00 00 00 00 00 00",
     "a comma in the SSID splits the parameter", WifiSsidBreaksText},
    // Interface, vendor, product, then the serial's UTF-16 code units.
    {"UsbWwidSerialEndsAtNul", "03 10 10 00  01 00  02 00  03 00  41 00 00 00 42 00", 0, "UsbWwid(0x2,0x3,0x1,\"A\")",
     "03 10 0C 00  01 00  02 00  03 00  41 00", "the serial prints up to its first NUL, read back without one",
     UsbWwidSerialHoldsNul},
    {"UsbWwidOddLengthDropsHalfCharacter", "03 10 0F 00  01 00  02 00  03 00  41 00 42 00 43", 0,
     "UsbWwid(0x2,0x3,0x1,\"AB\")", "03 10 0E 00  01 00  02 00  03 00  41 00 42 00", "a last odd byte is no character",
     UsbWwidOddLength},
    {"UsbWwidSerialWithComma", "03 10 10 00  01 00  02 00  03 00  61 00 2C 00 62 00", 0, "UsbWwid(0x2,0x3,0x1,\"a,b\")",
     "03 10 0E 00  01 00  02 00  03 00  22 00 61 00", "quotation marks do not keep a comma from splitting the serial",
     UsbWwidSerialBreaksText},
    // Media. Partition number, start, size, signature, format, signature type.
    {"HardDriveMbrFormatByteAndSignatureTail",
     "04 01 2A 00  " HD_HEAD "  01 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF  07  01", 0,
     "HD(1,MBR,0x00000001,0x800,0x200)",
     "04 01 2A 00  " HD_HEAD "  01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  01  01",
     "MBR prints 4 signature bytes and implies the format byte", HardDriveSignatureFieldsDropped},
    {"HardDriveOtherSignatureTypeDropsSignature",
     "04 01 2A 00  " HD_HEAD "  B3 8F E8 7C D7 4B 79 46 87 A8 A8 D8 DE E5 0D 2B  02  05", 0, "HD(1,5,0,0x800,0x200)",
     "04 01 2A 00  " HD_HEAD "  " ZERO16 "  00  05", "another signature type prints no signature and no format",
     HardDriveSignatureFieldsDropped},
    {"HardDriveNegativePartitionNumber",
     "04 01 2A 00  FF FF FF FF  00 08 00 00 00 00 00 00  00 02 00 00 00 00 00 00  01 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00  01  01",
     0, "HD(-1,MBR,0x00000001,0x800,0x200)",
     "04 01 2A 00  00 00 00 00  00 08 00 00 00 00 00 00  00 02 00 00 00 00 00 00  01 00 00 00 00 00 00 00 00 00 00 00 "
     "00 00 00 00  01  01",
     "the partition number prints signed, and '-' reads as no digits", HardDriveNegativePartition},
    // Reserved, start, end.
    {"OffsetReservedField", "04 08 18 00  01 00 00 00  00 02 00 00 00 00 00 00  FF 03 00 00 00 00 00 00", 0,
     "Offset(0x200,0x3FF)", "04 08 18 00  00 00 00 00  00 02 00 00 00 00 00 00  FF 03 00 00 00 00 00 00",
     "the reserved field is not printed", ReservedFieldSet<OffsetNode, MediaDevicePathType, MediaOffsetSubType>},
    // Boot entry, start, size.
    {"CdromDisplayOnly", "04 02 18 00  01 00 00 00  10 00 00 00 00 00 00 00  20 00 00 00 00 00 00 00", 1, "CDROM(0x1)",
     "04 02 18 00  01 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00",
     "the display form keeps the boot entry alone", CdromDisplay},
    // The name's UTF-16 code units, then its NUL.
    {"FileNameWithSlash", "04 04 0C 00  61 00 2F 00 62 00 00 00", 0, "a/b",
     "04 04 08 00  61 00 00 00  04 04 08 00  62 00 00 00", "a '/' in a file name separates two nodes",
     FileNameHoldsSeparator},
    {"FileNameWithComma", "04 04 0C 00  61 00 2C 00 62 00 00 00", 0, "a,b",
     "04 04 08 00  61 00 00 00  7F 01 04 00  04 04 08 00  62 00 00 00", "a ',' in a file name separates two instances",
     FileNameHoldsSeparator},
    {"FileNameWithParentheses", "04 04 0E 00  61 00 28 00 62 00 29 00 00 00", 0, "a(b)", nullptr,
     "a file name with parentheses reads as a keyword form", FileNameHoldsSeparator},
    // Device type, status flag, description.
    {"BbsDisplayOnly", "05 01 0D 00  02 00  10 00  44 69 73 6B 00", 1, "BBS(HD,Disk)",
     "05 01 0D 00  02 00  00 00  44 69 73 6B 00", "the display form drops the status flag", BbsDisplay},
    {"BbsDescriptionEndsAtNul", "05 01 0C 00  02 00  00 00  41 00 42 00", 0, "BBS(HD,A,0x0)",
     "05 01 0A 00  02 00  00 00  41 00", "the description prints up to its first NUL", BbsBytesAfterDescription},
    {"BbsDescriptionWithComma", "05 01 0C 00  02 00  00 00  61 2C 62 00", 0, "BBS(HD,a,b,0x0)",
     "05 01 0A 00  02 00  00 00  61 00", "a comma in the description splits the parameter", BbsDescriptionBreaksText},
    // The end of the path, with two bytes of its own.
    {"EndOfPathLongerThanHeader", "7F FF 06 00  AA BB", 0, "", "", "a path's text ends without its end node",
     EndOfPathLongerThanHeader},
    // Every kind whose text is its layout: here a Pci node's function and device.
    {"BytesPastAFixedLayout", "01 01 08 00  02 1F  AA BB", 0, "Pci(0x1F,0x2)", "01 01 06 00  02 1F",
     "bytes past the layout are not printed", LongerThanFixedLayout},
};

const size_t LossyFormCount = sizeof(LossyForms) / sizeof(LossyForms[0]);

// Node must point to Length readable bytes, at least the two that IsKind reads. The order of the
// rows does not change the answer, as one match is enough.
bool IsLossyNode(const uint8_t* Node, uint16_t Length, uint8_t DisplayOnly) {
  for (const LossyForm& Form : LossyForms) {
    if (Form.Matches(Node, Length, DisplayOnly)) {
      return true;
    }
  }
  return false;
}

bool IsLossyPath(const uint8_t* Path, uint64_t Size, uint8_t DisplayOnly) {
  // The loop needs a whole 4-byte header to go on, and Offset moves only at the end of the body.
  for (uint64_t Offset = 0; Offset + 4 <= Size;) {
    const uint8_t* Node = Path + Offset;
    uint16_t Length = ReadU16(Node + 2);
    // A Length of 0 would repeat the same node forever, and one past the remaining bytes would let
    // the recognisers read beyond the path. Size - Offset cannot wrap, since the loop condition
    // put Offset below Size. Such a path gives false, unless an earlier node has already given
    // true.
    if (Length < 4 || Length > Size - Offset) {
      return false;
    }
    // The end node is judged for its own extra bytes and closes the walk; whatever follows it in
    // Size is not looked at.
    if (IsKind(Node, EndDevicePathType, EndEntireSubType)) {
      return IsLossyNode(Node, Length, DisplayOnly);
    }
    if (IsLossyNode(Node, Length, DisplayOnly)) {
      return true;
    }
    Offset += Length;
  }
  // Reached when the bytes run out without an end node and no node has matched.
  return false;
}
