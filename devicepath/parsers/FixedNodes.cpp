// The recipe builder of fixed-length nodes and its parameter readers.
#include "devicepath/parsers/FixedNodes.h"

#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/core/Words.h"
#include "devicepath/parsers/Parsers.h"

void GuidFieldFromText(const CHAR16* Text, uint8_t* Field) {
  // Through a local GUID, since node fields are unaligned.
  EFI_GUID Guid;
  if (TextToGuid(Text, &Guid) == EFI_SUCCESS) {
    WriteU64(Field, ReadU64((const uint8_t*)&Guid));
    WriteU64(Field + 8, ReadU64((const uint8_t*)&Guid + 8));
  }
}

// The readers that fill two fields rely on these neighbours.
static_assert(offsetof(Ipv4Node, SubnetMask) == offsetof(Ipv4Node, GatewayAddress) + 4, "Ipv4Node");
static_assert(offsetof(Ipv6Node, GatewayAddress) == offsetof(Ipv6Node, PrefixLength) + 1, "Ipv6Node");

// The device and topology field of "SAS" and "SasEx".
static uint16_t TopologyFromText(const CHAR16* DeviceType, const CHAR16* Location, const CHAR16* Connection,
                                 const CHAR16* DriveBay) {
  enum : uint16_t { TopologyNone, TopologySas, TopologySata };
  uint16_t Topology = 0;
  if (!FindParamWord(u"NoTopology\0\x00"
                     u"SAS\0\x01"
                     u"SATA\0\x02",
                     DeviceType, &Topology)) {
    return (uint16_t)NumberFromText(DeviceType);
  }
  if (Topology == TopologyNone) {
    return 0;
  }
  uint16_t Bay = (uint16_t)NumberFromText(DriveBay);
  uint32_t Info = Bay == 0 ? 1 : 2;
  if (Topology == TopologySata) {
    Info |= 1u << 4;
  }
  Info |= (uint32_t)(WordOrNumber(u"External\0\x01"
                                  u"Internal\0\x00",
                                  Location) &
                     1)
          << 5;
  Info |= (uint32_t)(WordOrNumber(u"Expanded\0\x01"
                                  u"Direct\0\x00",
                                  Connection) &
                     3)
          << 6;
  if (Bay != 0) {
    Info |= (uint32_t)(uint8_t)(Bay - 1) << 8;
  }
  return (uint16_t)Info;
}

// The low-order bytes of Value, as many as the entry's width.
__attribute__((always_inline)) static inline void StoreField(uint8_t* Field, uint8_t Read, uint64_t Value) {
  switch (Read >> 5) {
    case 3:
      WriteU64(Field, Value);
      break;
    case 2:
      WriteU32(Field, (uint32_t)Value);
      break;
    case 1:
      WriteU16(Field, (uint16_t)Value);
      break;
    default:
      Field[0] = (uint8_t)Value;
      break;
  }
}

// Param points at the parameter's place among all cut parameters. Inlined into its one
// caller, so that no field pays for a call.
__attribute__((always_inline)) static inline void ReadParam(CHAR16* const* Param, uint8_t Read, uint8_t* Field) {
  const CHAR16* Text = Param[0];
  uint64_t Value;
  uint16_t Word = 0;
  switch (Read & 31) {
    case ReadSkip:
      return;
    case ReadGuid:
      GuidFieldFromText(Text, Field);
      return;
    case ReadBluetoothAddress:
      (void)HexTextToBytes(Text, 12, Field, 6);
      return;
    case ReadIpv4:
      (void)TextToIpv4(Text, Field);
      return;
    case ReadIpv6:
      (void)TextToIpv6(Text, Field);
      return;
    case ReadIpv4Gateway:
      if (Text[0] != 0 && Param[1][0] != 0) {
        (void)TextToIpv4(Text, Field);
        (void)TextToIpv4(Param[1], Field + 4);
      }
      return;
    case ReadIpv6Gateway:
      if (Text[0] != 0 && Param[1][0] != 0) {
        Field[0] = (uint8_t)NumberFromText(Text);
        (void)TextToIpv6(Param[1], Field + 1);
      }
      return;
    case ReadEui64: {
      CHAR16* Rest = Param[0];
      for (int K = 0; K < 8; K++) {
        const CHAR16* Piece = Rest;
        while (*Rest != 0 && *Rest != u'-') {
          Rest++;
        }
        if (*Rest == u'-') {
          *Rest = 0;
          Rest++;
        }
        // A refused piece reads as 0, an overflowing one as all ones.
        Field[7 - K] = (uint8_t)HexTextToU64(Piece);
      }
      return;
    }
    case ReadMacAddress: {
      // Ethernet types 0 and 1 carry 6 address bytes; any other type fills all 32. An
      // address with too few hex digits leaves the field 0.
      uint64_t Size = (uint8_t)NumberFromText(Param[1]) <= 1 ? 6 : sizeof(MacNode::Address);
      (void)HexTextToBytes(Text, 2 * Size, Field, Size);
      return;
    }
    case ReadSignature: {
      // "MBR" and "GPT" give both the partition format and the signature type, whose
      // values are the same (PartitionFormatMbr and SignatureTypeMbr are both 1).
      HardDriveNode* Hd = (HardDriveNode*)(Field - offsetof(HardDriveNode, Signature));
      if (!FindParamWord(u"MBR\0\x01"
                         u"GPT\0\x02",
                         Text, &Word)) {
        Hd->SignatureType = (uint8_t)NumberFromText(Text);
      } else {
        Hd->PartitionFormat = (uint8_t)Word;
        Hd->SignatureType = (uint8_t)Word;
        if (Word == SignatureTypeMbr) {
          WriteU32(Field, (uint32_t)NumberFromText(Param[1]));
        } else {
          GuidFieldFromText(Param[1], Field);
        }
      }
      return;
    }
    case ReadNumberMsb:
      Value = __builtin_bswap64(NumberFromText(Text));
      break;
    case ReadHex:
      Value = HexTextToU64(Text);
      break;
    case ReadEisaId:
      Value = EisaIdFromText(Text);
      break;
    case ReadNumberOrAllOnes:
      Value = Text[0] == 0 ? ~(uint64_t)0 : NumberFromText(Text);
      break;
    case ReadChannel:
      Value = WordOrNumber(AtaChannelWords, Text);
      break;
    case ReadDrive:
      Value = WordOrNumber(AtaDriveWords, Text);
      break;
    case ReadFlowControl:
      // Only the words count: any other text, a number included, is no flow control.
      (void)FindParamWord(FlowControlWords, Text, &Word);
      Value = Word;
      break;
    case ReadBaudRate:
      Value = TextEquals(Text, u"DEFAULT") ? 115200 : NumberFromText(Text);
      break;
    case ReadDataBits:
      Value = WordOrNumber(u"DEFAULT\0\x08", Text);
      break;
    case ReadParity:
      Value = NumberFromText(Text);
      for (unsigned I = 0; I < UartParityCount; I++) {
        if (Text[0] == UartParityLetters[I]) {
          Value = I;
        }
      }
      break;
    case ReadStopBits:
      Value = WordOrNumber(UartStopBitsWords, Text);
      break;
    case ReadTopology:
      Value = TopologyFromText(Text, Param[1], Param[2], Param[3]);
      break;
    case ReadProtocol:
      Value = ProtocolFromText(Text);
      break;
    case ReadStaticAddress:
      (void)FindParamWord(u"Static\0\x01", Text, &Word);
      Value = Word;
      break;
    case ReadIpv6Origin:
      Word = 2;
      (void)FindParamWord(Ipv6OriginWords, Text, &Word);
      Value = Word;
      break;
    case ReadBbsDeviceType:
      Value = WordOrNumber(BbsDeviceTypeWords, Text);
      break;
    default:
      Value = NumberFromText(Text);
      break;
  }
  StoreField(Field, Read, Value);
}

void CutParams(CHAR16* Text, CHAR16** Params, const uint8_t* Fields) {
  for (unsigned I = 0; I < MaxRecipeParams && Fields[2 * I] != 0; I++) {
    Params[I] = NextParam(&Text);
  }
}

void FillFields(EFI_DEVICE_PATH_PROTOCOL* Node, CHAR16* const* Params, const uint8_t* Fields) {
  for (unsigned I = 0; I < MaxRecipeParams && Fields[2 * I] != 0; I++) {
    ReadParam(Params + I, Fields[2 * I + 1], NodeBytes(Node) + Fields[2 * I]);
  }
}

void BuildFixedNode(CHAR16* Text, const uint8_t* Recipe, uint8_t* Out) {
  CHAR16* Params[MaxRecipeParams];
  CutParams(Text, Params, Recipe + 3);
  ZeroBytes(Out, Recipe[2]);
  Out[0] = Recipe[0];
  Out[1] = Recipe[1];
  WriteU16(Out + 2, Recipe[2]);
  FillFields((EFI_DEVICE_PATH_PROTOCOL*)Out, Params, Recipe + 3);
}

#if DP_FOR_SIZE
// The images cut every parameter first and fill the fields after: the one-pass form
// below carries a second copy of the readers, which the protocols image has no room for.
EFI_DEVICE_PATH_PROTOCOL* ParseFixedNode(CHAR16* Text, const uint8_t* Recipe) {
  CHAR16* Params[MaxRecipeParams];
  CutParams(Text, Params, Recipe + 3);
  EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(Recipe[0], Recipe[1], Recipe[2]);
  if (Node != nullptr) {
    FillFields(Node, Params, Recipe + 3);
  }
  return Node;
}
#else
// The parameters after its own that each reader reads too.
struct ParamsAheadTable {
  uint8_t Count[32];
};
static constexpr ParamsAheadTable MakeParamsAhead() {
  ParamsAheadTable T{};
  T.Count[ReadIpv4Gateway] = 1;
  T.Count[ReadIpv6Gateway] = 1;
  T.Count[ReadMacAddress] = 1;
  T.Count[ReadSignature] = 1;
  T.Count[ReadTopology] = 3;
  return T;
}
static constexpr ParamsAheadTable ParamsAhead = MakeParamsAhead();

// The one-pass builder; inlined where the recipe is a constant, its reads fold to the
// recipe's own.
[[gnu::always_inline]] static inline EFI_DEVICE_PATH_PROTOCOL* BuildFromRecipe(CHAR16* Text, const uint8_t* Recipe) {
  const uint8_t* Fields = Recipe + 3;
  CHAR16* Params[MaxRecipeParams];
  EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(Recipe[0], Recipe[1], Recipe[2]);
  if (Node == nullptr) {
    // The text is left cut as a filled node leaves it.
    CutParams(Text, Params, Fields);
    return nullptr;
  }
  // A number is read as its parameter is cut, in one pass; any other parameter is cut
  // first, with those after it that its reader reads, and read from its cut text.
  unsigned Cut = 0;
  for (unsigned I = 0; I < MaxRecipeParams && Fields[2 * I] != 0; I++) {
    const uint8_t Read = Fields[2 * I + 1];
    uint8_t* Field = NodeBytes(Node) + Fields[2 * I];
    if (I == Cut) {
      const uint8_t Reader = Read & 31;
      if (Reader == ReadNumber || Reader == ReadNumberMsb ||
          (Reader == ReadNumberOrAllOnes && *Text != 0 && *Text != u',')) {
        const uint64_t Value = NextNumberParam(&Text);
        StoreField(Field, Read, Reader == ReadNumberMsb ? __builtin_bswap64(Value) : Value);
        Cut++;
        continue;
      }
      if (Reader == ReadGuid) {
        EFI_GUID Guid;
        if (NextGuidParam(&Text, &Guid)) {
          WriteU64(Field, ReadU64((const uint8_t*)&Guid));
          WriteU64(Field + 8, ReadU64((const uint8_t*)&Guid + 8));
        }
        Cut++;
        continue;
      }
    }
    for (const unsigned Last = I + ParamsAhead.Count[Read & 31];
         Cut <= Last && Cut < MaxRecipeParams && Fields[2 * Cut] != 0; Cut++) {
      Params[Cut] = NextParam(&Text);
    }
    ReadParam(Params + I, Read, Field);
  }
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseFixedNode(CHAR16* Text, const uint8_t* Recipe) { return BuildFromRecipe(Text, Recipe); }

// BuildFromRecipe's loop over a form's fields, unrolled at compile time: field I on,
// Cut parameters cut so far.
template <typename Form, unsigned I>
[[gnu::always_inline]] static inline void ReadFormFields(CHAR16** Text, CHAR16** Params, unsigned Cut, uint8_t* Bytes) {
  constexpr const uint8_t* Fields = Form::Recipe.Bytes + 3;
  if constexpr (I < MaxRecipeParams && Fields[2 * I] != 0) {
    constexpr uint8_t Read = Fields[2 * I + 1];
    constexpr uint8_t Reader = Read & 31;
    uint8_t* Field = Bytes + Fields[2 * I];
    if (I == Cut) {
      if constexpr (Reader == ReadNumber || Reader == ReadNumberMsb || Reader == ReadNumberOrAllOnes) {
        if (Reader != ReadNumberOrAllOnes || (**Text != 0 && **Text != u',')) {
          const uint64_t Value = NextNumberParam(Text);
          StoreField(Field, Read, Reader == ReadNumberMsb ? __builtin_bswap64(Value) : Value);
          ReadFormFields<Form, I + 1>(Text, Params, Cut + 1, Bytes);
          return;
        }
      }
      if constexpr (Reader == ReadGuid) {
        EFI_GUID Guid;
        if (NextGuidParam(Text, &Guid)) {
          WriteU64(Field, ReadU64((const uint8_t*)&Guid));
          WriteU64(Field + 8, ReadU64((const uint8_t*)&Guid + 8));
        }
        ReadFormFields<Form, I + 1>(Text, Params, Cut + 1, Bytes);
        return;
      }
    }
    for (const unsigned Last = I + ParamsAhead.Count[Reader];
         Cut <= Last && Cut < MaxRecipeParams && Fields[2 * Cut] != 0; Cut++) {
      Params[Cut] = NextParam(Text);
    }
    ReadParam(Params + I, Read, Field);
    ReadFormFields<Form, I + 1>(Text, Params, Cut, Bytes);
  }
}

#define FORM(Name, ...)                                                                                               \
  template <>                                                                                                         \
  EFI_DEVICE_PATH_PROTOCOL* ParseFormNode<NodeForm::Name>(CHAR16 * Text) {                                            \
    using Form = NodeForm::Name;                                                                                      \
    EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(Form::Recipe.Bytes[0], Form::Recipe.Bytes[1], Form::Recipe.Bytes[2]); \
    if (Node == nullptr) {                                                                                            \
      CHAR16* Params[MaxRecipeParams];                                                                                \
      CutParams(Text, Params, Form::Recipe.Bytes + 3);                                                                \
      return nullptr;                                                                                                 \
    }                                                                                                                 \
    CHAR16* Params[MaxRecipeParams];                                                                                  \
    ReadFormFields<Form, 0>(&Text, Params, 0, NodeBytes(Node));                                                       \
    return Node;                                                                                                      \
  }
#include "devicepath/core/NodeFields.def"
#endif

uint8_t* PutNarrowText(uint8_t* Out, const CHAR16* Text, uint64_t Count) {
  for (uint64_t I = 0; I < Count; I++) {
    Out[I] = (uint8_t)Text[I];
  }
  return Out + Count;
}
