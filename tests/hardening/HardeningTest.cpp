// Whole-table hardening: every keyword's parser and every printer with each of its
// allocations failing in turn, and every printer on malformed nodes placed at the
// very end of their block so that any read past Length is caught.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/printers/Printers.h"
#include "tests/support/TestSupport.h"

namespace {

struct CorpusNode {
  std::string Text;
  NodeParser Parser;
  std::u16string Params;
  std::vector<uint8_t> Bytes;  // what the parser built from Params
};

NodeParser FindParser(const std::u16string& Keyword) {
  const NodeParserRow* Row = FindNodeParser(Keyword.data(), Keyword.size());
  return Row == nullptr ? nullptr : Row->Parser;
}

std::vector<uint8_t> Parse(NodeParser Parser, const std::u16string& Params) {
  Text16 Work(Params);
  EFI_DEVICE_PATH_PROTOCOL* Node = Parser(Work);
  if (Node == nullptr) {
    return {};
  }
  std::vector<uint8_t> Bytes((uint8_t*)Node, (uint8_t*)Node + NodeLength(Node));
  PoolFree(Node);
  return Bytes;
}

// One canonical text per keyword (and a few more forms), from the shared seed list.
const std::vector<CorpusNode>& Corpus() {
  static std::vector<CorpusNode> Nodes = [] {
    HostInstallBootServices();
    std::vector<CorpusNode> Out;
    std::ifstream In(PROJECT_SOURCE_DIR "/fuzz/seeds/nodes.txt");
    std::string Line;
    while (std::getline(In, Line)) {
      size_t Open = Line.find('(');
      if (Open == std::string::npos || Line.back() != ')') {
        continue;
      }
      CorpusNode N;
      N.Text = Line;
      N.Parser = FindParser(Widen(Line.substr(0, Open)));
      N.Params = Widen(Line.substr(Open + 1, Line.size() - Open - 2));
      if (N.Parser != nullptr) {
        N.Bytes = Parse(N.Parser, N.Params);
      }
      Out.push_back(N);
    }
    return Out;
  }();
  return Nodes;
}

NodePrinter FindPrinter(uint8_t Type, uint8_t SubType) {
  const NodePrinterRow* Row = FindNodePrinter(Type, SubType);
  return Row == nullptr ? nullptr : Row->Printer;
}

// Prints a node copied into a block of exactly Block bytes; returns the text, or
// "(null)" when the buffer lost its text.
std::string PrintIsolated(const std::vector<uint8_t>& Bytes, size_t Block, uint8_t DisplayOnly,
                          uint8_t AllowShortcuts) {
  uint8_t* Node = (uint8_t*)std::malloc(Block);
  std::memcpy(Node, Bytes.data(), std::min(Block, Bytes.size()));
  const EFI_DEVICE_PATH_PROTOCOL* Header = (const EFI_DEVICE_PATH_PROTOCOL*)Node;
  TextBuffer Buffer = {nullptr, 0, 0};
  NodePrinter Printer = FindPrinter(Header->Type, Header->SubType);
  if (Printer != nullptr) {
    Printer(&Buffer, Header, DisplayOnly, AllowShortcuts);
  } else {
    PrintGenericNode(&Buffer, Header);
  }
  std::free(Node);
  if (Buffer.Text == nullptr) {
    return "(null)";
  }
  EXPECT_EQ(Buffer.Text[Buffer.Count], 0);
  EXPECT_LE(2 * Buffer.Count + 2, Buffer.Capacity);
  EXPECT_EQ(BoundedTextLength(Buffer.Text, Buffer.Count + 1), Buffer.Count);
  std::string Text = Narrow(std::u16string(Buffer.Text, Buffer.Count));
  PoolFree(Buffer.Text);
  return Text;
}

class Hardening : public PoolTest {};

TEST_F(Hardening, CorpusCoversEveryKeyword) {
  std::vector<bool> Seen(NodeParserCount, false);
  for (const CorpusNode& N : Corpus()) {
    EXPECT_NE(N.Parser, nullptr) << N.Text << ": no such keyword";
    EXPECT_FALSE(N.Bytes.empty()) << N.Text << ": builds no node";
    for (int I = 0; I < NodeParserCount; I++) {
      if (NodeParserTable[I].Parser == N.Parser) {
        Seen[I] = true;
      }
    }
  }
  for (int I = 0; I < NodeParserCount; I++) {
    EXPECT_TRUE(Seen[I]) << Narrow(NodeParserTable[I].Keyword) << " has no corpus text";
  }
}

TEST_F(Hardening, EveryParserSurvivesEachAllocationFailing) {
  for (const CorpusNode& N : Corpus()) {
    SCOPED_TRACE(N.Text);
    ASSERT_FALSE(N.Bytes.empty()) << "builds no node";
    SweepAllocationFailures([&] {
      Text16 Work(N.Params);
      EFI_DEVICE_PATH_PROTOCOL* Node = N.Parser(Work);
      if (HostPoolFailureHit()) {
        EXPECT_EQ(Node, nullptr);
      } else {
        EXPECT_EQ(NodeHex(Node), HexText(N.Bytes.data(), N.Bytes.size()));
      }
      PoolFree(Node);
    });
  }
}

TEST_F(Hardening, EveryPrinterSurvivesEachAllocationFailing) {
  for (const CorpusNode& N : Corpus()) {
    SCOPED_TRACE(N.Text);
    ASSERT_FALSE(N.Bytes.empty()) << "builds no node";
    for (uint8_t Flags = 0; Flags < 4; Flags++) {
      std::string Reference = PrintIsolated(N.Bytes, N.Bytes.size(), Flags & 1, Flags >> 1);
      SweepAllocationFailures([&] {
        std::string Text = PrintIsolated(N.Bytes, N.Bytes.size(), Flags & 1, Flags >> 1);
        // A lost text is reported as a null Text; anything printed is the whole text.
        if (Text != "(null)") {
          EXPECT_EQ(Text, Reference);
        } else {
          EXPECT_TRUE(HostPoolFailureHit());
        }
      });
    }
  }
}

// Extra node kinds that no keyword builds.
std::vector<std::vector<uint8_t>> ExtraNodes() {
  return {
      HexBytes("04 04 0A 00 41 00 42 00 00 00"),  // file path "AB"
      HexBytes("7F 01 04 00"),                    // end of instance
      HexBytes("7F FF 04 00"),                    // end of entire path (no printer)
      HexBytes("06 01 06 00 AA BB"),              // a type no table knows
  };
}

TEST_F(Hardening, EveryPrinterStaysInsideShortAndUnterminatedNodes) {
  std::vector<std::vector<uint8_t>> Nodes = ExtraNodes();
  for (const CorpusNode& N : Corpus()) {
    ASSERT_FALSE(N.Bytes.empty()) << N.Text << ": builds no node";
    Nodes.push_back(N.Bytes);
  }
  for (const std::vector<uint8_t>& Good : Nodes) {
    SCOPED_TRACE(HexText(Good.data(), Good.size()));
    size_t Full = Good.size();
    for (size_t Length = 0; Length <= Full + 4; Length++) {
      for (int Fill : {-1, 0x41, 0x00, 0xFF}) {
        std::vector<uint8_t> Bytes = Good;
        Bytes.resize(std::max<size_t>(Length, 4), 0);
        if (Fill >= 0) {
          // Overwrite everything after the header: strings lose their NUL (0x41, 0xFF)
          // or every field reads 0.
          std::fill(Bytes.begin() + 4, Bytes.end(), (uint8_t)Fill);
        }
        Bytes[2] = (uint8_t)Length;
        Bytes[3] = (uint8_t)(Length >> 8);
        for (uint8_t Flags = 0; Flags < 4; Flags++) {
          std::string Text = PrintIsolated(Bytes, Bytes.size(), Flags & 1, Flags >> 1);
          EXPECT_NE(Text, "(null)");
        }
      }
    }
  }
}

}  // namespace
