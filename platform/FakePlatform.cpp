// Host substitutes of the platform protocols with call recording.
#include "platform/FakePlatform.h"

#include <cstring>

#include "platform/HostBootServices.h"

FakePlatform* FakePlatform::Current = nullptr;

namespace {

UINTN EFIAPI FakeMarkStage(UINTN Stage) {
  FakePlatform::Current->Calls.push_back({"MarkStage", Stage, nullptr, nullptr, nullptr});
  return 0;
}

uint32_t EFIAPI FakeNameCharsForByte(uint8_t Value) {
  FakePlatform::Current->Calls.push_back({"NameCharsForByte", Value, nullptr, nullptr, nullptr});
  return FakePlatform::Current->NameChars;
}

void* EFIAPI FakeFindSignedRecord(PlatformAcpiProtocol* This, uint32_t Signature) {
  FakePlatform* P = FakePlatform::Current;
  P->Calls.push_back({"FindSignedRecord", Signature, nullptr, nullptr, nullptr});
  if (This != &P->Acpi || Signature != ConfigRecordSignature || !P->HasRecord) {
    return nullptr;
  }
  return P->Record.data();
}

UINTN EFIAPI FakeWalkNamespaceNames(PlatformAcpiProtocol* This, const EFI_GUID* Namespace, UINTN Selector,
                                    NamespaceNameCallback Callback, void* Context) {
  FakePlatform* P = FakePlatform::Current;
  P->Calls.push_back({"WalkNamespaceNames", Selector, Namespace, Callback, Context});
  if (This != &P->Acpi) {
    return 1;
  }
  for (auto& Name : P->Names) {
    // The callback gets the bytes held in Names, so a change it makes stays and appears in
    // NameTexts. A nonzero result stops the walk, which still returns 0.
    if (Callback(0x1234, Name.data(), Context) != 0) {
      break;
    }
  }
  return 0;
}

}  // namespace

// The protocol structures keep raw pointers into AcpiData and Block, so resizing either vector
// later would leave them dangling.
FakePlatform::FakePlatform() : AcpiData(0x100, 0), Record(0x20, 0), Block(0x100C1, 0) {
  std::memset(&Acpi, 0, sizeof(Acpi));
  std::memset(&Data, 0, sizeof(Data));
  std::memcpy(Record.data(), "$AC0", 4);
  Acpi.PlatformAcpiData = AcpiData.data();
  Acpi.MarkStage = FakeMarkStage;
  Acpi.NameCharsForByte = FakeNameCharsForByte;
  Acpi.FindSignedRecord = FakeFindSignedRecord;
  Acpi.WalkNamespaceNames = FakeWalkNamespaceNames;
  Data.PlatformDataBlock = Block.data();
  Current = this;
}

FakePlatform::~FakePlatform() {
  UninstallAll();
  // A newer object may have taken over Current, and it must keep it.
  if (Current == this) {
    Current = nullptr;
  }
}

void FakePlatform::InstallAcpi() { HostRegisterProtocol(PlatformAcpiProtocolGuid, &Acpi); }
void FakePlatform::InstallData() { HostRegisterProtocol(PlatformDataProtocolGuid, &Data); }
void FakePlatform::UninstallAll() {
  HostUnregisterProtocol(PlatformAcpiProtocolGuid);
  HostUnregisterProtocol(PlatformDataProtocolGuid);
}

std::vector<std::string> FakePlatform::NameTexts() const {
  std::vector<std::string> Out;
  for (const auto& Name : Names) {
    // Names have no terminating NUL, so the length is passed explicitly.
    Out.emplace_back(reinterpret_cast<const char*>(Name.data()), 4);
  }
  return Out;
}

std::vector<std::string> FakePlatform::CallEntries() const {
  std::vector<std::string> Out;
  for (const auto& Call : Calls) {
    Out.push_back(Call.Entry);
  }
  return Out;
}
