// Cost against size: whole paths of 1 to 100,000 nodes both ways (time per node),
// and the "Uri" and "iSCSI" parsers on texts of 10 to 65,000 characters (time per
// character). Flat per-node and per-character times mean linear cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "platform/HostBootServices.h"

namespace {

// Times conversions at sizes taken from S.range(0), building each input before the timed loop and
// freeing each result inside it, so pool use does not grow with the iterations. The path
// benchmarks draw their node texts through Entries, which main must set before running them,
// because registration happens earlier, during static initialization. The two node parsers share
// RunParser.
std::vector<CorpusEntry>* Entries;

// The units are multiplied by the iterations, divided by the time, then inverted to seconds per
// unit: 1,000 nodes over 50 iterations in 0.1 s give 2 microseconds per node.
benchmark::Counter PerUnit(uint64_t Units) {
  return benchmark::Counter((double)Units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PathParse(benchmark::State& S) {
  uint64_t Nodes = (uint64_t)S.range(0);
  std::u16string Text = CorpusPathText(*Entries, Nodes);
  for (auto _ : S) {
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(DevicePathFromText(Text.c_str(), &Path, &Size, nullptr))) {
      S.SkipWithError("the path does not parse");
      // SkipWithError only marks the run as failed; the loop has to be left explicitly.
      break;
    }
    PoolFree(Path);
  }
  S.counters["per_node"] = PerUnit(Nodes);
}

void PathPrint(benchmark::State& S) {
  uint64_t Nodes = (uint64_t)S.range(0);
  std::u16string Text = CorpusPathText(*Entries, Nodes);
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  if (EFI_ERROR(DevicePathFromText(Text.c_str(), &Path, &Size, nullptr))) {
    S.SkipWithError("the path does not parse");
    return;
  }
  // Parsing happens once, untimed; the loop prints from this copy.
  std::vector<uint8_t> Bytes(NodeBytes(Path), NodeBytes(Path) + Size);
  PoolFree(Path);
  for (auto _ : S) {
    CHAR16* Out = nullptr;
    if (EFI_ERROR(DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), Bytes.size(), 0, 1, &Out, nullptr))) {
      S.SkipWithError("the path does not print");
      break;
    }
    PoolFree(Out);
  }
  S.counters["per_node"] = PerUnit(Nodes);
}

BENCHMARK(PathParse)->RangeMultiplier(10)->Range(1, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PathPrint)->RangeMultiplier(10)->Range(1, 100000)->Unit(benchmark::kMicrosecond);

void RunParser(benchmark::State& S, NodeParser Parser, const std::u16string& Params) {
  std::vector<CHAR16> Text(Params.begin(), Params.end());
  Text.push_back(0);
  std::vector<CHAR16> Work(Text.size());
  for (auto _ : S) {
    // The parser may write to its buffer, so each iteration starts from a fresh copy. Work already
    // has the right size, so this copies without allocating, though the copy is timed.
    Work = Text;
    EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Work.data());
    if (Node == nullptr) {
      S.SkipWithError("the parser built no node");
      break;
    }
    PoolFree(Node);
  }
  S.counters["per_char"] = PerUnit(Params.size());
}

void UriParse(benchmark::State& S) { RunParser(S, ParseUriNode, UriText((uint64_t)S.range(0))); }
void IscsiParse(benchmark::State& S) { RunParser(S, ParseIscsiNode, IscsiText((uint64_t)S.range(0))); }

// The largest "Uri" text with its 4-byte header needs 65,004 bytes, within the 65,535 a node's
// Length can hold.
BENCHMARK(UriParse)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(65000);
BENCHMARK(IscsiParse)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(65000);

}  // namespace

int main(int argc, char** argv) {
  HostInstallBootServices();
  // Static, so the corpus Entries points to lasts until the program exits.
  static std::vector<CorpusEntry> Corpus = LoadCorpus();
  Entries = &Corpus;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
