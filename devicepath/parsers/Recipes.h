// The recipes, field entries and USB class templates that the keyword list names in
// its grammar column, declared for every reader of the list. Their definitions are
// alignas(uint8_t): the compiler would otherwise start an external array of 16 bytes or
// more on a 16-byte boundary and pad the image.
#pragma once

#include "devicepath/parsers/Parsers.h"

#define RECIPE(Name) extern const uint8_t Name[];
#define FIELDS(Name) extern const uint8_t Name[];
#define USB_CLASS(Name) extern const UsbClassTemplate Name;
#define PARAMS(...)
#define KEYWORD(Name, Text, Parser, Grammar) Grammar
#include "devicepath/parsers/Keywords.def"
#undef RECIPE
#undef FIELDS
#undef USB_CLASS
#undef PARAMS
