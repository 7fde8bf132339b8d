// The forms whose text does not read back to the same bytes, in one table for the
// round-trip tests and the path fuzzer. Free of GoogleTest, so the fuzzer links it.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Whether a node of Length bytes (at least 4), printed with shortcuts allowed and,
// when DisplayOnly, in its display form, takes a form of the table and has
// something that form loses.
typedef bool (*LossyMatch)(const uint8_t* Node, uint16_t Length, uint8_t DisplayOnly);

struct LossyForm {
  const char* Name;  // a test name
  const char* Node;  // one node, as hex
  uint8_t DisplayOnly;
  const char* Printed;   // the node's text, with shortcuts allowed
  const char* ReadBack;  // the nodes that text reads back as, as hex; null when it is refused
  const char* Why;
  LossyMatch Matches;
};

extern const LossyForm LossyForms[];
extern const size_t LossyFormCount;

// Whether any form of the table matches the node.
bool IsLossyNode(const uint8_t* Node, uint16_t Length, uint8_t DisplayOnly);
// Whether any node of the path, up to and including its end-of-entire-path node and
// before the first node whose Length is below 4 or runs past Size, matches a form.
bool IsLossyPath(const uint8_t* Path, uint64_t Size, uint8_t DisplayOnly);
