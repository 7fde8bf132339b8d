// The strict reading of a node's parameters: every parameter must be valid for the
// reader that the keyword's parser gives it, so that nothing the text says is dropped
// or read as zero. The grammar comes from the keyword list's grammar column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devicepath/core/NodeTable.h"

// What a parameter holds, as the strict reading sees it.
enum class Param : uint8_t {
  Number,            // decimal, or hex after "0x", that fits the field
  Hex,               // hex with or without "0x", that fits the field
  EisaId,            // three letters and up to four hex digits (PNP0A03)
  EisaIdOrZero,      // an EISA ID, or "0" or nothing for none
  NumberOrAllOnes,   // a number, or nothing for all ones
  Guid,              // 8-4-4-4-12 hex digits, nothing around them
  BluetoothAddress,  // twelve hex digits
  Channel,           // Primary, Secondary or a number
  Drive,             // Master, Slave or a number
  FlowControl,       // XonXoff, Hardware or None
  BaudRate,          // DEFAULT or a number
  DataBits,          // DEFAULT or a number
  Parity,            // one of the letters D N E O M S, or a number
  StopBits,          // D 1 1.5 2, or a number
  Topology,          // SAS device type with location, connection and drive bay after it
  Ipv4,              // a.b.c.d
  Ipv6,              // eight groups of hex digits, or fewer around one "::"
  Protocol,          // TCP, UDP or a number
  StaticAddress,     // Static or DHCP
  Ipv6Origin,        // Static, StatelessAutoConfigure or StatefulAutoConfigure
  Ipv4Gateway,       // gateway and subnet mask, both or neither
  Ipv6Gateway,       // prefix length and gateway, both or neither
  BbsDeviceType,     // Floppy, HD, CDROM, PCMCIA, USB, Network or a number
  Eui64,             // eight hex bytes joined by "-"
  MacAddress,        // hex digits, as many as the interface type after it needs
  Signature,         // MBR, GPT or a type number, with the signature after it
  ReadByBefore,      // checked with the parameter before it
  NarrowText,        // free text of 8-bit characters
  WideText,          // free text
  IscsiDigest,       // None or CRC32C
  IscsiLogin,        // None, CHAP_UNI or CHAP_BI
  IscsiProtocol,     // TCP, reserved, or nothing for TCP
  HexData,           // hex digits, any count
  EvenHexData,       // hex digits in pairs
  UriText,           // free text of 8-bit characters, as long as a node holds
  SsidText,          // free text of 8-bit characters, 32 at most
  NumberList,        // one or more numbers, the kind's whole text
  AddressList,       // one or more IPv4 addresses, or IPv6 ones, the kind's whole text
};

struct ParamSlot {
  Param Kind;
  uint8_t Width;  // bytes of the field, for numbers
};

// The parameters of the keyword of this row, in order.
std::vector<ParamSlot> KeywordGrammar(const NodeParserRow* Row);

struct ParamCheck {
  bool Ok = true;
  bool Rewritten = false;     // the parser is given Parameters, not the text as written
  std::u16string Parameters;  // with Rewritten, the text for the parser: blanks around parameters gone
  std::string Fault;          // "parameter 3 \"zz\" is not a GUID"
};

// Written is the text between the node's parentheses. With Efibootmgr the fields that
// efibootmgr writes in hex without "0x" are read as hex; without it a number in such a
// field that would read differently as hex is refused as ambiguous.
ParamCheck CheckParameters(const NodeParserRow* Row, const std::u16string& Written, bool Efibootmgr);

// The address forms the strict reading accepts, each the whole text.
bool IsStrictIpv4(const std::u16string& Text);
bool IsStrictIpv6(const std::u16string& Text);
