// The entry point, the once-only ready-to-boot fix-up and the rename callback.
#include <algorithm>
#include <cstring>

#include "devicepath/core/Bytes.h"
#include "driver/Driver.h"
#include "platform/FakePlatform.h"
#include "tests/support/TestSupport.h"

namespace {

// Takes exactly four characters and leaves out the NUL, as the names in the fake namespace are
// bare four-byte fields. The text must hold at least four.
std::array<uint8_t, 4> Name(const char* Text) {
  std::array<uint8_t, 4> N;
  std::memcpy(N.data(), Text, 4);
  return N;
}

class DriverTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    // The call log, the CreateEventEx result and FixupDone are globals that outlive a test. If
    // FixupDone stayed 1 from an earlier test, the next signal would do nothing.
    HostServiceCalls().clear();
    HostSetCreateEventResult(EFI_SUCCESS);
    FixupDone = 0;
    // The switch byte: with 0 here the driver marks its stages and looks up the record but fixes
    // nothing.
    P.AcpiData[0x78] = 1;
    // The record as the driver reads it: a base at 0x10, five offset bytes from 0x14 (0x10 to
    // 0x50), a byte at 0x19, a word at 0x1A and the name byte at 0x1C.
    WriteU32(&P.Record[0x10], 0x1000);
    for (int I = 0; I < 5; I++) {
      P.Record[0x14 + I] = (uint8_t)(0x10 * (I + 1));
    }
    P.Record[0x19] = 0x5A;
    WriteU16(&P.Record[0x1A], 0xBEEF);
    P.Record[0x1C] = 0x45;
    // The first character sits in the low byte, so 0x3534 is "45" and turns XQ50 into _Q45.
    P.NameChars = '4' | '5' << 8;
    WriteU32(&P.Block[0x100BD], 0x100);
    // M042 appears twice so that renaming just the first match fails. PCI0 and lower-case xq50
    // must stay as they are, and Z009 already carries a replacement's name.
    for (const char* N : {"M042", "LPC0", "XQ50", "OKEC", "EC0_", "M042", "PCI0", "xq50", "Z009"}) {
      P.Names.push_back(Name(N));
    }
  }

  void Signal() { OnReadyToBoot(nullptr, nullptr); }

  FakePlatform P;
};

TEST_F(DriverTest, EntryStoresTablesAndRegistersReadyToBoot) {
  // Both pointers start as null, so values left by an earlier test cannot satisfy the checks
  // below.
  DriverSystemTable = nullptr;
  DriverBootServices = nullptr;
  EXPECT_EQ(DriverEntry(nullptr, HostSystemTable()), EFI_SUCCESS);
  EXPECT_EQ(DriverSystemTable, HostSystemTable());
  EXPECT_EQ(DriverBootServices, HostBootServices());
  ASSERT_EQ(HostServiceCalls().size(), 1u);
  const HostServiceCall& C = HostServiceCalls()[0];
  EXPECT_EQ(C.Service, "CreateEventEx");
  EXPECT_EQ(C.Type, EVT_NOTIFY_SIGNAL);
  EXPECT_EQ(C.NotifyTpl, TPL_CALLBACK);
  EXPECT_EQ(C.NotifyFunction, &OnReadyToBoot);
  EXPECT_EQ(C.NotifyContext, nullptr);
  EXPECT_EQ(std::memcmp(&C.Guid, &EfiEventGroupReadyToBootGuid, 16), 0);
  EXPECT_TRUE(C.EventOutGiven);
  EXPECT_EQ(C.DriverSystemTableAtCall, HostSystemTable()) << "tables must be stored before any call";
  EXPECT_EQ(C.DriverBootServicesAtCall, HostBootServices()) << "tables must be stored before any call";
}

TEST_F(DriverTest, EntryReturnsCreateEventFailureUnchanged) {
  HostSetCreateEventResult(EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(DriverEntry(nullptr, HostSystemTable()), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(HostServiceCalls().size(), 1u);
}

TEST_F(DriverTest, FullFixupInOrderThenNothingOnSecondSignal) {
  P.InstallAcpi();
  P.InstallData();
  Signal();
  EXPECT_EQ(P.CallEntries(), (std::vector<std::string>{"MarkStage", "FindSignedRecord", "NameCharsForByte",
                                                       "WalkNamespaceNames", "MarkStage"}));
  EXPECT_EQ(P.Calls[0].Argument, 74u);
  EXPECT_EQ(P.Calls[1].Argument, 0x30434124u);  // "$AC0" in memory order
  EXPECT_EQ(P.Calls[2].Argument, 0x45u);
  EXPECT_EQ(P.Calls[3].Argument, 0u);
  EXPECT_EQ(P.Calls[3].Guid, &NamespaceWalkGuid);
  EXPECT_EQ(P.Calls[3].Callback, &RenameNamespaceName);
  EXPECT_EQ(P.Calls[4].Argument, 75u);
  EXPECT_EQ(FixupDone, 1);

  EXPECT_EQ(ReadU32(&P.Block[0x10066]), 0x11Du);
  EXPECT_EQ(ReadU32(&P.Block[0x1006A]), 0x1000u);
  // Each word is the base plus one offset byte, from 0x1010 at 0x1006E up to 0x1050 at 0x1007E.
  for (int I = 0; I < 5; I++) {
    EXPECT_EQ(ReadU32(&P.Block[0x1006E + 4 * I]), 0x1000u + 0x10u * (I + 1)) << I;
  }
  EXPECT_EQ(ReadU16(&P.Block[0x10082]), 0xBEEF);
  EXPECT_EQ(P.Block[0x10084], 0x5A);
  EXPECT_EQ(P.NameTexts(),
            (std::vector<std::string>{"Z009", "SBRG", "_Q45", "OKEC", "EC0_", "Z009", "PCI0", "xq50", "Z009"}));

  // SetUp emptied this log, so it shows the driver looking up the ACPI protocol first and the data
  // protocol second, each exactly once.
  const std::vector<HostServiceCall>& Services = HostServiceCalls();
  ASSERT_EQ(Services.size(), 2u);
  const EFI_GUID* Expected[] = {&PlatformAcpiProtocolGuid, &PlatformDataProtocolGuid};
  for (size_t I = 0; I < 2; I++) {
    EXPECT_EQ(Services[I].Service, "LocateProtocol");
    EXPECT_EQ(std::memcmp(&Services[I].Guid, Expected[I], 16), 0) << I;
    EXPECT_EQ(Services[I].Registration, nullptr) << I;
  }

  Signal();
  EXPECT_EQ(P.Calls.size(), 5u);
  EXPECT_EQ(HostServiceCalls().size(), 2u) << "second signal made a firmware call";
}

TEST_F(DriverTest, BlockFieldsWrapModulo32Bits) {
  // 0xFFFFFFFF + 29 wraps to 0x1C, 0xFFFFFFFF + 1 to 0, and 0xFFFFFFFF + 0xFF to 0xFE. Record byte
  // 0x18 is the fifth offset, whose sum lands at 0x1007E.
  WriteU32(&P.Block[0x100BD], 0xFFFFFFFF);
  WriteU32(&P.Record[0x10], 0xFFFFFFFF);
  P.Record[0x14] = 1;
  P.Record[0x18] = 0xFF;
  P.InstallAcpi();
  P.InstallData();
  Signal();
  EXPECT_EQ(ReadU32(&P.Block[0x10066]), 0x1Cu);
  EXPECT_EQ(ReadU32(&P.Block[0x1006E]), 0u);
  EXPECT_EQ(ReadU32(&P.Block[0x1007E]), 0xFEu);
}

TEST_F(DriverTest, BlockWritesStayInsideTheNineFields) {
  // The pattern also covers the source word at 0x100BD, so the expected sum is taken from the copy
  // made before the signal.
  for (size_t I = 0; I < P.Block.size(); I++) {
    P.Block[I] = (uint8_t)(0xC3 ^ I);
  }
  std::vector<uint8_t> Before = P.Block;
  P.InstallAcpi();
  P.InstallData();
  Signal();
  EXPECT_EQ(ReadU32(&P.Block[0x10066]), ReadU32(&Before[0x100BD]) + 29u);
  for (size_t I = 0; I < P.Block.size(); I++) {
    // The fields touch each other: seven of 4 bytes, one of 2 and a single byte fill the 31 bytes
    // from 0x10066 to 0x10084.
    if (I < 0x10066 || I > 0x10084) {
      ASSERT_EQ(P.Block[I], Before[I]) << "byte " << std::hex << I << " changed";
    }
  }
}

TEST_F(DriverTest, RetriesUntilAcpiProtocolAppears) {
  // Without the ACPI protocol the driver returns before the first stage mark and leaves FixupDone
  // at 0, which lets a later signal try again.
  Signal();
  EXPECT_TRUE(P.Calls.empty());
  EXPECT_EQ(FixupDone, 0);
  P.InstallAcpi();
  P.InstallData();
  Signal();
  EXPECT_EQ(P.Calls.size(), 5u);
  EXPECT_EQ(FixupDone, 1);
}

// A protocol installed with a null interface has nothing to call: keep waiting.
TEST_F(DriverTest, NullAcpiInterfaceCountsAsAbsent) {
  HostRegisterProtocol(PlatformAcpiProtocolGuid, nullptr);
  Signal();
  EXPECT_EQ(FixupDone, 0);
  EXPECT_TRUE(P.Calls.empty());
  P.InstallAcpi();
  P.InstallData();
  Signal();
  EXPECT_EQ(P.Calls.size(), 5u);
  EXPECT_EQ(FixupDone, 1);
  EXPECT_EQ(ReadU32(&P.Block[0x1006A]), 0x1000u);
}

// Only statuses with the top bit set are failures; the host fake hands out the
// interface even with an error, so trusting an error status shows.
TEST_F(DriverTest, WarningStatusesCountAsFound) {
  // The two lookups fail differently. Without the ACPI protocol nothing happens and the fix-up
  // stays open; without the data protocol only the block is skipped, and the other calls and the
  // renames still run.
  struct Case {
    const char* Name;
    EFI_STATUS AcpiStatus;
    EFI_STATUS DataStatus;
    bool Done;
    bool BlockWritten;
  } Cases[] = {
      {"warning from the ACPI lookup", EFI_WARN_STALE_DATA, EFI_SUCCESS, true, true},
      {"warning from the data lookup", EFI_SUCCESS, EFI_WARN_UNKNOWN_GLYPH, true, true},
      {"error from the ACPI lookup", EFI_NOT_FOUND, EFI_SUCCESS, false, false},
      {"error from the data lookup", EFI_SUCCESS, EFI_DEVICE_ERROR, true, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    FakePlatform Q;
    Q.AcpiData[0x78] = 1;
    Q.Record = P.Record;
    Q.Names = P.Names;
    Q.NameChars = P.NameChars;
    Q.InstallAcpi();
    Q.InstallData();
    HostSetProtocolStatus(PlatformAcpiProtocolGuid, C.AcpiStatus);
    HostSetProtocolStatus(PlatformDataProtocolGuid, C.DataStatus);
    // A finished row leaves the flag at 1, which would silence the next.
    FixupDone = 0;
    std::vector<uint8_t> Before = Q.Block;
    OnReadyToBoot(nullptr, nullptr);
    EXPECT_EQ(FixupDone, C.Done ? 1 : 0);
    EXPECT_EQ(Q.Calls.size(), C.Done ? 5u : 0u);
    EXPECT_EQ(ReadU32(&Q.Block[0x1006A]), C.BlockWritten ? 0x1000u : 0u);
    EXPECT_EQ(Q.Block == Before, !C.BlockWritten);
    EXPECT_EQ(Q.NameTexts()[0], C.Done ? "Z009" : "M042");
  }
}

TEST_F(DriverTest, SwitchOffOrNoRecordGivesOnlyStagesAndLookup) {
  struct Case {
    const char* Name;
    uint8_t Switch;
    bool HasRecord;
    bool NullAcpiData;
  } Cases[] = {
      {"switch byte 0", 0, true, false}, {"no record", 1, false, false}, {"null PlatformAcpiData", 1, true, true}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    FakePlatform Q;
    Q.Names = P.Names;
    // All other bytes are 0xFF, so a driver that took its switch from the wrong offset would find
    // it on and fail the row with switch byte 0.
    std::fill(Q.AcpiData.begin(), Q.AcpiData.end(), 0xFF);
    Q.AcpiData[0x78] = C.Switch;
    Q.HasRecord = C.HasRecord;
    if (C.NullAcpiData) {
      // Without the data there is no switch to read, and the driver treats it as off.
      Q.Acpi.PlatformAcpiData = nullptr;
    }
    Q.InstallAcpi();
    Q.InstallData();
    FixupDone = 0;
    HostServiceCalls().clear();
    std::vector<uint8_t> Before = Q.Block;
    OnReadyToBoot(nullptr, nullptr);
    EXPECT_EQ(Q.CallEntries(), (std::vector<std::string>{"MarkStage", "FindSignedRecord", "MarkStage"}));
    EXPECT_EQ(Q.Calls[0].Argument, 74u);
    EXPECT_EQ(Q.Calls[2].Argument, 75u);
    EXPECT_EQ(HostServiceCalls().size(), 1u) << "only the ACPI protocol is looked up";
    EXPECT_TRUE(Q.Block == Before);
    EXPECT_EQ(Q.NameTexts(), P.NameTexts());
    EXPECT_EQ(FixupDone, 1);
    // Even a pass that changed nothing counts as done: the second signal adds no call.
    OnReadyToBoot(nullptr, nullptr);
    EXPECT_EQ(Q.Calls.size(), 3u);
  }
}

TEST_F(DriverTest, MissingDataProtocolOrBlockStillRenames) {
  enum Missing { NoProtocol, NullInterface, NullBlock };
  for (Missing M : {NoProtocol, NullInterface, NullBlock}) {
    SCOPED_TRACE(M == NoProtocol ? "no data protocol" : M == NullInterface ? "null interface" : "null block pointer");
    FakePlatform Q;
    Q.AcpiData[0x78] = 1;
    Q.Names = P.Names;
    Q.InstallAcpi();
    if (M == NullInterface) {
      HostRegisterProtocol(PlatformDataProtocolGuid, nullptr);
    } else if (M == NullBlock) {
      Q.Data.PlatformDataBlock = nullptr;
      Q.InstallData();
    }
    FixupDone = 0;
    std::vector<uint8_t> Before = Q.Block;
    OnReadyToBoot(nullptr, nullptr);
    // A block that cannot be reached leaves the rest alone: there are five calls, as with the
    // block, and the names change.
    EXPECT_TRUE(Q.Block == Before);
    EXPECT_EQ(Q.NameTexts()[0], "Z009");
    EXPECT_EQ(Q.NameTexts()[1], "SBRG");
    EXPECT_EQ(Q.Calls.size(), 5u);
    EXPECT_EQ(FixupDone, 1);
  }
}

TEST(RenameNamespaceName, RenameTable) {
  // The first word belongs to EC0_ and is 0, which keeps that name. The next three replace M042,
  // LPC0 and OKEC, and the last holds the two characters for XQ50.
  RenameContext Ctx{0, AcpiName("Z009"), AcpiName("SBRG"), AcpiName("OKEC"), '4' | '5' << 8};
  struct {
    const char* Before;
    const char* After;
  } Cases[] = {{"M042", "Z009"}, {"LPC0", "SBRG"}, {"XQ50", "_Q45"}, {"OKEC", "OKEC"},
               {"EC0_", "EC0_"}, {"Z009", "Z009"}, {"xq50", "xq50"}, {"XQ51", "XQ51"}};
  for (const auto& C : Cases) {
    auto N = Name(C.Before);
    // The callback returns 0 whether or not it renamed the name.
    EXPECT_EQ(RenameNamespaceName(0, N.data(), &Ctx), 0);
    EXPECT_EQ(std::string((const char*)N.data(), 4), C.After) << C.Before;
  }
}

// The suffix test is on the whole word: a suffix with only its upper half set
// still renames, writing its two zero low bytes.
TEST(RenameNamespaceName, XQ50SuffixWholeWord) {
  struct {
    uint32_t Suffix;
    // Four bytes without a NUL, since a suffix can write zero bytes; memcmp compares them all.
    // With '7' alone the low byte is 0x37 and the next 0, so the name ends in '7' and a zero byte.
    const char After[4];
  } Cases[] = {{'4' | '5' << 8, {'_', 'Q', '4', '5'}},
               {'4' | '5' << 8 | 0xAB000000u, {'_', 'Q', '4', '5'}},
               {0x00010000u, {'_', 'Q', 0, 0}},
               {0x80000000u, {'_', 'Q', 0, 0}},
               {'7', {'_', 'Q', '7', 0}},
               {0, {'X', 'Q', '5', '0'}}};
  for (const auto& C : Cases) {
    RenameContext Ctx{0, 0, 0, 0, C.Suffix};
    auto N = Name("XQ50");
    EXPECT_EQ(RenameNamespaceName(0, N.data(), &Ctx), 0);
    EXPECT_EQ(std::memcmp(N.data(), C.After, 4), 0) << std::hex << C.Suffix;
  }
}

TEST(RenameNamespaceName, ZeroWordsKeepNames) {
  RenameContext Ctx{};
  for (const char* N : {"XQ50", "M042", "LPC0", "OKEC", "EC0_"}) {
    auto B = Name(N);
    EXPECT_EQ(RenameNamespaceName(0, B.data(), &Ctx), 0);
    EXPECT_EQ(std::string((const char*)B.data(), 4), N);
  }
  // With a nonzero word EC0_ is replaced like the others, although the other words are still 0:
  // the rule depends on its own word alone.
  Ctx.ReplaceEc0 = AcpiName("ECX_");
  auto B = Name("EC0_");
  RenameNamespaceName(0, B.data(), &Ctx);
  EXPECT_EQ(std::string((const char*)B.data(), 4), "ECX_");
}

}  // namespace
