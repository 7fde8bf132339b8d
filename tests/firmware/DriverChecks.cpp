// The driver image in the firmware: loaded and started per scenario, then the
// ready-to-boot group is signalled and every platform call is checked.
#include "devicepath/core/Bytes.h"
#include "tests/firmware/Checks.h"
#include "tests/firmware/Console.h"
#include "tests/firmware/Platform.h"

namespace {

// RunDriverChecks sets this and CheckImage before the first scenario. Signal and
// LoadAndStartDriver use both without a null check, so no scenario may run earlier. The scenarios
// share these globals and the Platform record, and so run strictly one after another.
EFI_BOOT_SERVICES* BootServices;
EFI_HANDLE CheckImage;
// Member of the ready-to-boot event group. Signalling one member signals the whole group, which is
// how Signal reaches the driver's event without having its handle.
EFI_EVENT OwnEvent;
// Runs on across scenarios and is not reset; Signal compares it with the value from just before
// its own SignalEvent.
uint32_t OwnNotifications;

// Its count proves that the group's notifications were really dispatched, so an empty call log
// after a signal means a quiet driver and not a signal that went nowhere.
void EFIAPI OwnNotify(EFI_EVENT Event, void* Context) {
  (void)Event;
  (void)Context;
  OwnNotifications++;
}

// One entry of a contract. A contract is an ordered array closed by EndOfCalls, and ExpectCalls
// compares it with the log index by index, so the order of the rows is part of the check.
struct ExpectedCall {
  CallKind Kind;
  uint64_t Value;
  // Compared just for the two kinds that HasOutcome names; in rows of other kinds it stays 0 and
  // is not looked at.
  uint8_t Succeeds;  // LocateProtocol: found; FindSignedRecord: a record returned
};

// Ends a contract. ExpectCalls tests Value alone, so the Kind inside EndOfCalls has no meaning,
// and no real expected call may carry all ones as its value.
constexpr uint64_t NoValue = ~0ull;
constexpr ExpectedCall EndOfCalls = {CallLocateProtocol, NoValue, 0};

// Everything in place: the data protocol is looked up between the record and the name work, and
// the two stage marks enclose it all.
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

// A missing data protocol costs the driver only the block. The name byte conversion, the walk and
// the closing stage mark are still expected.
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

// The record is found, yet the driver must go straight to the closing stage mark: no data lookup,
// no conversion and no walk.
const ExpectedCall SwitchOffContract[] = {
    {CallLocateProtocol, AcpiProtocolId, 1},
    {CallMarkStage, StageBeforeFixup, 0},
    {CallFindSignedRecord, ConfigRecordSignature, 1},
    {CallMarkStage, StageAfterFixup, 0},
    EndOfCalls,
};

// Same calls as SwitchOffContract, but the record search comes back empty. Succeeds in the third
// row is all that tells the two apart.
const ExpectedCall NoRecordContract[] = {
    {CallLocateProtocol, AcpiProtocolId, 1},
    {CallMarkStage, StageBeforeFixup, 0},
    {CallFindSignedRecord, ConfigRecordSignature, 0},
    {CallMarkStage, StageAfterFixup, 0},
    EndOfCalls,
};

// Without the ACPI protocol the failed lookup is the single call, with no stage mark, because the
// marks belong to a fix-up that has not begun.
const ExpectedCall AcpiAbsentContract[] = {
    {CallLocateProtocol, AcpiProtocolId, 0},
    EndOfCalls,
};

const ExpectedCall NoCalls[] = {EndOfCalls};

// One field of the data block as the driver must leave it. The table's row order also matters to
// PutFieldSource, which explains a field by its row index.
struct BlockField {
  uint32_t Offset;
  uint32_t Width;  // bits
  // For the offset rows this is the base plus one record byte, cut to 32 bits. From base
  // 0xFFFFFF80, adding 0x10 gives 0xFFFFFF90, adding 0x80 gives exactly 2^32 and so 0, and adding
  // 0xFF gives 0x7F.
  uint32_t Value;
};

// The nine fields in the order the driver writes them, with the values the
// record and the block's own field at 0x100BD must give (sums wrap at 32 bits).
const BlockField BlockFields[] = {
    {BlockDerived, 32, 0x0000000Du},
    {BlockBase, 32, 0xFFFFFF80u},
    {BlockBasePlusOffset1, 32, 0xFFFFFF90u},
    {BlockBasePlusOffset1 + 4, 32, 0xFFFFFFA0u},
    {BlockBasePlusOffset1 + 8, 32, 0xFFFFFFC0u},
    {BlockBasePlusOffset1 + 12, 32, 0x00000000u},
    {BlockBasePlusOffset1 + 16, 32, 0x0000007Fu},
    {BlockWordField, 16, RecordWordValue},
    {BlockByteField, 8, RecordByteValue},
};
// One past the last written byte. The + 1 holds because BlockByteField is 8 bits wide and is the
// highest field; a wider or later field needs a new end here.
constexpr uint32_t BlockWrittenEnd = BlockByteField + 1;

// Prints expected and logged calls alike, so both halves of a failed verdict read the same. How
// Value is shown depends on Kind: a protocol name, a hex or decimal number, or signature text.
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
      // Lays the 32-bit signature out as four bytes again, so that PutName can show it as
      // characters.
      WriteU32(Signature, (uint32_t)Value);
      return Text.Put("FindSignedRecord(\"").PutName(Signature).Put("\")");
    }
    case CallWalkNamespaceNames:
      return Text.Put("WalkNamespaceNames(selector ").PutDec(Value).Put(")");
  }
  // Reached just for a Kind outside the cases above; the line then stays as it was.
  return Text;
}

// Only these two calls have an outcome that the contract depends on.
bool HasOutcome(CallKind Kind) { return Kind == CallLocateProtocol || Kind == CallFindSignedRecord; }

// The two results read in opposite ways. LocateProtocol logs an EFI_STATUS, where 0 is success,
// while a record search logs a value where 0 means that no record was found.
bool CallSucceeded(const CallRecord& Call) {
  return Call.Kind == CallLocateProtocol ? !EFI_ERROR(Call.Result) : Call.Result != 0;
}

// One verdict per expected call, then one that nothing else was called.
bool ExpectCalls(const char* When, const ExpectedCall* Expected) {
  // Gathered with &= so that a failed call does not stop the loop and each expected call still
  // gets its own verdict line.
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
    // Stays false when the log is shorter than the contract, so a missing call fails instead of
    // reading past the logged entries.
    bool Ok = false;
    if (I < Platform.CallCount) {
      const CallRecord& Call = Platform.Calls[I];
      // Kind, value and, for the two kinds that have one, the outcome must all agree. Comparing
      // the outcome for other kinds would fail on results that the contract does not describe.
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
    // Names at most four surplus calls, which keeps the verdict within the fixed text buffer of a
    // Line.
    for (uint32_t J = I; J < Platform.CallCount && J < I + 4; J++) {
      Text.Put(J == I ? ": got " : ", ");
      PutCall(Text, Platform.Calls[J].Kind, Platform.Calls[J].Value);
    }
  }
  AllOk &= Report(Ok, Text);
  return AllOk;
}

// Handles the widths in BlockFields: 32 and 16 bits go through the byte readers, and any other
// width is read as a single byte.
uint32_t ReadField(const uint8_t* Block, const BlockField& Field) {
  return Field.Width == 32   ? ReadU32(Block + Field.Offset)
         : Field.Width == 16 ? ReadU16(Block + Field.Offset)
                             : Block[Field.Offset];
}

void ExpectBlockFilled() {
  for (const BlockField& Field : BlockFields) {
    uint32_t Value = ReadField(Platform.Block, Field);
    Line Text{};
    // Width / 4 is the number of hex digits of a field: 8 for 32 bits, 4 for 16 and 2 for 8.
    Text.Put("block ")
        .PutHex(Field.Offset, 5)
        .Put(" (")
        .PutDec(Field.Width)
        .Put(" bits) = ")
        .PutHex(Field.Value, Field.Width / 4);
    if (Value != Field.Value) {
      Text.Put(": got ").PutHex(Value, Field.Width / 4);
    }
    Report(Value == Field.Value, Text);
  }
  uint64_t Changed = 0;
  for (uint64_t I = 0; I < DataBlockSize; I++) {
    // Compares the bytes before BlockDerived and those from BlockWrittenEnd on with the pristine
    // copy. This needs BlockDerived to be the lowest field and BlockByteField the highest.
    if ((I < BlockDerived || I >= BlockWrittenEnd) && Platform.Block[I] != Platform.Pristine[I]) {
      Changed++;
    }
  }
  CheckValue(Changed, 0, "no block byte outside the nine fields changed");
}

// For signals after which the driver must not have written at all: the whole block is compared,
// the field range included, and one verdict carries the number of differing bytes.
void ExpectBlockUntouched() {
  uint64_t Changed = 0;
  for (uint64_t I = 0; I < DataBlockSize; I++) {
    Changed += Platform.Block[I] != Platform.Pristine[I];
  }
  CheckValue(Changed, 0, "block untouched");
}

// Expected needs NamespaceNameCount rows of four characters and a terminator. The terminator lets
// Put print a row; the comparison takes just the four characters.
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

// Reads what the platform recorded during the walk, so it belongs after a signal whose contract
// contains WalkNamespaceNames.
void ExpectWalk() {
  const WalkRecord& Walk = Platform.Walk;
  CheckValue(Walk.Calls, 1, "walk: called once");
  Check(Walk.This == &Platform.Acpi, "walk: interface pointer is the protocol's");
  Check(Walk.GuidMatches != 0, "walk: NamespaceWalkGuid");
  CheckValue(Walk.Selector, 0, "walk: third argument 0");
  Check(Walk.CallbackGiven != 0, "walk: callback given");
  CheckValue(Walk.NamesPresented, NamespaceNameCount, "walk: every name presented");
  CheckValue(Walk.CallbackReturnedTrue, 0, "walk: callback returned FALSE for every name");
  // The order of these words is the one that RenameRule.Word indexes: 0 keeps a name, 1 to 3 hold
  // whole replacement names, and 4 holds the two characters for the name byte.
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

// Empties the log, signals the group and returns once the notifications have run, so the caller
// finds this signal's calls alone in Platform.Calls.
void Signal(const char* What) {
  uint32_t Before = OwnNotifications;
  ClearCalls();
  // At TPL_CALLBACK, notifications of that same level stay queued. SignalEvent therefore only
  // queues them, and they run together when the level drops.
  EFI_TPL Old = BootServices->RaiseTPL(TPL_CALLBACK);
  EFI_STATUS Status = BootServices->SignalEvent(OwnEvent);
  // Lowering the level dispatches the queued notifications before the call returns. Reading the
  // counter or the log before this line would see nothing yet.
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
  // Four bytes of header, four of memory type, then the start and end addresses of eight bytes
  // each: 24 in all, which is also the length written into the header.
  uint8_t Node[24];
  uint8_t End[4];
};

// Returns false when the image does not load or its entry point reports an error, and the scenario
// then skips its signals. A wrong first call or an extra one fails a verdict but does not stop the
// scenario.
bool LoadAndStartDriver() {
  MemoryDevicePath Path{};
  Path.Node[0] = 0x01;
  Path.Node[1] = 0x03;
  WriteU16(Path.Node + 2, sizeof(Path.Node));
  WriteU32(Path.Node + 4, EfiBootServicesCode);
  WriteU64(Path.Node + 8, (uint64_t)(UINTN)DriverImageBytes);
  // The end address is inclusive, hence the - 1: an image of 0x1000 bytes at 0x80000000 ends at
  // 0x80000FFF.
  WriteU64(Path.Node + 16, (uint64_t)(UINTN)DriverImageBytes + DriverImageSize - 1);
  Path.End[0] = 0x7F;
  Path.End[1] = 0xFF;
  WriteU16(Path.End + 2, sizeof(Path.End));

  EFI_HANDLE Driver = nullptr;
  // The image comes from the source buffer in memory; the path just tells the firmware where that
  // buffer lies. Path is local, and its node lengths must be right because the firmware steps
  // through it by them.
  EFI_STATUS Status = BootServices->LoadImage(0, CheckImage, (EFI_DEVICE_PATH_PROTOCOL*)&Path, (void*)DriverImageBytes,
                                              DriverImageSize, &Driver);
  Line Text{};
  Text.Put("LoadImage of the driver image (").PutDec(DriverImageSize).Put(" bytes)");
  if (EFI_ERROR(Status)) {
    Text.Put(": ").PutHex(Status, 1);
  }
  if (!Report(!EFI_ERROR(Status), Text)) {
    return false;
  }
  // Cleared after LoadImage, so that the log starts with the driver's entry point.
  ClearCalls();
  Status = BootServices->StartImage(Driver, nullptr, nullptr);
  CheckValue(Status, EFI_SUCCESS, "StartImage: the entry point returned Success");
  // The arguments packed into one number as the log holds them: the event type at the bottom, the
  // TPL from bit 32 and two flags in bits 40 and 41. With type 0x200 and TPL 8 this gives
  // 0x30800000200.
  const uint64_t EntryEvent = (uint64_t)EVT_NOTIFY_SIGNAL | (uint64_t)TPL_CALLBACK << 32 | 1ull << 40 | 1ull << 41;
  // The count is tested first, so that an empty log is not read at index 0.
  bool OneEvent = Platform.CallCount >= 1 && Platform.Calls[0].Kind == CallCreateEventEx &&
                  Platform.Calls[0].Value == EntryEvent && !EFI_ERROR(Platform.Calls[0].Result);
  Check(OneEvent, "entry: CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, notify, no context, ready-to-boot group)");
  // Drops the proven event from the front of the log. A log of one call shrinks to none and
  // NoCalls passes; if the event was wrong, the log stays whole and the next check shows what came
  // instead.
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

// The name rules of the driver's walk: each name it replaces, by the word of the rename
// context at Word (0: the name is kept); XQ50 takes '_' and the name byte's characters.
struct RenameRule {
  const char* Name;
  // Index into Platform.Walk.Context, not the replacement itself, so the report shows the words
  // that the driver really handed over.
  uint32_t Word;
};
const RenameRule RenameRules[] = {{"M042", 1}, {"LPC0", 2}, {"OKEC", 3}, {"EC0_", 0}, {"XQ50", 4}};

// Compares exactly four characters and looks for no terminator, so it also takes a bare four-byte
// array such as Replacement in ReportContract. Both sides must have four readable bytes.
bool SameName(const char* A, const char* B) { return A[0] == B[0] && A[1] == B[1] && A[2] == B[2] && A[3] == B[3]; }

// "names 3 and 9": the numbers of the names the rule's name matched, case and all.
Line& PutNamesHit(Line& Text, const char* Name) {
  // Counted in a first pass, because the singular or plural and the place of "and" depend on the
  // total. Hits at 2, 5 and 9 come out as "names 2, 5 and 9".
  uint32_t Hits = 0;
  for (uint32_t I = 0; I < NamespaceNameCount; I++) {
    Hits += SameName(NamespaceBefore[I], Name);
  }
  Text.Put(Hits == 0 ? "no name" : Hits == 1 ? "name " : "names ");
  uint32_t Shown = 0;
  for (uint32_t I = 0; I < NamespaceNameCount; I++) {
    if (SameName(NamespaceBefore[I], Name)) {
      Text.Put(Shown == 0 ? "" : Shown + 1 == Hits ? " and " : ", ").PutDec(I + 1);
      Shown++;
    }
  }
  return Text;
}

// Where the field's value came from, in words.
Line& PutFieldSource(Line& Text, uint32_t Index, uint32_t Value) {
  // Index is the row in BlockFields, so a change of order there must be repeated here. For row 0,
  // the expected 0x0000000D means a source word of 0xFFFFFFF0: adding 29 passes 2^32 and leaves
  // 13.
  if (Index == 0) {
    return Text.Put("the block's own word at ")
        .PutHex(BlockDerivedSource, 5)
        .Put(", ")
        .PutHex(BlockDerivedSourceValue, 8)
        .Put(", plus 29 (the sum wraps at 32 bits)");
  }
  if (Index == 1) {
    return Text.Put("the record's base, its word at ").PutHex(RecordBase, 2);
  }
  // Rows 2 to 6 map to offset bytes 0 to 4, hence the - 2.
  if (Index <= 6) {
    static const char* const Ordinals[] = {"first", "second", "third", "fourth", "fifth"};
    Text.Put("the base plus the record's ")
        .Put(Ordinals[Index - 2])
        .Put(" offset byte, ")
        .PutHex(RecordOffsets[Index - 2], 2);
    // An unsigned sum smaller than its base must have wrapped. Against base 0xFFFFFF80, the value
    // 0x0000007F gets the remark and 0xFFFFFFC0 does not.
    return Value < RecordBaseValue ? Text.Put(" (the sum wraps at 32 bits)") : Text;
  }
  return Index == 7 ? Text.Put("the record's word at ").PutHex(RecordWordField, 2)
                    : Text.Put("the record's byte at ").PutHex(RecordByteField, 2);
}

// What a term of the report means, said once, under the line where it first appears.
void Explain(const char* const* Lines) {
  // Lines ends with a null pointer. The first line gets the opening bracket and the others one
  // blank less, because their texts begin with a space; so the text lines up.
  for (const char* const* Each = Lines; *Each != nullptr; Each++) {
    Line Text{};
    ReportDriver(Text.Put(Each == Lines ? "       (" : "       ").Put(*Each));
  }
}

// In each of these term lists the last text brings the closing bracket for the one that Explain
// opens, and the nullptr ends the loop there.
const char* const AcpiProtocolTerm[] = {
    "PlatformAcpiProtocol: the protocol through which the board's platform code offers its ACPI services;",
    " the driver reaches the record, the stage marks and the name walk all through it)", nullptr};
const char* const StageTerm[] = {
    "stage marks: progress numbers the driver hands the platform, 74 as the fix-up starts and 75 as it",
    " ends; what the platform does with them is its own, a board may log them or show them on a display)", nullptr};
const char* const RecordTerm[] = {
    "the \"$AC0\" record: the board's configuration record, which the platform finds by its 4-byte signature",
    " \"$AC0\"; it holds the hardware values the driver copies, listed below)", nullptr};
const char* const DataProtocolTerm[] = {
    "the platform data block: a large block of hardware parameters that the rest of the platform reads,",
    " behind PlatformDataProtocol; the driver writes nine of its fields, listed below)", nullptr};
const char* const WalkTerm[] = {
    "the name walk: the platform visits every four-character name of its ACPI namespace, the tree of",
    " device names the OS will see, and calls the driver's callback with each name; the callback may",
    " rewrite the four characters in place, which is how the driver renames devices)", nullptr};

// What the driver did, for a person: its calls in order and what each meant, each
// term explained where it first appears, the record, the nine fields with where each
// value came from, and the renames as rules.
void ReportContract(uint32_t LaterCalls) {
  // Reads the log, the walk record, the block and the names as they stand, so Platform must still
  // show the first signal. It prints driver lines only and adds no verdict to the tally.
  const uint32_t* Context = Platform.Walk.Context;
  Line Head{};
  ReportDriver(Head.Put("what the driver did on the first ready-to-boot signal, call by call:"));
  // The stage mark comes twice in the full contract, and its term is to be explained just at the
  // first one.
  bool StageExplained = false;
  for (uint32_t I = 0; I < Platform.CallCount; I++) {
    const CallRecord& Call = Platform.Calls[I];
    Line Text{};
    PutCall(Text.Put("  ").PutDec(I + 1).Put(". "), Call.Kind, Call.Value).Put(": ");
    const char* const* Term = nullptr;
    switch (Call.Kind) {
      case CallLocateProtocol:
        Text.Put(EFI_ERROR(Call.Result) ? "not found" : "found");
        if (Call.Value == AcpiProtocolId) {
          Text.Put(EFI_ERROR(Call.Result) ? ", so the driver waits for a later signal" : ", so the fix-up can start");
          Term = AcpiProtocolTerm;
        } else {
          Text.Put(EFI_ERROR(Call.Result) ? ", so the data block is left alone" : ", so the data block is filled");
          Term = DataProtocolTerm;
        }
        break;
      case CallMarkStage:
        Text.Put("stage mark ")
            .PutDec(Call.Value)
            .Put(Call.Value == StageBeforeFixup ? ", the fix-up starts" : ", the fix-up ends");
        Term = StageExplained ? nullptr : StageTerm;
        StageExplained = true;
        break;
      case CallFindSignedRecord:
        if (Call.Result != 0) {
          Text.Put("the configuration record, found at ").PutHex(Call.Result, 8);
        } else {
          Text.Put("no configuration record, so nothing is fixed up");
        }
        Term = RecordTerm;
        break;
      case CallNameCharsForByte:
        // The result packs two characters, the first in the low byte and the second in the byte
        // above it.
        Text.Put("the record's name byte, as two characters: \"")
            .PutChar((uint8_t)Call.Result)
            .PutChar((uint8_t)(Call.Result >> 8))
            .Put("\", which end the name that XQ50 becomes");
        break;
      case CallWalkNamespaceNames:
        Text.Put("the name walk: the driver's callback saw ")
            .PutDec(Platform.Walk.NamesPresented)
            .Put(" names and renamed them by the rules below");
        Term = WalkTerm;
        break;
      case CallCreateEventEx:
        break;
    }
    ReportDriver(Text);
    if (Term != nullptr) {
      Explain(Term);
    }
  }
  Line Record{};
  Record.Put("the \"$AC0\" record: base ").PutHex(RecordBaseValue, 8).Put(", five offset bytes");
  for (uint8_t Offset : RecordOffsets) {
    Record.Put(" ").PutHex(Offset, 2);
  }
  Record.Put(", byte ").PutHex(RecordByteValue, 2).Put(", word ").PutHex(RecordWordValue, 4);
  Record.Put(", name byte ").PutHex(RecordNameByteValue, 2).Put(" at ").PutHex(RecordNameByte, 2);
  ReportDriver(Record);
  Line Fields{};
  ReportDriver(
      Fields.Put("the platform data block: the nine fields the driver wrote, and where each value came from:"));
  for (uint32_t I = 0; I < sizeof(BlockFields) / sizeof(BlockFields[0]); I++) {
    const BlockField& Field = BlockFields[I];
    Line Text{};
    Text.Put("  ").PutHex(Field.Offset, 5).Put(Field.Width == 8 ? "   " : "  ").PutDec(Field.Width).Put(" bits  ");
    // The value is read back from the block and not taken from the table, so the report shows what
    // the driver wrote even when a verdict has failed.
    uint32_t Value = ReadField(Platform.Block, Field);
    // Digits and blanks add up to ten columns for each width, 8 + 2, 4 + 6 and 2 + 8, so the
    // sources start in the same column.
    Text.PutHex(Value, Field.Width / 4).Put(Field.Width == 32 ? "  " : Field.Width == 16 ? "      " : "        ");
    PutFieldSource(Text, I, Value);
    ReportDriver(Text);
  }
  Line Rules{};
  ReportDriver(Rules.Put("the renames, rule by rule, with the names they hit:"));
  for (const RenameRule& Rule : RenameRules) {
    Line Text{};
    Text.Put("  ").Put(Rule.Name);
    uint32_t Word = Context[Rule.Word];
    uint8_t Replacement[4];
    WriteU32(Replacement, Word);
    // XQ50 keeps its second letter: the result is '_', 'Q' and the two characters from the word,
    // low byte first. All three forms fill ten columns, so the hit lists line up.
    if (Rule.Word == 4) {
      Text.Put(" -> _").PutChar(Rule.Name[1]).PutChar((uint8_t)Word).PutChar((uint8_t)(Word >> 8)).Put("  ");
    } else {
      (Word == 0 ? Text.Put(" kept     ") : Text.Put(" -> ").PutName(Replacement).Put("  "));
    }
    PutNamesHit(Text, Rule.Name);
    if (Rule.Word == 4) {
      Text.Put(": '_' first, and the name byte's two characters \"")
          .PutChar((uint8_t)Word)
          .PutChar((uint8_t)(Word >> 8))
          .Put("\" last");
    } else if (Word == 0) {
      Text.Put(": its replacement word is 0, which keeps the name");
    } else if (SameName((const char*)Replacement, Rule.Name)) {
      Text.Put(", written over with the same name");
    }
    ReportDriver(Text);
  }
  Line Case{};
  ReportDriver(Case.Put("  (the rules match case and all: xq50 is not XQ50, and M043 is not M042)"));
  Line Before{};
  Before.Put("names before:");
  Line After{};
  After.Put("names after: ");
  for (uint32_t I = 0; I < NamespaceNameCount; I++) {
    Before.Put(" ").Put(NamespaceBefore[I]);
    After.Put(" ").PutName(NamespaceName(I));
  }
  ReportDriver(Before);
  ReportDriver(After);
  Line Later{};
  Later.Put("the second ready-to-boot signal: ")
      .PutDec(LaterCalls)
      .Put(LaterCalls == 1 ? " call" : " calls")
      .Put(LaterCalls == 0 ? "; the fix-up runs once" : "");
  ReportDriver(Later);
}

// A protocol without a handle is skipped, so this suits scenarios that installed just one of them.
// It runs even after Begin has failed, because the protocols were installed before the driver was
// loaded.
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
  // The reset comes before the installs, and the driver is loaded last, so that its entry point
  // already meets the protocols the scenario starts with.
  PlatformReset(Switch, RecordPresent);
  if (Acpi) {
    CheckValue(InstallAcpiProtocol(), EFI_SUCCESS, "PlatformAcpiProtocol installed");
  }
  if (Data) {
    CheckValue(InstallDataProtocol(), EFI_SUCCESS, "PlatformDataProtocol installed");
  }
  return LoadAndStartDriver();
}

// Each scenario ends its signals with one that expects no call. Earlier drivers stay resident in
// the same event group, so one that was still active would put its calls into the next scenario's
// log.
void ScenarioFull() {
  if (Begin("ready-to-boot", 1, true, true, true)) {
    Signal("first signal");
    ExpectCalls("first signal", FullContract);
    ExpectBlockFilled();
    ExpectNames(NamespaceAfter);
    ExpectWalk();
    // The second Signal clears the log, but the report describes the first one, so the calls are
    // kept aside here. FirstCount must not exceed CallLogSize.
    CallRecord FirstCalls[CallLogSize];
    uint32_t FirstCount = Platform.CallCount;
    for (uint32_t I = 0; I < FirstCount; I++) {
      FirstCalls[I] = Platform.Calls[I];
    }
    Signal("second signal");
    ExpectCalls("second signal", NoCalls);
    // Taken before the log is put back, because CallCount then describes the first signal again.
    uint32_t LaterCalls = Platform.CallCount;
    for (uint32_t I = 0; I < FirstCount; I++) {
      Platform.Calls[I] = FirstCalls[I];
    }
    Platform.CallCount = FirstCount;
    ReportContract(LaterCalls);
  }
  Uninstall();
}

// The driver must stay armed after a failed lookup, do the whole fix-up on the next signal and
// then fall silent.
void ScenarioLateAcpi() {
  if (Begin("acpi-late", 1, true, false, true)) {
    Signal("first signal");
    ExpectCalls("first signal", AcpiAbsentContract);
    ExpectBlockUntouched();
    ExpectNames(NamespaceBefore);
    // Empties the log of the first signal, so that the "install" check proves that the
    // installation alone sets off no driver call; the work has to wait for a signal.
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

// The block and the names are independent: with no data protocol installed the block stays
// pristine while the renames still happen.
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

// The record and both protocols are there, so the switch value 0 alone must keep the block and the
// names as they were. The second signal shows that the driver does not try again.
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

// The switch is on but there is no record. Unlike a missing ACPI protocol, this ends the matter:
// the second signal must bring no new search.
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

// A failure while setting up ends the run early, after its verdict is counted, because no scenario
// can work without the data block and the own event.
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
  // Hooked after the check's own CreateEventEx call and before the first driver is loaded, whose
  // entry call LoadAndStartDriver looks for in the log.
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
