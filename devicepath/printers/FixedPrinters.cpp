// The printers of the kinds whose field row prints them (PRINTS in NodeFields.def): the
// kind's keyword and the row's fields as one fixed form.
#include "devicepath/core/NodeRecipes.h"
#include "devicepath/printers/PrinterFields.h"
#include "devicepath/printers/Printers.h"

#define PRINTER_OWN_PRINTER(Name, Kind)
#define PRINTER_PRINTS(Name, Kind)                                                                \
  void Print##Kind(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t DisplayOnly, \
                   uint8_t AllowShortcuts) {                                                      \
    (void)DisplayOnly;                                                                            \
    (void)AllowShortcuts;                                                                         \
    static_assert(NodeForm::Name::Prints, #Name ": a printed form");                              \
    constexpr uint32_t Form = PrintedForm<NodeForm::Name>();                                      \
    PrintFixedForm(Buffer, Node, NodeKind::Kind::Keyword, Form);                                  \
  }
#define FORM(Name, Kind, Layout, Printer, ...) PRINTER_##Printer(Name, Kind)
#define FIELDS(Name, Kind, Layout, Printer, ...) PRINTER_##Printer(Name, Kind)
#include "devicepath/core/NodeFields.def"
