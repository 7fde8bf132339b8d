// The whole-path utilities on paths without a size: every null rule, malformed
// paths at the end of exact-size blocks, the size limit, and every allocation failing.
#include <cstring>
#include <memory>

#include "devicepath/core/Pool.h"
#include "path/PathUtilities.h"
#include "tests/support/TestSupport.h"

namespace {

// Each macro ends in a space, so adjacent literals join into one hex string with the bytes still
// apart. A node starts with its type, its subtype and a two-byte Length, low byte first, which
// counts these four header bytes too: 06 00 is the header and two bytes of data. PCI, PCI2 and USB
// take 6 bytes and FILE_A takes 8; the sizes and offsets expected below rest on that.
#define PCI "01 01 06 00 02 1F "
#define PCI2 "01 01 06 00 00 03 "
#define USB "03 05 06 00 01 00 "
#define FILE_A "04 04 08 00 61 00 00 00 "
#define END "7F FF 04 00 "
// It shares type 7F with END and differs in the subtype: 01 closes one instance and lets the path
// go on, FF closes the whole path.
#define END_INSTANCE "7F 01 04 00 "

// Bytes in a heap block of exactly their size, so that AddressSanitizer reports a
// read of one byte past them.
class ExactBlock {
 public:
  // The bytes are copied into an array of their own because a vector may keep spare capacity after
  // its last element, where an overrun could go unnoticed.
  explicit ExactBlock(const std::vector<uint8_t>& Bytes) : Size(Bytes.size()), Data(new uint8_t[Bytes.size()]) {
    std::memcpy(Data.get(), Bytes.data(), Size);
  }
  explicit ExactBlock(const char* Hex) : ExactBlock(HexBytes(Hex)) {}
  // The pointer is not const because GetNextDevicePathInstance takes the address of such a pointer
  // as its cursor. It points into the block, so it must not be used after the ExactBlock is gone.
  EFI_DEVICE_PATH_PROTOCOL* Path() const { return (EFI_DEVICE_PATH_PROTOCOL*)Data.get(); }
  uint8_t* Bytes() const { return Data.get(); }
  uint64_t Size;

 private:
  std::unique_ptr<uint8_t[]> Data;
};

// A path argument of a table row: hex, or null for a null argument.
struct Argument {
  std::unique_ptr<ExactBlock> Block;
  // A null Hex leaves Block empty, which makes Path() return null. That is a different argument
  // from END, a path with no nodes before its end node.
  explicit Argument(const char* Hex) {
    if (Hex != nullptr) {
      Block.reset(new ExactBlock(Hex));
    }
  }
  const EFI_DEVICE_PATH_PROTOCOL* Path() const { return Block ? Block->Path() : nullptr; }
};

// The whole pool block a routine returned, as hex, and the block released; "null"
// when there was none.
std::string Taken(EFI_DEVICE_PATH_PROTOCOL* Result) {
  if (Result == nullptr) {
    return "null";
  }
  EXPECT_TRUE(HostPoolOwns(Result)) << "not a pool block";
  // The text covers the pool block's own size, not the size a walk would find, so a result
  // allocated even one byte too long fails the comparison. It has to be built before the block is
  // released.
  std::string Hex = HexText(Result, HostPoolBlockSize(Result));
  PoolFree(Result);
  return Hex;
}

// Expected bytes pass through HexBytes and HexText so that they are spelled like the text from
// Taken, however the literal is spaced.
std::string Hex(const char* Text) {
  std::vector<uint8_t> Bytes = HexBytes(Text);
  return HexText(Bytes.data(), Bytes.size());
}

// Nodes of the largest Length, none of them an end node.
constexpr uint16_t LargestNode = 0xFFFF;
// Adds no end node: the caller completes the path or leaves it unended on purpose. The Length
// bytes FF FF are 65,535, so Count nodes take Count * 65,535 bytes.
std::vector<uint8_t> LargeNodes(uint64_t Count) {
  std::vector<uint8_t> Bytes;
  for (uint64_t I = 0; I < Count; I++) {
    std::vector<uint8_t> Node(LargestNode, 0x5A);
    Node[0] = 0x01;
    Node[1] = 0x04;
    Node[2] = 0xFF;
    Node[3] = 0xFF;
    Bytes.insert(Bytes.end(), Node.begin(), Node.end());
  }
  return Bytes;
}

// Appends one node of exactly Length bytes with zeros for data. Length must be at least 4, since
// the four header bytes are written without a check. It is stored low byte first: 12 becomes 0C
// 00.
void AddNode(std::vector<uint8_t>* Bytes, uint16_t Length) {
  std::vector<uint8_t> Node(Length, 0);
  Node[0] = 0x04;
  Node[1] = 0x04;
  Node[2] = (uint8_t)Length;
  Node[3] = (uint8_t)(Length >> 8);
  Bytes->insert(Bytes->end(), Node.begin(), Node.end());
}

void AddEnd(std::vector<uint8_t>* Bytes) {
  std::vector<uint8_t> End = HexBytes(END);
  Bytes->insert(Bytes->end(), End.begin(), End.end());
}

// Sixteen of the largest nodes leave 16 bytes below the limit.
constexpr uint64_t LargeNodesBelowLimit = 16;
// 16 * 65,535 is 1,048,560, and 16 more bytes make 1,048,576. The node lengths 8, 12, 13, 14 and
// 16 in the tests below are chosen for these 16 bytes, so another limit must stop the build rather
// than quietly move the cases away from the edge.
static_assert(LargeNodesBelowLimit * LargestNode + 16 == MaxDevicePathSize, "16 bytes left");

using UtilitiesTest = PoolTest;

// A Size of 0 marks a malformed path; the duplicate test picks its rows by that value.
struct SizeCase {
  const char* What;
  const char* Hex;
  uint64_t Size;
};

// The sizes count whole nodes: two instances are 6 + 4 + 6 + 4 = 20, and a 6-byte end node after
// PCI gives 6 + 6 = 12. A Length below 4 cannot cover its own header, and one of 0 would keep a
// walk on the same node for ever. Most malformed rows stop right after the bad header, so reading
// on is reported. An end node needs both type 7F and subtype FF, as the rows with only one of them
// show.
const SizeCase SizeCases[] = {
    {"the end node alone", END, 4},
    {"one node", PCI END, 10},
    {"two instances", PCI END_INSTANCE PCI2 END, 20},
    {"an end node longer than its header counts whole", PCI "7F FF 06 00 AA BB", 12},
    {"an end-type node of another subtype is an ordinary node", "7F 02 04 00 " END, 8},
    {"subtype FF of another type is an ordinary node", "01 FF 04 00 " END, 8},
    {"first node of Length 0", "01 01 00 00", 0},
    {"first node of Length 1", "01 01 01 00", 0},
    {"first node of Length 2", "01 01 02 00", 0},
    {"first node of Length 3", "01 01 03 00", 0},
    {"second node of Length 0", PCI "01 01 00 00", 0},
    {"second node of Length 3", PCI "01 01 03 00", 0},
    {"an end node of Length 3", PCI "7F FF 03 00", 0},
    {"an end-of-instance node of Length 0", PCI "7F 01 00 00", 0},
};

TEST_F(UtilitiesTest, GetDevicePathSizeWalksToTheEndNode) {
  for (const SizeCase& Case : SizeCases) {
    ExactBlock Block(Case.Hex);
    EXPECT_EQ(GetDevicePathSize(Block.Path()), Case.Size) << Case.What;
  }
  EXPECT_EQ(GetDevicePathSize(nullptr), 0u);
}

// The sum is 1,048,560 + 12 + 4, exactly the limit, so a walk that treated the limit itself as too
// large would fail here.
TEST_F(UtilitiesTest, AnEndNodeEndingAtTheLimitIsAccepted) {
  std::vector<uint8_t> Bytes = LargeNodes(LargeNodesBelowLimit);
  AddNode(&Bytes, 12);
  AddEnd(&Bytes);
  ASSERT_EQ(Bytes.size(), MaxDevicePathSize);
  ExactBlock Block(Bytes);
  EXPECT_EQ(GetDevicePathSize(Block.Path()), MaxDevicePathSize);
  EXPECT_FALSE(IsDevicePathMultiInstance(Block.Path()));
  EXPECT_EQ(Taken(DuplicateDevicePath(Block.Path())), HexText(Bytes.data(), Bytes.size()));
}

// Each block ends at the limit or at the last byte the walk may read; a read past
// it is a sanitizer report.
TEST_F(UtilitiesTest, NothingAtOrPastTheLimitIsRead) {
  // With 1,048,560 bytes used, 14 more leave 2 for a 4-byte header; 13 and an end node need 17
  // where 16 remain; another largest node has room for its header but not its data; 16 more use up
  // the limit with no end node found.
  struct {
    const char* What;
    uint16_t LastNode;  // after the sixteen largest nodes; 0: none
    bool End;
  } Cases[] = {
      {"the limit's last two bytes cannot hold a node header", 14, false},
      {"an end node would end one byte past the limit", 13, true},
      {"a node runs past the limit", LargestNode, false},
      {"the limit falls on a node boundary without an end node", 16, false},
  };
  for (const auto& Case : Cases) {
    std::vector<uint8_t> Bytes = LargeNodes(LargeNodesBelowLimit);
    AddNode(&Bytes, Case.LastNode);
    if (Case.End) {
      AddEnd(&Bytes);
      // This cuts 1,048,577 bytes to 1,048,576 and leaves the end node as 7F FF 04. The high byte
      // of its Length is missing, so the walk has to compare the room left with the header size
      // before it reads a header.
      Bytes.resize(MaxDevicePathSize);  // the end node's last byte would be past the limit
    }
    if (Case.LastNode == LargestNode) {
      // The header claims 65,535 bytes, but the block ends after the header's four, so any read of
      // the node's data is caught.
      Bytes.resize(LargeNodesBelowLimit * LargestNode + 4);  // its header, nothing after
    }
    ExactBlock Block(Bytes);
    // The count is taken before the calls and compared after them: a malformed path has to be
    // refused before the pool is asked for memory, not allocated for and then released.
    uint64_t Allocations = HostPoolAllocations();
    EXPECT_EQ(GetDevicePathSize(Block.Path()), 0u) << Case.What;
    EXPECT_FALSE(IsDevicePathMultiInstance(Block.Path())) << Case.What;
    EXPECT_EQ(Taken(DuplicateDevicePath(Block.Path())), "null") << Case.What;
    // A null second path would otherwise give a copy of the first, so this null can come only from
    // the malformed first path.
    EXPECT_EQ(Taken(AppendDevicePath(Block.Path(), nullptr)), "null") << Case.What;
    EXPECT_EQ(HostPoolAllocations(), Allocations) << Case.What << ": allocated for a malformed path";
  }
}

TEST_F(UtilitiesTest, DuplicateDevicePathCopiesUpToTheEndNode) {
  // Bytes after the end node are not the path's.
  ExactBlock Block(PCI END_INSTANCE USB "7F FF 06 00 AA BB CC DD");
  // The end node's Length of 6 makes AA BB part of it, while CC DD lies behind the path and must
  // not be copied.
  EXPECT_EQ(Taken(DuplicateDevicePath(Block.Path())), Hex(PCI END_INSTANCE USB "7F FF 06 00 AA BB"));
  EXPECT_EQ(Taken(DuplicateDevicePath(nullptr)), "null");
  for (const SizeCase& Case : SizeCases) {
    ExactBlock Malformed(Case.Hex);
    // Only the malformed rows are used here; the walk must refuse them before anything is copied.
    if (Case.Size == 0) {
      EXPECT_EQ(Taken(DuplicateDevicePath(Malformed.Path())), "null") << Case.What;
    }
  }
}

// One row type serves three tables. Second is a whole path for AppendDevicePath and
// AppendDevicePathInstance, but a single node without an end node for AppendDeviceNode.
struct TwoPathCase {
  const char* What;
  const char* First;   // null: a null argument
  const char* Second;  // null: a null argument
  const char* Result;  // null: no path
};

// The result is the first path less its end node, then the whole second path: 10 and 18 bytes give
// 6 + 18 = 24 in the first row. Only the last end node of the first path goes; its end-of-instance
// nodes stay. A null path counts as one without nodes, but it does not excuse the other: a
// malformed path gives null whichever side it is on.
const TwoPathCase AppendPathCases[] = {
    {"first without its end node, then second", PCI END, USB FILE_A END, PCI USB FILE_A END},
    {"a null second gives a copy of the first", PCI END, nullptr, PCI END},
    {"a null first gives a copy of the second", nullptr, USB END, USB END},
    {"both null give the end node alone", nullptr, nullptr, END},
    {"the end node alone adds nothing", PCI END, END, PCI END},
    {"onto the end node alone", END, USB END, USB END},
    {"the first's instances stay", PCI END_INSTANCE PCI2 END, USB END, PCI END_INSTANCE PCI2 USB END},
    {"the second's instances stay", PCI END, USB END_INSTANCE FILE_A END, PCI USB END_INSTANCE FILE_A END},
    {"a long end node of the first goes whole", PCI "7F FF 06 00 AA BB", USB END, PCI USB END},
    {"a long end node of the second stays", PCI END, USB "7F FF 06 00 AA BB", PCI USB "7F FF 06 00 AA BB"},
    {"a malformed first", PCI "01 01 03 00", USB END, nullptr},
    {"a malformed second", PCI END, USB "01 01 00 00", nullptr},
    {"a malformed first, null second", "01 01 02 00", nullptr, nullptr},
    {"null first, malformed second", nullptr, "01 01 01 00", nullptr},
};

TEST_F(UtilitiesTest, AppendDevicePath) {
  for (const TwoPathCase& Case : AppendPathCases) {
    Argument First(Case.First);
    Argument Second(Case.Second);
    EXPECT_EQ(Taken(AppendDevicePath(First.Path(), Second.Path())), Case.Result ? Hex(Case.Result) : "null")
        << Case.What;
  }
}

// The node's own Length decides how much is taken, so of the eight bytes ending in EE EE only six
// are copied. A Length of 4, a bare header, is the smallest accepted; 3 and 0 are refused even
// when the path is null.
const TwoPathCase AppendNodeCases[] = {
    {"the node goes before the end node", PCI END, USB, PCI USB END},
    {"a null node gives a copy of the path", PCI END_INSTANCE PCI2 END, nullptr, PCI END_INSTANCE PCI2 END},
    {"a null path gives the node and an end node", nullptr, FILE_A, FILE_A END},
    {"both null give the end node alone", nullptr, nullptr, END},
    {"onto the end node alone", END, USB, USB END},
    {"into the last instance", PCI END_INSTANCE PCI2 END, USB, PCI END_INSTANCE PCI2 USB END},
    {"only the node's Length bytes are taken", PCI END, "03 05 06 00 01 00 EE EE", PCI USB END},
    {"a node of Length 4", PCI END, "01 07 04 00", PCI "01 07 04 00 " END},
    {"a node of Length 3", PCI END, "01 01 03 00", nullptr},
    {"a node of Length 0", PCI END, "01 01 00 00", nullptr},
    {"a node of Length 3 onto a null path", nullptr, "01 01 03 00", nullptr},
    {"a malformed path", PCI "01 01 02 00", USB, nullptr},
    {"a malformed path, null node", PCI "01 01 02 00", nullptr, nullptr},
};

TEST_F(UtilitiesTest, AppendDeviceNode) {
  for (const TwoPathCase& Case : AppendNodeCases) {
    Argument Path(Case.First);
    Argument Node(Case.Second);
    EXPECT_EQ(Taken(AppendDeviceNode(Path.Path(), Node.Path())), Case.Result ? Hex(Case.Result) : "null") << Case.What;
  }
}

// Nulls are not treated alike here: a null path gives a copy of the instance, but a null instance
// gives null even with a good path. A 4-byte end-of-instance node takes the place of the path's
// end node, whatever its length: a 12-byte path with a 6-byte end node and a 10-byte instance give
// 6 + 4 + 10 = 20.
const TwoPathCase AppendInstanceCases[] = {
    {"the end node becomes an end-of-instance node", PCI END, USB END, PCI END_INSTANCE USB END},
    {"a null path gives a copy of the instance", nullptr, USB END, USB END},
    {"a null instance gives null", PCI END, nullptr, nullptr},
    {"both null give null", nullptr, nullptr, nullptr},
    {"a third instance", PCI END_INSTANCE PCI2 END, USB END, PCI END_INSTANCE PCI2 END_INSTANCE USB END},
    {"an instance of instances", PCI END, USB END_INSTANCE FILE_A END, PCI END_INSTANCE USB END_INSTANCE FILE_A END},
    {"onto the end node alone", END, USB END, END_INSTANCE USB END},
    {"a long end node of the path goes whole", PCI "7F FF 06 00 AA BB", USB END, PCI END_INSTANCE USB END},
    {"a malformed path", PCI "01 01 00 00", USB END, nullptr},
    {"a malformed instance", PCI END, USB "01 01 03 00", nullptr},
    {"null path, malformed instance", nullptr, "01 01 03 00", nullptr},
};

TEST_F(UtilitiesTest, AppendDevicePathInstance) {
  for (const TwoPathCase& Case : AppendInstanceCases) {
    Argument Path(Case.First);
    Argument Instance(Case.Second);
    EXPECT_EQ(Taken(AppendDevicePathInstance(Path.Path(), Instance.Path())), Case.Result ? Hex(Case.Result) : "null")
        << Case.What;
  }
}

TEST_F(UtilitiesTest, AResultPastTheLimitIsRefused) {
  // Nine of the largest nodes and the end node are 589,819 bytes: two of them pass the limit.
  std::vector<uint8_t> Half = LargeNodes(9);
  AddEnd(&Half);
  ExactBlock First(Half);
  ExactBlock Second(Half);
  uint64_t Allocations = HostPoolAllocations();
  EXPECT_EQ(Taken(AppendDevicePath(First.Path(), Second.Path())), "null");
  EXPECT_EQ(Taken(AppendDevicePathInstance(First.Path(), Second.Path())), "null");
  EXPECT_EQ(HostPoolAllocations(), Allocations);

  // The path at the limit less four bytes takes no node of 5 bytes, but one of 4.
  std::vector<uint8_t> Bytes = LargeNodes(LargeNodesBelowLimit);
  // 1,048,560 + 8 + 4 is 1,048,572, so a 4-byte node lands exactly on the limit and a 5-byte node
  // one byte past it.
  AddNode(&Bytes, 8);
  AddEnd(&Bytes);
  ExactBlock Full(Bytes);
  ExactBlock Small("01 07 04 00");
  ExactBlock Larger("03 11 05 00 01");
  EXPECT_EQ(Taken(AppendDeviceNode(Full.Path(), Larger.Path())), "null");
  EFI_DEVICE_PATH_PROTOCOL* AtLimit = AppendDeviceNode(Full.Path(), Small.Path());
  ASSERT_NE(AtLimit, nullptr);
  EXPECT_EQ(GetDevicePathSize(AtLimit), MaxDevicePathSize);
  PoolFree(AtLimit);
}

TEST_F(UtilitiesTest, IsDevicePathMultiInstance) {
  // A separator counts only if the whole path is well-formed: PCI END_INSTANCE followed by a node
  // of Length 3 is false although the separator comes first. The walk therefore cannot answer true
  // at the first separator it meets.
  struct {
    const char* Hex;
    bool Multi;
  } Cases[] = {
      {PCI END, false},
      {END, false},
      {PCI END_INSTANCE PCI2 END, true},
      {END_INSTANCE END, true},
      {"7F 02 04 00 " END, false},
      // An end-of-instance node after the end of the path is not the path's.
      {PCI END END_INSTANCE, false},
      {PCI END_INSTANCE "01 01 03 00", false},
      {"01 01 00 00", false},
  };
  for (const auto& Case : Cases) {
    ExactBlock Block(Case.Hex);
    EXPECT_EQ(IsDevicePathMultiInstance(Block.Path()), Case.Multi) << Case.Hex;
  }
  EXPECT_FALSE(IsDevicePathMultiInstance(nullptr));
}

TEST_F(UtilitiesTest, GetNextDevicePathInstanceSplitsAndAppendingJoinsAgain) {
  const char* Whole = PCI USB END_INSTANCE PCI2 END_INSTANCE FILE_A END;
  const char* Instances[] = {PCI USB END, PCI2 END, FILE_A END};
  ExactBlock Block(Whole);
  EFI_DEVICE_PATH_PROTOCOL* Next = Block.Path();
  EFI_DEVICE_PATH_PROTOCOL* Joined = nullptr;
  // Where the second and third instances start: 6 + 6 + 4 = 16, then 16 + 6 + 4 = 26. After the
  // last instance the cursor is null, so there is no third offset.
  const uint64_t Offsets[] = {16, 26};
  for (int I = 0; I < 3; I++) {
    // 99 is no instance's size, so a call that leaves Size unwritten is noticed.
    UINTN Size = 99;
    EFI_DEVICE_PATH_PROTOCOL* Instance = GetNextDevicePathInstance(&Next, &Size);
    ASSERT_NE(Instance, nullptr) << "instance " << I;
    EXPECT_EQ(Size, HostPoolBlockSize(Instance)) << "instance " << I;
    EXPECT_EQ(Next, I < 2 ? (EFI_DEVICE_PATH_PROTOCOL*)(Block.Bytes() + Offsets[I]) : nullptr) << "instance " << I;
    EFI_DEVICE_PATH_PROTOCOL* Longer = AppendDevicePathInstance(Joined, Instance);
    // AppendDevicePathInstance returns a new block and takes over neither argument, so the
    // previous join is released here. In the first round Joined is still null, and Longer is a
    // copy of the first instance.
    PoolFree(Joined);
    Joined = Longer;
    // Taken releases Instance, so this check has to come after the append that reads it.
    EXPECT_EQ(Taken(Instance), Hex(Instances[I])) << "instance " << I;
  }
  EXPECT_EQ(Taken(Joined), Hex(Whole));
  UINTN Size = 99;
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, &Size)), "null");
  EXPECT_EQ(Size, 0u);
}

TEST_F(UtilitiesTest, GetNextDevicePathInstanceRules) {
  // Without Size.
  ExactBlock Two(PCI END_INSTANCE USB END);
  EFI_DEVICE_PATH_PROTOCOL* Next = Two.Path();
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, nullptr)), Hex(PCI END));
  EXPECT_EQ(Next, (EFI_DEVICE_PATH_PROTOCOL*)(Two.Bytes() + 10));
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, nullptr)), Hex(USB END));
  EXPECT_EQ(Next, nullptr);

  // A null Instance, a null *Instance.
  UINTN Size = 99;
  EXPECT_EQ(Taken(GetNextDevicePathInstance(nullptr, &Size)), "null");
  // Size is set to 0 even when there is no cursor to read.
  EXPECT_EQ(Size, 0u);
  EXPECT_EQ(Taken(GetNextDevicePathInstance(nullptr, nullptr)), "null");
  Next = nullptr;
  Size = 99;
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, &Size)), "null");
  EXPECT_EQ(Size, 0u);

  // An empty instance between two end nodes, and the end node alone.
  ExactBlock Empty(END_INSTANCE END);
  // An empty instance comes back as an end node alone, 4 bytes, and not as null; otherwise a
  // caller looping until null would stop before the instances after it.
  Next = Empty.Path();
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, &Size)), Hex(END));
  EXPECT_EQ(Size, 4u);
  EXPECT_EQ(Next, (EFI_DEVICE_PATH_PROTOCOL*)(Empty.Bytes() + 4));
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, &Size)), Hex(END));
  EXPECT_EQ(Next, nullptr);

  // A long end-of-instance node: the copy ends with an end node of four bytes.
  ExactBlock Long(PCI "7F 01 06 00 AA BB " USB END);
  Next = Long.Path();
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, &Size)), Hex(PCI END));
  EXPECT_EQ(Size, 10u);
  // The cursor moves by the separator's full Length, 6 + 6 = 12, while the copy is 6 + 4 = 10
  // bytes. Size therefore cannot be used to find the next instance.
  EXPECT_EQ(Next, (EFI_DEVICE_PATH_PROTOCOL*)(Long.Bytes() + 12));
}

// A malformed instance sets the cursor to null, so a loop over the instances ends instead of
// meeting the same fault again.
TEST_F(UtilitiesTest, GetNextDevicePathInstanceOnMalformedInstances) {
  const char* Cases[] = {"01 01 00 00", PCI "01 01 03 00", PCI "7F 01 02 00"};
  for (const char* Hex : Cases) {
    ExactBlock Block(Hex);
    EFI_DEVICE_PATH_PROTOCOL* Next = Block.Path();
    UINTN Size = 99;
    EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, &Size)), "null") << Hex;
    EXPECT_EQ(Size, 0u) << Hex;
    EXPECT_EQ(Next, nullptr) << Hex << ": nothing after a malformed instance can be found";
  }
  // Only the first instance is walked: the second's fault shows on the next call.
  ExactBlock Block(PCI END_INSTANCE "01 01 01 00");
  EFI_DEVICE_PATH_PROTOCOL* Next = Block.Path();
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, nullptr)), Hex(PCI END));
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, nullptr)), "null");
  EXPECT_EQ(Next, nullptr);

  // The limit counts from where the instance starts.
  std::vector<uint8_t> Bytes = LargeNodes(LargeNodesBelowLimit);
  // The nodes fill the limit exactly, with no end node and no byte after them in the block, so the
  // walk must stop by the limit and not by reading on.
  AddNode(&Bytes, 16);
  ExactBlock Unended(Bytes);
  Next = Unended.Path();
  EXPECT_EQ(Taken(GetNextDevicePathInstance(&Next, nullptr)), "null");
  EXPECT_EQ(Next, nullptr);
}

// Every allocating routine with each of its allocations failing in turn: null, no
// leak, and the instance cursor where it was.
TEST(UtilitiesAllocation, EveryFailureGivesNullAndLeaksNothing) {
  ExactBlock Path(PCI END_INSTANCE PCI2 END);
  ExactBlock Node(USB);
  // The lambdas hold references to Path and Node, which must outlive the list. Each one makes a
  // single call, so that the count of failures below belongs to one routine.
  const std::vector<std::function<EFI_DEVICE_PATH_PROTOCOL*()>> Calls = {
      [&] { return DuplicateDevicePath(Path.Path()); },
      [&] { return AppendDevicePath(Path.Path(), Path.Path()); },
      [&] { return AppendDevicePath(nullptr, nullptr); },
      [&] { return AppendDeviceNode(Path.Path(), Node.Path()); },
      [&] { return AppendDeviceNode(nullptr, nullptr); },
      [&] { return AppendDevicePathInstance(Path.Path(), Path.Path()); },
      [&] { return AppendDevicePathInstance(nullptr, Path.Path()); },
  };
  for (size_t I = 0; I < Calls.size(); I++) {
    int Failures = 0;
    SweepAllocationFailures([&] {
      EFI_DEVICE_PATH_PROTOCOL* Result = Calls[I]();
      // The equality works both ways: a failed allocation must give null, and a run without one
      // must give a path.
      EXPECT_EQ(Result == nullptr, HostPoolFailureHit()) << "call " << I;
      Failures += HostPoolFailureHit();
      PoolFree(Result);
    });
    // One failure over the whole sweep means one allocation in the call, so there is no second
    // block that an error path would have to release.
    EXPECT_EQ(Failures, 1) << "call " << I << " allocates once";
  }
  // The cursor and Size are set anew in each run, because a run without a failure moves them.
  SweepAllocationFailures([&] {
    EFI_DEVICE_PATH_PROTOCOL* Next = Path.Path();
    UINTN Size = 99;
    EFI_DEVICE_PATH_PROTOCOL* Instance = GetNextDevicePathInstance(&Next, &Size);
    if (HostPoolFailureHit()) {
      EXPECT_EQ(Instance, nullptr);
      EXPECT_EQ(Size, 0u);
      // A failed allocation leaves the cursor in place, so the same instance can be asked for
      // again; a malformed instance sets it to null instead.
      EXPECT_EQ(Next, Path.Path()) << "the cursor moved past an instance it did not hand out";
    } else {
      EXPECT_EQ(Taken(Instance), Hex(PCI END));
      EXPECT_EQ(Next, (EFI_DEVICE_PATH_PROTOCOL*)(Path.Bytes() + 10));
    }
  });
}

}  // namespace
