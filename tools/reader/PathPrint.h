// Binary paths to text, a node at a time, with a note for each node whose text would
// not read back to the node's bytes; and the node-by-node listing of explain.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PrintOptions {
  bool NodeOnly = false;  // the bytes are one node, with no end node
  bool DisplayOnly = false;
  bool AllowShortcuts = true;
  bool Check = true;     // read each node's text back and note what differs
  bool Escaped = false;  // the text goes to a terminal: control characters escaped
};

// Receives the text in pieces, in order.
using TextSink = std::function<void(const std::string&)>;

struct PrintResult {
  bool Ok = false;
  std::string Error;               // "offset N: ..." for a malformed path
  std::vector<std::string> Notes;  // "offset N: ... would not read back ..."
  uint64_t PathSize = 0;           // bytes up to and including the end node
};

// The path is checked whole before any text is given to Emit, so a malformed path
// gives an error and no text.
PrintResult PrintPath(const std::vector<uint8_t>& Bytes, const PrintOptions& Options, const TextSink& Emit);

// One line per node: offset, Type, SubType, Length, kind and text in aligned columns,
// then the node's bytes; a malformed node ends the listing with its line.
PrintResult ExplainPath(const std::vector<uint8_t>& Bytes, const PrintOptions& Options, const TextSink& Emit);
