// The figure programs of bench/report beyond the corpus runs.
//
//   path_figures                  prints the peak pool bytes of printing a 10,000-node
//                                 path against its text, as "name VALUE <= TARGET UNIT"
//   path_figures parse|print N    converts the N-node corpus path once (the corpus's
//                                 node texts taken in turn, joined by '/'), and prints
//                                 its text's characters
//   path_figures uri|iscsi N      parses an N-character "Uri" or "iSCSI" text once
//
// In the last two forms only the conversion is counted under callgrind (bench/Measure.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "bench/Measure.h"
#include "platform/HostBootServices.h"

namespace {

// Counts a single conversion per run by keeping everything else outside the region: input text and
// path bytes are built first, and results are checked and freed afterwards. main installs the
// measuring boot services before loading the corpus, then passes control to RunOnce for one chosen
// conversion or to PrintFigures for the memory ratio. Both get the bytes to print from PathBytes,
// which parses uncounted. A failed conversion ends in Fail and exit status 1, a bad command line
// in 2.
EFI_STATUS MeasuredParse(const CHAR16* Text, EFI_DEVICE_PATH_PROTOCOL** Path, uint64_t* Size) {
  MeasuredRegion Counted;
  return DevicePathFromText(Text, Path, Size, nullptr);
}

EFI_STATUS MeasuredPrint(const std::vector<uint8_t>* Bytes, CHAR16** Text) {
  MeasuredRegion Counted;
  return DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Bytes->data(), Bytes->size(), 0, 1, Text, nullptr);
}

// The return value is computed before Counted is destroyed, so the whole parser call falls inside
// the region.
EFI_DEVICE_PATH_PROTOCOL* MeasuredNodeParse(NodeParser Parser, CHAR16* Text) {
  MeasuredRegion Counted;
  return Parser(Text);
}

bool PathBytes(const std::u16string& Text, std::vector<uint8_t>* Bytes) {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  if (EFI_ERROR(DevicePathFromText(Text.c_str(), &Path, &Size, nullptr))) {
    return false;
  }
  // The path is copied out before its pool block is freed, so a later print reads vector memory.
  // On failure Bytes is left as it was.
  Bytes->assign(NodeBytes(Path), NodeBytes(Path) + Size);
  PoolFree(Path);
  return true;
}

int Fail(const char* What, uint64_t Count) {
  std::fprintf(stderr, "path_figures: %s (%llu)\n", What, (unsigned long long)Count);
  return 1;
}

int RunOnce(const std::vector<CorpusEntry>& Entries, const std::string& Mode, uint64_t Count) {
  if (Mode == "uri" || Mode == "iscsi") {
    std::u16string Params = Mode == "uri" ? UriText(Count) : IscsiText(Count);
    std::vector<CHAR16> Text(Params.begin(), Params.end());
    Text.push_back(0);
    EFI_DEVICE_PATH_PROTOCOL* Node = MeasuredNodeParse(Mode == "uri" ? ParseUriNode : ParseIscsiNode, Text.data());
    if (Node == nullptr) {
      return Fail("the parser built no node", Count);
    }
    PoolFree(Node);
    return 0;
  }
  std::u16string Text = CorpusPathText(Entries, Count);
  // The text's characters, for the cost a character.
  std::printf("%s %llu characters\n", Mode.c_str(), (unsigned long long)Text.size());
  if (Mode == "parse") {
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(MeasuredParse(Text.c_str(), &Path, &Size))) {
      return Fail("the path does not parse", Count);
    }
    PoolFree(Path);
    return 0;
  }
  std::vector<uint8_t> Bytes;
  if (!PathBytes(Text, &Bytes)) {
    return Fail("the path does not parse", Count);
  }
  CHAR16* Out = nullptr;
  if (EFI_ERROR(MeasuredPrint(&Bytes, &Out))) {
    return Fail("the path does not print", Count);
  }
  PoolFree(Out);
  return 0;
}

int PrintFigures(const std::vector<CorpusEntry>& Entries) {
  const uint64_t Nodes = 10000;
  std::vector<uint8_t> Bytes;
  if (!PathBytes(CorpusPathText(Entries, Nodes), &Bytes)) {
    return Fail("the path does not parse", Nodes);
  }
  // Bytes already live are subtracted from the peak below, leaving what the print itself added.
  uint64_t Before = HostPoolLiveBytes();
  HostPoolResetPeak();
  CHAR16* Out = nullptr;
  if (EFI_ERROR(MeasuredPrint(&Bytes, &Out))) {
    return Fail("the path does not print", Nodes);
  }
  uint64_t Peak = HostPoolPeakBytes() - Before;
  // The terminator counts as text: 99 characters make 200 bytes, and a peak of 500 would then
  // print as 2.50.
  uint64_t TextBytes = (std::u16string(Out).size() + 1) * sizeof(CHAR16);
  PoolFree(Out);
  std::printf("print_peak_pool,_10,000_nodes_(x_text_size) %.2f <= 3 x\n", (double)Peak / (double)TextBytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InstallMeasuredBootServices();
  std::vector<CorpusEntry> Entries = LoadCorpus();
  if (argc == 3) {
    const std::string Mode = argv[1];
    if (Mode == "parse" || Mode == "print" || Mode == "uri" || Mode == "iscsi") {
      return RunOnce(Entries, Mode, std::strtoull(argv[2], nullptr, 10));
    }
  }
  // Three arguments with an unknown mode also arrive here and get the usage text.
  if (argc != 1) {
    std::fprintf(stderr, "usage: path_figures [parse|print NODES | uri|iscsi CHARACTERS]\n");
    return 2;
  }
  return PrintFigures(Entries);
}
