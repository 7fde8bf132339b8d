// Each keyword's recipe when the recipe alone builds its node, from the keyword list.
#include "devicepath/parsers/RowParsers.h"

namespace {

#define OWN(Parser, Grammar) nullptr
#define FORM(Form) NodeForm::Form::Recipe.Bytes
#define FIXED_VENDOR(Form, Guid) nullptr
#define ACPI_HID(Product) nullptr
#define RAM_DISK(Type) nullptr
#define USB_CLASS(ClassFromText, Class, SubClassFromText, SubClass) nullptr
#define GENERIC(Type) nullptr
#define VENDOR(Type, SubType) nullptr
const uint8_t* const KeywordRecipes[NodeParserCount] = {
#define KEYWORD(Name, Text, Parser) Parser,
#include "devicepath/core/Keywords.def"
};
#undef OWN
#undef FORM
#undef FIXED_VENDOR
#undef ACPI_HID
#undef RAM_DISK
#undef USB_CLASS
#undef GENERIC
#undef VENDOR

}  // namespace

const uint8_t* FindNodeRecipe(const NodeParserRow* Row) {
  uint64_t Index = (uint64_t)(Row - NodeParserTable);
  return Index < (uint64_t)NodeParserCount ? KeywordRecipes[Index] : nullptr;
}
