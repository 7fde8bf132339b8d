// Nodes of a fixed length whose fields each come from one parameter are built from a
// recipe instead of code of their own: the node's type, subtype and length, then for each
// parameter in text order the offset of its field and how the parameter is read, then 0.
#pragma once

#include <stddef.h>

#include "uefi/Uefi.h"

// How a parameter is read: the reader in the low four bits, the field's width in bytes
// in the high four (a GUID field's 16 wraps to 0 there; its reader knows the width).
enum : uint8_t {
  ReadNumber = 1,           // NumberFromText, low-order bytes first
  ReadNumberMsb = 2,        // NumberFromText, most significant byte first
  ReadHex = 3,              // HexTextToU64: hex with or without "0x"
  ReadEisaId = 4,           // EisaIdFromText
  ReadNumberOrAllOnes = 5,  // all ones for an empty parameter (blanks are not empty)
  ReadGuid = 6,             // TextToGuid; a GUID that does not parse leaves the field 0
  ReadHexBytes = 7,         // the first two digits per byte, in text order; 0 unless all are hex
  ReadChannel = 8,          // "Primary" 0, "Secondary" 1, else a number
  ReadDrive = 9,            // "Master" 0, "Slave" 1, else a number
  ReadFlowControl = 10,     // "XonXoff" 2, "Hardware" 1, any other text 0
  ReadBaudRate = 11,        // "DEFAULT" 115200, else a number
  ReadDataBits = 12,        // "DEFAULT" 8, else a number
  ReadParity = 13,          // by its first character alone: D N E O M S give 0 to 5, else a number
  ReadStopBits = 14,        // "D" 0, "1" 1, "1.5" 2, "2" 3, else a number
};

constexpr uint8_t FieldRead(uint8_t Reader, uint64_t Width) { return (uint8_t)(Reader | (Width & 15) << 4); }

// One recipe entry: where the parameter goes in the layout and how it is read.
#define PARAM_FIELD(Layout, Field, Reader) \
  (uint8_t) offsetof(Layout, Field), FieldRead(Reader, sizeof(((Layout*)nullptr)->Field))

// Cuts one parameter per entry, creates the node, then fills the fields.
EFI_DEVICE_PATH_PROTOCOL* ParseFixedNode(CHAR16* Text, const uint8_t* Recipe);
