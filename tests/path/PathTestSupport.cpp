// Helpers for the whole-path tests.
#include "tests/path/PathTestSupport.h"

#include <cstdio>

#include "devicepath/Node.h"
#include "devicepath/printers/Printers.h"

namespace {

// Renders nodes with the library's printers and looks for texts whose parser or printer is still a
// placeholder. Both jobs compare or build on the generic printer's output, collected here in a
// temporary pool buffer that is copied and then freed.
std::u16string PrintWith(void (*Print)(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*),
                         const EFI_DEVICE_PATH_PROTOCOL* Node) {
  TextBuffer Buffer = {nullptr, 0, 0};
  Print(&Buffer, Node);
  std::u16string Text = Buffer.Text == nullptr ? u"" : std::u16string(Buffer.Text, Buffer.Count);
  PoolFree(Buffer.Text);
  return Text;
}

NodePrinter FindPrinter(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const NodePrinterRow* Row = FindNodePrinter(Node->Type, Node->SubType);
  return Row == nullptr ? nullptr : Row->Printer;
}

}  // namespace

std::u16string GenericText(const std::vector<uint8_t>& Bytes) {
  std::u16string Out;
  size_t Offset = 0;
  // A header takes 4 bytes, so a shorter tail ends the walk. Only 7F FF stops it early; an end of
  // instance, 7F 01, is printed like other nodes.
  while (Offset + 4 <= Bytes.size()) {
    const EFI_DEVICE_PATH_PROTOCOL* Node = (const EFI_DEVICE_PATH_PROTOCOL*)&Bytes[Offset];
    if (Node->Type == 0x7F && Node->SubType == 0xFF) {
      break;
    }
    if (!Out.empty()) {
      Out += u"/";
    }
    Out += PrintWith(PrintGenericNode, Node);
    Offset += NodeLength(Node);
  }
  return Out;
}

// Returns the reason for the first placeholder found, or an empty string if the walk ends without
// one, even when it ends on a syntax error.
std::string PlaceholderReason(const std::u16string& Text) {
  PathTextCursor Cursor = {Text.c_str(), 0, 0, 0, 0};
  PathTextElement Element;
  PathReport Report;
  while (NextPathTextElement(&Cursor, &Element, &Report) == EFI_SUCCESS) {
    if (Element.EndsInstance) {
      continue;
    }
    std::u16string NodeText = Text.substr(Element.Offset, Element.Length);
    EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
    EFI_STATUS Status = DevicePathNodeFromText(NodeText.data(), NodeText.size(), &Node, &Report);
    // Out of resources is taken as the mark of a placeholder parser; other errors just skip the
    // element.
    if (Status == EFI_OUT_OF_RESOURCES) {
      return "the parser of " + Narrow(NodeText) + " has not landed yet";
    }
    if (EFI_ERROR(Status)) {
      continue;
    }
    NodePrinter Printer = FindPrinter(Node);
    std::string Reason;
    if (Printer != nullptr && NodeFitsItsPrinter(Node, 1)) {
      TextBuffer Buffer = {nullptr, 0, 0};
      Printer(&Buffer, Node, 0, 1);
      std::u16string Printed = Buffer.Text == nullptr ? u"" : std::u16string(Buffer.Text, Buffer.Count);
      PoolFree(Buffer.Text);
      // A printer that gives exactly the generic text counts as a placeholder; empty output does
      // not.
      if (!Printed.empty() && Printed == PrintWith(PrintGenericNode, Node)) {
        char Kind[64];
        std::snprintf(Kind, sizeof(Kind), "type 0x%02X subtype 0x%02X", Node->Type, Node->SubType);
        Reason = std::string("the printer of ") + Kind + " has not landed yet";
      }
    }
    // Reason already holds its own copy of the type numbers, so the node can go before the return.
    PoolFree(Node);
    if (!Reason.empty()) {
      return Reason;
    }
  }
  return "";
}
