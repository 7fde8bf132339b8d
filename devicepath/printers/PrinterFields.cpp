// Bounded-string helpers of the messaging, network and media printers.
#include "devicepath/printers/PrinterFields.h"

#include "devicepath/Bytes.h"

namespace {
constexpr uint64_t ChunkChars = 128;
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
