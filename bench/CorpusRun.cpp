// Parses or prints the fixed corpus (every keyword's text, every node kind) REPEAT
// times for callgrind: bench/report counts the instructions of the parser or printer
// calls only (bench/Measure.h) and divides them by the characters reported here.
//
// Parsing runs each keyword's parser on its parameter text (the characters counted);
// printing runs, for each corpus node that its kind's printer can read, that printer
// into a fresh TextBuffer (its text's characters counted), as a whole-path printer
// calls it; short nodes from generic texts, which print generically, are left out.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "bench/Measure.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "parse" && std::string(argv[1]) != "print")) {
    std::fprintf(stderr, "usage: corpus_run parse|print REPEAT\n");
    return 2;
  }
  const bool Parse = std::string(argv[1]) == "parse";
  const int Repeat = std::atoi(argv[2]);
  InstallMeasuredBootServices();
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
