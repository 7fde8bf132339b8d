// The protocols image's entry point on the host boot services: it stores the tables
// before any call and returns the installation's status.
#include <cstring>

#include "driver/Driver.h"
#include "path/DevicePathProtocols.h"
#include "tests/support/TestSupport.h"

// The entry point is image-only code; it is compiled here once more, for the host.
#include "image/ProtocolsEntry.cpp"

namespace {

class ProtocolsEntry : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    HostServiceCalls().clear();
    HostClearProtocols();
    DriverSystemTable = nullptr;
    DriverBootServices = nullptr;
  }
  void TearDown() override {
    HostInstallBootServices();
    HostSetInstallResult(EFI_SUCCESS);
    HostClearProtocols();
    HostServiceCalls().clear();
    PoolTest::TearDown();
  }
};

TEST_F(ProtocolsEntry, StoresTheTablesThenInstallsTheThreeProtocols) {
  int ImageToken;
  EXPECT_EQ(DevicePathProtocolsEntry(&ImageToken, HostSystemTable()), EFI_SUCCESS);
  EXPECT_EQ(DriverSystemTable, HostSystemTable());
  EXPECT_EQ(DriverBootServices, HostBootServices());
  ASSERT_EQ(HostServiceCalls().size(), 1u);
  const HostServiceCall& Call = HostServiceCalls()[0];
  EXPECT_EQ(Call.Service, "InstallMultipleProtocolInterfaces");
  EXPECT_EQ(Call.DriverSystemTableAtCall, HostSystemTable());
  EXPECT_EQ(Call.DriverBootServicesAtCall, HostBootServices());
  EXPECT_EQ(Call.HandleGiven, nullptr) << "a new handle";
  ASSERT_EQ(Call.Installed.size(), 3u);

  // What the firmware then hands out works on the tables the entry stored.
  void* Interface = nullptr;
  ASSERT_EQ(HostBootServices()->LocateProtocol(&EfiDevicePathFromTextProtocolGuid, nullptr, &Interface), EFI_SUCCESS);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      ((const EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL*)Interface)->ConvertTextToDeviceNode(u"Pci(0x1F,0x2)");
  EXPECT_EQ(NodeHex(Node), "01 01 06 00 02 1F");
  EXPECT_TRUE(HostPoolOwns(Node));
  EXPECT_EQ(HostBootServices()->FreePool(Node), EFI_SUCCESS);
}

TEST_F(ProtocolsEntry, ReturnsTheInstallationsError) {
  HostSetInstallResult(EFI_OUT_OF_RESOURCES);
  int ImageToken;
  EXPECT_EQ(DevicePathProtocolsEntry(&ImageToken, HostSystemTable()), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(DriverBootServices, HostBootServices());
  EXPECT_EQ(HostServiceCalls().size(), 1u);
}

}  // namespace
