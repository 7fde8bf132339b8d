// The print engine on arbitrary formats and arguments, both widths, tiny and large
// buffers. Input: a mode byte (bit 0 UTF-16 format, bit 1 UTF-16 output, bits 2 to 7
// caller bits the engine must ignore), an output size byte, the length of an argument
// region, that region, then the format. The harness reads the format's directives as
// the engine does and gives each argument slot what its conversion takes, drawn from
// the region: integers of every width and sign, null pointers, strings in blocks of
// exactly their size (without a NUL when the precision stops the engine first), GUIDs
// and times. Checks: count-only equals what a large enough buffer gets; a small buffer
// gets the first characters and a NUL, never more; the same format read in the other
// width, which runs another instance of the engine, gives the same text.
#include <cstring>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "print/Print.h"

namespace {

constexpr size_t MaxSlots = 48;
// Larger texts are checked for their count alone.
constexpr uint64_t MaxFullText = 1 << 16;

enum SlotKind { SlotInteger, SlotAscii, SlotWide, SlotGuid, SlotTime };

// Reads bytes of the argument region in order; past its end every byte is 0.
struct Region {
  const uint8_t* Bytes;
  size_t Size;
  size_t At = 0;
  uint8_t Next() { return At < Size ? Bytes[At++] : 0; }
  uint64_t NextU64() {
    uint64_t V = 0;
    for (int I = 0; I < 8; I++) {
      V |= (uint64_t)Next() << (8 * I);
    }
    return V;
  }
};

const uint64_t EdgeValues[16] = {
    0,
    1,
    0x7F,
    0x80,
    0xFF,
    0x7FFFFFFF,
    0x80000000,
    0xFFFFFFFF,
    0x100000000,
    0x7FFFFFFFFFFFFFFF,
    0x8000000000000000,
    0xFFFFFFFFFFFFFFFF,
    999,
    1000,
    1000000,
    0xFFFFFFFF80000000,
};

class Arguments {
 public:
  uint64_t Slots[MaxSlots] = {};
  size_t Count = 0;
  bool Overflow = false;

  explicit Arguments(Region R) : In(R) {}

  uint64_t Integer() {
    if (Full()) {
      return 0;
    }
    uint8_t D = In.Next();
    uint64_t V;
    switch (D >> 6) {
      case 0:
        V = D & 63;
        break;
      case 1:
        V = (uint64_t)(-(int64_t)(D & 63) - 1);
        break;
      case 2:
        V = EdgeValues[D & 15];
        break;
      default:
        V = In.NextU64();
        break;
    }
    Push(V);
    return V;
  }

  // Characters of CharSize bytes; with a precision the string may stop there unterminated.
  void String(uint32_t CharSize, bool PrecisionGiven, uint64_t Precision) {
    if (Full()) {
      return;
    }
    uint8_t D = In.Next();
    if (D == 0xFF) {
      Push(0);
      return;
    }
    uint64_t Chars = D & 0x3F;
    bool Unterminated = (D & 0x40) != 0 && PrecisionGiven && Precision <= Chars;
    uint64_t Kept = Unterminated ? Precision : Chars;
    uint8_t* Block = Allocate((Kept + (Unterminated ? 0 : 1)) * CharSize);
    for (uint64_t I = 0; I < Chars * CharSize; I++) {
      uint8_t B = In.Next();
      if (I < Kept * CharSize) {
        Block[I] = B;
      }
    }
    Push((uint64_t)(uintptr_t)Block);
  }

  void Record() {
    if (Full()) {
      return;
    }
    uint8_t D = In.Next();
    if (D == 0xFF) {
      Push(0);
      return;
    }
    uint8_t* Block = Allocate(16);
    for (int I = 0; I < 16; I++) {
      Block[I] = In.Next();
    }
    Push((uint64_t)(uintptr_t)Block);
  }

  ~Arguments() {
    for (size_t I = 0; I < BlockCount; I++) {
      std::free(Blocks[I]);
    }
  }

 private:
  bool Full() {
    Overflow |= Count == MaxSlots;
    return Overflow;
  }
  void Push(uint64_t V) { Slots[Count++] = V; }
  uint8_t* Allocate(uint64_t Size) {
    // An unterminated string of no characters still needs an address.
    uint8_t* Block = (uint8_t*)std::calloc(Size == 0 ? 1 : Size, 1);
    Blocks[BlockCount++] = Block;
    return Block;
  }
  Region In;
  uint8_t* Blocks[MaxSlots] = {};
  size_t BlockCount = 0;
};

uint32_t FormatChar(const std::vector<uint8_t>& Fmt, bool Wide, size_t I) {
  if (Wide) {
    return 2 * I + 1 < Fmt.size() ? (uint32_t)(Fmt[2 * I] | Fmt[2 * I + 1] << 8) : 0;
  }
  return I < Fmt.size() ? Fmt[I] : 0;
}

// Walks the format as the engine's decoder does and draws each slot's argument.
void DrawArguments(const std::vector<uint8_t>& Fmt, bool Wide, Arguments* Args) {
  for (size_t I = 0; FormatChar(Fmt, Wide, I) != 0 && !Args->Overflow;) {
    if (FormatChar(Fmt, Wide, I) != '%') {
      I++;
      continue;
    }
    I++;
    bool PrecisionGiven = false;
    uint64_t Precision = 1;
    for (;;) {
      uint32_t C = FormatChar(Fmt, Wide, I);
      if (C == '-' || C == '+' || C == ' ' || C == ',' || C == 'l' || C == 'L') {
        I++;
      } else if (C == '.') {
        PrecisionGiven = true;
        I++;
      } else if (C >= '0' && C <= '9') {
        uint64_t V = 0;
        for (; (C = FormatChar(Fmt, Wide, I)) >= '0' && C <= '9'; I++) {
          V = V * 10 + (C - '0');
        }
        if (PrecisionGiven) {
          Precision = V;
        }
      } else if (C == '*') {
        uint64_t V = Args->Integer();
        if (PrecisionGiven) {
          Precision = V;
        }
        I++;
      } else if (C == 0) {
        break;
      } else {
        if (C == 'd' || C == 'u' || C == 'x' || C == 'X' || C == 'p' || C == 'c' || C == 'r') {
          Args->Integer();
        } else if (C == 'a') {
          Args->String(1, PrecisionGiven, Precision);
        } else if (C == 's' || C == 'S') {
          Args->String(2, PrecisionGiven, Precision);
        } else if (C == 'g' || C == 't') {
          Args->Record();
        }
        I++;
        break;
      }
    }
  }
}

#define SLOTS(A)                                                                                                      \
  A[0], A[1], A[2], A[3], A[4], A[5], A[6], A[7], A[8], A[9], A[10], A[11], A[12], A[13], A[14], A[15], A[16], A[17], \
      A[18], A[19], A[20], A[21], A[22], A[23], A[24], A[25], A[26], A[27], A[28], A[29], A[30], A[31], A[32], A[33], \
      A[34], A[35], A[36], A[37], A[38], A[39], A[40], A[41], A[42], A[43], A[44], A[45], A[46], A[47]
static_assert(MaxSlots == 48, "SLOTS passes every slot");

uint64_t Format(void* Out, uint64_t Size, uint64_t Flags, const void* Fmt, const uint64_t* A) {
  return FormatWithArgs(Out, Size, Flags, Fmt, SLOTS(A));
}

// The text of a call with a buffer of Chars characters, NUL included.
std::vector<uint8_t> Written(uint64_t Chars, uint64_t Flags, const void* Fmt, const uint64_t* A, uint64_t* Result) {
  uint64_t Unit = (Flags & PF_WIDE_OUTPUT) ? 2 : 1;
  std::unique_ptr<uint8_t[]> Out(new uint8_t[Chars == 0 ? 1 : Chars * Unit]);
  *Result = Format(Out.get(), Chars, Flags, Fmt, A);
  if (Chars == 0 || *Result >= Chars) {
    return {};
  }
  return std::vector<uint8_t>(Out.get(), Out.get() + (*Result + 1) * Unit);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 3) {
    return 0;
  }
  bool WideFormat = Data[0] & 1;
  bool WideOutput = Data[0] & 2;
  // Caller bits other than the three modes are ignored.
  static const uint64_t Ignored[6] = {PF_LEFT_ALIGN, PF_PLUS_SIGN, PF_GROUP_DIGITS, PF_ARG_64, PF_HEX, PF_UNSIGNED};
  uint64_t Noise = 0;
  for (int B = 0; B < 6; B++) {
    Noise |= (Data[0] >> (2 + B) & 1) ? Ignored[B] : 0;
  }
  uint64_t Chars = Data[1] < 0xF0 ? Data[1] % 16 : 4096u << (Data[1] & 3);
  size_t RegionSize = Data[2] < Size - 3 ? Data[2] : Size - 3;
  Region R{Data + 3, RegionSize};
  Data += 3 + RegionSize;
  Size -= 3 + RegionSize;

  std::vector<uint8_t> Fmt;
  if (WideFormat) {
    Fmt.assign(Data, Data + (Size & ~(size_t)1));
    Fmt.push_back(0);
    Fmt.push_back(0);
  } else {
    Fmt.assign(Data, Data + Size);
    Fmt.push_back(0);
  }
  Arguments Args(R);
  DrawArguments(Fmt, WideFormat, &Args);
  if (Args.Overflow) {
    return 0;
  }
  const uint64_t* A = Args.Slots;
  uint64_t Mode = (WideFormat ? PF_WIDE_FORMAT : 0) | (WideOutput ? PF_WIDE_OUTPUT : 0);
  uint64_t Unit = WideOutput ? 2 : 1;
  uint64_t Allocations = HostPoolAllocations();

  uint64_t Count = Format(nullptr, 0, Mode | PF_COUNT_ONLY | Noise, Fmt.data(), A);
  uint64_t Result = 0;
  std::vector<uint8_t> Small = Written(Chars, Mode | Noise, Fmt.data(), A, &Result);
  if (Chars == 0) {
    FUZZ_CHECK(Result == 0);
  } else {
    FUZZ_CHECK(Result == (Count < Chars - 1 ? Count : Chars - 1));
    FUZZ_CHECK(!Small.empty());
    FUZZ_CHECK(Small[Result * Unit] == 0 && (Unit == 1 || Small[Result * Unit + 1] == 0));
  }
  if (Count <= MaxFullText) {
    uint64_t FullResult = 0;
    std::vector<uint8_t> Full = Written(Count + 1, Mode | Noise, Fmt.data(), A, &FullResult);
    FUZZ_CHECK(FullResult == Count);
    FUZZ_CHECK(Chars == 0 || std::memcmp(Small.data(), Full.data(), Result * Unit) == 0);

    // Only characters below 256 read alike in both widths; the other width runs the
    // engine's other instance.
    bool Narrowable = true;
    std::vector<uint8_t> Other;
    size_t Units = WideFormat ? Fmt.size() / 2 : Fmt.size();
    for (size_t I = 0; I < Units; I++) {
      uint32_t C = FormatChar(Fmt, WideFormat, I);
      Narrowable &= C < 256;
      Other.push_back((uint8_t)C);
      if (!WideFormat) {
        Other.push_back(0);
      }
    }
    if (Narrowable) {
      uint64_t OtherMode = (WideFormat ? 0 : PF_WIDE_FORMAT) | (WideOutput ? PF_WIDE_OUTPUT : 0);
      FUZZ_CHECK(Format(nullptr, 0, OtherMode | PF_COUNT_ONLY, Other.data(), A) == Count);
      uint64_t OtherResult = 0;
      std::vector<uint8_t> OtherText = Written(Count + 1, OtherMode, Other.data(), A, &OtherResult);
      FUZZ_CHECK(OtherResult == Count && OtherText == Full);
    }
  }
  FUZZ_CHECK(HostPoolAllocations() == Allocations);
  return 0;
}
