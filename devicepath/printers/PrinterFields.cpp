// Number, hex, address and bounded-string helpers of the printers.
#include "devicepath/printers/PrinterFields.h"

#include "devicepath/core/Bytes.h"
#include "print/HexText.h"

namespace {
// AppendChars reserves at most this many characters at a time: a text of 300 goes in as 128, 128
// and 44.
constexpr uint64_t ChunkChars = 128;
}  // namespace

// A null result means the node's text has already been appended, so the caller must return without
// adding more.
const EFI_DEVICE_PATH_PROTOCOL* NodeOrGeneric(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node,
                                              uint32_t MinLength) {
  if (NodeLength(Node) < MinLength) {
    PrintGenericNode(Buffer, Node);
    return nullptr;
  }
  return Node;
}

// Form's low six bits are the minimum Length, the next two the kind, and each higher byte
// describes a field: offset in six bits, log2 of the size above them. For 0x4406 the node needs 6
// bytes and its one field, 0x44, is 2 bytes at offset 4.
void PrintFixedForm(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, const CHAR16* Keyword, uint32_t Form) {
  if (NodeOrGeneric(Buffer, Node, Form & 0x3F) == nullptr) {
    return;
  }
  // The keyword's length is not checked here. At worst three 8-byte decimal fields take 3 * 21
  // characters and the ")" one more, which leaves 16 for the keyword.
  CHAR16 Text[80];
  CHAR16* Out = PutText(Text, Keyword);
  CHAR16 Separator = u'(';
  // A field's offset is never 0, so a zero remainder means no fields are left. Form needs at least
  // one field, because "(" is written as the first one's separator.
  for (uint32_t Fields = Form >> 8; Fields != 0; Fields >>= 8) {
    const uint8_t* Bytes = NodeBytes(Node) + (Fields & 0x3F);
    uint64_t Value = 0;
    // B runs from the last byte down, so the little-endian bytes 34 12 give 0x12, then 0x1234,
    // whatever the field's alignment.
    for (uint32_t B = 1u << (Fields >> 6 & 3); B-- > 0;) {
      Value = Value << 8 | Bytes[B];
    }
    *Out++ = Separator;
    Separator = u',';
    uint32_t Kind = Form >> 6 & 3;
    Out = Kind == FixedHex       ? PutHexValue(Out, Value)
          : Kind == FixedDecimal ? PutDecimal(Out, (int64_t)Value)
                                 : PutHex(Out, Value, 16);
  }
  *Out++ = u')';
  // No NUL follows the ")" in Text; AppendText goes by the count and writes its own.
  AppendText(Buffer, Text, (uint64_t)(Out - Text));
}

CHAR16* PutText(CHAR16* Out, const CHAR16* Text) {
  while ((*Out = *Text++) != 0) {
    Out++;
  }
  return Out;
}

CHAR16* PutHex(CHAR16* Out, uint64_t Value, uint32_t MinDigits) {
  // One digit per started group of four bits: 0xFF has 56 leading zeros, and (67 - 56) / 4 is 2.
  // The "| 1" gives zero one digit and keeps the builtin from an undefined zero argument.
  uint32_t Digits = (67 - __builtin_clzll(Value | 1)) / 4;
  if (Digits < MinDigits) {
    Digits = MinDigits;
  }
  Out += Digits;
  *Out = 0;
  // Filled from the right; once Value has run out, the remaining places get the padding zeros.
  for (CHAR16* P = Out; P != Out - Digits; Value >>= 4) {
    *--P = (CHAR16)DigitChars[Value & 0xF];
  }
  return Out;
}

CHAR16* PutHexValue(CHAR16* Out, uint64_t Value) {
  Out[0] = u'0';
  Out[1] = u'x';
  return PutHex(Out + 2, Value, 1);
}

CHAR16* PutDecimal(CHAR16* Out, int64_t Value) {
  uint64_t Magnitude = (uint64_t)Value;
  if (Value < 0) {
    *Out++ = u'-';
    // Negated as unsigned, since the lowest int64_t has no positive counterpart; its magnitude,
    // 2^63, has 19 digits and fits Reversed.
    Magnitude = 0 - Magnitude;
  }
  CHAR16 Reversed[20];
  uint32_t Digits = 0;
  // The body runs before the test so that zero still gives "0".
  do {
    Reversed[Digits++] = (CHAR16)(u'0' + Magnitude % 10);
    Magnitude /= 10;
  } while (Magnitude != 0);
  while (Digits != 0) {
    *Out++ = Reversed[--Digits];
  }
  *Out = 0;
  return Out;
}

// A Count of 0 writes just the NUL, and Out comes back unchanged.
CHAR16* PutHexBytes(CHAR16* Out, const uint8_t* Bytes, uint32_t Count) {
  for (uint32_t I = 0; I < Count; I++) {
    Out[0] = (CHAR16)DigitChars[Bytes[I] >> 4];
    Out[1] = (CHAR16)DigitChars[Bytes[I] & 0xF];
    Out += 2;
  }
  *Out = 0;
  return Out;
}

CHAR16* PutIpv4Text(CHAR16* Out, const uint8_t* Address) {
  for (int I = 0; I < 4; I++) {
    uint32_t V = Address[I];
    if (I != 0) {
      *Out++ = u'.';
    }
    // Digits of a byte straight, without the general decimal's loops: addresses are common.
    if (V >= 100) {
      *Out++ = (CHAR16)(u'0' + V / 100);
    }
    // Tests the whole value, not the tens digit, so 105 keeps its middle 0.
    if (V >= 10) {
      *Out++ = (CHAR16)(u'0' + V / 10 % 10);
    }
    *Out++ = (CHAR16)(u'0' + V % 10);
  }
  *Out = 0;
  return Out;
}

// Zero groups are written out in full, never shortened to "::", so the text always has 39
// characters.
CHAR16* PutIpv6Text(CHAR16* Out, const uint8_t* Address) {
  for (int I = 0; I < 16; I += 2) {
    if (I != 0) {
      *Out++ = u':';
    }
    Out = PutHexBytes(Out, Address + I, 2);
  }
  return Out;
}

CHAR16* PutGuidText(CHAR16* Out, const uint8_t* Guid) {
#if !DP_FOR_SIZE
#pragma GCC unroll 24
#endif
  for (uint8_t Index : GuidTextOrder) {
    if (Index == GuidDash) {
      *Out++ = u'-';
    } else {
#if DP_FOR_SIZE
      Out = PutHexBytes(Out, Guid + Index, 1);
#else
      // The host's form has the byte's digits in line: GUIDs are in most boot paths.
      Out[0] = (CHAR16)DigitChars[Guid[Index] >> 4];
      Out[1] = (CHAR16)DigitChars[Guid[Index] & 0xF];
      Out += 2;
#endif
    }
  }
#if !DP_FOR_SIZE
  *Out = 0;
#endif
  return Out;
}

// Topology must fit 16 bits for the text to fit TopologyTextSize. For example, 0x0312 gives
// "SATA,Internal,Direct,0x4", the bay being the high byte plus one, while 0x0080 gives
// "0x80,0,0,0".
CHAR16* PutTopologyText(CHAR16* Out, uint32_t Topology) {
  if ((Topology & 0x8F) == 0 || (Topology & 0x0F) > 2 || (Topology & 0x80) != 0) {
    Out = (Topology & 0x8F) == 0 ? PutText(Out, u"NoTopology") : PutHexValue(Out, Topology);
    return PutText(Out, u",0,0,0");
  }
  Out = PutText(Out, (Topology & 0x10) != 0 ? u"SATA," : u"SAS,");
  Out = PutText(Out, (Topology & 0x20) != 0 ? u"External," : u"Internal,");
  Out = PutText(Out, (Topology & 0x40) != 0 ? u"Expanded," : u"Direct,");
  // The drive bay.
  if ((Topology & 0x0F) == 1) {
    return PutText(Out, u"0");
  }
  return PutHexValue(Out, (Topology >> 8) + 1);
}

uint64_t BoundedAsciiLength(const uint8_t* Text, uint64_t Size) {
  uint64_t N = 0;
  // The bound is tested first, so the byte at Size is never read.
  while (N < Size && Text[N] != 0) {
    N++;
  }
  return N;
}

// Count is in characters, so up to 2 * Count bytes are read.
uint64_t BoundedWideLength(const uint8_t* Text, uint64_t Count) {
  uint64_t N = 0;
  while (N < Count && ReadU16(Text + 2 * N) != 0) {
    N++;
  }
  return N;
}

void AppendChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count, uint32_t CharSize) {
  do {
    uint64_t N = Count < ChunkChars ? Count : ChunkChars;
    CHAR16* At = ReserveText(Buffer, N);
    // ReserveText has lost the whole text by now, so the remaining pieces are pointless.
    if (At == nullptr) {
      return;
    }
    for (uint64_t I = 0; I < N; I++) {
      At[I] = CharSize == 1 ? Text[I] : ReadU16(Text + 2 * I);
    }
    // ReserveText leaves the NUL and Count to its caller; the next piece starts at the new Count
    // and overwrites this NUL.
    At[N] = 0;
    Buffer->Count += N;
    Text += CharSize * N;
    Count -= N;
  } while (Count != 0);
}
