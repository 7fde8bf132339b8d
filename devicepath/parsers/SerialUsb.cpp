// The USB class builder and "UsbWwid"; "Uart", "Unit" and "Sata" are built from their
// field rows, the USB class keywords are instances over theirs.
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/RowParsers.h"

static constexpr uint64_t MaxUsbSerial = (MaxNodeLength - sizeof(UsbWwidNode)) / sizeof(CHAR16);

#if DP_FOR_SIZE
// Fields that read all ones when their parameter is empty; blanks are not empty.
static uint64_t NumberOrAllOnesFromText(const CHAR16* Text) {
  return Text[0] == 0 ? ~(uint64_t)0 : NumberFromText(Text);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(CHAR16* Text, const UsbClassTemplate* Template) {
  UsbClassNode* Node = (UsbClassNode*)CreateNode(MessagingDevicePathType, MsgUsbClassSubType, sizeof(UsbClassNode));
  if (Node == nullptr) {
    return nullptr;
  }
  // NextParam moves Text on, so parameters must be cut in text order. Vendor and Product stay
  // usable as pointers into the cut text and are converted later.
  CHAR16* Vendor = NextParam(&Text);
  CHAR16* Product = NextParam(&Text);
  // A fixed class cuts no parameter. With the audio template, "1,2,3,4" gives vendor 1, product 2,
  // class 0x01, subclass 3 and protocol 4.
  Node->DeviceClass =
      Template->ClassFromText != 0 ? (uint8_t)NumberOrAllOnesFromText(NextParam(&Text)) : Template->FixedClass;
  Node->DeviceSubClass =
      Template->SubClassFromText != 0 ? (uint8_t)NumberOrAllOnesFromText(NextParam(&Text)) : Template->FixedSubClass;
  Node->DeviceProtocol = (uint8_t)NumberOrAllOnesFromText(NextParam(&Text));
  WriteU16(Node->VendorId, (uint16_t)NumberOrAllOnesFromText(Vendor));
  WriteU16(Node->ProductId, (uint16_t)NumberOrAllOnesFromText(Product));
  return &Node->Header;
}
#else
// Fields that read all ones when their parameter is empty; blanks are not empty. The
// host library reads each number as its parameter is cut.
static uint64_t NextNumberOrAllOnesParam(CHAR16** Text) {
  // An empty parameter shows as an immediate end or comma. NextParam must still run to step over
  // that comma, or the next field would find the same empty parameter again.
  if (**Text == 0 || **Text == u',') {
    (void)NextParam(Text);
    return ~(uint64_t)0;
  }
  return NextNumberParam(Text);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(CHAR16* Text, const UsbClassTemplate* Template) {
  UsbClassNode* Node = (UsbClassNode*)CreateNode(MessagingDevicePathType, MsgUsbClassSubType, sizeof(UsbClassNode));
  if (Node == nullptr) {
    return nullptr;
  }
  // Each call advances Text, so these statements must keep the order of the parameters, and a
  // fixed field must make no call.
  WriteU16(Node->VendorId, (uint16_t)NextNumberOrAllOnesParam(&Text));
  WriteU16(Node->ProductId, (uint16_t)NextNumberOrAllOnesParam(&Text));
  Node->DeviceClass = Template->ClassFromText != 0 ? (uint8_t)NextNumberOrAllOnesParam(&Text) : Template->FixedClass;
  Node->DeviceSubClass =
      Template->SubClassFromText != 0 ? (uint8_t)NextNumberOrAllOnesParam(&Text) : Template->FixedSubClass;
  Node->DeviceProtocol = (uint8_t)NextNumberOrAllOnesParam(&Text);
  return &Node->Header;
}
#endif

EFI_DEVICE_PATH_PROTOCOL* ParseUsbWwidNode(CHAR16* Text) {
  CHAR16* Params[MaxRecipeParams];
  CutParams(Text, Params, NodeForm::UsbWwid::Entries);
  CHAR16* Serial = Params[3];
  // Two more than the largest serial, so that a quoted one is still measured exactly.
  uint64_t SerialLength = BoundedTextLength(Serial, MaxUsbSerial + 3);
  if (SerialLength > MaxUsbSerial + 2) {
    return nullptr;
  }
  if (SerialLength >= 2 && Serial[0] == u'"' && Serial[SerialLength - 1] == u'"') {
    Serial[SerialLength - 1] = 0;
    Serial++;
    SerialLength -= 2;
  }
  // A longer serial would not fit the 16-bit Length.
  if (SerialLength > MaxUsbSerial) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(MessagingDevicePathType, MsgUsbWwidSubType,
                                              (uint16_t)(sizeof(UsbWwidNode) + sizeof(CHAR16) * SerialLength));
  if (Node == nullptr) {
    return nullptr;
  }
  FillFields(Node, Params, NodeForm::UsbWwid::Entries);
  // UTF-16 code units are stored as they are: node fields are little-endian, as the text is.
  CopyBytes(NodeBytes(Node) + sizeof(UsbWwidNode), Serial, sizeof(CHAR16) * SerialLength);
  return Node;
}

// The keyword rows of this family's builder, instances over their rows (RowParsers.h).
#define USB_CLASS(ClassFromText, Class, SubClassFromText, SubClass) \
  template EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassRow<ClassFromText, Class, SubClassFromText, SubClass>(CHAR16*);
#include "devicepath/core/KeywordColumn.def"
