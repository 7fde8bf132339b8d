// The driver's ready-to-boot fix-up on the test platform, against a model of what it
// must do. Input: a byte of which protocols are there and how LocateProtocol answers,
// a byte of what the platform lacks, the switch byte, what NameCharsForByte returns
// (4 bytes), the block's derived-source word (4 bytes), the "$AC0" record's fields
// (bytes 4 to 0x1C), then the namespace's names, 4 bytes each. The record, the ACPI data
// and the block sit in blocks of exactly the size the driver may read; the driver must
// make exactly the modelled calls, write exactly the modelled fields and names, make
// no call on a second signal once done, and allocate nothing.
#include <cstring>

#include "devicepath/core/Bytes.h"
#include "driver/Driver.h"
#include "fuzz/FuzzSupport.h"
#include "platform/FakePlatform.h"

namespace {

constexpr size_t RecordSize = RecordNameByte + 1;
constexpr size_t AcpiDataSize = AcpiDataSwitchOffset + 1;
constexpr size_t MaxNames = 256;

// How LocateProtocol answers for a protocol: missing, found, found with a warning, or
// an error that still hands out the interface; and whether that interface is null.
struct Lookup {
  uint8_t Answer;  // 0 missing, 1 success, 2 warning, 3 error
  bool NullInterface;
  bool Found() const { return (Answer == 1 || Answer == 2) && !NullInterface; }
};

void Install(const EFI_GUID& Guid, void* Interface, Lookup L) {
  if (L.Answer == 0) {
    HostUnregisterProtocol(Guid);
    return;
  }
  HostRegisterProtocol(Guid, L.NullInterface ? nullptr : Interface);
  HostSetProtocolStatus(Guid, L.Answer == 1 ? EFI_SUCCESS : L.Answer == 2 ? EFI_WARN_STALE_DATA : EFI_NOT_FOUND);
}

uint32_t Name(const char (&Text)[5]) { return AcpiName(Text); }

// What the rename callback makes of one name.
void RenameModel(uint8_t* N, uint32_t Suffix) {
  uint32_t Current = ReadU32(N);
  if (Current == Name("XQ50")) {
    if (Suffix != 0) {
      N[0] = '_';
      N[2] = (uint8_t)Suffix;
      N[3] = (uint8_t)(Suffix >> 8);
    }
  } else if (Current == Name("LPC0")) {
    WriteU32(N, Name("SBRG"));
  } else if (Current == Name("M042")) {
    WriteU32(N, Name("Z009"));
  }
}

bool IsCall(const PlatformCall& C, const char* Entry, uint64_t Argument) {
  return C.Entry == Entry && C.Argument == Argument;
}

// One platform for every input: its block of 64 KiB is filled once with a pattern, and
// only the bytes the driver may write are put back after each input.
FakePlatform* Platform;
std::vector<uint8_t>* Pristine;
constexpr size_t WindowStart = BlockDerived;
constexpr size_t WindowEnd = BlockByteField + 1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  Platform = new FakePlatform;
  Platform->Block.assign(PlatformDataBlockMinSize, 0);
  for (size_t I = 0; I < Platform->Block.size(); I++) {
    Platform->Block[I] = (uint8_t)(I * 131 + 7);
  }
  Pristine = new std::vector<uint8_t>(Platform->Block);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  constexpr size_t Head = 2 + 1 + 4 + 4 + (RecordSize - 4);
  if (Size < Head) {
    return 0;
  }
  Lookup AcpiLookup = {(uint8_t)(Data[0] & 3), (Data[0] & 4) != 0};
  Lookup DataLookup = {(uint8_t)(Data[0] >> 3 & 3), (Data[0] & 0x20) != 0};
  bool AlreadyDone = Data[0] & 0x40;
  bool NoRecord = Data[1] & 1, NoAcpiData = Data[1] & 2, NoBlock = Data[1] & 4;
  uint8_t Switch = Data[2];
  uint32_t NameChars = ReadU32(Data + 3);
  uint32_t DerivedSource = ReadU32(Data + 7);

  uint64_t Allocations = HostPoolAllocations();
  HostServiceCalls().clear();
  FakePlatform& P = *Platform;
  P.Calls.clear();
  P.Names.clear();
  P.Record.assign(RecordSize, 0);
  std::memcpy(P.Record.data(), "$AC0", 4);
  std::memcpy(P.Record.data() + 4, Data + 11, RecordSize - 4);
  P.HasRecord = !NoRecord;
  P.AcpiData.assign(AcpiDataSize, 0x5A);
  P.AcpiData[AcpiDataSwitchOffset] = Switch;
  P.Acpi.PlatformAcpiData = NoAcpiData ? nullptr : P.AcpiData.data();
  std::memcpy(&P.Block[WindowStart], &(*Pristine)[WindowStart], WindowEnd - WindowStart);
  WriteU32(P.Block.data() + BlockDerivedSource, DerivedSource);
  P.Data.PlatformDataBlock = NoBlock ? nullptr : P.Block.data();
  P.NameChars = NameChars;
  for (size_t At = Head; At + 4 <= Size && P.Names.size() < MaxNames; At += 4) {
    std::array<uint8_t, 4> N;
    std::memcpy(N.data(), Data + At, 4);
    P.Names.push_back(N);
  }
  Install(PlatformAcpiProtocolGuid, &P.Acpi, AcpiLookup);
  Install(PlatformDataProtocolGuid, &P.Data, DataLookup);

  // The model: the window of fields the driver writes, and the names.
  uint8_t Block[WindowEnd - WindowStart];
  std::memcpy(Block, &P.Block[WindowStart], sizeof(Block));
  auto Names = P.Names;
  bool Fixes = !AlreadyDone && AcpiLookup.Found();
  bool Switched = Fixes && !NoRecord && !NoAcpiData && Switch != 0;
  bool Fills = Switched && DataLookup.Found() && !NoBlock;
  const uint8_t* R = P.Record.data();
  if (Fills) {
    uint32_t Base = ReadU32(R + RecordBase);
    WriteU32(&Block[BlockDerived - WindowStart], DerivedSource + 29u);
    WriteU32(&Block[BlockBase - WindowStart], Base);
    for (uint32_t I = 0; I < 5; I++) {
      WriteU32(&Block[BlockBasePlusOffset1 + 4 * I - WindowStart], Base + R[RecordOffset1 + I]);
    }
    WriteU16(&Block[BlockWordField - WindowStart], ReadU16(R + RecordWordField));
    Block[BlockByteField - WindowStart] = R[RecordByteField];
  }
  if (Switched) {
    for (auto& N : Names) {
      RenameModel(N.data(), NameChars);
    }
  }

  FixupDone = AlreadyDone ? 1 : 0;
  OnReadyToBoot(nullptr, nullptr);

  const std::vector<HostServiceCall>& Services = HostServiceCalls();
  FUZZ_CHECK(Services.size() == (AlreadyDone ? 0u : Switched ? 2u : 1u));
  for (size_t I = 0; I < Services.size(); I++) {
    const EFI_GUID& Expected = I == 0 ? PlatformAcpiProtocolGuid : PlatformDataProtocolGuid;
    FUZZ_CHECK(Services[I].Service == "LocateProtocol" && std::memcmp(&Services[I].Guid, &Expected, 16) == 0);
  }
  const std::vector<PlatformCall>& Calls = P.Calls;
  if (!Fixes) {
    FUZZ_CHECK(Calls.empty());
    FUZZ_CHECK(FixupDone == (AlreadyDone ? 1 : 0));
  } else {
    FUZZ_CHECK(Calls.size() == (Switched ? 5u : 3u));
    FUZZ_CHECK(IsCall(Calls[0], "MarkStage", StageBeforeFixup));
    FUZZ_CHECK(IsCall(Calls[1], "FindSignedRecord", ConfigRecordSignature));
    if (Switched) {
      FUZZ_CHECK(IsCall(Calls[2], "NameCharsForByte", R[RecordNameByte]));
      FUZZ_CHECK(IsCall(Calls[3], "WalkNamespaceNames", 0) && Calls[3].Guid == &NamespaceWalkGuid &&
                 Calls[3].Callback == &RenameNamespaceName && Calls[3].Context != nullptr);
    }
    FUZZ_CHECK(IsCall(Calls.back(), "MarkStage", StageAfterFixup));
    FUZZ_CHECK(FixupDone == 1);
  }
  FUZZ_CHECK(std::memcmp(&P.Block[WindowStart], Block, sizeof(Block)) == 0);
  FUZZ_CHECK(std::memcmp(P.Block.data(), Pristine->data(), WindowStart) == 0);
  FUZZ_CHECK(std::memcmp(&P.Block[WindowEnd], &(*Pristine)[WindowEnd], BlockDerivedSource - WindowEnd) == 0);
  FUZZ_CHECK(ReadU32(&P.Block[BlockDerivedSource]) == DerivedSource);
  FUZZ_CHECK(P.Names == Names);

  // Once done, a second signal calls nothing.
  if (FixupDone == 1) {
    size_t Before = Calls.size();
    OnReadyToBoot(nullptr, nullptr);
    FUZZ_CHECK(P.Calls.size() == Before && HostServiceCalls().size() == Services.size());
  }
  FixupDone = 0;
  HostClearProtocols();
  // The bytes the input set, put back for the next input.
  WriteU32(&P.Block[BlockDerivedSource], ReadU32(&(*Pristine)[BlockDerivedSource]));
  FUZZ_CHECK(HostPoolAllocations() == Allocations);
  return 0;
}
