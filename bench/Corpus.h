// The fixed corpus shared by the benchmarks and the figure programs: one canonical
// node text per keyword (fuzz/seeds/nodes.txt), each with its keyword-table row and
// the node its parser builds. Needs the host boot services installed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/printers/Printers.h"

#include "path/DevicePath.h"

#ifndef CORPUS_PATH
#define CORPUS_PATH "fuzz/seeds/nodes.txt"
#endif
#ifndef BOOT_PATHS_PATH
#define BOOT_PATHS_PATH "bench/boot-paths.txt"
#endif

struct CorpusEntry {
  std::string Text;  // Keyword(parameters), as in the file
  std::u16string Keyword;
  std::u16string Params;  // between the parentheses, without a NUL
  const NodeParserRow* Row;
  std::vector<uint8_t> Node;  // what the keyword's parser builds from Params
};

inline std::u16string Widen(const std::string& Text) { return std::u16string(Text.begin(), Text.end()); }

inline std::string Narrow(const CHAR16* Text, uint64_t Count) {
  std::string Out;
  for (uint64_t I = 0; I < Count; I++) {
    Out += (char)Text[I];
  }
  return Out;
}

inline const NodeParserRow* FindParserRow(const std::u16string& Keyword) {
  return FindNodeParser(Keyword.data(), Keyword.size());
}

inline const NodePrinterRow* FindPrinterRow(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return FindNodePrinter(Node->Type, Node->SubType);
}

// Runs a parser on a writable copy of Params and keeps the node's bytes.
inline std::vector<uint8_t> ParseToBytes(NodeParser Parser, const std::u16string& Params) {
  std::vector<CHAR16> Work(Params.begin(), Params.end());
  Work.push_back(0);
  EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Work.data());
  std::vector<uint8_t> Bytes;
  if (Node != nullptr) {
    Bytes.assign(NodeBytes(Node), NodeBytes(Node) + NodeLength(Node));
    PoolFree(Node);
  }
  return Bytes;
}

// Entries of the corpus in file order, then the extra texts below; exits on a missing
// file or an unknown keyword.
inline std::vector<CorpusEntry> LoadCorpus(const char* Path = CORPUS_PATH) {
  std::ifstream In(Path);
  if (!In) {
    std::fprintf(stderr, "cannot read the corpus %s\n", Path);
    std::exit(2);
  }
  std::vector<CorpusEntry> Entries;
  std::vector<std::string> Lines;
  std::string Line;
  while (std::getline(In, Line)) {
    Lines.push_back(Line);
  }
  // The node kinds that no keyword text of the file builds whole: the end of an
  // instance, and a file path (the file's own is an odd number of bytes).
  Lines.push_back("Path(127,1)");
  std::string FilePath = "MediaPath(4,";
  for (char C : std::string("\\EFI\\BOOT\\BOOTX64.EFI") + '\0') {
    char Hex[8];
    std::snprintf(Hex, sizeof(Hex), "%02X00", (unsigned)(unsigned char)C);
    FilePath += Hex;
  }
  Lines.push_back(FilePath + ")");
  for (const std::string& Line : Lines) {
    size_t Open = Line.find('(');
    if (Line.empty() || Open == std::string::npos || Line.back() != ')') {
      continue;
    }
    CorpusEntry E;
    E.Text = Line;
    E.Keyword = Widen(Line.substr(0, Open));
    E.Params = Widen(Line.substr(Open + 1, Line.size() - Open - 2));
    E.Row = FindParserRow(E.Keyword);
    if (E.Row == nullptr) {
      std::fprintf(stderr, "corpus keyword not in the keyword table: %s\n", Line.c_str());
      std::exit(2);
    }
    E.Node = ParseToBytes(E.Row->Parser, E.Params);
    Entries.push_back(E);
  }
  return Entries;
}

// Whether a whole-path printer hands this node to its kind's printer: a generic text
// can build a node shorter than its kind's layout, and such a node prints generically.
inline bool FitsItsPrinter(const CorpusEntry& E) {
  if (E.Node.size() < 4 || FindPrinterRow((const EFI_DEVICE_PATH_PROTOCOL*)E.Node.data()) == nullptr) {
    return false;
  }
  return NodeFitsItsPrinter((const EFI_DEVICE_PATH_PROTOCOL*)E.Node.data(), 1);
}

// The boot-entry corpus: whole paths as boot entries hold them, one per line, each in
// its canonical text (so that printing its bytes gives the same text); lines starting
// with '#' are comments. Exits on a missing file.
inline std::vector<std::u16string> LoadBootPaths(const char* Path = BOOT_PATHS_PATH) {
  std::ifstream In(Path);
  if (!In) {
    std::fprintf(stderr, "cannot read the boot paths %s\n", Path);
    std::exit(2);
  }
  std::vector<std::u16string> Paths;
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line[0] != '#') {
      Paths.push_back(Widen(Line));
    }
  }
  return Paths;
}

// The corpus node texts joined into one whole-path text of Count nodes, taken in turn.
inline std::u16string CorpusPathText(const std::vector<CorpusEntry>& Entries, uint64_t Count) {
  std::u16string Text;
  for (uint64_t I = 0; I < Count; I++) {
    if (I != 0) {
      Text += u'/';
    }
    Text += Widen(Entries[I % Entries.size()].Text);
  }
  return Text;
}

// Parameter texts of exactly Length characters for the long-text parsers: a URI, and
// an iSCSI target name (the parameter whose length is free; the others default).
inline std::u16string LongText(const std::u16string& Start, uint64_t Length) {
  std::u16string Text = Start.substr(0, Length < Start.size() ? Length : Start.size());
  while (Text.size() < Length) {
    Text += (char16_t)(u'a' + Text.size() % 26);
  }
  return Text;
}
inline std::u16string UriText(uint64_t Length) { return LongText(u"http://example.com/", Length); }
inline std::u16string IscsiText(uint64_t Length) { return LongText(u"iqn.2001-04.com.example:", Length); }
