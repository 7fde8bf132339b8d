// Parses and prints the fixed corpus of every keyword and node kind REPEAT times,
// so that callgrind can count instructions per character: bench/report runs it with
// two repeat counts and divides the difference by the characters of the extra runs.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "devicepath/Node.h"
#include "devicepath/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/printers/Printers.h"
#include "platform/HostBootServices.h"

struct Entry {
  NodeParser Parser;
  std::vector<CHAR16> Params;
  std::vector<uint8_t> Node;
};

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: corpus_run parse|print CORPUS REPEAT\n");
    return 2;
  }
  std::string Mode = argv[1];
  int Repeat = std::atoi(argv[3]);
  HostInstallBootServices();
  std::ifstream In(argv[2]);
  std::vector<Entry> Entries;
  std::string Line;
  while (std::getline(In, Line)) {
    size_t Open = Line.find('(');
    if (Open == std::string::npos || Line.back() != ')') {
      continue;
    }
    std::u16string Keyword(Line.begin(), Line.begin() + (long)Open);
    for (int I = 0; I < NodeParserCount; I++) {
      if (Keyword == NodeParserTable[I].Keyword && NodeParserTable[I].Parser != nullptr) {
        Entry E{NodeParserTable[I].Parser, {Line.begin() + (long)Open + 1, Line.end() - 1}, {}};
        E.Params.push_back(0);
        std::vector<CHAR16> Copy = E.Params;
        EFI_DEVICE_PATH_PROTOCOL* Node = E.Parser(Copy.data());
        if (Node != nullptr) {
          E.Node.assign((uint8_t*)Node, (uint8_t*)Node + NodeLength(Node));
          PoolFree(Node);
        }
        Entries.push_back(E);
      }
    }
  }
  uint64_t Chars = 0;
  std::vector<CHAR16> Work;
  for (int R = 0; R < Repeat; R++) {
    for (const Entry& E : Entries) {
      if (Mode == "parse") {
        Work = E.Params;
        EFI_DEVICE_PATH_PROTOCOL* Node = E.Parser(Work.data());
        Chars += E.Params.size() - 1;
        PoolFree(Node);
      } else if (!E.Node.empty()) {
        const EFI_DEVICE_PATH_PROTOCOL* Node = (const EFI_DEVICE_PATH_PROTOCOL*)E.Node.data();
        for (const NodePrinterRow* Row = NodePrinterTable; Row->Printer != nullptr; Row++) {
          if (Row->Type == Node->Type && Row->SubType == Node->SubType) {
            TextBuffer Buffer = {nullptr, 0, 0};
            Row->Printer(&Buffer, Node, 0, 1);
            Chars += Buffer.Count;
            PoolFree(Buffer.Text);
            break;
          }
        }
      }
    }
  }
  std::printf("%s %llu characters over %zu nodes x %d\n", Mode.c_str(), (unsigned long long)Chars, Entries.size(),
              Repeat);
  return 0;
}
