// Printers of the ACPI nodes: Acpi and its named forms, AcpiEx and AcpiExp, AcpiAdr.
#include "devicepath/NodeLayouts.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"
#include "print/Print.h"

namespace {

// The compressed EISA vendor code of the letters PNP.
constexpr uint32_t PnpVendor = 0x41D0;
constexpr uint16_t PciRootProduct = 0x0A03;
constexpr uint16_t PcieRootProduct = 0x0A08;

struct AcpiNameRow {
  uint16_t ProductNumber;
  const CHAR16* Format;
};

const AcpiNameRow AcpiNameTable[] = {
    {0x0301, u"Keyboard(0x%x)"}, {0x0401, u"ParallelPort(0x%x)"}, {0x0501, u"Serial(0x%x)"},
    {0x0604, u"Floppy(0x%x)"},   {0x0A03, u"PciRoot(0x%x)"},      {0x0A08, u"PcieRoot(0x%x)"},
    {0, nullptr},
};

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

struct RootFormats {
  const CHAR16* ByNumber;
  const CHAR16* ByString;
};
const RootFormats PciRootFormats = {u"PciRoot(0x%x)", u"PciRoot(%a)"};
const RootFormats PcieRootFormats = {u"PcieRoot(0x%x)", u"PcieRoot(%a)"};

// The display form's three parameters in one append, indexed by which of HID, CID
// and UID are nonzero: each numeric one prints as its text, each zero one as its string.
const CHAR16* const AcpiExDisplayFormats[8] = {
    u"AcpiEx(%a," u"%a," u"%a)",  u"AcpiEx(%s," u"%a," u"%a)",  u"AcpiEx(%a," u"%s," u"%a)",
    u"AcpiEx(%s," u"%s," u"%a)",  u"AcpiEx(%a," u"%a," u"0x%x)", u"AcpiEx(%s," u"%a," u"0x%x)",
    u"AcpiEx(%a," u"%s," u"0x%x)", u"AcpiEx(%s," u"%s," u"0x%x)",
};

// The ADR list as "0x%x" items joined by ",", then ")", in pieces of a few dozen
// ADRs: a long list costs a few appends, not one per ADR.
class AdrListText {
 public:
  AdrListText(const uint8_t* Adrs, uint32_t Count) : Adrs(Adrs), Left(Count) {}
  bool Done() const { return Left == 0; }
  const CHAR16* Next() {
    static const CHAR16 Digits[] = u"0123456789ABCDEF";
    CHAR16* Out = Piece;
    uint32_t Take = Left < AdrsPerPiece ? Left : AdrsPerPiece;
    for (uint32_t I = 0; I < Take; I++) {
      if (!First) {
        *Out++ = u',';
      }
      First = false;
      *Out++ = u'0';
      *Out++ = u'x';
      uint32_t Adr = ReadU32(Adrs + 4 * I);
      int Shift = 28;
      while (Shift > 0 && (Adr >> Shift) == 0) {
        Shift -= 4;
      }
      for (; Shift >= 0; Shift -= 4) {
        *Out++ = Digits[(Adr >> Shift) & 0xF];
      }
    }
    Adrs += 4 * Take;
    Left -= Take;
    if (Left == 0) {
      *Out++ = u')';
    }
    *Out = 0;
    return Piece;
  }

 private:
  static constexpr uint32_t AdrsPerPiece = 64;
  const uint8_t* Adrs;
  uint32_t Left;
  bool First = true;
  CHAR16 Piece[AdrsPerPiece * 11 + 2];
};

}  // namespace

void PrintAcpi(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const AcpiHidNode* Acpi = NodeAs<AcpiHidNode>(Node);
  if (Acpi == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  uint32_t Hid = ReadU32(Acpi->Hid);
  uint32_t Uid = ReadU32(Acpi->Uid);
  if ((Hid & 0xFFFF) != PnpVendor) {
    AppendFormatted(Buffer, u"Acpi(0x%08x,0x%x)", Hid, Uid);
    return;
  }
  uint32_t Product = Hid >> 16;
  for (const AcpiNameRow* Row = AcpiNameTable; Row->Format != nullptr; Row++) {
    if (Row->ProductNumber == Product) {
      AppendFormatted(Buffer, Row->Format, Uid);
      return;
    }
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
    const RootFormats* Root = nullptr;
    if (H == PciRootProduct || (C == PciRootProduct && H != PcieRootProduct)) {
      Root = &PciRootFormats;
    } else if (H == PcieRootProduct || C == PcieRootProduct) {
      Root = &PcieRootFormats;
    }
    if (Root != nullptr) {
      if (Uid != 0) {
        AppendFormatted(Buffer, Root->ByNumber, Uid);
      } else {
        AppendFormatted(Buffer, Root->ByString, UidString);
      }
      return;
    }
  }

  EisaText HidText = EisaIdText(Hid);
  EisaText CidText = EisaIdText(Cid);
  if (HidString[0] == 0 && CidString[0] == 0 && UidString[0] != 0) {
    if (Cid == 0) {
      AppendFormatted(Buffer, u"AcpiExp(%s,0,%a)", HidText.Text, UidString);
    } else {
      AppendFormatted(Buffer, u"AcpiExp(%s,%s,%a)", HidText.Text, CidText.Text, UidString);
    }
    return;
  }

  if (DisplayOnly != 0) {
    const void* HidArg = Hid != 0 ? (const void*)HidText.Text : (const void*)HidString;
    const void* CidArg = Cid != 0 ? (const void*)CidText.Text : (const void*)CidString;
    const CHAR16* Format = AcpiExDisplayFormats[(Hid != 0) | (Cid != 0) << 1 | (Uid != 0) << 2];
    if (Uid != 0) {
      AppendFormatted(Buffer, Format, HidArg, CidArg, Uid);
    } else {
      AppendFormatted(Buffer, Format, HidArg, CidArg, UidString);
    }
    return;
  }
  AppendFormatted(Buffer, u"AcpiEx(%s,%s,0x%x,%a,%a,%a)", HidText.Text, CidText.Text, Uid, HidString, CidString,
                  UidString);
}

void PrintAcpiAdr(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly,
                  uint8_t AllowShortcuts) {
  (void)DisplayOnly;
  (void)AllowShortcuts;
  const AcpiAdrNode* AcpiAdr = NodeAs<AcpiAdrNode>(Node);
  if (AcpiAdr == nullptr) {
    PrintGenericNode(Buffer, Node);
    return;
  }
  // Every whole ADR; a partial one at the end is not printed.
  AdrListText Adrs(AcpiAdr->Adr, (NodeLength(Node) - sizeof(AcpiAdrNode)) / 4 + 1u);
  AppendFormatted(Buffer, u"AcpiAdr(%s", Adrs.Next());
  while (!Adrs.Done()) {
    AppendFormatted(Buffer, u"%s", Adrs.Next());
  }
}
