// Word lists of the parsers: a parameter that equals one of a list's words takes that
// word's value. A list is one text with no pointers in it: each word, its NUL, then one
// unit holding the word's value; the list ends where the next word would begin with NUL.
#pragma once

#include "devicepath/Scanners.h"

// False when no word equals the text.
bool FindParamWord(const CHAR16* Words, const CHAR16* Text, uint16_t* Value);

// The word's value when the text is one of the list's words, else the text's number.
uint64_t WordOrNumber(const CHAR16* Words, const CHAR16* Text);
