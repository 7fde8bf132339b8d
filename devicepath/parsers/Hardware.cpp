// Parsers of the hardware keywords (node type 1).
#include "devicepath/NodeLayouts.h"
#include "devicepath/Scanners.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/WordTables.h"

EFI_DEVICE_PATH_PROTOCOL* ParsePciNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Device = NextParam(&Position);
  CHAR16* Function = NextParam(&Position);
  PciNode* Pci = (PciNode*)CreateNode(HardwareDevicePathType, HwPciSubType, sizeof(PciNode));
  if (Pci == nullptr) {
    return nullptr;
  }
  Pci->Function = (uint8_t)NumberFromText(Function);
  Pci->Device = (uint8_t)NumberFromText(Device);
  return &Pci->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParsePcCardNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Function = NextParam(&Position);
  PcCardNode* PcCard = (PcCardNode*)CreateNode(HardwareDevicePathType, HwPcCardSubType, sizeof(PcCardNode));
  if (PcCard == nullptr) {
    return nullptr;
  }
  PcCard->Function = (uint8_t)NumberFromText(Function);
  return &PcCard->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseMemoryMappedNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* MemoryType = NextParam(&Position);
  CHAR16* Start = NextParam(&Position);
  CHAR16* End = NextParam(&Position);
  MemoryMappedNode* Mapped =
      (MemoryMappedNode*)CreateNode(HardwareDevicePathType, HwMemoryMappedSubType, sizeof(MemoryMappedNode));
  if (Mapped == nullptr) {
    return nullptr;
  }
  WriteU32(Mapped->MemoryType, (uint32_t)NumberFromText(MemoryType));
  WriteU64(Mapped->StartAddress, Number64Param(Start));
  WriteU64(Mapped->EndAddress, Number64Param(End));
  return &Mapped->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenHwNode(CHAR16* Text) {
  return ParseVendorNode(Text, HardwareDevicePathType, HwVendorSubType);
}

EFI_DEVICE_PATH_PROTOCOL* ParseCtrlNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* Controller = NextParam(&Position);
  ControllerNode* Ctrl =
      (ControllerNode*)CreateNode(HardwareDevicePathType, HwControllerSubType, sizeof(ControllerNode));
  if (Ctrl == nullptr) {
    return nullptr;
  }
  WriteU32(Ctrl->Controller, (uint32_t)NumberFromText(Controller));
  return &Ctrl->Header;
}

EFI_DEVICE_PATH_PROTOCOL* ParseBmcNode(CHAR16* Text) {
  CHAR16* Position = Text;
  CHAR16* InterfaceType = NextParam(&Position);
  CHAR16* BaseAddress = NextParam(&Position);
  BmcNode* Bmc = (BmcNode*)CreateNode(HardwareDevicePathType, HwBmcSubType, sizeof(BmcNode));
  if (Bmc == nullptr) {
    return nullptr;
  }
  Bmc->InterfaceType = (uint8_t)NumberFromText(InterfaceType);
  // The base address is hex with or without its "0x".
  WriteU64(Bmc->BaseAddress, HexTextToU64(BaseAddress));
  return &Bmc->Header;
}
