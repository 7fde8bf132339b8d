// The builder of the messaging vendor nodes of a fixed GUID ("VenPcAnsi", "SAS", ...);
// the other storage, bus and MAC keywords are built from their field rows.
#include "devicepath/core/KnownGuids.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Scanners.h"
#include "devicepath/parsers/FixedNodes.h"
#include "devicepath/parsers/Parsers.h"
#include "devicepath/parsers/RowParsers.h"

EFI_DEVICE_PATH_PROTOCOL* ParseFixedVendorNode(CHAR16* Text, const uint8_t* Recipe, const EFI_GUID& Guid) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseFixedNode(Text, Recipe);
  if (Node != nullptr) {
    CopyBytes(((VendorNode*)Node)->Guid, &Guid, sizeof(Guid));
  }
  return Node;
}

// The keyword rows of this family's builder, instances over their rows (RowParsers.h).
#define FIXED_VENDOR(Form, Guid) template EFI_DEVICE_PATH_PROTOCOL* ParseFixedVendorRow<NodeForm::Form, &Guid>(CHAR16*);
#include "devicepath/core/KeywordColumn.def"
