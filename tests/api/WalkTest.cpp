// The calls of the second release: the detail of a failed reading, as the tool words
// it, and the node walker, which stops at a malformed node without reading past it.
#include <errno.h>

#include <string>
#include <thread>
#include <vector>

#include "include/devicepath/devicepath.h"
#include "tests/support/TestSupport.h"

namespace {

// One failing text with what the plain error record and the detailed one must say about it. The
// row holds pointers to string literals, so nothing in it is owned or freed.
struct DetailCase {
  const char* Name;
  const char* Text;
  unsigned Flags;
  // True sends the text to dp_node_from_text_detailed, false to dp_from_text_detailed.
  bool NodeOnly;
  int Fault;
  // For a bad parameter this is where the node starts, not the parameter: in
  // "PciRoot(0x0)/HD(...)" the first node and its slash take 13 bytes, so the fault in HD is
  // reported at 13. The parenthesis and UTF-8 rows point closer, at the "(" (3) and at the bad
  // byte (4).
  size_t Offset;  // bytes of UTF-8
  // Null where the wording is left open; the test then asks only for a message that is not empty.
  const char* Message;
  const char* Keyword;
  // Counted from 1, with 0 when the fault concerns no parameter. A missing one gets the number it
  // would have had: the "Missing" row gives HD four parameters, so the fault names 5.
  size_t Parameter;
  // The blanks around a parameter are dropped: " zz " in the first row is reported as "zz". It is
  // an empty text, not null, when there is nothing to quote.
  const char* ParameterText;
  const char* Expected;
};

const DetailCase DetailCases[] = {
    {"NotAGuid", "PciRoot(0x0)/HD(1,GPT, zz ,0x800,0x100)", 0, false, DP_FAULT_INVALID_PARAMETER, 13,
     "HD: parameter 3 \"zz\" is not a GUID", "HD", 3, "zz",
     "the signature: a GUID after GPT, a 32-bit number after MBR"},
    {"Missing", "HD(1,GPT,C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10,0x800)", 0, false, DP_FAULT_INVALID_PARAMETER, 0,
     "HD: parameter 5 is missing", "HD", 5, "", "a number of 64 bits at most (decimal, or hex after \"0x\")"},
    {"OneTooMany", "Pci(0x1,0x2,0x3)", 0, true, DP_FAULT_INVALID_PARAMETER, 0,
     "Pci: parameter 3 \"0x3\" is one too many: Pci takes 2 parameters", "Pci", 3, "0x3", "2 parameters at most"},
    {"TooLargeForItsField", "Pci(0x100,0x2)", 0, false, DP_FAULT_INVALID_PARAMETER, 0,
     "Pci: parameter 1 \"0x100\" does not fit the 8-bit field (at most 0xFF)", "Pci", 1, "0x100",
     "a number of 8 bits at most (decimal, or hex after \"0x\")"},
    {"Empty", "Pci(,0x2)", 0, false, DP_FAULT_INVALID_PARAMETER, 0, "Pci: parameter 1 is empty", "Pci", 1, "",
     "a number of 8 bits at most (decimal, or hex after \"0x\")"},
    // The offset counts the two bytes of U+00FC.
    {"AfterTwoByteCharacter", "\xC3\xBC/Pci(0x1,zz)", 0, false, DP_FAULT_INVALID_PARAMETER, 3,
     "Pci: parameter 2 \"zz\" is not a number", "Pci", 2, "zz",
     "a number of 8 bits at most (decimal, or hex after \"0x\")"},
    {"NotAWord", "Ata(Tertiary,Master,0x0)", 0, false, DP_FAULT_INVALID_PARAMETER, 0, nullptr, "Ata", 1, "Tertiary",
     "Primary, Secondary or a number"},
    {"UnknownKeyword", "Pic(1)", 0, false, DP_FAULT_UNKNOWN_KEYWORD, 0,
     "unknown keyword 'Pic' (keywords are case-sensitive)", "", 0, "", ""},
    {"Structure", "Pci(0x1", 0, false, DP_FAULT_UNBALANCED_PARENTHESIS, 3, nullptr, "", 0, "", ""},
    {"EfibootmgrWithoutTheFlag", "File(\\x)", 0, false, DP_FAULT_EFIBOOTMGR_TEXT, 0, nullptr, "", 0, "", ""},
    {"Lenient", "Foo(1)", DP_LENIENT, false, DP_FAULT_UNKNOWN_KEYWORD, 0,
     "unknown node keyword (keywords are case-sensitive)", "", 0, "", ""},
    {"NotUtf8", "Pci(\xFF)", 0, false, DP_FAULT_INVALID_UTF8, 4, nullptr, "", 0, "", ""},
};

// GoogleTest finds this by argument-dependent lookup and names the case in a failure; without it
// the struct would be shown as raw bytes.
void PrintTo(const DetailCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Detail : public PoolTest, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(Detail, SaysWhatTheToolSays) {
  const DetailCase& Case = GetParam();
  // An address that no call would return. It is never dereferenced; finding it unchanged after the
  // call proves that a failure does not write the path out.
  uint8_t* Path = reinterpret_cast<uint8_t*>(1);
  size_t Size = 99;
  dp_error Error;
  dp_error_detail* D = nullptr;
  // The length passed is the largest size_t rather than a count, so the call has to find the end
  // of the text by its NUL.
  int Code = Case.NodeOnly ? dp_node_from_text_detailed(Case.Text, (size_t)-1, Case.Flags, &Path, &Size, &Error, &D)
                           : dp_from_text_detailed(Case.Text, (size_t)-1, Case.Flags, &Path, &Size, &Error, &D);
  // This must stop the test: after a success the detail is null and the checks below would have
  // nothing to read.
  ASSERT_NE(Code, 0);
  EXPECT_EQ(Path, reinterpret_cast<uint8_t*>(1));
  EXPECT_EQ(Error.fault, Case.Fault) << Error.message;
  EXPECT_EQ(Error.offset, Case.Offset);
  ASSERT_NE(D, nullptr);
  EXPECT_EQ(D->code, Code);
  EXPECT_EQ(D->fault, Case.Fault);
  EXPECT_EQ(D->offset, Case.Offset);
  ASSERT_NE(D->message, nullptr);
  if (Case.Message != nullptr) {
    EXPECT_STREQ(D->message, Case.Message);
  } else {
    EXPECT_NE(std::string(D->message), "");
  }
  // The string fields are compared without a null check of their own: STREQ treats null and "" as
  // different, so a row with "" demands an empty string and not a null pointer.
  EXPECT_STREQ(D->keyword, Case.Keyword);
  EXPECT_EQ(D->parameter, Case.Parameter);
  EXPECT_STREQ(D->parameter_text, Case.ParameterText);
  EXPECT_STREQ(D->expected, Case.Expected);
  // A single free releases the record. Its strings are not freed one by one, so they have to be
  // read before this line.
  dp_free(D);
}

// The row's name becomes the last part of the test's name, so it must be unique in the table and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Api, Detail, ::testing::ValuesIn(DetailCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PoolTest, DetailIsNullOnSuccessAndMayBeNull) {
  uint8_t* Path = nullptr;
  size_t Size = 0;
  // Starts as a non-null value so that the null expected after a success must have been written by
  // the call.
  dp_error_detail* D = reinterpret_cast<dp_error_detail*>(1);
  ASSERT_EQ(dp_from_text_detailed("Pci(0x1F,0x2)", (size_t)-1, 0, &Path, &Size, nullptr, &D), 0);
  EXPECT_EQ(D, nullptr);
  // Six bytes of PCI node and the four bytes of the end node that is added to a whole path.
  EXPECT_EQ(Size, 10u);
  dp_free(Path);
  // With both the error record and the detail left out, the return code is the sole report, and
  // the failure must still be returned normally.
  EXPECT_EQ(dp_node_from_text_detailed("Pci(zz)", (size_t)-1, 0, &Path, &Size, nullptr, nullptr), -EBADMSG);
  // Without an error record the detail still has the record's fields.
  ASSERT_EQ(dp_node_from_text_detailed("Pci(zz,0)", (size_t)-1, 0, &Path, &Size, nullptr, &D), -EBADMSG);
  ASSERT_NE(D, nullptr);
  EXPECT_EQ(D->fault, DP_FAULT_INVALID_PARAMETER);
  EXPECT_EQ(D->parameter, 1u);
  dp_free(D);
}

// A walk: each node's place, header, kind and text, to the end node and no further.
struct WalkedNode {
  size_t Offset;
  // Where the next node starts, or 0 after the node that ends the whole path.
  size_t Next;
  unsigned Type;
  unsigned SubType;
  unsigned Length;
  std::string Kind;
  std::string Text;
};

// Needed for comparing the whole vector of nodes in one EXPECT_EQ.
bool operator==(const WalkedNode& A, const WalkedNode& B) {
  return A.Offset == B.Offset && A.Next == B.Next && A.Type == B.Type && A.SubType == B.SubType &&
         A.Length == B.Length && A.Kind == B.Kind && A.Text == B.Text;
}

void PrintTo(const WalkedNode& N, std::ostream* Out) {
  *Out << N.Offset << "->" << N.Next << " " << N.Type << "/" << N.SubType << " " << N.Length << " " << N.Kind << " ["
       << N.Text << "]";
}

struct Walk {
  // The nodes read before the walk ended; after a failure they are those in front of the bad node.
  std::vector<WalkedNode> Nodes;
  int Code = 0;  // of the call that ended the walk
  dp_error Error = {};
};

// Steps through the path by passing each node's next offset to the following call. It returns on
// the first failure or after the end node, and checks on the way that the return code and the code
// in the error record agree, for success as well.
Walk WalkPath(const std::vector<uint8_t>& Bytes, unsigned Flags = 0) {
  Walk W;
  size_t At = 0;
  for (;;) {
    // Set afresh for each call, so that a failing call which touches the node out is noticed even
    // after earlier successes.
    dp_node* Node = reinterpret_cast<dp_node*>(1);
    W.Code = dp_path_node(Bytes.data(), Bytes.size(), At, Flags, &Node, &W.Error);
    EXPECT_EQ(W.Code, W.Error.code);
    if (W.Code != 0) {
      EXPECT_EQ(Node, reinterpret_cast<dp_node*>(1));
      return W;
    }
    // The kind and text are copied into strings here, which has to happen before the node is
    // freed. The same holds for next on the line below.
    W.Nodes.push_back({Node->offset, Node->next, Node->type, Node->subtype, Node->length, Node->kind, Node->text});
    At = Node->next;
    dp_free(Node);
    // Zero cannot be mistaken for a real position: a node takes at least four bytes, so the next
    // one never starts before offset 4.
    if (At == 0) {
      return W;
    }
  }
}

TEST_F(PoolTest, WalkerGivesEveryNodeToTheEnd) {
  // Two instances, then a byte after the end node that is never read.
  std::vector<uint8_t> Bytes = HexBytes(
      "01 01 06 00 02 1F  04 04 0C 00 5C 00 C3 00 78 00 00 00  7F 01 04 00  03 0B 25 00 00 11 22 33 44 55 "
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01  7F FF 04 00  EE");
  // The lengths 6, 12, 4, 37 and 4 add up to 63, which puts the EE byte at offset 63, just behind
  // the last node.
  Walk W = WalkPath(Bytes);
  ASSERT_EQ(W.Code, 0) << W.Error.message;
  std::vector<WalkedNode> Want = {
      {0, 6, 1, 1, 6, "PCI", "Pci(0x1F,0x2)"},          {6, 18, 4, 4, 12, "file path", "\\\xC3\x83x"},
      {18, 22, 0x7F, 1, 4, "end of instance", ","},     {22, 59, 3, 11, 37, "MAC address", "MAC(001122334455,0x1)"},
      {59, 0, 0x7F, 0xFF, 4, "end of entire path", ""},
  };
  EXPECT_EQ(W.Nodes, Want);
}

TEST_F(PoolTest, WalkerTextTakesTheFlags) {
  std::vector<uint8_t> Bytes =
      HexBytes("03 0A 18 00 9D 9A 49 37 2F 54 89 4C A0 26 35 DA 14 20 94 E4 02 00 00 00 7F FF 04 00");
  // The node's 24 bytes are a header of 4, a GUID of 16 and 4 bytes of data. The same bytes are
  // walked twice and only the flag differs, so the two texts show that the walker hands its flags
  // on to the printer.
  Walk Plain = WalkPath(Bytes);
  Walk Generic = WalkPath(Bytes, DP_NO_SHORTCUTS);
  // The sizes are asserted because the first elements are used below without another check.
  ASSERT_EQ(Plain.Nodes.size(), 2u);
  ASSERT_EQ(Generic.Nodes.size(), 2u);
  // The data 02 00 00 00 is read as a little-endian number for the short form, while the generic
  // form prints the same four bytes in their stored order.
  EXPECT_EQ(Plain.Nodes[0].Text, "UartFlowCtrl(XonXoff)");
  EXPECT_EQ(Generic.Nodes[0].Text, "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,02000000)");
}

// A path given as hex text, how many nodes can be read from it, and the failure that must follow
// them.
struct MalformedWalk {
  const char* Name;
  const char* Bytes;
  size_t GoodNodes;
  int Code;
  int Fault;
  // The start of the node at fault. After one PCI node that is 6, even for the lone surrogate,
  // whose own two bytes lie at offset 10. With no end node it equals the size of the path.
  size_t Offset;
};

const MalformedWalk MalformedWalks[] = {
    {"LengthBelowFour", "01 01 06 00 02 1F 01 01 03 00 7F FF 04 00", 1, -EBADMSG, DP_FAULT_LENGTH_BELOW_FOUR, 6},
    {"LengthZero", "01 01 00 00 7F FF 04 00", 0, -EBADMSG, DP_FAULT_LENGTH_BELOW_FOUR, 0},
    {"RunsPastTheEnd", "01 01 06 00 02 1F 04 04 20 00 5C 00", 1, -EBADMSG, DP_FAULT_LENGTH_PAST_END, 6},
    {"HeaderCutOff", "01 01 06 00 02 1F 7F FF", 1, -EBADMSG, DP_FAULT_LENGTH_PAST_END, 6},
    {"NoEndNode", "01 01 06 00 02 1F", 1, -EBADMSG, DP_FAULT_NO_END_NODE, 6},
    {"LoneSurrogate", "01 01 06 00 02 1F 04 04 08 00 00 D8 00 00 7F FF 04 00", 1, -EILSEQ, DP_FAULT_INVALID_UTF16, 6},
};

void PrintTo(const MalformedWalk& Case, std::ostream* Out) { *Out << Case.Name; }

class WalkStops : public PoolTest, public ::testing::WithParamInterface<MalformedWalk> {};

// Each case's bytes are a block of their own size, so that ASan sees any read past them.
TEST_P(WalkStops, AtTheMalformedNode) {
  const MalformedWalk& Case = GetParam();
  // The byte block is a temporary that is gone after this statement; the result can still be used
  // because the walk copied its texts.
  Walk W = WalkPath(HexBytes(Case.Bytes));
  EXPECT_EQ(W.Nodes.size(), Case.GoodNodes);
  EXPECT_EQ(W.Code, Case.Code) << W.Error.message;
  EXPECT_EQ(W.Error.fault, Case.Fault) << W.Error.message;
  EXPECT_EQ(W.Error.offset, Case.Offset) << W.Error.message;
}

INSTANTIATE_TEST_SUITE_P(Api, WalkStops, ::testing::ValuesIn(MalformedWalks),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PoolTest, WalkerRefusesBadArguments) {
  std::vector<uint8_t> Bytes = HexBytes("7F FF 04 00");
  dp_node* Node = nullptr;
  dp_error Error;
  EXPECT_EQ(dp_path_node(nullptr, 4, 0, 0, &Node, &Error), -EINVAL);
  EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
  EXPECT_EQ(dp_path_node(Bytes.data(), 4, 0, 0, nullptr, &Error), -EINVAL);
  EXPECT_EQ(dp_path_node(Bytes.data(), 4, 0, 0x100, &Node, &Error), -EINVAL);
  // An offset past the size is a bad argument. One equal to the size, tested next, is a valid
  // position with no node left, so it gives -EBADMSG instead.
  EXPECT_EQ(dp_path_node(Bytes.data(), 4, 5, 0, &Node, &Error), -EINVAL);
  EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
  EXPECT_EQ(dp_path_node(Bytes.data(), 4, 4, 0, &Node, &Error), -EBADMSG);
  EXPECT_EQ(Error.fault, DP_FAULT_NO_END_NODE);
  // Covers all the failed calls above that were given this pointer: none of them wrote to it.
  EXPECT_EQ(Node, nullptr);
  // The error record is optional; the call works without one.
  EXPECT_EQ(dp_path_node(Bytes.data(), 4, 0, 0, &Node, nullptr), 0);
  dp_free(Node);
}

// The end node alone prints as it does at the end of a whole path: as nothing.
TEST_F(PoolTest, EndNodePrintsAsInAPath) {
  std::vector<uint8_t> End = HexBytes("7F FF 04 00");
  char* Node = nullptr;
  char* Path = nullptr;
  ASSERT_EQ(dp_node_to_text(End.data(), End.size(), 0, &Node, nullptr), 0);
  ASSERT_EQ(dp_to_text(End.data(), End.size(), 0, &Path, nullptr), 0);
  EXPECT_STREQ(Node, "");
  EXPECT_STREQ(Node, Path);
  dp_free(Node);
  dp_free(Path);
}

TEST_F(PoolTest, NewFunctionsSideBySide) {
  std::vector<uint8_t> Bytes = HexBytes("01 01 06 00 02 1F 04 04 0A 00 5C 00 78 00 00 00 7F FF 04 00");
  std::vector<std::thread> Threads;
  // One counter for each thread. Threads write to separate int elements, so no lock is needed; a
  // vector<bool> packs its elements and would not allow this.
  std::vector<int> Wrong(8, 0);
  for (int T = 0; T < 8; T++) {
    // T is captured by value because the loop goes on changing it. The other variables are
    // captured by reference and stay alive until the threads are joined.
    Threads.emplace_back([&, T] {
      for (int Round = 0; Round < 100; Round++) {
        Walk W = WalkPath(Bytes);
        // The three nodes are the PCI node, the file path and the end node. The size is tested
        // before Nodes[1] is read.
        if (W.Code != 0 || W.Nodes.size() != 3 || W.Nodes[1].Text != "\\x") {
          Wrong[T]++;
        }
        uint8_t* Path = nullptr;
        size_t Size = 0;
        dp_error_detail* D = nullptr;
        if (dp_from_text_detailed("HD(1,GPT,zz,0x1,0x1)", (size_t)-1, 0, &Path, &Size, nullptr, &D) != -EBADMSG ||
            D == nullptr || D->parameter != 3) {
          Wrong[T]++;
        }
        dp_free(D);
      }
    });
  }
  // Every thread must be joined before the counters are read, and before the vectors it refers to
  // are destroyed.
  for (std::thread& Thread : Threads) {
    Thread.join();
  }
  EXPECT_EQ(Wrong, std::vector<int>(8, 0));
}

}  // namespace
