// Hex and address texts and bounded-string helpers of the messaging, network and media printers.
#include "devicepath/printers/PrinterFields.h"

#include "devicepath/Bytes.h"
#include "print/Print.h"

namespace {
constexpr uint64_t ChunkChars = 128;
const CHAR16 HexDigits[] = u"0123456789ABCDEF";

CHAR16* PutHexByte(CHAR16* Out, uint8_t Byte) {
  Out[0] = HexDigits[Byte >> 4];
  Out[1] = HexDigits[Byte & 0xF];
  return Out + 2;
}
}  // namespace

CHAR16* PutHexBytes(CHAR16* Out, const uint8_t* Bytes, uint32_t Count) {
  for (uint32_t I = 0; I < Count; I++) {
    Out = PutHexByte(Out, Bytes[I]);
  }
  *Out = 0;
  return Out;
}

CHAR16* PutIpv4Text(CHAR16* Out, const uint8_t* Address) {
  for (int I = 0; I < 4; I++) {
    uint8_t V = Address[I];
    if (I != 0) {
      *Out++ = u'.';
    }
    if (V >= 100) {
      *Out++ = (CHAR16)(u'0' + V / 100);
    }
    if (V >= 10) {
      *Out++ = (CHAR16)(u'0' + V / 10 % 10);
    }
    *Out++ = (CHAR16)(u'0' + V % 10);
  }
  *Out = 0;
  return Out;
}

CHAR16* PutIpv6Text(CHAR16* Out, const uint8_t* Address) {
  for (int I = 0; I < 16; I += 2) {
    if (I != 0) {
      *Out++ = u':';
    }
    Out = PutHexByte(Out, Address[I]);
    Out = PutHexByte(Out, Address[I + 1]);
  }
  *Out = 0;
  return Out;
}

CHAR16* PutGuidText(CHAR16* Out, const uint8_t* Guid) {
  uint64_t N = FormatWide(Out, GuidTextSize * sizeof(CHAR16), u"%g", (const void*)Guid);
  Out[N] = 0;
  return Out + N;
}

uint64_t BoundedAsciiLength(const uint8_t* Text, uint64_t Size) {
  uint64_t N = 0;
  while (N < Size && Text[N] != 0) {
    N++;
  }
  return N;
}

uint64_t BoundedWideLength(const uint8_t* Text, uint64_t Count) {
  uint64_t N = 0;
  while (N < Count && ReadU16(Text + 2 * N) != 0) {
    N++;
  }
  return N;
}

void AppendAsciiChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count) {
  char Chunk[ChunkChars + 1];
  do {
    uint64_t N = Count < ChunkChars ? Count : ChunkChars;
    CopyBytes(Chunk, Text, N);
    Chunk[N] = 0;
    AppendFormatted(Buffer, u"%a", Chunk);
    Text += N;
    Count -= N;
  } while (Count != 0);
}

void AppendWideChars(TextBuffer* Buffer, const uint8_t* Text, uint64_t Count) {
  CHAR16 Chunk[ChunkChars + 1];
  do {
    uint64_t N = Count < ChunkChars ? Count : ChunkChars;
    for (uint64_t I = 0; I < N; I++) {
      Chunk[I] = ReadU16(Text + 2 * I);
    }
    Chunk[N] = 0;
    AppendFormatted(Buffer, u"%s", Chunk);
    Text += 2 * N;
    Count -= N;
  } while (Count != 0);
}
