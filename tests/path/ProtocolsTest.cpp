// The three device-path protocols through their interface structs, with the
// firmware's calling convention: installation, the text members against the path
// layer they wrap, the null and malformed rules, and every allocation failing.
#include <cstring>
#include <memory>

#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"
#include "path/DevicePathProtocols.h"
#include "path/PathUtilities.h"
#include "tests/support/LossyForms.h"
#include "tests/support/TestSupport.h"

namespace {

// Calls the members of the three protocol structs as a firmware client would and compares the
// results with the path layer or with bytes written out in the tables. The text members are also
// given null, malformed, oversized and allocation-failing input, where the answer must be a null
// pointer. Returned blocks belong to the caller, so the Taken helpers check that a block came from
// the pool, turn it into a string and free it. END closes a path in hex; its trailing space lets
// string literals be joined.
#define END "7F FF 04 00 "

const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL& ToText = DevicePathToTextProtocol;
const EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL& FromText = DevicePathFromTextProtocol;
const EFI_DEVICE_PATH_UTILITIES_PROTOCOL& Utilities = DevicePathUtilitiesProtocol;

// Bytes in a heap block of exactly their size.
struct ExactBytes {
  // Data's size comes from Bytes, so Bytes must stay declared first: members are initialized in
  // the order of declaration, not of this list. The exact block lets a memory checker notice a
  // read past the last byte, which spare vector capacity could hide.
  explicit ExactBytes(const std::string& Hex) : Bytes(HexBytes(Hex)), Data(new uint8_t[Bytes.size()]) {
    std::memcpy(Data.get(), Bytes.data(), Bytes.size());
  }
  const EFI_DEVICE_PATH_PROTOCOL* Path() const { return (const EFI_DEVICE_PATH_PROTOCOL*)Data.get(); }
  std::vector<uint8_t> Bytes;
  std::unique_ptr<uint8_t[]> Data;
};

// Consumes the block, so the pointer is dead afterwards. Null becomes the word "null", which lets
// a refusal be compared like any other result.
std::string TakenText(CHAR16* Text) {
  if (Text == nullptr) {
    return "null";
  }
  EXPECT_TRUE(HostPoolOwns(Text)) << "not a pool block";
  std::string Out = Narrow(Text);
  PoolFree(Text);
  return Out;
}

// Prints the whole pool block, not the path up to its end node, so a block with spare bytes fails
// the comparison.
std::string TakenPath(EFI_DEVICE_PATH_PROTOCOL* Path) {
  if (Path == nullptr) {
    return "null";
  }
  EXPECT_TRUE(HostPoolOwns(Path)) << "not a pool block";
  std::string Hex = HexText(Path, HostPoolBlockSize(Path));
  PoolFree(Path);
  return Hex;
}

// Brings hand-written hex into the form HexText prints; strings that finish with END carry a
// trailing space that would otherwise break the comparison.
std::string Hex(const std::string& Text) {
  std::vector<uint8_t> Bytes = HexBytes(Text);
  return HexText(Bytes.data(), Bytes.size());
}

using ProtocolsTest = PoolTest;

TEST_F(ProtocolsTest, InstalledTogetherOnANewHandle) {
  HostServiceCalls().clear();
  HostClearProtocols();
  // A null handle going in asks the firmware to create one, which must come back in the same
  // variable.
  EFI_HANDLE Handle = nullptr;
  EXPECT_EQ(InstallDevicePathProtocols(HostBootServices(), &Handle), EFI_SUCCESS);
  ASSERT_EQ(HostServiceCalls().size(), 1u);
  const HostServiceCall& Call = HostServiceCalls()[0];
  EXPECT_EQ(Call.Service, "InstallMultipleProtocolInterfaces");
  EXPECT_EQ(Call.HandleGiven, nullptr);
  EXPECT_NE(Call.HandleSet, nullptr);
  EXPECT_EQ(Handle, Call.HandleSet);
  ASSERT_EQ(Call.Installed.size(), 3u);
  const EFI_GUID* Guids[] = {&EfiDevicePathToTextProtocolGuid, &EfiDevicePathFromTextProtocolGuid,
                             &EfiDevicePathUtilitiesProtocolGuid};
  // Same order as Guids, since the loop pairs them by index. Addresses are compared, so the static
  // structs themselves must be installed, not copies.
  const void* Interfaces[] = {&ToText, &FromText, &Utilities};
  for (int I = 0; I < 3; I++) {
    EXPECT_EQ(std::memcmp(&Call.Installed[I].Guid, Guids[I], sizeof(EFI_GUID)), 0) << "pair " << I;
    EXPECT_EQ(Call.Installed[I].Interface, Interfaces[I]) << "pair " << I;
  }
  // The host's protocol list and call log outlive this test body, so they are emptied for whoever
  // uses them next.
  HostClearProtocols();
  HostServiceCalls().clear();
}

TEST_F(ProtocolsTest, TheInstallationsStatusIsReturned) {
  HostServiceCalls().clear();
  HostSetInstallResult(EFI_OUT_OF_RESOURCES);
  EFI_HANDLE Handle = nullptr;
  EXPECT_EQ(InstallDevicePathProtocols(HostBootServices(), &Handle), EFI_OUT_OF_RESOURCES);
  // Put back right after the call, so that no later installation gets this error.
  HostSetInstallResult(EFI_SUCCESS);
  EXPECT_EQ(Handle, nullptr);
  HostClearProtocols();
  HostServiceCalls().clear();
}

// The guids as this host and the firmware store them: the text forms' bytes.
TEST_F(ProtocolsTest, GuidsAsPublished) {
  // The first three fields of a guid are little-endian and the last eight bytes are in order:
  // 8B843E20-8132-4852-90CC-551A4E4A7F1C is stored as 20 3E 84 8B, 32 81, 52 48, then 90 CC and
  // the rest.
  struct {
    const EFI_GUID* Guid;
    const char* Bytes;
  } Cases[] = {
      {&EfiDevicePathToTextProtocolGuid, "20 3E 84 8B 32 81 52 48 90 CC 55 1A 4E 4A 7F 1C"},
      {&EfiDevicePathFromTextProtocolGuid, "21 9A C9 05 0F C7 D2 4A 8A 5F 35 DF 33 43 F5 1E"},
      {&EfiDevicePathUtilitiesProtocolGuid, "4E BE 79 03 06 D7 7D 43 B0 37 ED B8 2F B7 72 A4"},
      {&EfiDevicePathProtocolGuid, "91 6E 57 09 3F 6D D2 11 8E 39 00 A0 C9 69 72 3B"},
      {&EfiLoadedImageDevicePathProtocolGuid, "7E 15 62 BC 33 3E EC 4F 99 20 2D 3B 36 D7 50 DF"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(HexText(Case.Guid, sizeof(EFI_GUID)), Case.Bytes);
  }
}

struct NodeTextCase {
  const char* Hex;  // one node
  uint8_t DisplayOnly;
  uint8_t AllowShortcuts;
};

// Flags that change the text, the generic form, the end nodes and a file path.
const NodeTextCase NodeTextCases[] = {
    {"01 01 06 00 02 1F", 0, 0},
    {"03 01 08 00 01 01 03 00", 0, 0},
    {"03 01 08 00 01 01 03 00", 1, 0},
    {"03 0A 14 00 53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D", 0, 1},
    {"03 0A 14 00 53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D", 0, 0},
    {"02 02 13 00 D0 41 03 0A 02 00 00 00 00 00 00 00 00 00 00", 1, 0},
    {"01 01 05 00 02", 0, 0},
    {"01 33 06 00 AB CD", 0, 0},
    {"7F 01 04 00", 0, 0},
    {"7F FF 04 00", 0, 0},
    {"04 04 0C 00 5C 00 61 00 62 00 00 00", 0, 0},
};

TEST_F(ProtocolsTest, NodeTextIsThePathLayers) {
  for (const NodeTextCase& Case : NodeTextCases) {
    ExactBytes Node(Case.Hex);
    CHAR16* Expected = nullptr;
    // Must succeed before the comparison: if both sides failed, "null" would equal "null" and the
    // case would pass.
    ASSERT_EQ(
        DevicePathNodeToText(Node.Path(), Node.Bytes.size(), Case.DisplayOnly, Case.AllowShortcuts, &Expected, nullptr),
        EFI_SUCCESS)
        << Case.Hex;
    std::string Want = TakenText(Expected);
    // The member gets no size, unlike the path layer's routine above, so the node's own length
    // field has to bound the read.
    EXPECT_EQ(TakenText(ToText.ConvertDeviceNodeToText(Node.Path(), Case.DisplayOnly, Case.AllowShortcuts)), Want)
        << Case.Hex;
  }
}

TEST_F(ProtocolsTest, PathTextIsThePathLayers) {
  // In turn: an end node alone, two instances split by 7F 01, an end node of 6 bytes with AA BB
  // behind its header, and a node in the generic form followed by a file path.
  const char* Paths[] = {
      END,
      "02 01 0C 00 D0 41 03 0A 00 00 00 00 01 01 06 00 02 1F 7F 01 04 00 03 05 06 00 01 00 " END,
      "01 01 06 00 02 1F 03 01 08 00 01 01 03 00 7F FF 06 00 AA BB",
      "01 33 06 00 AB CD 04 04 0C 00 5C 00 61 00 62 00 00 00 " END,
  };
  for (const char* Hex : Paths) {
    ExactBytes Path(Hex);
    for (uint8_t DisplayOnly = 0; DisplayOnly < 2; DisplayOnly++) {
      CHAR16* Expected = nullptr;
      ASSERT_EQ(DevicePathToText(Path.Path(), Path.Bytes.size(), DisplayOnly, 1, &Expected, nullptr), EFI_SUCCESS);
      std::string Want = TakenText(Expected);
      EXPECT_EQ(TakenText(ToText.ConvertDevicePathToText(Path.Path(), DisplayOnly, 1)), Want) << Hex;
    }
  }
}

TEST_F(ProtocolsTest, ToTextRefusesNullAndMalformed) {
  EXPECT_EQ(TakenText(ToText.ConvertDeviceNodeToText(nullptr, 0, 0)), "null");
  EXPECT_EQ(TakenText(ToText.ConvertDevicePathToText(nullptr, 0, 0)), "null");
  // Each has a node whose length is below the 4-byte header, either first, after a good node or in
  // the end node. A length of 0 would also keep a walk on the same spot forever.
  const char* Malformed[] = {"01 01 00 00", "01 01 03 00", "01 01 06 00 02 1F 01 01 02 00",
                             "01 01 06 00 02 1F 7F FF 01 00"};
  for (const char* Hex : Malformed) {
    ExactBytes Path(Hex);
    EXPECT_EQ(TakenText(ToText.ConvertDevicePathToText(Path.Path(), 0, 1)), "null") << Hex;
  }
  // The same rule for a single node; here an end node with length 2 is refused as well.
  for (const char* Hex : {"01 01 00 00", "01 01 03 00", "7F FF 02 00"}) {
    ExactBytes Node(Hex);
    EXPECT_EQ(TakenText(ToText.ConvertDeviceNodeToText(Node.Path(), 0, 1)), "null") << Hex;
  }
}

// One text goes to both converters, and the two may disagree: a text of several nodes is a path
// but not a node.
struct FromTextCase {
  const char16_t* Text;
  const char* Node;  // what ConvertTextToDeviceNode gives; null: nothing
  const char* Path;  // what ConvertTextToDevicePath gives; null: nothing
};

// A slash joins nodes and a comma puts 7F 01 04 00 between instances; either one makes the text
// too much for the node converter. Empty text is no node, but as a path it is the end node alone.
// Path(127,1), an instance end, is accepted by both, while Path(127,255), the end of the whole
// path, is refused by both.
const FromTextCase FromTextCases[] = {
    {u"Pci(0x1F,0x2)", "01 01 06 00 02 1F", "01 01 06 00 02 1F " END},
    {u"\\EFI", "04 04 0E 00 5C 00 45 00 46 00 49 00 00 00", "04 04 0E 00 5C 00 45 00 46 00 49 00 00 00 " END},
    {u"Pci(0x0,0x0)/USB(0x1,0x0)", nullptr, "01 01 06 00 00 00 03 05 06 00 01 00 " END},
    {u"Pci(0x0,0x0),USB(0x1,0x0)", nullptr, "01 01 06 00 00 00 7F 01 04 00 03 05 06 00 01 00 " END},
    {u"Path(127,1)", "7F 01 04 00", "7F 01 04 00 " END},
    {u"", nullptr, END},
    {u"Bogus(1)", nullptr, nullptr},
    {u"Pci(0x0", nullptr, nullptr},
    {u"Pci(0x0,0x0)x", nullptr, nullptr},
    {u"Pci(0x0,0x0)//USB(0x1,0x0)", nullptr, nullptr},
    {u"Path(127,255)", nullptr, nullptr},
};

// A path's bytes up to its end node: the block may be larger.
std::string TakenWholePath(EFI_DEVICE_PATH_PROTOCOL* Path) {
  if (Path == nullptr) {
    return "null";
  }
  // Found by walking to the end node, and taken before the block is freed.
  uint64_t Size = GetDevicePathSize(Path);
  // The path may be shorter than its block but must not run past it.
  EXPECT_LE(Size, HostPoolBlockSize(Path)) << "not a pool block, or a path past it";
  std::string Hex = HexText(Path, Size);
  PoolFree(Path);
  return Hex;
}

TEST_F(ProtocolsTest, FromText) {
  for (const FromTextCase& Case : FromTextCases) {
    std::string What = Narrow(Case.Text);
    // A node must fill its block exactly, so TakenPath compares the whole block; a path is
    // compared up to its end node.
    EXPECT_EQ(TakenPath(FromText.ConvertTextToDeviceNode(Case.Text)), Case.Node ? Hex(Case.Node) : "null") << What;
    EXPECT_EQ(TakenWholePath(FromText.ConvertTextToDevicePath(Case.Text)), Case.Path ? Hex(Case.Path) : "null") << What;
  }
  EXPECT_EQ(TakenPath(FromText.ConvertTextToDeviceNode(nullptr)), "null");
  EXPECT_EQ(TakenPath(FromText.ConvertTextToDevicePath(nullptr)), "null");
}

TEST_F(ProtocolsTest, FromTextRefusesAPathPastTheLimit) {
  // File names of 32,764 characters, the longest, make nodes of 65,534 bytes:
  // seventeen pass the limit, sixteen and the end node are within it.
  std::u16string Name(32764, u'a');
  // Each node is 4 + (32764 + 1) * 2 = 65,534 bytes. Seventeen make 1,114,078 bytes; sixteen and
  // the end node make 1,048,548.
  std::u16string Text;
  for (int I = 0; I < 17; I++) {
    Text += (I == 0 ? u"" : u"/") + Name;
  }
  EXPECT_EQ(TakenPath(FromText.ConvertTextToDevicePath(Text.c_str())), "null");
  // Cuts the last name and the slash before it, which leaves sixteen names.
  Text.resize(Text.size() - Name.size() - 1);
  EFI_DEVICE_PATH_PROTOCOL* Path = FromText.ConvertTextToDevicePath(Text.c_str());
  ASSERT_NE(Path, nullptr);
  EXPECT_EQ(Utilities.GetDevicePathSize(Path), 16u * 65534u + 4u);
  PoolFree(Path);
}

// The utility members are the routines of PathUtilities.h; here only that each
// slot calls its own, with the firmware's convention, and CreateDeviceNode.
TEST_F(ProtocolsTest, UtilityMembers) {
  ExactBytes Pci("01 01 06 00 02 1F " END);
  ExactBytes Usb("03 05 06 00 01 00 " END);
  ExactBytes Node("03 05 06 00 01 00");
  // A 6-byte node and the 4-byte end node.
  EXPECT_EQ(Utilities.GetDevicePathSize(Pci.Path()), 10u);
  EXPECT_EQ(TakenPath(Utilities.DuplicateDevicePath(Pci.Path())), Hex("01 01 06 00 02 1F " END));
  EXPECT_EQ(TakenPath(Utilities.AppendDevicePath(Pci.Path(), Usb.Path())),
            Hex("01 01 06 00 02 1F 03 05 06 00 01 00 " END));
  EXPECT_EQ(TakenPath(Utilities.AppendDeviceNode(Pci.Path(), Node.Path())),
            Hex("01 01 06 00 02 1F 03 05 06 00 01 00 " END));
  // The first path's end node is replaced by an instance end, 7F 01, and the second path keeps its
  // own end: 6 + 4 + 6 + 4 = 20 bytes.
  EFI_DEVICE_PATH_PROTOCOL* Two = Utilities.AppendDevicePathInstance(Pci.Path(), Usb.Path());
  EXPECT_EQ(HexText(Two, HostPoolBlockSize(Two)), Hex("01 01 06 00 02 1F 7F 01 04 00 03 05 06 00 01 00 " END));
  EXPECT_EQ(Utilities.IsDevicePathMultiInstance(Two), 1);
  EXPECT_EQ(Utilities.IsDevicePathMultiInstance(Pci.Path()), 0);
  // Next is a cursor into Two, not a block of its own, so Two has to live until the checks on Next
  // are done, and Two is what gets freed.
  EFI_DEVICE_PATH_PROTOCOL* Next = Two;
  UINTN Size = 0;
  // The copy handed out ends in 7F FF although the source has 7F 01 there, so it is a complete
  // path by itself.
  EXPECT_EQ(TakenPath(Utilities.GetNextDevicePathInstance(&Next, &Size)), Hex("01 01 06 00 02 1F " END));
  EXPECT_EQ(Size, 10u);
  // The cursor moves over the node and the instance end, 6 + 4 bytes, to the USB node.
  EXPECT_EQ(Next, (EFI_DEVICE_PATH_PROTOCOL*)((uint8_t*)Two + 10));
  PoolFree(Two);

  // Length 0x114 needs both length bytes, stored as 14 01; length 4 is a bare header, the smallest
  // node there is.
  struct {
    uint8_t Type;
    uint8_t SubType;
    uint16_t Length;
    const char* Node;
  } Nodes[] = {
      {0x01, 0x01, 6, "01 01 06 00 00 00"},
      {0x04, 0x04, 4, "04 04 04 00"},
      {0x03, 0x0A, 0x114, nullptr},
      {0x01, 0x01, 3, nullptr},
      {0x01, 0x01, 0, nullptr},
  };
  for (const auto& Case : Nodes) {
    EFI_DEVICE_PATH_PROTOCOL* Created = Utilities.CreateDeviceNode(Case.Type, Case.SubType, Case.Length);
    // Less than the header cannot be a node, so null is the right answer and there is nothing to
    // free.
    if (Case.Length < 4) {
      EXPECT_EQ(Created, nullptr) << Case.Length;
      continue;
    }
    ASSERT_NE(Created, nullptr);
    // Zeros everywhere, then the header over them, so the comparison also proves that the data
    // after the header is cleared.
    std::vector<uint8_t> Expected(Case.Length, 0);
    Expected[0] = Case.Type;
    Expected[1] = Case.SubType;
    Expected[2] = (uint8_t)Case.Length;
    Expected[3] = (uint8_t)(Case.Length >> 8);
    EXPECT_EQ(TakenPath(Created), HexText(Expected.data(), Expected.size())) << "zeroed after the header";
  }
}

// U-Boot's own device paths, as its UEFI (Debian's u-boot-qemu 2023.01 on QEMU x86-64)
// builds them: the root, the serial console, the virtio disk, its partition, the
// file an image was loaded from, and an image loaded from memory.
#define UBOOT_ROOT "01 04 14 00 B9 73 1D E6 84 A3 CC 4A AE AB 82 E8 28 F3 62 8B "
#define UBOOT_VIRTIO "01 04 15 00 92 37 29 63 F5 AD 25 93 B9 9F 4E 0E 45 5C 1B 1E 00 "
// The numbers are little-endian: 3F is the start 0x3F, C1 BF 0F the size 0xFBFC1 and FA FD 1A BE
// the signature 0xBE1AFDFA in the printed HD node.
#define UBOOT_PARTITION                                                                                                \
  "04 01 2A 00 01 00 00 00 3F 00 00 00 00 00 00 00 C1 BF 0F 00 00 00 00 00 FA FD 1A BE 00 00 00 00 00 00 00 00 00 00 " \
  "00 00 01 01 "
#define UBOOT_ROOT_TEXT u"VenHw(E61D73B9-A384-4ACC-AEAB-82E828F3628B)"
#define UBOOT_DISK_TEXT UBOOT_ROOT_TEXT u"/VenHw(63293792-ADF5-9325-B99F-4E0E455C1B1E,00)"

// Firmware bytes and the text they must print as; the same text is then read back.
struct FirmwarePathCase {
  const char* Hex;
  const char16_t* Text;
};

const FirmwarePathCase FirmwarePaths[] = {
    {UBOOT_ROOT END, UBOOT_ROOT_TEXT},
    {UBOOT_ROOT "03 0E 13 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 " END,
     UBOOT_ROOT_TEXT u"/Uart(DEFAULT,DEFAULT,D,D)"},
    {UBOOT_ROOT UBOOT_VIRTIO END, UBOOT_DISK_TEXT},
    {UBOOT_ROOT UBOOT_VIRTIO UBOOT_PARTITION END, UBOOT_DISK_TEXT u"/HD(1,MBR,0xBE1AFDFA,0x3F,0xFBFC1)"},
    {UBOOT_ROOT UBOOT_VIRTIO UBOOT_PARTITION
     "04 04 28 00 46 00 69 00 72 00 6D 00 77 00 61 00 72 00 65 00 43 00 68 00 65 00 63 00 6B 00 2E 00 65 00 66 00 69 "
     "00 00 00 " END,
     UBOOT_DISK_TEXT u"/HD(1,MBR,0xBE1AFDFA,0x3F,0xFBFC1)/FirmwareCheck.efi"},
    {"01 03 18 00 03 00 00 00 A0 55 CD 0D 00 00 00 00 9F D3 CD 0D 00 00 00 00 " END,
     u"MemoryMapped(0x3,0xDCD55A0,0xDCDD39F)"},
};

// Each prints as U-Boot's console showed it and reads back byte for byte, unless a
// node takes a form of the lossy-forms table; then what it reads back as is stable.
TEST_F(ProtocolsTest, FirmwarePathsPrintAndReadBack) {
  for (const FirmwarePathCase& Case : FirmwarePaths) {
    ExactBytes Path(Case.Hex);
    std::string Text = TakenText(ToText.ConvertDevicePathToText(Path.Path(), 0, 1));
    EXPECT_EQ(Text, Narrow(Case.Text));
    // Reading Case.Text is the same as reading the printed text, which has just been compared with
    // it.
    EFI_DEVICE_PATH_PROTOCOL* Back = FromText.ConvertTextToDevicePath(Case.Text);
    ASSERT_NE(Back, nullptr) << Text;
    std::string BackHex = HexText(Back, GetDevicePathSize(Back));
    bool Lossy = false;
    // Steps from node to node by the little-endian length in bytes 2 and 3: 2A 00 moves on by 42.
    // The table's paths must be well formed, because a length of 0 would never advance.
    for (size_t At = 0; At + 4 <= Path.Bytes.size(); At += Path.Bytes[At + 2] | Path.Bytes[At + 3] << 8) {
      // One lossy node is enough to make the whole path lossy.
      Lossy |= IsLossyNode(Path.Bytes.data() + At, (uint16_t)(Path.Bytes[At + 2] | Path.Bytes[At + 3] << 8), 0);
    }
    if (!Lossy) {
      EXPECT_EQ(BackHex, Hex(Case.Hex)) << Text;
    } else {
      // A path counted as lossy must really change; otherwise the lossy-forms table claims too
      // much.
      EXPECT_NE(BackHex, Hex(Case.Hex)) << Text << ": listed as lossy, yet read back unchanged";
      CHAR16* Again = ToText.ConvertDevicePathToText(Back, 0, 1);
      // The changed path is printed and read once more and must give the same bytes, so the loss
      // happens once and does not grow with each round trip.
      EXPECT_EQ(TakenWholePath(FromText.ConvertTextToDevicePath(Again)), BackHex) << Text;
      // TakenWholePath freed the path made from this text, but the text itself is still owned
      // here.
      PoolFree(Again);
    }
    PoolFree(Back);
  }
}

TEST(ProtocolsAllocation, EveryFailureGivesNullAndLeaksNothing) {
  ExactBytes Path("02 01 0C 00 D0 41 03 0A 00 00 00 00 01 01 06 00 02 1F 7F 01 04 00 03 05 06 00 01 00 " END);
  ExactBytes Node("02 02 13 00 D0 41 03 0A 02 00 00 00 00 00 00 00 00 00 00");
  const char16_t* Text =
      u"PciRoot(0x0)/Pci(0x1F,0x2),USB(0x1,0x0)/HD(1,GPT,0FC63DAF-8483-4772-8E79-3D69D8477DE4,0x800,0x1000)";
  // The casts to void* let calls that return texts and calls that return paths share one list and
  // one check.
  const std::vector<std::function<void*()>> Calls = {
      [&] { return (void*)ToText.ConvertDeviceNodeToText(Node.Path(), 1, 1); },
      [&] { return (void*)ToText.ConvertDevicePathToText(Path.Path(), 0, 1); },
      [&] {
        return (void*)FromText.ConvertTextToDeviceNode(u"HD(1,GPT,0FC63DAF-8483-4772-8E79-3D69D8477DE4,0x800,0x1000)");
      },
      [&] { return (void*)FromText.ConvertTextToDevicePath(Text); },
      [&] { return (void*)Utilities.CreateDeviceNode(1, 1, 6); },
  };
  for (size_t I = 0; I < Calls.size(); I++) {
    // Kept outside the sweep so it survives from run to run. Without it, a call that never reached
    // an injected failure would pass with the null rule untested.
    bool Failed = false;
    SweepAllocationFailures([&] {
      void* Result = Calls[I]();
      // Tells the runs apart: where an allocation was made to fail, the member must give null, not
      // a partial result; in a run without a failure it must give a block.
      if (HostPoolFailureHit()) {
        EXPECT_EQ(Result, nullptr) << "call " << I;
        Failed = true;
      } else {
        EXPECT_NE(Result, nullptr) << "call " << I;
      }
      // Reached in both outcomes, so a successful result is not left behind as a leak; after a
      // failure the pointer passed is null.
      PoolFree(Result);
    });
    EXPECT_TRUE(Failed) << "call " << I << " allocates";
  }
}

}  // namespace
