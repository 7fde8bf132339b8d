// The print engine in 8-bit mode against glibc snprintf on the same formats and
// arguments. Each case runs under both names; bench/report sums the pairs.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "print/Print.h"

namespace {

char Out[256];
const char Str[] = "BOOTX64.EFI";

struct Mix {
  const char* Name;
  void (*Engine)();
  void (*Libc)();
};

// glibc spells two of the engine's directives differently: %a is %s there, and
// digit grouping is the locale's "'" flag.
#define MIX_CASE(Name, Fmt, LibcFmt, ...)                                                         \
  {Name, [] { benchmark::DoNotOptimize(FormatWithArgs(Out, sizeof(Out), 0, Fmt, __VA_ARGS__)); }, \
   [] { benchmark::DoNotOptimize(std::snprintf(Out, sizeof(Out), LibcFmt, __VA_ARGS__)); }}

const Mix Cases[] = {
    MIX_CASE("d", "%d", "%d", 123456789),
    MIX_CASE("x", "%x", "%X", 0xDEADBEEFu),
    MIX_CASE("08x", "%08x", "%08X", 0x1F2Eu),
    MIX_CASE("lx", "%lx", "%lX", (uint64_t)0x123456789ABCDEF0ull),
    MIX_CASE("group", "%,d", "%'d", 115200),
    MIX_CASE("string", "%a", "%s", Str),
    MIX_CASE("c", "%c%c%c", "%c%c%c", 'P', 'N', 'P'),
    MIX_CASE("pci", "Pci(0x%x,0x%x)", "Pci(0x%X,0x%X)", 0x1Fu, 0x2u),
    MIX_CASE("hd", "HD(%d,%a,0x%08x,0x%lx,0x%lx)", "HD(%d,%s,0x%08X,0x%lX,0x%lX)", 1, "MBR", 0xABCu,
             (uint64_t)0x800, (uint64_t)0x100000),
    MIX_CASE("ipv4", "%d.%d.%d.%d", "%d.%d.%d.%d", 192, 168, 0, 1),
};

}  // namespace

int main(int argc, char** argv) {
  for (const Mix& M : Cases) {
    benchmark::RegisterBenchmark((std::string("Engine/") + M.Name).c_str(), [&M](benchmark::State& S) {
      for (auto _ : S) {
        M.Engine();
      }
    });
    benchmark::RegisterBenchmark((std::string("Snprintf/") + M.Name).c_str(), [&M](benchmark::State& S) {
      for (auto _ : S) {
        M.Libc();
      }
    });
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
