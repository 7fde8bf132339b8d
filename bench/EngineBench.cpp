// The print engine in 8-bit mode against glibc snprintf: the same output into the
// same buffer from the same arguments, each case under Engine/<name> and
// Snprintf/<name>. bench/report sums each side over the mix and takes the ratio.
//
// Formats and arguments pass through Hide() so that neither side is folded at
// compile time (gcc turns snprintf of a known "%s" argument into a copy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "print/Print.h"

namespace {

char Out[256];

// A register the compiler cannot see through. (benchmark::DoNotOptimize's "+m,r" is
// miscompiled by some gcc versions when the value is used afterwards.)
template <typename T>
inline T Hide(T Value) {
  asm volatile("" : "+r"(Value));
  return Value;
}

struct MixCase {
  const char* Name;
  const char* EngineFormat;
  const char* LibcFormat;
  uint64_t (*Engine)(const char* Format);
  int (*Libc)(const char* Format);
};

// glibc spells three of the engine's directives differently: %x is %X there (the
// engine's hex is upper case), %a is %s, and digit grouping is the locale's "'" flag.
#define MIX_CASE(Name, Fmt, LibcFmt, ...)                                                                  \
  {                                                                                                        \
    Name, Fmt, LibcFmt, [](const char* F) { return FormatWithArgs(Out, sizeof(Out), 0, F, __VA_ARGS__); }, \
        [](const char* F) { return std::snprintf(Out, sizeof(Out), F, __VA_ARGS__); }                      \
  }

const char BootFile[] = "BOOTX64.EFI";
const char Mbr[] = "MBR";

const MixCase Cases[] = {
    MIX_CASE("d", "%d", "%d", Hide(123456789)),
    MIX_CASE("d_negative", "%d", "%d", Hide(-4096)),
    MIX_CASE("x", "%x", "%X", Hide(0xDEADBEEFu)),
    MIX_CASE("08x", "%08x", "%08X", Hide(0x1F2Eu)),
    MIX_CASE("lx", "%lx", "%lX", Hide((uint64_t)0x123456789ABCDEF0ull)),
    MIX_CASE("group", "%,d", "%'d", Hide(115200)),
    MIX_CASE("string", "%a", "%s", Hide(BootFile)),
    MIX_CASE("c", "%c%c%c", "%c%c%c", Hide('P'), Hide('N'), Hide('P')),
    MIX_CASE("pci", "Pci(0x%x,0x%x)", "Pci(0x%X,0x%X)", Hide(0x1Fu), Hide(0x2u)),
    MIX_CASE("acpi", "Acpi(PNP%04x,0x%x)", "Acpi(PNP%04X,0x%X)", Hide(0x0A03u), Hide(0u)),
    MIX_CASE("usb", "USB(0x%x,0x%x)", "USB(0x%X,0x%X)", Hide(0x1u), Hide(0x0u)),
    MIX_CASE("hd", "HD(%d,%a,0x%08x,0x%lx,0x%lx)", "HD(%d,%s,0x%08X,0x%lX,0x%lX)", Hide(1), Hide(Mbr), Hide(0xABCu),
             Hide((uint64_t)0x800), Hide((uint64_t)0x100000)),
    MIX_CASE("mac", "MAC(%02x%02x%02x%02x%02x%02x,0x%x)", "MAC(%02X%02X%02X%02X%02X%02X,0x%X)", Hide(0xAAu),
             Hide(0xBBu), Hide(0xCCu), Hide(0xDDu), Hide(0xEEu), Hide(0xFFu), Hide(0x1u)),
    MIX_CASE("ipv4", "%d.%d.%d.%d", "%d.%d.%d.%d", Hide(192), Hide(168), Hide(0), Hide(1)),
    MIX_CASE("uart", "Uart(%ld,%d,%c,%c)", "Uart(%ld,%d,%c,%c)", Hide((uint64_t)115200), Hide(8), Hide('N'), Hide('1')),
};

double Minimum(const std::vector<double>& V) { return *std::min_element(V.begin(), V.end()); }

}  // namespace

int main(int argc, char** argv) {
  // The grouping case needs a locale with a thousands separator; bench/report builds one.
  const bool Grouping = std::setlocale(LC_NUMERIC, "en_US.UTF-8") != nullptr;
  int Mismatches = 0;
  for (const MixCase& M : Cases) {
    char EngineText[sizeof(Out)];
    uint64_t N = M.Engine(M.EngineFormat);
    std::memcpy(EngineText, Out, sizeof(Out));
    int L = M.Libc(M.LibcFormat);
    if (N != (uint64_t)L || std::strcmp(EngineText, Out) != 0) {
      if (std::strcmp(M.Name, "group") == 0 && !Grouping) {
        std::fprintf(stderr, "skipping %s: no en_US.UTF-8 locale for glibc's grouping (set LOCPATH)\n", M.Name);
        continue;
      }
      std::fprintf(stderr, "output differs for %s: engine \"%s\", snprintf \"%s\"\n", M.Name, EngineText, Out);
      Mismatches++;
      continue;
    }
    // Repetitions interleaved at random and their minimum keep a busy machine's noise out.
    benchmark::RegisterBenchmark((std::string("Engine/") + M.Name).c_str(), [&M](benchmark::State& S) {
      const char* F = M.EngineFormat;
      for (auto _ : S) {
        Hide(M.Engine(Hide(F)));
      }
    })->ComputeStatistics("min", Minimum);
    benchmark::RegisterBenchmark((std::string("Snprintf/") + M.Name).c_str(), [&M](benchmark::State& S) {
      const char* F = M.LibcFormat;
      for (auto _ : S) {
        Hide(M.Libc(Hide(F)));
      }
    })->ComputeStatistics("min", Minimum);
  }
  if (Mismatches != 0) {
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
