// One benchmark per keyword-table row (its parser on the corpus text) and one per
// printer-table row (AppendFormatted through its printer, on the node the corpus
// parses to), then the whole-path parser and printer on the corpus joined into one
// path. Each reports its time per character as well.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "platform/HostBootServices.h"

namespace {

// Node kinds of the printer table, in its order, for the benchmark names: the kind's
// keyword, or its name where no keyword builds it.
const CHAR16* const PrinterKindKeywords[NodePrinterCount] = {
#define NODE_KIND(Name, Type, SubTypeName, SubType, Layout, PrintLength, FitLength, FitCheck, Printer, Keyword, ...) \
  Keyword,
#include "devicepath/core/NodeKinds.def"
};
const char* const PrinterKindNames[NodePrinterCount] = {
#define NODE_KIND(Name, ...) #Name,
#include "devicepath/core/NodeKinds.def"
};

std::string PrinterKindName(int Index) {
  const CHAR16* Keyword = PrinterKindKeywords[Index];
  if (Keyword == nullptr) {
    return PrinterKindNames[Index];
  }
  std::u16string Text = Keyword;
  return Narrow(Text.c_str(), Text.size());
}

benchmark::Counter PerCharacter(uint64_t Characters) {
  return benchmark::Counter((double)Characters,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RegisterParser(const CorpusEntry& E) {
  std::string Name = "Parse/" + std::string(E.Keyword.begin(), E.Keyword.end());
  benchmark::RegisterBenchmark(Name.c_str(), [E](benchmark::State& S) {
    std::vector<CHAR16> Text(E.Params.begin(), E.Params.end());
    Text.push_back(0);
    std::vector<CHAR16> Work(Text.size());
    for (auto _ : S) {
      Work = Text;
      EFI_DEVICE_PATH_PROTOCOL* Node = E.Row->Parser(Work.data());
      PoolFree(Node);
    }
    if (!E.Params.empty()) {
      S.counters["per_char"] = PerCharacter(E.Params.size());
    }
  });
}

void RegisterPrinter(int Index, const std::vector<uint8_t>& Bytes) {
  const NodePrinterRow& Row = NodePrinterTable[Index];
  TextBuffer Probe = {nullptr, 0, 0};
  Row.Printer(&Probe, (const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), 0, 1);
  uint64_t Characters = Probe.Count;
  PoolFree(Probe.Text);
  char Name[64];
  std::snprintf(Name, sizeof(Name), "Print/%02d_%s", Index + 1, PrinterKindName(Index).c_str());
  benchmark::RegisterBenchmark(Name, [&Row, Bytes, Characters](benchmark::State& S) {
    const EFI_DEVICE_PATH_PROTOCOL* Node = (const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data();
    for (auto _ : S) {
      TextBuffer Buffer = {nullptr, 0, 0};
      Row.Printer(&Buffer, Node, 0, 1);
      PoolFree(Buffer.Text);
    }
    S.counters["per_char"] = PerCharacter(Characters);
  });
}

void RegisterWholePaths(const std::vector<CorpusEntry>& Entries) {
  std::u16string Text = CorpusPathText(Entries, Entries.size());
  benchmark::RegisterBenchmark("PathParse/corpus", [Text](benchmark::State& S) {
    for (auto _ : S) {
      EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
      uint64_t Size = 0;
      if (EFI_ERROR(DevicePathFromText(Text.c_str(), &Path, &Size, nullptr))) {
        S.SkipWithError("the corpus path does not parse");
        break;
      }
      PoolFree(Path);
    }
    S.counters["per_char"] = PerCharacter(Text.size());
  });

  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  if (EFI_ERROR(DevicePathFromText(Text.c_str(), &Path, &Size, nullptr))) {
    return;
  }
  std::vector<uint8_t> Bytes(NodeBytes(Path), NodeBytes(Path) + Size);
  PoolFree(Path);
  CHAR16* Printed = nullptr;
  if (EFI_ERROR(
          DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), Bytes.size(), 0, 1, &Printed, nullptr))) {
    return;
  }
  uint64_t Characters = std::u16string(Printed).size();
  PoolFree(Printed);
  benchmark::RegisterBenchmark("PathPrint/corpus", [Bytes, Characters](benchmark::State& S) {
    for (auto _ : S) {
      CHAR16* Out = nullptr;
      if (EFI_ERROR(
              DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes.data(), Bytes.size(), 0, 1, &Out, nullptr))) {
        S.SkipWithError("the corpus path does not print");
        break;
      }
      PoolFree(Out);
    }
    S.counters["per_char"] = PerCharacter(Characters);
  });
}

}  // namespace

int main(int argc, char** argv) {
  HostInstallBootServices();
  static std::vector<CorpusEntry> Entries = LoadCorpus();

  // The first corpus text of each keyword, in keyword-table order.
  for (const NodeParserRow* Row = NodeParserTable; Row->Keyword != nullptr; Row++) {
    const CorpusEntry* Found = nullptr;
    for (const CorpusEntry& E : Entries) {
      if (E.Row == Row) {
        Found = &E;
        break;
      }
    }
    if (Found == nullptr) {
      std::u16string Keyword = Row->Keyword;
      std::fprintf(stderr, "no corpus text for keyword %s\n", Narrow(Keyword.c_str(), Keyword.size()).c_str());
      continue;
    }
    RegisterParser(*Found);
  }

  // For each printer row, the first corpus node of its kind that its printer can read
  // (a generic text may build one too short for the layout).
  for (int Index = 0; Index < NodePrinterCount; Index++) {
    const NodePrinterRow& Row = NodePrinterTable[Index];
    const CorpusEntry* Chosen = nullptr;
    for (const CorpusEntry& E : Entries) {
      if (FitsItsPrinter(E) && FindPrinterRow((const EFI_DEVICE_PATH_PROTOCOL*)E.Node.data()) == &Row) {
        Chosen = &E;
        break;
      }
    }
    if (Chosen == nullptr) {
      std::fprintf(stderr, "no corpus node for printer row %d (%s)\n", Index + 1, PrinterKindName(Index).c_str());
      continue;
    }
    RegisterPrinter(Index, Chosen->Node);
  }

  RegisterWholePaths(Entries);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
