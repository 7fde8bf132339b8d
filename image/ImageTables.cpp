// Keeps the device-path library and the print engine in the image: the linker drops
// what nothing references, and the entry point alone references only the fix-up.
#include "devicepath/parsers/Parsers.h"
#include "devicepath/printers/Printers.h"
#include "print/Print.h"

extern "C" {
extern const void* const ImageLibraryTables[];
const void* const ImageLibraryTables[] = {
    NodeParserTable,
    NodePrinterTable,
    NodeTypeNameTable,
    (const void*)&FormatToBuffer,
    (const void*)&FormatWide,
};
}
