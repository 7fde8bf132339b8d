// The table checker of the print tests.
#include "tests/print/FormatCheck.h"

#include <cstdio>

std::u16string WidenBytes(const char* Text) {
  std::u16string Out;
  for (const char* P = Text; *P != 0; P++) {
    // The step through uint8_t prevents sign extension: where char is signed, byte E9 would
    // otherwise become FFE9 instead of 00E9.
    Out += (char16_t)(uint8_t)*P;
  }
  return Out;
}

std::string Printable(const std::u16string& Text) {
  std::string Out;
  for (char16_t C : Text) {
    if (C >= 0x20 && C < 0x7F) {
      Out += (char)C;
    } else {
      // Room to spare: a char16_t needs at most four digits, so "\xFFFF" and its NUL take 7 bytes.
      char Escape[12];
      std::snprintf(Escape, sizeof(Escape), "\\x%X", (unsigned)C);
      Out += Escape;
    }
  }
  return Out;
}

uint64_t CallFormat(void* Output, uint64_t Size, uint64_t Flags, const void* Format,
                    const std::vector<uint64_t>& Args) {
  uint64_t S[10] = {};
  // ASSERT_LE cannot be used in a function that returns a value, so the loop below has its own
  // bound to keep S from overflowing.
  EXPECT_LE(Args.size(), 10u);
  for (size_t I = 0; I < Args.size() && I < 10; I++) {
    S[I] = Args[I];
  }
  // Passes ten slots whatever the case holds, so a format that asks for more than its Args reads
  // zeros.
  return FormatWithArgs(Output, Size, Flags, Format, S[0], S[1], S[2], S[3], S[4], S[5], S[6], S[7], S[8], S[9]);
}

// Size counts characters, not bytes: 5 characters of 2 bytes give 16 + 10 + 16 = 42 bytes, all
// starting as Pattern so that any changed byte can be found.
GuardedOutput::GuardedOutput(uint64_t Size, unsigned UnitSize)
    : Size(Size), UnitSize(UnitSize), Bytes(2 * Guard + Size * UnitSize, Pattern) {}

void GuardedOutput::ExpectText(const std::u16string& Text) const {
  // Strictly less, because the NUL needs a place too. It also keeps the reads below inside the
  // buffer.
  ASSERT_LT(Text.size(), Size);
  for (size_t I = 0; I < Guard; I++) {
    ASSERT_EQ(Bytes[I], Pattern) << "write before the buffer at byte " << I;
  }
  const uint8_t* Out = Bytes.data() + Guard;
  for (size_t I = 0; I <= Text.size(); I++) {
    uint32_t Want = I < Text.size() ? (uint32_t)Text[I] : 0;
    // Puts each 16-bit unit together from two bytes, low byte first, without needing an aligned
    // pointer.
    uint32_t Got = UnitSize == 2 ? (uint32_t)(Out[2 * I] | Out[2 * I + 1] << 8) : Out[I];
    if (UnitSize == 1) {
      // 8-bit output is expected to keep just the low byte of each character.
      Want &= 0xFF;
    }
    if (I == Text.size()) {
      ASSERT_EQ(Got, 0u) << "missing NUL after " << I << " characters";
    } else {
      ASSERT_EQ(Got, Want) << "character " << I;
    }
  }
  // Starts right after the NUL, so the unused rest of the buffer is checked as well as the guard
  // behind it.
  for (size_t I = Guard + (Text.size() + 1) * UnitSize; I < Bytes.size(); I++) {
    ASSERT_EQ(Bytes[I], Pattern) << "write after the NUL at byte " << I - Guard;
  }
}

void GuardedOutput::ExpectUntouched() const {
  for (size_t I = 0; I < Bytes.size(); I++) {
    ASSERT_EQ(Bytes[I], Pattern) << "byte " << I << " written by a refused call";
  }
}

namespace {

// Short texts get each size from 0 to two past the length; a 36-character GUID is tried with 0 to
// 38. Longer ones get the edges and one cut in the middle, since each size is run in four modes.
std::vector<uint64_t> SizesAround(uint64_t Length) {
  std::vector<uint64_t> Sizes;
  if (Length <= 48) {
    for (uint64_t S = 0; S <= Length + 2; S++) {
      Sizes.push_back(S);
    }
  } else {
    Sizes = {0, 1, 2, Length / 2, Length, Length + 1, Length + 2};
  }
  return Sizes;
}

}  // namespace

void CheckFormatCase(const FormatCase& Case) {
  const std::u16string WideFormat = WidenBytes(Case.Format);
  const uint64_t Length = Case.Expected.size();
  const uint64_t Modes[] = {0, PF_WIDE_FORMAT, PF_WIDE_OUTPUT, PF_WIDE_FORMAT | PF_WIDE_OUTPUT};
  for (uint64_t Mode : Modes) {
    SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << Mode);
    const void* Format = (Mode & PF_WIDE_FORMAT) ? (const void*)WideFormat.c_str() : (const void*)Case.Format;
    const unsigned UnitSize = (Mode & PF_WIDE_OUTPUT) ? 2 : 1;

    // Counting takes no buffer and must give the full length without the NUL.
    EXPECT_EQ(CallFormat(nullptr, 0, Mode | PF_COUNT_ONLY, Format, Case.Args), Length) << "count-only";

    for (uint64_t Size : SizesAround(Length)) {
      SCOPED_TRACE(::testing::Message() << "size " << std::dec << Size);
      GuardedOutput Out(Size, UnitSize);
      uint64_t Result = CallFormat(Out.Start(), Size, Mode, Format, Case.Args);
      // With no room even for a NUL the call must write nothing and return 0. The continue also
      // matters for the code below, where Size - 1 would wrap around to the largest value.
      if (Size == 0) {
        EXPECT_EQ(Result, 0u);
        Out.ExpectUntouched();
        continue;
      }
      // One character is kept for the NUL: "Success" with size 5 leaves 4, "Succ", and size 8 is
      // the first that holds it all.
      uint64_t Fits = Length < Size - 1 ? Length : Size - 1;
      EXPECT_EQ(Result, Fits);
      Out.ExpectText(Case.Expected.substr(0, Fits));
    }
  }
}
