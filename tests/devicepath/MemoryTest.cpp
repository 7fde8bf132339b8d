// Byte copy and clear, and the unaligned field readers and writers.
#include <cstring>
#include <memory>
#include <vector>

#include "devicepath/core/Bytes.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(CopyBytes, OverlapDirections) {
  // To and From are offsets into one six-byte buffer. The first case fails if the copy runs
  // forward: each byte would be overwritten before it is read, giving 01 six times.
  struct {
    const char* Name;
    size_t To;
    size_t From;
    uint64_t Count;
    const char* After;
  } Cases[] = {
      {"source below, reaching into the destination: backward", 1, 0, 5, "01 01 02 03 04 05"},
      {"source above the destination: forward", 0, 1, 5, "02 03 04 05 06 06"},
      {"count 0", 1, 0, 0, "01 02 03 04 05 06"},
      {"same place", 2, 2, 3, "01 02 03 04 05 06"},
      {"last source byte just below the destination", 3, 0, 3, "01 02 03 01 02 03"},
  };
  for (const auto& C : Cases) {
    // Built anew for each case, since the copy changes it.
    uint8_t Buffer[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(CopyBytes(Buffer + C.To, Buffer + C.From, C.Count), Buffer + C.To) << C.Name;
    EXPECT_EQ(HexText(Buffer, 6), C.After) << C.Name;
  }
}

// Every distance and length around the word size, both directions: the word loop
// and the byte tail must together behave as an overlap-safe copy.
TEST(CopyBytes, MatchesMemmoveForEveryOverlap) {
  for (size_t Count = 0; Count <= 40; Count++) {
    for (int Shift = -17; Shift <= 17; Shift++) {
      uint8_t Buffer[96];
      uint8_t Expected[96];
      for (size_t I = 0; I < sizeof(Buffer); I++) {
        // The factor 7 is odd, so the values repeat only after 256 bytes and all 96 here differ. A
        // byte taken from the wrong place therefore shows.
        Buffer[I] = Expected[I] = (uint8_t)(I * 7 + 1);
      }
      size_t From = 24 + 3;  // deliberately not word-aligned
      // The sum is made in int because Shift can be negative. To runs from 10 to 44, so with at
      // most 40 bytes the copy ends by 84, inside the 96.
      size_t To = (size_t)((int)From + Shift);
      std::memmove(Expected + To, Expected + From, Count);
      EXPECT_EQ(CopyBytes(Buffer + To, Buffer + From, Count), Buffer + To);
      // Compares the whole buffers, so a byte written outside the destination range is found too.
      ASSERT_EQ(std::memcmp(Buffer, Expected, sizeof(Buffer)), 0) << "count " << Count << " shift " << Shift;
    }
  }
}

// Blocks of exactly Count bytes: the word loop must not reach past either end.
TEST(CopyBytes, StaysInsideExactBlocks) {
  for (size_t Count = 0; Count <= 19; Count++) {
    std::unique_ptr<uint8_t[]> Source(new uint8_t[Count]);
    std::unique_ptr<uint8_t[]> Destination(new uint8_t[Count]);
    for (size_t I = 0; I < Count; I++) {
      // Starting at 0x80 keeps the source bytes different from the zeros in the destination, so a
      // byte that was not copied shows.
      Source[I] = (uint8_t)(0x80 + I);
      Destination[I] = 0;
    }
    CopyBytes(Destination.get(), Source.get(), Count);
    // With a count of 0 there is nothing to compare; the call above only has to leave the empty
    // blocks alone.
    EXPECT_EQ(Count == 0 ? 0 : std::memcmp(Destination.get(), Source.get(), Count), 0) << Count;
  }
}

TEST(ZeroBytes, ClearsExactlyTheRange) {
  for (size_t Count = 0; Count <= 20; Count++) {
    // Eight start offsets cover every alignment to an eight-byte word. The furthest range ends at
    // 7 + 20 = 27, leaving EE bytes behind it to check.
    for (size_t Offset = 0; Offset < 8; Offset++) {
      uint8_t Buffer[40];
      std::memset(Buffer, 0xEE, sizeof(Buffer));
      EXPECT_EQ(ZeroBytes(Buffer + Offset, Count), Buffer + Offset);
      for (size_t I = 0; I < sizeof(Buffer); I++) {
        bool Inside = I >= Offset && I < Offset + Count;
        ASSERT_EQ(Buffer[I], Inside ? 0 : 0xEE) << "count " << Count << " offset " << Offset << " byte " << I;
      }
    }
  }
  // A heap block of just 13 bytes, a length that is not a multiple of a word, lets a memory
  // checker catch a clear that goes past the end.
  std::unique_ptr<uint8_t[]> Exact(new uint8_t[13]);
  ZeroBytes(Exact.get(), 13);
  EXPECT_EQ(HexText(Exact.get(), 13), "00 00 00 00 00 00 00 00 00 00 00 00 00");
}

// Fields at odd addresses with high bits set, so a sign extension or an aligned
// access shows.
TEST(Bytes, UnalignedLittleEndianFields) {
  const uint8_t Bytes[10] = {0xAA, 0x81, 0xF2, 0x83, 0xF4, 0x85, 0xF6, 0x87, 0xF8, 0xBB};
  EXPECT_EQ(ReadU16(Bytes + 1), 0xF281u);
  EXPECT_EQ(ReadU32(Bytes + 1), 0xF483F281u);
  EXPECT_EQ(ReadU64(Bytes + 1), 0xF887F685F483F281u);
  // The same eight bytes with the first one as the highest: 81 leads here, while it is the lowest
  // byte in the three reads above.
  EXPECT_EQ(ReadU64Msb(Bytes + 1), 0x81F283F485F687F8u);

  uint8_t Out[10];
  // Refilled before each write so that the EE bytes on both sides show whether only the field's
  // own bytes changed.
  std::memset(Out, 0xEE, sizeof(Out));
  WriteU16(Out + 1, 0xF281);
  EXPECT_EQ(HexText(Out, 10), "EE 81 F2 EE EE EE EE EE EE EE");
  std::memset(Out, 0xEE, sizeof(Out));
  WriteU32(Out + 1, 0xF483F281u);
  EXPECT_EQ(HexText(Out, 10), "EE 81 F2 83 F4 EE EE EE EE EE");
  std::memset(Out, 0xEE, sizeof(Out));
  WriteU64(Out + 1, 0xF887F685F483F281u);
  EXPECT_EQ(HexText(Out, 10), "EE 81 F2 83 F4 85 F6 87 F8 EE");
  std::memset(Out, 0xEE, sizeof(Out));
  WriteU64Msb(Out + 1, 0x81F283F485F687F8u);
  EXPECT_EQ(HexText(Out, 10), "EE 81 F2 83 F4 85 F6 87 F8 EE");
}

}  // namespace
