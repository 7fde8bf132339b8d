// Nodes of a fixed length whose fields each come from one parameter are built from a
// recipe instead of code of their own: the node's type, subtype and length, then for each
// parameter in text order the offset of its field and how the parameter is read, then 0.
// The parsers build from the recipes, the tool's strict reading checks by them.
#pragma once

#include <stddef.h>

#include "uefi/Uefi.h"

// How a parameter is read. A few readers take the parameters after their own as well;
// those parameters are listed as skipped, at the field they help to fill.
enum : uint8_t {
  ReadSkip,              // read by the reader before it
  ReadNumber,            // NumberFromText, low-order bytes first
  ReadNumberMsb,         // NumberFromText, most significant byte first
  ReadHex,               // HexTextToU64: hex with or without "0x"
  ReadEisaId,            // EisaIdFromText
  ReadNumberOrAllOnes,   // all ones for an empty parameter (blanks are not empty)
  ReadGuid,              // TextToGuid; a GUID that does not parse leaves the field 0
  ReadBluetoothAddress,  // the first twelve hex digits in text order; 0 unless all are hex
  ReadChannel,           // "Primary" 0, "Secondary" 1, else a number
  ReadDrive,             // "Master" 0, "Slave" 1, else a number
  ReadFlowControl,       // "XonXoff" 2, "Hardware" 1, any other text 0
  ReadBaudRate,          // "DEFAULT" 115200, else a number
  ReadDataBits,          // "DEFAULT" 8, else a number
  ReadParity,            // by its first character alone: D N E O M S give 0 to 5, else a number
  ReadStopBits,          // "D" 0, "1" 1, "1.5" 2, "2" 3, else a number
  ReadTopology,          // SAS device type, location, connection and drive bay
  ReadIpv4,              // TextToIpv4; an address that does not parse leaves the field 0
  ReadIpv6,              // TextToIpv6, the same way
  ReadProtocol,          // ProtocolFromText
  ReadStaticAddress,     // 1 for "Static", else 0
  ReadIpv6Origin,        // "Static" 0, "StatelessAutoConfigure" 1, any other text 2
  ReadIpv4Gateway,       // gateway and subnet mask, only when both are given
  ReadIpv6Gateway,       // prefix length and gateway, only when both are given
  ReadBbsDeviceType,     // "Floppy" 1, "HD" 2, "CDROM" 3, "PCMCIA" 4, "USB" 5, "Network" 6, else a number
  ReadEui64,             // eight "-"-separated hex numbers, cut in place, first stored last
  ReadMacAddress,        // hex digit pairs, as many as the interface type that follows needs
  ReadSignature,         // "MBR" or "GPT" with the signature that follows, else a signature type
};

// The reader in the low five bits, the field's width (1, 2, 4 or 8 bytes) as a power of
// two in the high three; the readers of addresses and GUIDs know their widths.
constexpr uint8_t FieldRead(uint8_t Reader, uint64_t Width) {
  return (uint8_t)(Reader | (Width >= 8 ? 3 : Width >= 4 ? 2 : Width >= 2 ? 1 : 0) << 5);
}

// One recipe entry: where the parameter goes in the layout and how it is read.
#define PARAM_FIELD(Layout, Field, Reader) \
  (uint8_t) offsetof(Layout, Field), FieldRead(Reader, sizeof(((Layout*)nullptr)->Field))
#define PARAM_SKIP(Layout, Field) (uint8_t) offsetof(Layout, Field), ReadSkip

// A parameter that the parser reads itself, after the recipe's fields: ReadSkip to the
// recipe, with what the parameter holds in the high three bits, for the recipe's other
// readers (the tool's strict reading). A plain ReadSkip is read by the reader before it.
enum : uint8_t {
  HeldByReaderBefore,
  HeldNarrowText,     // an 8-bit string
  HeldWideText,       // a UTF-16 string, quotation marks around it removed
  HeldIscsiDigest,    // "CRC32C" sets the option bit
  HeldIscsiLogin,     // "None" or "CHAP_UNI" sets its option bit
  HeldIscsiProtocol,  // empty or "TCP" is 0, any other text 1
};
#define PARAM_HELD(Offset, Held) (uint8_t)(Offset), (uint8_t)(ReadSkip | (Held) << 5)

// The most entries a recipe has ("SAS"); a caller's parameter array holds this many.
constexpr unsigned MaxRecipeParams = 8;

struct UsbClassTemplate {
  uint8_t ClassFromText;
  uint8_t FixedClass;
  uint8_t SubClassFromText;
  uint8_t FixedSubClass;
};
static_assert(sizeof(UsbClassTemplate) == 4, "UsbClassTemplate is four bytes");

// The recipes, field entries and USB class templates that the keyword list names in
// its grammar column, declared for every reader of the list. Their definitions are
// alignas(uint8_t): the compiler would otherwise start an external array of 16 bytes or
// more on a 16-byte boundary and pad the image.
#define RECIPE(Name) extern const uint8_t Name[];
#define FIELDS(Name) extern const uint8_t Name[];
#define USB_CLASS(Name) extern const UsbClassTemplate Name;
#define PARAMS(...)
#define KEYWORD(Name, Text, Parser, Grammar) Grammar
#include "devicepath/core/Keywords.def"
#undef RECIPE
#undef FIELDS
#undef USB_CLASS
#undef PARAMS
