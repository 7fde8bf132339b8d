// Parses or prints the fixed corpus (every keyword's text, every node kind) REPEAT
// times for callgrind: bench/report counts the instructions of the parser or printer
// calls only (bench/Measure.h) and divides them by the characters reported here.
//
// Parsing runs each keyword's parser on its parameter text (the characters counted);
// printing runs, for each corpus node that its kind's printer can read, that printer
// into a fresh TextBuffer (its text's characters counted), as a whole-path printer
// calls it; short nodes from generic texts, which print generically, are left out.
//
// boot-parse and boot-print convert each path of the boot-entry corpus whole, text to
// binary (the text's characters counted) or binary to text (the text's); with -lean or
// -host after them the pool's instructions are counted too (bench/Measure.h).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "bench/Measure.h"

namespace {

int RunBootPaths(bool Parse, int Repeat) {
  std::vector<std::u16string> Paths = LoadBootPaths();
  std::vector<std::vector<uint8_t>> Bytes;
  for (const std::u16string& Text : Paths) {
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(DevicePathFromText(Text.c_str(), &Path, &Size, nullptr))) {
      std::fprintf(stderr, "a boot path does not parse: %s\n", Narrow(Text.c_str(), Text.size()).c_str());
      return 1;
    }
    Bytes.emplace_back(NodeBytes(Path), NodeBytes(Path) + Size);
    PoolFree(Path);
  }
  uint64_t Characters = 0;
  for (int R = 0; R < Repeat; R++) {
    for (size_t I = 0; I < Paths.size(); I++) {
      EFI_STATUS Status;
      if (Parse) {
        EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
        uint64_t Size = 0;
        {
          MeasuredRegion Counted;
          Status = DevicePathFromText(Paths[I].c_str(), &Path, &Size, nullptr);
        }
        PoolFree(Path);
        Characters += Paths[I].size();
      } else {
        CHAR16* Text = nullptr;
        {
          MeasuredRegion Counted;
          Status =
              DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes[I].data(), Bytes[I].size(), 0, 1, &Text, nullptr);
        }
        Characters += EFI_ERROR(Status) ? 0 : std::u16string(Text).size();
        PoolFree(Text);
      }
      if (EFI_ERROR(Status)) {
        std::fprintf(stderr, "a boot path failed: %s\n", Narrow(Paths[I].c_str(), Paths[I].size()).c_str());
        return 1;
      }
    }
  }
  std::printf("%s %llu characters %llu paths\n", Parse ? "boot-parse" : "boot-print", (unsigned long long)Characters,
              (unsigned long long)(Repeat * Paths.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string Mode = argc == 3 ? argv[1] : "";
  // A boot-path mode's pool: uncounted (the firmware's), "-lean" malloc and free
  // counted, "-host" the host's accounting pool counted.
  const std::string Pool = Mode.find('-') != Mode.rfind('-') ? Mode.substr(Mode.rfind('-')) : "";
  Mode = Mode.substr(0, Mode.size() - Pool.size());
  if ((Mode != "parse" && Mode != "print" && Mode != "boot-parse" && Mode != "boot-print") ||
      (Pool != "" && Pool != "-lean" && Pool != "-host")) {
    std::fprintf(stderr, "usage: corpus_run parse|print|boot-parse[-lean|-host]|boot-print[-lean|-host] REPEAT\n");
    return 2;
  }
  const int Repeat = std::atoi(argv[2]);
  if (Pool == "-lean") {
    InstallLeanBootServices();
  } else if (Pool == "-host") {
    HostInstallBootServices();
  } else {
    InstallMeasuredBootServices();
  }
  if (Mode == "boot-parse" || Mode == "boot-print") {
    return RunBootPaths(Mode == "boot-parse", Repeat);
  }
  const bool Parse = Mode == "parse";
  std::vector<CorpusEntry> Entries = LoadCorpus();

  uint64_t Characters = 0;
  uint64_t Items = 0;
  std::vector<CHAR16> Work;
  for (int R = 0; R < Repeat; R++) {
    for (const CorpusEntry& E : Entries) {
      if (Parse) {
        Work.assign(E.Params.begin(), E.Params.end());
        Work.push_back(0);
        EFI_DEVICE_PATH_PROTOCOL* Node;
        {
          MeasuredRegion Counted;
          Node = E.Row->Parser(Work.data());
        }
        PoolFree(Node);
        Characters += E.Params.size();
        Items++;
        continue;
      }
      if (!FitsItsPrinter(E)) {
        continue;
      }
      const EFI_DEVICE_PATH_PROTOCOL* Node = (const EFI_DEVICE_PATH_PROTOCOL*)E.Node.data();
      const NodePrinterRow* Row = FindPrinterRow(Node);
      TextBuffer Buffer = {nullptr, 0, 0};
      {
        MeasuredRegion Counted;
        Row->Printer(&Buffer, Node, 0, 1);
      }
      Characters += Buffer.Count;
      Items++;
      PoolFree(Buffer.Text);
    }
  }
  std::printf("%s %llu characters %llu nodes\n", argv[1], (unsigned long long)Characters, (unsigned long long)Items);
  return 0;
}
