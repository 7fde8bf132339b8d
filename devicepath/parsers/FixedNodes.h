// The builder of nodes from their recipes (devicepath/core/NodeRecipes.h).
#pragma once

#include "devicepath/core/NodeRecipes.h"

// Creates the node and fills each entry's field from one parameter cut out of Text in
// place; a failed allocation leaves Text cut all the same. The images cut every
// parameter before they create the node, the host library reads numbers and GUIDs as
// it cuts them.
EFI_DEVICE_PATH_PROTOCOL* ParseFixedNode(CHAR16* Text, const uint8_t* Recipe);

// The parser of a form's keyword row: ParseFixedNode with the form's recipe.
#if DP_FOR_SIZE
template <typename Form>
EFI_DEVICE_PATH_PROTOCOL* ParseFormNode(CHAR16* Text) {
  return ParseFixedNode(Text, Form::Recipe.Bytes);
}
#else
// The host library's form parsers are ParseFixedNode with the recipe's reads folded in
// at compile time, one for each row (FixedNodes.cpp).
template <typename Form>
EFI_DEVICE_PATH_PROTOCOL* ParseFormNode(CHAR16* Text);
#define FORM(Name, ...) \
  template <>           \
  EFI_DEVICE_PATH_PROTOCOL* ParseFormNode<NodeForm::Name>(CHAR16 * Text);
#include "devicepath/core/NodeFields.def"
#endif

// The same node built into Out, which holds the recipe's length (Recipe[2]) bytes, for
// a caller that keeps nodes in a block of its own: Out is zero-filled, given the
// header and filled as ParseFixedNode fills the node it creates, with the same bytes
// for the same text, and nothing is allocated. Text is cut in place. A keyword's
// recipe, when the recipe alone builds its node, is FindNodeRecipe's (RowParsers.h).
void BuildFixedNode(CHAR16* Text, const uint8_t* Recipe, uint8_t* Out);

// The two halves of it for nodes whose length depends on their text: the field entries
// alone, without the node's type, subtype and length.
void CutParams(CHAR16* Text, CHAR16** Params, const uint8_t* Fields);
void FillFields(EFI_DEVICE_PATH_PROTOCOL* Node, CHAR16* const* Params, const uint8_t* Fields);

// Stores the low 8 bits of each of Count characters; returns the byte after them. The
// node is zero-filled, so the strings' terminators are already in place.
uint8_t* PutNarrowText(uint8_t* Out, const CHAR16* Text, uint64_t Count);
