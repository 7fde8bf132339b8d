// The whole-path figures of bench/report.
//
//   path_figures                  prints the peak pool bytes of printing a 10,000-node
//                                 path against its text, as "name VALUE <= TARGET UNIT"
//   path_figures parse|print N    converts the N-node corpus path once, the
//                                 conversion alone counted by callgrind (bench/Measure.h)
//
// The path is the corpus's node texts taken in turn, joined by '/'.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "bench/Measure.h"
#include "platform/HostBootServices.h"

#ifdef HAVE_WHOLE_PATHS

namespace {

EFI_STATUS MeasuredParse(const CHAR16* Text, EFI_DEVICE_PATH_PROTOCOL** Path, uint64_t* Size) {
  MeasuredRegion Counted;
  return DevicePathFromText(Text, Path, Size, nullptr);
}

EFI_STATUS MeasuredPrint(const std::vector<uint8_t>* Bytes, CHAR16** Text) {
  MeasuredRegion Counted;
  return DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes->data(), Bytes->size(), 0, 1, Text, nullptr);
}

bool PathBytes(const std::u16string& Text, std::vector<uint8_t>* Bytes) {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  if (EFI_ERROR(DevicePathFromText(Text.c_str(), &Path, &Size, nullptr))) {
    return false;
  }
  Bytes->assign(NodeBytes(Path), NodeBytes(Path) + Size);
  PoolFree(Path);
  return true;
}

int RunOnce(const std::vector<CorpusEntry>& Entries, const char* Mode, uint64_t Nodes) {
  std::u16string Text = CorpusPathText(Entries, Nodes);
  if (std::strcmp(Mode, "parse") == 0) {
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(MeasuredParse(Text.c_str(), &Path, &Size))) {
      std::fprintf(stderr, "the %llu-node path does not parse\n", (unsigned long long)Nodes);
      return 1;
    }
    PoolFree(Path);
    return 0;
  }
  std::vector<uint8_t> Bytes;
  if (!PathBytes(Text, &Bytes)) {
    std::fprintf(stderr, "the %llu-node path does not parse\n", (unsigned long long)Nodes);
    return 1;
  }
  CHAR16* Out = nullptr;
  if (EFI_ERROR(MeasuredPrint(&Bytes, &Out))) {
    std::fprintf(stderr, "the %llu-node path does not print\n", (unsigned long long)Nodes);
    return 1;
  }
  PoolFree(Out);
  return 0;
}

int PrintFigures(const std::vector<CorpusEntry>& Entries) {
  const uint64_t Nodes = 10000;
  std::vector<uint8_t> Bytes;
  if (!PathBytes(CorpusPathText(Entries, Nodes), &Bytes)) {
    std::fprintf(stderr, "the %llu-node path does not parse\n", (unsigned long long)Nodes);
    return 1;
  }
  uint64_t Before = HostPoolLiveBytes();
  HostPoolResetPeak();
  CHAR16* Out = nullptr;
  if (EFI_ERROR(MeasuredPrint(&Bytes, &Out))) {
    std::fprintf(stderr, "the %llu-node path does not print\n", (unsigned long long)Nodes);
    return 1;
  }
  uint64_t Peak = HostPoolPeakBytes() - Before;
  uint64_t TextBytes = (std::u16string(Out).size() + 1) * sizeof(CHAR16);
  PoolFree(Out);
  std::printf("print_peak_pool_10000_nodes_(x_text_size) %.2f <= 3 x\n", (double)Peak / (double)TextBytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InstallMeasuredBootServices();
  std::vector<CorpusEntry> Entries = LoadCorpus();
  if (argc == 3 && (std::strcmp(argv[1], "parse") == 0 || std::strcmp(argv[1], "print") == 0)) {
    return RunOnce(Entries, argv[1], std::strtoull(argv[2], nullptr, 10));
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: path_figures [parse|print NODES]\n");
    return 2;
  }
  return PrintFigures(Entries);
}

#else

int main() {
  std::fprintf(stderr, "path_figures: no whole-path layer (path/DevicePath.h) in this build\n");
  return 1;
}

#endif
