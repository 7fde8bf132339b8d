// The driver image in the firmware: loaded and started per scenario, then the
// ready-to-boot group is signalled and every platform call is checked.
#include "devicepath/Bytes.h"
#include "tests/firmware/Checks.h"
#include "tests/firmware/Console.h"
#include "tests/firmware/Platform.h"

namespace {

EFI_BOOT_SERVICES* BootServices;
EFI_HANDLE CheckImage;
EFI_EVENT OwnEvent;
uint32_t OwnNotifications;

void EFIAPI OwnNotify(EFI_EVENT Event, void* Context) {
  (void)Event;
  (void)Context;
  OwnNotifications++;
}

struct ExpectedCall {
  CallKind Kind;
  uint64_t Value;
  uint8_t Succeeds;  // LocateProtocol: found; FindSignedRecord: a record returned
};

constexpr uint64_t NoValue = ~0ull;
constexpr ExpectedCall EndOfCalls = {CallLocateProtocol, NoValue, 0};

const ExpectedCall FullContract[] = {
    {CallLocateProtocol, AcpiProtocolId, 1},
    {CallMarkStage, StageBeforeFixup, 0},
    {CallFindSignedRecord, ConfigRecordSignature, 1},
    {CallLocateProtocol, DataProtocolId, 1},
    {CallNameCharsForByte, RecordNameByteValue, 0},
    {CallWalkNamespaceNames, 0, 0},
    {CallMarkStage, StageAfterFixup, 0},
    EndOfCalls,
};

const ExpectedCall ContractWithoutData[] = {
    {CallLocateProtocol, AcpiProtocolId, 1},
    {CallMarkStage, StageBeforeFixup, 0},
    {CallFindSignedRecord, ConfigRecordSignature, 1},
    {CallLocateProtocol, DataProtocolId, 0},
    {CallNameCharsForByte, RecordNameByteValue, 0},
    {CallWalkNamespaceNames, 0, 0},
    {CallMarkStage, StageAfterFixup, 0},
    EndOfCalls,
};

const ExpectedCall SwitchOffContract[] = {
    {CallLocateProtocol, AcpiProtocolId, 1},
    {CallMarkStage, StageBeforeFixup, 0},
    {CallFindSignedRecord, ConfigRecordSignature, 1},
    {CallMarkStage, StageAfterFixup, 0},
    EndOfCalls,
};

const ExpectedCall NoRecordContract[] = {
    {CallLocateProtocol, AcpiProtocolId, 1},
    {CallMarkStage, StageBeforeFixup, 0},
    {CallFindSignedRecord, ConfigRecordSignature, 0},
    {CallMarkStage, StageAfterFixup, 0},
    EndOfCalls,
};

const ExpectedCall AcpiAbsentContract[] = {
    {CallLocateProtocol, AcpiProtocolId, 0},
    EndOfCalls,
};

const ExpectedCall NoCalls[] = {EndOfCalls};

struct BlockField {
  uint32_t Offset;
  uint32_t Width;  // bits
  uint32_t Value;
  const char* Source;
};

// The nine fields in the order the driver writes them, with the values the
// record and the block's own field at 0x100BD must give (sums wrap at 32 bits).
const BlockField BlockFields[] = {
    {BlockDerived, 32, 0x0000000Du, "the block's 0xFFFFFFF0 at 0x100BD + 29"},
    {BlockBase, 32, 0xFFFFFF80u, "base"},
    {BlockBasePlusOffset1, 32, 0xFFFFFF90u, "base + 0x10"},
    {BlockBasePlusOffset1 + 4, 32, 0xFFFFFFA0u, "base + 0x20"},
    {BlockBasePlusOffset1 + 8, 32, 0xFFFFFFC0u, "base + 0x40"},
    {BlockBasePlusOffset1 + 12, 32, 0x00000000u, "base + 0x80"},
    {BlockBasePlusOffset1 + 16, 32, 0x0000007Fu, "base + 0xFF"},
    {BlockWordField, 16, RecordWordValue, "the record's word at 0x1A"},
    {BlockByteField, 8, RecordByteValue, "the record's byte at 0x19"},
};
constexpr uint32_t BlockWrittenEnd = BlockByteField + 1;

Line& PutCall(Line& Text, CallKind Kind, uint64_t Value) {
  switch (Kind) {
    case CallLocateProtocol:
      return Text.Put("LocateProtocol(").Put(ProtocolName(Value)).Put(")");
    case CallCreateEventEx:
      return Text.Put("CreateEventEx(").PutHex(Value, 1).Put(")");
    case CallMarkStage:
      return Text.Put("MarkStage(").PutDec(Value).Put(")");
    case CallNameCharsForByte:
      return Text.Put("NameCharsForByte(").PutHex(Value, 2).Put(")");
    case CallFindSignedRecord: {
      uint8_t Signature[4];
      WriteU32(Signature, (uint32_t)Value);
      return Text.Put("FindSignedRecord(\"").PutName(Signature).Put("\")");
    }
    case CallWalkNamespaceNames:
      return Text.Put("WalkNamespaceNames(selector ").PutDec(Value).Put(")");
  }
  return Text;
}

// Only these two calls have an outcome that the contract depends on.
bool HasOutcome(CallKind Kind) { return Kind == CallLocateProtocol || Kind == CallFindSignedRecord; }

bool CallSucceeded(const CallRecord& Call) {
  return Call.Kind == CallLocateProtocol ? !EFI_ERROR(Call.Result) : Call.Result != 0;
}

// One verdict per expected call, then one that nothing else was called.
bool ExpectCalls(const char* When, const ExpectedCall* Expected) {
  bool AllOk = true;
  uint32_t I = 0;
  for (; Expected[I].Value != NoValue; I++) {
    Line Text{};
    Text.Put(When).Put(": call ").PutDec(I + 1).Put(" is ");
    PutCall(Text, Expected[I].Kind, Expected[I].Value);
    if (Expected[I].Kind == CallLocateProtocol) {
      Text.Put(Expected[I].Succeeds ? ", found" : ", not found");
    } else if (Expected[I].Kind == CallFindSignedRecord) {
      Text.Put(Expected[I].Succeeds ? ", record returned" : ", no record");
    }
    bool Ok = false;
    if (I < Platform.CallCount) {
      const CallRecord& Call = Platform.Calls[I];
      Ok = Call.Kind == Expected[I].Kind && Call.Value == Expected[I].Value &&
           (!HasOutcome(Call.Kind) || CallSucceeded(Call) == (Expected[I].Succeeds != 0));
      if (!Ok) {
        Text.Put(": got ");
        PutCall(Text, Call.Kind, Call.Value);
        Text.Put(" -> ").PutHex(Call.Result, 1);
      }
    } else {
      Text.Put(": no such call");
    }
    AllOk &= Report(Ok, Text);
  }
  Line Text{};
  Text.Put(When).Put(I == 0 ? ": no call at all" : ": no further call");
  bool Ok = Platform.CallCount == I && Platform.CallsLost == 0;
  if (!Ok) {
    for (uint32_t J = I; J < Platform.CallCount && J < I + 4; J++) {
      Text.Put(J == I ? ": got " : ", ");
      PutCall(Text, Platform.Calls[J].Kind, Platform.Calls[J].Value);
    }
  }
  AllOk &= Report(Ok, Text);
  return AllOk;
}

uint32_t ReadField(const uint8_t* Block, const BlockField& Field) {
  return Field.Width == 32 ? ReadU32(Block + Field.Offset)
                           : Field.Width == 16 ? ReadU16(Block + Field.Offset) : Block[Field.Offset];
}

void ExpectBlockFilled() {
  for (const BlockField& Field : BlockFields) {
    uint32_t Value = ReadField(Platform.Block, Field);
    Line Text{};
    Text.Put("block ").PutHex(Field.Offset, 5).Put(" (").PutDec(Field.Width).Put(" bits) = ").PutHex(Field.Value, Field.Width / 4);
    if (Value != Field.Value) {
      Text.Put(": got ").PutHex(Value, Field.Width / 4);
    }
    Report(Value == Field.Value, Text);
  }
  uint64_t Changed = 0;
  for (uint64_t I = 0; I < DataBlockSize; I++) {
    if ((I < BlockDerived || I >= BlockWrittenEnd) && Platform.Block[I] != Platform.Pristine[I]) {
      Changed++;
    }
  }
  CheckValue(Changed, 0, "no block byte outside the nine fields changed");
}

void ExpectBlockUntouched() {
  uint64_t Changed = 0;
  for (uint64_t I = 0; I < DataBlockSize; I++) {
    Changed += Platform.Block[I] != Platform.Pristine[I];
  }
  CheckValue(Changed, 0, "block untouched");
}

void ExpectNames(const char (*Expected)[5]) {
  for (uint32_t I = 0; I < NamespaceNameCount; I++) {
    const uint8_t* Name = NamespaceName(I);
    bool Same = true;
    for (uint32_t J = 0; J < 4; J++) {
      Same &= Name[J] == (uint8_t)Expected[I][J];
    }
    Line Text{};
    Text.Put("name ").PutDec(I + 1).Put(" ").Put(NamespaceBefore[I]).Put(" is ").Put(Expected[I]);
    if (!Same) {
      Text.Put(": got ").PutName(Name);
    }
    Report(Same, Text);
  }
}

void ExpectWalk() {
  const WalkRecord& Walk = Platform.Walk;
  CheckValue(Walk.Calls, 1, "walk: called once");
  Check(Walk.This == &Platform.Acpi, "walk: interface pointer is the protocol's");
  Check(Walk.GuidMatches != 0, "walk: NamespaceWalkGuid");
  CheckValue(Walk.Selector, 0, "walk: third argument 0");
  Check(Walk.CallbackGiven != 0, "walk: callback given");
  CheckValue(Walk.NamesPresented, NamespaceNameCount, "walk: every name presented");
  CheckValue(Walk.CallbackReturnedTrue, 0, "walk: callback returned FALSE for every name");
  const uint32_t Context[5] = {0, AcpiName("Z009"), AcpiName("SBRG"), AcpiName("OKEC"), ExpectedNameChars};
  bool Same = true;
  for (uint32_t I = 0; I < 5; I++) {
    Same &= Walk.Context[I] == Context[I];
  }
  Line Text{};
  Text.Put("walk: rename context 0, Z009, SBRG, OKEC, ").PutHex(ExpectedNameChars, 8);
  if (!Same) {
    Text.Put(": got");
    for (uint32_t I = 0; I < 5; I++) {
      Text.Put(" ").PutHex(Walk.Context[I], 8);
    }
  }
  Report(Same, Text);
}

void Signal(const char* What) {
  uint32_t Before = OwnNotifications;
  ClearCalls();
  EFI_TPL Old = BootServices->RaiseTPL(TPL_CALLBACK);
  EFI_STATUS Status = BootServices->SignalEvent(OwnEvent);
  BootServices->RestoreTPL(Old);
  Line Text{};
  Text.Put(What).Put(": ready-to-boot group signalled, own notification ran once");
  if (EFI_ERROR(Status) || OwnNotifications != Before + 1) {
    Text.Put(": SignalEvent ").PutHex(Status, 1).Put(", notifications ").PutDec(OwnNotifications - Before);
  }
  Report(!EFI_ERROR(Status) && OwnNotifications == Before + 1, Text);
}

// A MemoryMapped node over the image bytes, then the end node: where the image came from.
struct MemoryDevicePath {
  uint8_t Node[24];
  uint8_t End[4];
};

bool LoadAndStartDriver() {
  MemoryDevicePath Path{};
  Path.Node[0] = 0x01;
  Path.Node[1] = 0x03;
  WriteU16(Path.Node + 2, sizeof(Path.Node));
  WriteU32(Path.Node + 4, EfiBootServicesCode);
  WriteU64(Path.Node + 8, (uint64_t)(UINTN)DriverImageBytes);
  WriteU64(Path.Node + 16, (uint64_t)(UINTN)DriverImageBytes + DriverImageSize - 1);
  Path.End[0] = 0x7F;
  Path.End[1] = 0xFF;
  WriteU16(Path.End + 2, sizeof(Path.End));

  EFI_HANDLE Driver = nullptr;
  EFI_STATUS Status = BootServices->LoadImage(0, CheckImage, (EFI_DEVICE_PATH_PROTOCOL*)&Path,
                                              (void*)DriverImageBytes, DriverImageSize, &Driver);
  Line Text{};
  Text.Put("LoadImage of the driver image (").PutDec(DriverImageSize).Put(" bytes)");
  if (EFI_ERROR(Status)) {
    Text.Put(": ").PutHex(Status, 1);
  }
  if (!Report(!EFI_ERROR(Status), Text)) {
    return false;
  }
  ClearCalls();
  Status = BootServices->StartImage(Driver, nullptr, nullptr);
  CheckValue(Status, EFI_SUCCESS, "StartImage: the entry point returned Success");
  const uint64_t EntryEvent =
      (uint64_t)EVT_NOTIFY_SIGNAL | (uint64_t)TPL_CALLBACK << 32 | 1ull << 40 | 1ull << 41;
  bool OneEvent = Platform.CallCount >= 1 && Platform.Calls[0].Kind == CallCreateEventEx &&
                  Platform.Calls[0].Value == EntryEvent && !EFI_ERROR(Platform.Calls[0].Result);
  Check(OneEvent, "entry: CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, notify, no context, ready-to-boot group)");
  if (OneEvent) {
    // What follows the event is checked like any later call: there must be none.
    for (uint32_t I = 1; I < Platform.CallCount; I++) {
      Platform.Calls[I - 1] = Platform.Calls[I];
    }
    Platform.CallCount--;
  }
  ExpectCalls("after StartImage", NoCalls);
  return !EFI_ERROR(Status);
}

// What the driver did, for a person: its calls in order, the record, the nine
// fields as the block now holds them, and the names before and after the walk.
void ReportContract(uint32_t LaterCalls) {
  Line Head{};
  ReportDriver(Head.Put("calls on the first ready-to-boot signal, in order:"));
  for (uint32_t I = 0; I < Platform.CallCount; I++) {
    const CallRecord& Call = Platform.Calls[I];
    Line Text{};
    PutCall(Text.Put("  "), Call.Kind, Call.Value);
    if (Call.Kind == CallLocateProtocol) {
      Text.Put(EFI_ERROR(Call.Result) ? " -> not found" : " -> found");
    } else if (Call.Kind == CallFindSignedRecord) {
      Text.Put(Call.Result != 0 ? " -> the record at " : " -> no record");
      if (Call.Result != 0) {
        Text.PutHex(Call.Result, 8);
      }
    } else if (Call.Kind == CallNameCharsForByte) {
      Text.Put(" -> \"").PutChar((uint8_t)Call.Result).PutChar((uint8_t)(Call.Result >> 8)).Put("\"");
    } else if (Call.Kind == CallWalkNamespaceNames) {
      Text.Put(" -> ").PutDec(Platform.Walk.NamesPresented).Put(" names through the driver's callback");
    }
    ReportDriver(Text);
  }
  Line Record{};
  Record.Put("record \"$AC0\": base ").PutHex(RecordBaseValue, 8).Put(", offsets");
  for (uint8_t Offset : RecordOffsets) {
    Record.Put(" ").PutHex(Offset, 2);
  }
  Record.Put(", byte ").PutHex(RecordByteValue, 2).Put(", word ").PutHex(RecordWordValue, 4);
  Record.Put(", name byte ").PutHex(RecordNameByteValue, 2);
  ReportDriver(Record);
  Line Fields{};
  ReportDriver(Fields.Put("platform data block, the nine fields written (offset, width, value):"));
  for (const BlockField& Field : BlockFields) {
    Line Text{};
    Text.Put("  ").PutHex(Field.Offset, 5).Put(Field.Width == 8 ? "   " : "  ").PutDec(Field.Width).Put(" bits  ");
    uint32_t Value = ReadField(Platform.Block, Field);
    Text.PutHex(Value, Field.Width / 4).Put(Field.Width == 32 ? "  " : Field.Width == 16 ? "      " : "        ");
    Text.Put(Field.Source);
    ReportDriver(Text);
  }
  Line Before{};
  Before.Put("namespace names before:");
  Line After{};
  After.Put("namespace names after: ");
  for (uint32_t I = 0; I < NamespaceNameCount; I++) {
    Before.Put(" ").Put(NamespaceBefore[I]);
    After.Put(" ").PutName(NamespaceName(I));
  }
  ReportDriver(Before);
  ReportDriver(After);
  Line Later{};
  Later.Put("second ready-to-boot signal: ").PutDec(LaterCalls).Put(LaterCalls == 1 ? " call" : " calls");
  ReportDriver(Later);
}

void Uninstall() {
  if (Platform.AcpiHandle != nullptr) {
    CheckValue(UninstallAcpiProtocol(), EFI_SUCCESS, "PlatformAcpiProtocol uninstalled");
  }
  if (Platform.DataHandle != nullptr) {
    CheckValue(UninstallDataProtocol(), EFI_SUCCESS, "PlatformDataProtocol uninstalled");
  }
}

// Installs what the scenario has from the start and loads a fresh driver.
bool Begin(const char* Name, uint8_t Switch, bool RecordPresent, bool Acpi, bool Data) {
  SetScenario(Name);
  PlatformReset(Switch, RecordPresent);
  if (Acpi) {
    CheckValue(InstallAcpiProtocol(), EFI_SUCCESS, "PlatformAcpiProtocol installed");
  }
  if (Data) {
    CheckValue(InstallDataProtocol(), EFI_SUCCESS, "PlatformDataProtocol installed");
  }
  return LoadAndStartDriver();
}

void ScenarioFull() {
  if (Begin("ready-to-boot", 1, true, true, true)) {
    Signal("first signal");
    ExpectCalls("first signal", FullContract);
    ExpectBlockFilled();
    ExpectNames(NamespaceAfter);
    ExpectWalk();
    CallRecord FirstCalls[CallLogSize];
    uint32_t FirstCount = Platform.CallCount;
    for (uint32_t I = 0; I < FirstCount; I++) {
      FirstCalls[I] = Platform.Calls[I];
    }
    Signal("second signal");
    ExpectCalls("second signal", NoCalls);
    uint32_t LaterCalls = Platform.CallCount;
    for (uint32_t I = 0; I < FirstCount; I++) {
      Platform.Calls[I] = FirstCalls[I];
    }
    Platform.CallCount = FirstCount;
    ReportContract(LaterCalls);
  }
  Uninstall();
}

void ScenarioLateAcpi() {
  if (Begin("acpi-late", 1, true, false, true)) {
    Signal("first signal");
    ExpectCalls("first signal", AcpiAbsentContract);
    ExpectBlockUntouched();
    ExpectNames(NamespaceBefore);
    ClearCalls();
    CheckValue(InstallAcpiProtocol(), EFI_SUCCESS, "PlatformAcpiProtocol installed after the first signal");
    ExpectCalls("install", NoCalls);
    Signal("second signal");
    ExpectCalls("second signal", FullContract);
    ExpectBlockFilled();
    ExpectNames(NamespaceAfter);
    Signal("third signal");
    ExpectCalls("third signal", NoCalls);
  }
  Uninstall();
}

void ScenarioNoData() {
  if (Begin("no-data-protocol", 1, true, true, false)) {
    Signal("first signal");
    ExpectCalls("first signal", ContractWithoutData);
    ExpectBlockUntouched();
    ExpectNames(NamespaceAfter);
    Signal("second signal");
    ExpectCalls("second signal", NoCalls);
  }
  Uninstall();
}

void ScenarioSwitchOff() {
  if (Begin("switch-off", 0, true, true, true)) {
    Signal("first signal");
    ExpectCalls("first signal", SwitchOffContract);
    ExpectBlockUntouched();
    ExpectNames(NamespaceBefore);
    Signal("second signal");
    ExpectCalls("second signal", NoCalls);
  }
  Uninstall();
}

void ScenarioNoRecord() {
  if (Begin("no-record", 1, false, true, true)) {
    Signal("first signal");
    ExpectCalls("first signal", NoRecordContract);
    ExpectBlockUntouched();
    ExpectNames(NamespaceBefore);
    Signal("second signal");
    ExpectCalls("second signal", NoCalls);
  }
  Uninstall();
}

}  // namespace

void RunDriverChecks(EFI_HANDLE ImageHandle, EFI_BOOT_SERVICES* Services) {
  BootServices = Services;
  CheckImage = ImageHandle;
  SetScenario("set-up");
  if (!Check(PlatformInit(BootServices), "data block of 0x100C1 bytes from the pool")) {
    return;
  }
  EFI_STATUS Status = BootServices->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OwnNotify, nullptr,
                                                  &EfiEventGroupReadyToBootGuid, &OwnEvent);
  if (!CheckValue(Status, EFI_SUCCESS, "own event in the ready-to-boot group")) {
    return;
  }
  HookBootServices();
  ScenarioFull();
  ScenarioLateAcpi();
  ScenarioNoData();
  ScenarioSwitchOff();
  ScenarioNoRecord();
  UnhookBootServices();
  // The drivers stay resident with their events; ours goes, as nothing signals it any more.
  (void)BootServices->CloseEvent(OwnEvent);
}
