// Shared test helpers.
#include "tests/support/TestSupport.h"

#include <cctype>
#include <cstdio>

#include "devicepath/core/Node.h"

// Converts test fixtures between hex, bytes and text, and checks how code under test uses the
// pool. HexBytes builds a fixture's bytes, and NodeHex goes through HexText to show a node in a
// message. PoolTest and SweepAllocationFailures both work on the host pool's live-block count and
// on the allocation armed to fail.
std::vector<uint8_t> HexBytes(const std::string& Hex) {
  std::vector<uint8_t> Out;
  int High = -1;
  for (char C : Hex) {
    if (std::isspace((unsigned char)C)) {
      continue;
    }
    int V = std::isdigit((unsigned char)C) ? C - '0' : (std::toupper((unsigned char)C) - 'A' + 10);
    if (High < 0) {
      High = V;
    } else {
      Out.push_back((uint8_t)(High << 4 | V));
      High = -1;
    }
  }
  return Out;
}

std::string HexText(const void* Data, size_t Size) {
  std::string Out;
  const uint8_t* P = (const uint8_t*)Data;
  char Buf[4];
  for (size_t I = 0; I < Size; I++) {
    std::snprintf(Buf, sizeof(Buf), I == 0 ? "%02X" : " %02X", P[I]);
    Out += Buf;
  }
  return Out;
}

std::string NodeHex(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (Node == nullptr) {
    return "(null)";
  }
  return HexText(Node, NodeLength(Node));
}

std::string Narrow(const std::u16string& Text) {
  std::string Out;
  for (char16_t C : Text) {
    Out += C < 0x80 ? (char)C : '?';
  }
  return Out;
}

std::string TextCaseName(const std::u16string& Text, size_t Index) {
  std::string Name;
  for (char16_t C : Text) {
    if (C == u'(' || C == u'/' || C == u'\\') {
      break;
    }
    if ((C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z')) {
      Name += (char)C;
    }
  }
  return (Name.empty() ? "Text" : Name) + "_" + std::to_string(Index);
}

std::u16string Widen(const std::string& Text) {
  std::u16string Out;
  for (char C : Text) {
    // The cast through unsigned char stops a byte of 0x80 or above from being sign-extended: 0xE9
    // becomes 0x00E9, not 0xFFE9.
    Out += (char16_t)(unsigned char)C;
  }
  return Out;
}

void PoolTest::SetUp() {
  HostInstallBootServices();
  HostPoolFailAt(0);
  LiveAtStart = HostPoolLiveBlocks();
}

void PoolTest::TearDown() {
  HostPoolFailAt(0);
  EXPECT_EQ(HostPoolLiveBlocks(), LiveAtStart) << "pool blocks leaked";
}

void SweepAllocationFailures(const std::function<void()>& Body) {
  HostInstallBootServices();
  // A Body that makes three allocations runs four times: N of 1, 2 and 3 each fail one, and N of 4
  // is not reached, so Hit is false and the sweep ends. The upper limit stops a Body that keeps on
  // allocating.
  for (uint64_t N = 1; N < 100000; N++) {
    uint64_t Live = HostPoolLiveBlocks();
    HostPoolFailAt(N);
    Body();
    bool Hit = HostPoolFailureHit();
    HostPoolFailAt(0);
    EXPECT_EQ(HostPoolLiveBlocks(), Live) << "leak with allocation " << N << " failing";
    if (!Hit) {
      return;
    }
  }
  ADD_FAILURE() << "allocation sweep did not end";
}
