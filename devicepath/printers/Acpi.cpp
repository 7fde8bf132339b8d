// Printers of the ACPI nodes: Acpi and its named forms, AcpiEx and AcpiExp, AcpiAdr.
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/NodeTable.h"
#include "devicepath/printers/PrintedNames.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"
#include "print/Print.h"

namespace {

const CHAR16* AcpiName(uint32_t Product) {
  for (const AcpiNameRow& Row : AcpiNames) {
    if (Row.Product == Product) {
      return Row.Keyword;
    }
  }
  return nullptr;
}

// Seven characters and a NUL, in a buffer of eleven as the engine is given it.
struct EisaText {
  CHAR16 Text[11];
};

EisaText EisaIdText(uint32_t Id) {
  EisaText Out;
  FormatWide(Out.Text, sizeof(Out.Text), u"%c%c%c%04X", 0x40 + ((Id >> 10) & 0x1F), 0x40 + ((Id >> 5) & 0x1F),
             0x40 + (Id & 0x1F), Id >> 16);
  return Out;
}

// The offset just past the NUL of the 8-bit string at Offset, or 0 when the string
// does not end before Length.
uint32_t StringEnd(const uint8_t* Bytes, uint32_t Offset, uint32_t Length) {
  for (uint32_t I = Offset; I < Length; I++) {
    if (Bytes[I] == 0) {
      return I + 1;
    }
  }
  return 0;
}

}  // namespace

void PrintAcpi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const AcpiHidNode* Acpi = NodeOrGeneric<AcpiHidNode>(Buffer, Node);
  if (Acpi == nullptr) {
    return;
  }
  uint32_t Hid = ReadU32(Acpi->Hid);
  uint32_t Uid = ReadU32(Acpi->Uid);
  if ((Hid & 0xFFFF) != PnpVendor) {
    AppendFormatted(Buffer, u"Acpi(0x%08x,0x%x)", Hid, Uid);
    return;
  }
  uint32_t Product = Hid >> 16;
  const CHAR16* Name = AcpiName(Product);
  if (Name != nullptr) {
    AppendFormatted(Buffer, u"%s(0x%x)", Name, Uid);
    return;
  }
  AppendFormatted(Buffer, u"Acpi(PNP%04x,0x%x)", Product, Uid);
}

void PrintAcpiEx(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                 uint8_t AllowShortcuts) {
  (void)AllowShortcuts;
  const AcpiExNode* AcpiEx = NodeAs<AcpiExNode>(Node);
  const uint8_t* Bytes = NodeBytes(Node);
  uint32_t Length = NodeLength(Node);
  uint32_t UidAt = AcpiEx == nullptr ? 0 : StringEnd(Bytes, sizeof(AcpiExNode), Length);
  uint32_t CidAt = UidAt == 0 ? 0 : StringEnd(Bytes, UidAt, Length);
  if (CidAt == 0 || StringEnd(Bytes, CidAt, Length) == 0) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  const char* HidString = (const char*)Bytes + sizeof(AcpiExNode);
  const char* UidString = (const char*)Bytes + UidAt;
  const char* CidString = (const char*)Bytes + CidAt;
  uint32_t Hid = ReadU32(AcpiEx->Hid);
  uint32_t Uid = ReadU32(AcpiEx->Uid);
  uint32_t Cid = ReadU32(AcpiEx->Cid);

  if (DisplayOnly != 0) {
    uint32_t H = Hid >> 16;
    uint32_t C = Cid >> 16;
    uint32_t RootProduct = 0;
    if (H == PnpPciRootProduct || (C == PnpPciRootProduct && H != PnpPcieRootProduct)) {
      RootProduct = PnpPciRootProduct;
    } else if (H == PnpPcieRootProduct || C == PnpPcieRootProduct) {
      RootProduct = PnpPcieRootProduct;
    }
    if (RootProduct != 0) {
      const CHAR16* Root = AcpiName(RootProduct);
      if (Uid != 0) {
        AppendFormatted(Buffer, u"%s(0x%x)", Root, Uid);
      } else {
        AppendFormatted(Buffer, u"%s(%a)", Root, UidString);
      }
      return;
    }
  }

  EisaText HidText = EisaIdText(Hid);
  EisaText CidText = EisaIdText(Cid);
  if (HidString[0] == 0 && CidString[0] == 0 && UidString[0] != 0) {
    AppendFormatted(Buffer, u"AcpiExp(%s,%s,%a)", HidText.Text, Cid == 0 ? u"0" : CidText.Text, UidString);
    return;
  }

  if (DisplayOnly != 0) {
    // Each of HID, CID and UID as its text (%s) when nonzero, else as its string (%a):
    // of each pair of directives, one is given an empty text.
    CHAR16 UidText[11];
    PutHexValue(UidText, Uid);
    AppendFormatted(Buffer, u"AcpiEx(%s%a,%s%a,%s%a)", Hid != 0 ? HidText.Text : u"", Hid != 0 ? "" : HidString,
                    Cid != 0 ? CidText.Text : u"", Cid != 0 ? "" : CidString, Uid != 0 ? UidText : u"",
                    Uid != 0 ? "" : UidString);
    return;
  }
  AppendFormatted(Buffer, u"AcpiEx(%s,%s,0x%x,%a,%a,%a)", HidText.Text, CidText.Text, Uid, HidString, CidString,
                  UidString);
}

void PrintAcpiAdr(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                  uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const AcpiAdrNode* AcpiAdr = NodeOrGeneric<AcpiAdrNode>(Buffer, Node);
  if (AcpiAdr == nullptr) {
    return;
  }
  // Every whole ADR, a partial one at the end not printed, in appends of at most 64:
  // the first after "AcpiAdr(", the last with ")".
  constexpr uint32_t AdrsPerPiece = 64;
  const uint8_t* Adr = AcpiAdr->Adr;
  uint32_t Left = (NodeLength(Node) - sizeof(AcpiAdrNode)) / 4 + 1u;
  CHAR16 Piece[sizeof(u"AcpiAdr(") / sizeof(CHAR16) + AdrsPerPiece * 11 + 1];
  CHAR16* Out = PutText(Piece, KeywordAcpiAdr);
  *Out++ = u'(';
  for (bool First = true;;) {
    uint32_t Take = Left < AdrsPerPiece ? Left : AdrsPerPiece;
    for (uint32_t I = 0; I < Take; I++) {
      if (!First) {
        *Out++ = u',';
      }
      First = false;
      Out = PutHexValue(Out, ReadU32(Adr + 4 * I));
    }
    Adr += 4 * Take;
    Left -= Take;
    if (Left == 0) {
      *Out++ = u')';
    }
    AppendText(Buffer, Piece, (uint64_t)(Out - Piece));
    if (Left == 0) {
      return;
    }
    Out = Piece;
  }
}
