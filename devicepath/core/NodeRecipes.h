// Nodes of a fixed length whose fields each come from one parameter are built from a
// recipe instead of code of their own: the node's type, subtype and length, then for each
// parameter in text order the offset of its field and how the parameter is read, then 0.
// The recipes come from the field rows (NodeFields.def): each row is a struct of
// NodeForm, NodeForm::Pci and so on, whose Recipe the parsers build from and the tool's
// strict reading checks by; each node kind is a struct of NodeKind with its type,
// subtype, layout and keyword.
#pragma once

#include <stddef.h>

#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/NodeTable.h"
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

// The most entries a recipe has ("SAS"); a caller's parameter array holds this many.
constexpr unsigned MaxRecipeParams = 8;

struct UsbClassTemplate {
  uint8_t ClassFromText;
  uint8_t FixedClass;
  uint8_t SubClassFromText;
  uint8_t FixedSubClass;
};
static_assert(sizeof(UsbClassTemplate) == 4, "UsbClassTemplate is four bytes");

// How a field's parameter is written: the text forms of the field rows.
enum class FieldText : uint8_t {
  HexNumber,         // decimal, or hex after "0x"; printed as "0x%x"
  DecimalNumber,     // the same; printed as "%d"
  BareHex,           // hex with or without "0x"; printed as "0x%x"
  SixteenDigits,     // the same; printed as sixteen hex digits
  MsbNumber,         // a number, stored most significant byte first
  NumberOrAllOnes,   // a number, all ones when empty; printed as "0x%x"
  EisaId,            // EisaIdFromText
  Guid,              // a GUID; one that does not parse leaves the field 0
  BluetoothAddress,  // twelve hex digits
  Channel,           // Primary, Secondary or a number
  Drive,             // Master, Slave or a number
  FlowControl,       // XonXoff, Hardware, any other text none
  BaudRate,          // DEFAULT or a number
  DataBits,          // DEFAULT or a number
  Parity,            // a letter of D N E O M S, or a number
  StopBits,          // D 1 1.5 2, or a number
  Topology,          // SAS device type, location, connection and drive bay
  Ipv4,              // an IPv4 address
  Ipv6,              // an IPv6 address
  Protocol,          // TCP, UDP or a number
  StaticAddress,     // Static, or else DHCP
  Ipv6Origin,        // Static, StatelessAutoConfigure, or else stateful
  Ipv4Gateway,       // gateway and subnet mask, both or neither
  Ipv6Gateway,       // prefix length and gateway, both or neither
  BbsDeviceType,     // Floppy, HD, CDROM, PCMCIA, USB, Network or a number
  Eui64,             // eight hex numbers joined by "-"
  MacAddress,        // hex digit pairs, as many as the interface type after it needs
  Signature,         // MBR or GPT with the signature after it, else a signature type
};

constexpr uint8_t ReaderOf(FieldText Text) {
  switch (Text) {
    case FieldText::HexNumber:
    case FieldText::DecimalNumber:
      return ReadNumber;
    case FieldText::BareHex:
    case FieldText::SixteenDigits:
      return ReadHex;
    case FieldText::MsbNumber:
      return ReadNumberMsb;
    case FieldText::NumberOrAllOnes:
      return ReadNumberOrAllOnes;
    case FieldText::EisaId:
      return ReadEisaId;
    case FieldText::Guid:
      return ReadGuid;
    case FieldText::BluetoothAddress:
      return ReadBluetoothAddress;
    case FieldText::Channel:
      return ReadChannel;
    case FieldText::Drive:
      return ReadDrive;
    case FieldText::FlowControl:
      return ReadFlowControl;
    case FieldText::BaudRate:
      return ReadBaudRate;
    case FieldText::DataBits:
      return ReadDataBits;
    case FieldText::Parity:
      return ReadParity;
    case FieldText::StopBits:
      return ReadStopBits;
    case FieldText::Topology:
      return ReadTopology;
    case FieldText::Ipv4:
      return ReadIpv4;
    case FieldText::Ipv6:
      return ReadIpv6;
    case FieldText::Protocol:
      return ReadProtocol;
    case FieldText::StaticAddress:
      return ReadStaticAddress;
    case FieldText::Ipv6Origin:
      return ReadIpv6Origin;
    case FieldText::Ipv4Gateway:
      return ReadIpv4Gateway;
    case FieldText::Ipv6Gateway:
      return ReadIpv6Gateway;
    case FieldText::BbsDeviceType:
      return ReadBbsDeviceType;
    case FieldText::Eui64:
      return ReadEui64;
    case FieldText::MacAddress:
      return ReadMacAddress;
    case FieldText::Signature:
      return ReadSignature;
  }
  return ReadSkip;
}

// One field of a row, as the rows' FIELD_... entries give it.
enum : uint8_t { FieldEnd, FieldTexted, FieldSkipped, FieldHeld, FieldUntexted };
struct FormField {
  uint8_t Use;     // FieldEnd after the last
  uint8_t Offset;  // in the layout
  uint8_t Size;
  uint8_t Code;  // the FieldText of a texted field, the Held... of a held one
};

// The recipe bytes of a row: with the node's type, subtype and length first or not,
// the texted field at offset Excluded (a shortcut's fixed one) left out.
template <size_t Size>
struct RecipeBytes {
  uint8_t Bytes[Size];
};
constexpr size_t RecipeEntries(const FormField* Fields, uint8_t Excluded) {
  size_t Count = 0;
  for (const FormField* F = Fields; F->Use != FieldEnd; F++) {
    Count += F->Use != FieldUntexted && !(F->Use == FieldTexted && F->Offset == Excluded);
  }
  return Count;
}
constexpr size_t RecipeSize(const FormField* Fields, uint8_t Excluded, bool WithHeader) {
  return (WithHeader ? 3 : 0) + 2 * RecipeEntries(Fields, Excluded) + 1;
}
template <size_t Size>
constexpr RecipeBytes<Size> MakeRecipe(const FormField* Fields, uint8_t Excluded, bool WithHeader, uint8_t Type,
                                       uint8_t SubType, size_t Length) {
  RecipeBytes<Size> Out = {};
  size_t At = 0;
  if (WithHeader) {
    Out.Bytes[At++] = Type;
    Out.Bytes[At++] = SubType;
    Out.Bytes[At++] = (uint8_t)Length;
  }
  for (const FormField* F = Fields; F->Use != FieldEnd; F++) {
    if (F->Use == FieldUntexted || (F->Use == FieldTexted && F->Offset == Excluded)) {
      continue;
    }
    Out.Bytes[At++] = F->Offset;
    Out.Bytes[At++] = F->Use == FieldTexted ? FieldRead(ReaderOf((FieldText)F->Code), F->Size)
                      : F->Use == FieldHeld ? (uint8_t)(ReadSkip | F->Code << 5)
                                            : (uint8_t)ReadSkip;
  }
  return Out;
}

// Every byte of the layout after the header lies in a field, every field within the
// layout, and no two texted fields share a byte.
constexpr bool FieldsTileLayout(const FormField* Fields, size_t LayoutSize) {
  for (size_t Byte = sizeof(EFI_DEVICE_PATH_PROTOCOL); Byte < LayoutSize; Byte++) {
    int Covered = 0;
    int Texted = 0;
    for (const FormField* F = Fields; F->Use != FieldEnd; F++) {
      bool In = Byte >= F->Offset && Byte < (size_t)F->Offset + F->Size;
      Covered += In;
      Texted += In && F->Use == FieldTexted;
    }
    if (Covered == 0 || Texted > 1) {
      return false;
    }
  }
  for (const FormField* F = Fields; F->Use != FieldEnd; F++) {
    if ((size_t)F->Offset + F->Size > LayoutSize) {
      return false;
    }
  }
  return true;
}

// Every node kind as a struct: NodeKind::Pci::NodeType, ::NodeSubType, ::Layout and
// ::Keyword (null for a kind no keyword builds).
namespace NodeKind {
#define NODE_KIND(Name, Type, SubTypeName, SubType, KindLayout, PrintLength, FitLength, FitCheck, Printer, \
                  KindKeyword, Description)                                                                \
  struct Name {                                                                                            \
    static constexpr uint8_t NodeType = Type;                                                              \
    static constexpr uint8_t NodeSubType = SubTypeName;                                                    \
    using Layout = KindLayout;                                                                             \
    static constexpr const CHAR16* Keyword = KindKeyword;                                                  \
  };
#include "devicepath/core/NodeKinds.def"
}  // namespace NodeKind

// Every field row as a struct: NodeForm::Pci::Recipe (its bytes), ::Entries (its
// field entries, after the header if it has one), ::Fields, ::Layout, ::Kind and
// ::Prints (whether the kind's printer is generated from it).
namespace NodeForm {
#define FIELD_TEXT(Member, Text)                                                                                \
  FormField {                                                                                                   \
    FieldTexted, (uint8_t)offsetof(L, Member), (uint8_t)sizeof(((L*)nullptr)->Member), (uint8_t)FieldText::Text \
  }
#define FIELD_SKIP(Member) \
  FormField { FieldSkipped, (uint8_t)offsetof(L, Member), (uint8_t)sizeof(((L*)nullptr)->Member), 0 }
#define FIELD_HELD(Member, What) \
  FormField { FieldHeld, (uint8_t)offsetof(L, Member), (uint8_t)sizeof(((L*)nullptr)->Member), Held##What }
#define FIELD_HELD_AFTER(What) \
  FormField { FieldHeld, (uint8_t)sizeof(L), 0, Held##What }
#define FIELD_UNTEXTED(Member) \
  FormField { FieldUntexted, (uint8_t)offsetof(L, Member), (uint8_t)sizeof(((L*)nullptr)->Member), 0 }
#define PRINTS true
#define OWN_PRINTER false
#define NODE_FORM_ROW(Name, KindName, RowLayout, Printer, WithHeader, ...)                                            \
  struct Name {                                                                                                       \
    using L = RowLayout;                                                                                              \
    using Layout = RowLayout;                                                                                         \
    using Kind = NodeKind::KindName;                                                                                  \
    static constexpr bool Prints = Printer;                                                                           \
    static constexpr uint8_t HeaderSize = WithHeader ? 3 : 0;                                                         \
    static constexpr FormField Fields[] = {__VA_ARGS__, FormField{}};                                                 \
    static_assert(sizeof(L) < 256 && sizeof(L) >= sizeof(Kind::Layout), #Name ": the layout is the kind's, or more"); \
    static_assert(FieldsTileLayout(Fields, sizeof(L)), #Name ": the fields tile the layout");                         \
    static_assert(RecipeEntries(Fields, 0) <= MaxRecipeParams, #Name ": at most MaxRecipeParams parameters");         \
    alignas(uint8_t) static constexpr RecipeBytes<RecipeSize(Fields, 0, WithHeader)> Recipe =                         \
        MakeRecipe<RecipeSize(Fields, 0, WithHeader)>(Fields, 0, WithHeader, Kind::NodeType, Kind::NodeSubType,       \
                                                      sizeof(L));                                                     \
    static constexpr const uint8_t* Entries = Recipe.Bytes + HeaderSize;                                              \
  };
#define FORM(Name, Kind, Layout, Printer, ...) NODE_FORM_ROW(Name, Kind, Layout, Printer, true, __VA_ARGS__)
#define FIELDS(Name, Kind, Layout, Printer, ...) NODE_FORM_ROW(Name, Kind, Layout, Printer, false, __VA_ARGS__)
#define SHORTCUT(Name, Form, Member)                                                                                 \
  struct Name {                                                                                                      \
    using Layout = Form::Layout;                                                                                     \
    using Kind = Form::Kind;                                                                                         \
    static constexpr bool Prints = false;                                                                            \
    static constexpr uint8_t HeaderSize = Form::HeaderSize;                                                          \
    static constexpr uint8_t Excluded = offsetof(Layout, Member);                                                    \
    static constexpr const FormField* Fields = Form::Fields;                                                         \
    static_assert(RecipeEntries(Fields, Excluded) < RecipeEntries(Fields, 0), #Name ": the fixed member is texted"); \
    alignas(uint8_t) static constexpr RecipeBytes<RecipeSize(Fields, Excluded, HeaderSize != 0)> Recipe =            \
        MakeRecipe<RecipeSize(Fields, Excluded, HeaderSize != 0)>(Fields, Excluded, HeaderSize != 0, Kind::NodeType, \
                                                                  Kind::NodeSubType, sizeof(Layout));                \
    static constexpr const uint8_t* Entries = Recipe.Bytes + HeaderSize;                                             \
  };
#include "devicepath/core/NodeFields.def"
#undef NODE_FORM_ROW
#undef FIELD_TEXT
#undef FIELD_SKIP
#undef FIELD_HELD
#undef FIELD_HELD_AFTER
#undef FIELD_UNTEXTED
#undef PRINTS
#undef OWN_PRINTER
}  // namespace NodeForm
