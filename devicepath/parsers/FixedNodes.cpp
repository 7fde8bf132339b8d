// The recipe builder of fixed-length nodes, its parameter readers, and the word lookup.
#include "devicepath/parsers/FixedNodes.h"

#include "devicepath/Node.h"
#include "devicepath/Scanners.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/WordTables.h"

// More parameters than any recipe reads.
static constexpr unsigned MaxRecipeParams = 8;

bool FindParamWord(const CHAR16* Words, const CHAR16* Text, uint16_t* Value) {
  // Each pass leaves W on the word's value unit; the loop steps over it.
  for (const CHAR16* W = Words; *W != 0; W++) {
    const CHAR16* T = Text;
    while (*T != 0 && *T == *W) {
      T++;
      W++;
    }
    bool Match = *T == *W;
    while (*W != 0) {
      W++;
    }
    W++;
    if (Match) {
      *Value = *W;
      return true;
    }
  }
  return false;
}

uint64_t WordOrNumber(const CHAR16* Words, const CHAR16* Text) {
  uint16_t Value = 0;
  return FindParamWord(Words, Text, &Value) ? Value : NumberFromText(Text);
}

void GuidFieldFromText(const CHAR16* Text, uint8_t* Field) {
  // Through a local GUID, since node fields are unaligned.
  EFI_GUID Guid;
  if (TextToGuid(Text, &Guid) == EFI_SUCCESS) {
    CopyBytes(Field, &Guid, sizeof(Guid));
  }
}

static void ReadParam(const CHAR16* Text, uint8_t Read, uint8_t* Field) {
  uint64_t Width = Read >> 4;
  uint64_t Value;
  uint16_t Word = 0;
  switch (Read & 15) {
    case ReadGuid:
      GuidFieldFromText(Text, Field);
      return;
    case ReadHexBytes:
      (void)HexTextToBytes(Text, 2 * Width, Field, Width);
      return;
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
      Value = WordOrNumber(u"Primary\0\0" u"Secondary\0\1", Text);
      break;
    case ReadDrive:
      Value = WordOrNumber(u"Master\0\0" u"Slave\0\1", Text);
      break;
    case ReadFlowControl:
      // Only the two words count: any other text, a number included, is no flow control.
      (void)FindParamWord(u"XonXoff\0\2" u"Hardware\0\1", Text, &Word);
      Value = Word;
      break;
    case ReadBaudRate:
      Value = TextEquals(Text, u"DEFAULT") ? 115200 : NumberFromText(Text);
      break;
    case ReadDataBits:
      Value = WordOrNumber(u"DEFAULT\0\10", Text);
      break;
    case ReadParity:
      Value = NumberFromText(Text);
      for (unsigned I = 0; I < 6; I++) {
        if (Text[0] == u"DNEOMS"[I]) {
          Value = I;
        }
      }
      break;
    case ReadStopBits:
      Value = WordOrNumber(u"D\0\0" u"1\0\1" u"1.5\0\2" u"2\0\3", Text);
      break;
    default:
      Value = NumberFromText(Text);
      break;
  }
  if (Width == 8) {
    WriteU64(Field, Value);
  } else if (Width == 4) {
    WriteU32(Field, (uint32_t)Value);
  } else if (Width == 2) {
    WriteU16(Field, (uint16_t)Value);
  } else {
    Field[0] = (uint8_t)Value;
  }
}

EFI_DEVICE_PATH_PROTOCOL* ParseFixedNode(CHAR16* Text, const uint8_t* Recipe) {
  const uint8_t* Fields = Recipe + 3;
  CHAR16* Params[MaxRecipeParams];
  unsigned Count = 0;
  while (Count < MaxRecipeParams && Fields[2 * Count] != 0) {
    Params[Count++] = NextParam(&Text);
  }
  EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(Recipe[0], Recipe[1], Recipe[2]);
  if (Node == nullptr) {
    return nullptr;
  }
  for (unsigned I = 0; I < Count; I++) {
    ReadParam(Params[I], Fields[2 * I + 1], NodeBytes(Node) + Fields[2 * I]);
  }
  return Node;
}
