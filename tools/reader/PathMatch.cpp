// Paths matched by the boot target they mean.
#include "tools/reader/PathMatch.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"

namespace {

struct NodeSpan {
  const uint8_t* Bytes;
  uint16_t Length;
};

// The nodes before the end-of-entire-path node; false for a path not well formed.
bool SplitNodes(const std::vector<uint8_t>& Path, std::vector<NodeSpan>* Nodes) {
  uint64_t Offset = 0;
  while (true) {
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    if (EFI_ERROR(NextPathNode((const EFI_DEVICE_PATH_PROTOCOL*)Path.data(), Path.size(), &Offset, &Node, nullptr))) {
      return false;
    }
    if (Node->Type == EndDevicePathType && Node->SubType == EndEntireSubType) {
      return true;
    }
    Nodes->push_back({NodeBytes(Node), NodeLength(Node)});
  }
}

bool IsNode(const NodeSpan& Node, uint8_t Type, uint8_t SubType) {
  return Node.Bytes[0] == Type && Node.Bytes[1] == SubType;
}

bool IsHardDrive(const NodeSpan& Node) {
  return IsNode(Node, MediaDevicePathType, MediaHardDriveSubType) && Node.Length >= sizeof(HardDriveNode);
}

// The same partition: number, signature type and signature (an MBR's is 4 bytes).
bool SamePartition(const NodeSpan& A, const NodeSpan& B) {
  const HardDriveNode* X = (const HardDriveNode*)A.Bytes;
  const HardDriveNode* Y = (const HardDriveNode*)B.Bytes;
  if (ReadU32(X->PartitionNumber) != ReadU32(Y->PartitionNumber) || X->SignatureType != Y->SignatureType) {
    return false;
  }
  size_t Size = X->SignatureType == SignatureTypeMbr ? 4 : sizeof(X->Signature);
  for (size_t I = 0; I < Size; I++) {
    if (X->Signature[I] != Y->Signature[I]) {
      return false;
    }
  }
  return true;
}

// FAT compares long names without case: ASCII and the Latin-1 letters fold to upper case.
char16_t FoldCase(char16_t C) {
  if ((C >= u'a' && C <= u'z') || (C >= 0xE0 && C <= 0xFE && C != 0xF7)) {
    return (char16_t)(C - 0x20);
  }
  return C;
}

// What follows an HD node, as keys to compare: each run of file-path nodes as one
// name (true), its parts joined by single '\\' and folded; any other node as its
// bytes (false).
using TailKey = std::pair<bool, std::u16string>;

std::vector<TailKey> TailKeys(const std::vector<NodeSpan>& Nodes, size_t From) {
  std::vector<TailKey> Keys;
  for (size_t I = From; I < Nodes.size(); I++) {
    const NodeSpan& Node = Nodes[I];
    if (!IsNode(Node, MediaDevicePathType, MediaFilePathSubType)) {
      Keys.emplace_back(false, std::u16string(Node.Bytes, Node.Bytes + Node.Length));
      continue;
    }
    if (Keys.empty() || !Keys.back().first) {
      Keys.emplace_back(true, std::u16string());
    }
    std::u16string& Name = Keys.back().second;
    if (!Name.empty() && Name.back() != u'\\') {
      Name.push_back(u'\\');  // "\\EFI" then "BOOT": the name \\EFI\\BOOT
    }
    for (uint16_t J = 4; J + 1 < Node.Length; J += 2) {
      char16_t C = (char16_t)ReadU16(Node.Bytes + J);
      if (C == 0) {
        break;
      }
      if (C != u'\\' || Name.empty() || Name.back() != u'\\') {
        Name.push_back(FoldCase(C));
      }
    }
  }
  for (TailKey& Key : Keys) {
    if (Key.first && Key.second.size() > 1 && Key.second.back() == u'\\') {
      Key.second.pop_back();
    }
  }
  return Keys;
}

// Short is a short form of Full: it starts at an HD node that Full holds too.
bool ShortFormOf(const std::vector<NodeSpan>& Short, const std::vector<NodeSpan>& Full) {
  if (Short.empty() || !IsHardDrive(Short[0])) {
    return false;
  }
  for (size_t I = 0; I < Full.size(); I++) {
    if (IsHardDrive(Full[I]) && SamePartition(Short[0], Full[I])) {
      return TailKeys(Short, 1) == TailKeys(Full, I + 1);
    }
  }
  return false;
}

}  // namespace

std::vector<uint8_t> CanonicalPathBytes(const std::vector<uint8_t>& Path) {
  uint64_t Size = 0;
  if (Path.empty() ||
      EFI_ERROR(DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)Path.data(), Path.size(), &Size, nullptr))) {
    return {};
  }
  std::vector<uint8_t> Own(Path.begin(), Path.begin() + (ptrdiff_t)Size);
  // Memory running out is no answer: it throws as the vectors do, rather than leave
  // the path without its canonical form.
  CHAR16* Text = nullptr;
  PathReport Report = {};
  if (EFI_ERROR(DevicePathToText((const EFI_DEVICE_PATH_PROTOCOL*)Own.data(), Own.size(), 0, 1, &Text, &Report))) {
    if (Report.Fault == PathFaultOutOfResources) {
      throw std::bad_alloc();
    }
    return Own;
  }
  EFI_DEVICE_PATH_PROTOCOL* Read = nullptr;
  uint64_t ReadSize = 0;
  EFI_STATUS Status = DevicePathFromText(Text, &Read, &ReadSize, &Report);
  PoolFree(Text);
  if (EFI_ERROR(Status)) {
    // A parser that built no node from the printer's own text ran out of memory.
    if (Status == EFI_OUT_OF_RESOURCES) {
      throw std::bad_alloc();
    }
    return Own;
  }
  std::vector<uint8_t> Canonical;
  try {
    Canonical.assign((const uint8_t*)Read, (const uint8_t*)Read + ReadSize);
  } catch (...) {
    PoolFree(Read);
    throw;
  }
  PoolFree(Read);
  return Canonical;
}

PathMatch MatchPaths(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  std::vector<NodeSpan> NodesA;
  std::vector<NodeSpan> NodesB;
  if (!SplitNodes(A, &NodesA) || !SplitNodes(B, &NodesB)) {
    return A == B ? PathMatch::Equal : PathMatch::Different;
  }
  uint64_t SizeA = 0;
  uint64_t SizeB = 0;
  // Both are well formed, so their sizes are known.
  (void)DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)A.data(), A.size(), &SizeA, nullptr);
  (void)DevicePathSize((const EFI_DEVICE_PATH_PROTOCOL*)B.data(), B.size(), &SizeB, nullptr);
  if (SizeA == SizeB && std::equal(A.begin(), A.begin() + (ptrdiff_t)SizeA, B.begin())) {
    return PathMatch::Equal;
  }
  if (CanonicalPathBytes(A) == CanonicalPathBytes(B)) {
    return PathMatch::Canonical;
  }
  if (ShortFormOf(NodesA, NodesB) || ShortFormOf(NodesB, NodesA)) {
    return PathMatch::ShortForm;
  }
  return PathMatch::Different;
}

std::vector<uint8_t> FirstPathOfList(const uint8_t* List, uint64_t Size) {
  uint64_t Offset = 0;
  while (true) {
    const EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    if (EFI_ERROR(NextPathNode((const EFI_DEVICE_PATH_PROTOCOL*)List, Size, &Offset, &Node, nullptr))) {
      return {};
    }
    if (Node->Type == EndDevicePathType && Node->SubType == EndEntireSubType) {
      return std::vector<uint8_t>(List, List + Offset);
    }
  }
}

bool PathHoldsPartition(const std::vector<uint8_t>& Path, const uint8_t* Drive, uint64_t DriveSize) {
  std::vector<NodeSpan> Nodes;
  NodeSpan Target = {Drive, (uint16_t)(DriveSize > 0xFFFF ? 0 : DriveSize)};
  if (DriveSize < 4 || !IsHardDrive(Target) || !SplitNodes(Path, &Nodes)) {
    return false;
  }
  return std::any_of(Nodes.begin(), Nodes.end(),
                     [&](const NodeSpan& Node) { return IsHardDrive(Node) && SamePartition(Node, Target); });
}

std::u16string PathFileName(const std::vector<uint8_t>& Path) {
  std::vector<NodeSpan> Nodes;
  if (!SplitNodes(Path, &Nodes)) {
    return u"";
  }
  size_t From = Nodes.size();
  while (From > 0 && IsNode(Nodes[From - 1], MediaDevicePathType, MediaFilePathSubType)) {
    From--;
  }
  std::vector<TailKey> Keys = TailKeys(Nodes, From);
  return Keys.empty() ? u"" : Keys.back().second;
}

std::u16string FoldFileName(const std::u16string& Name) {
  std::vector<uint8_t> Node = {MediaDevicePathType, MediaFilePathSubType, 0, 0};
  for (char16_t C : Name) {
    Node.push_back((uint8_t)C);
    Node.push_back((uint8_t)(C >> 8));
  }
  Node.push_back(0);
  Node.push_back(0);
  std::vector<NodeSpan> Nodes = {{Node.data(), (uint16_t)(Node.size() > 0xFFFF ? 0xFFFF : Node.size())}};
  std::vector<TailKey> Keys = TailKeys(Nodes, 0);
  return Keys.empty() ? u"" : Keys.back().second;
}
