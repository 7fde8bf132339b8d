// Whole device paths: text to binary and binary to text, built on the keyword table,
// the printer table and the node-type name table.
//
// Text form: instances separated by ',', nodes by '/', both only outside parentheses;
// a node is Keyword(parameters) with nested parentheses, or a bare text that becomes a
// file-path node. Binary form: nodes back to back, an end-of-instance node between
// instances and one end-of-entire-path node at the end.
#pragma once

#include "devicepath/printers/Printers.h"
#include "uefi/Uefi.h"

// What went wrong, beside the status, so that a caller can name it.
enum PathFault : uint32_t {
  PathFaultNone = 0,
  // Text.
  PathFaultUnknownKeyword,         // the text before '(' is not a keyword of the table
  PathFaultUnbalancedParenthesis,  // a ')' without its '(' or a '(' never closed
  PathFaultEmptyNode,              // nothing between two separators, or a trailing '/'
  PathFaultTextAfterNode,          // characters after a node's closing parenthesis
  PathFaultNodeTooLong,            // a file name longer than a node can hold
  PathFaultNodeRefused,            // the keyword's parser built nothing from empty parameters
  PathFaultNodeNotBuilt,           // the parser built nothing: text too long for a node, or no memory
  PathFaultEndNodeInText,          // an end-of-entire-path node written as a node
  // Binary.
  PathFaultLengthBelowFour,  // a node header whose Length is below 4
  PathFaultLengthPastEnd,    // a node running past the bytes given
  PathFaultNoEndNode,        // no end-of-entire-path node within the bytes given
  PathFaultTrailingBytes,    // bytes after the one node asked for
  // Either.
  PathFaultOutOfResources,
};

struct PathReport {
  EFI_STATUS Status;
  PathFault Fault;
  uint64_t Offset;  // characters into the text, or bytes into the binary
};

// Text to binary. On success *Path is a pool block of *Size bytes ending with the
// end-of-entire-path node; on failure *Path is null and Report (if given) says where.
[[nodiscard]] EFI_STATUS DevicePathFromText(const CHAR16* Text, EFI_DEVICE_PATH_PROTOCOL** Path, uint64_t* Size,
                                            PathReport* Report);

// One node text of Length characters (no separators, no end node): Keyword(parameters)
// through the keyword table, or a bare text as a file-path node.
[[nodiscard]] EFI_STATUS DevicePathNodeFromText(const CHAR16* Text, uint64_t Length, EFI_DEVICE_PATH_PROTOCOL** Node,
                                                PathReport* Report);

// A file-path node holding Length characters of Name, whatever they are.
[[nodiscard]] EFI_STATUS FilePathNodeFromText(const CHAR16* Name, uint64_t Length, EFI_DEVICE_PATH_PROTOCOL** Node,
                                              PathReport* Report);

// Binary to text, reading at most Size bytes and stopping at the end-of-entire-path
// node. On success *Text is a NUL-terminated pool block.
[[nodiscard]] EFI_STATUS DevicePathToText(const EFI_DEVICE_PATH_PROTOCOL* Path, uint64_t Size, uint8_t DisplayOnly,
                                          uint8_t AllowShortcuts, CHAR16** Text, PathReport* Report);

// One node, which must fill Size bytes exactly, through its printer or in generic form.
[[nodiscard]] EFI_STATUS DevicePathNodeToText(const EFI_DEVICE_PATH_PROTOCOL* Node, uint64_t Size, uint8_t DisplayOnly,
                                              uint8_t AllowShortcuts, CHAR16** Text, PathReport* Report);

// Appends one node's text to Out as DevicePathToText writes it in a path: after a '/'
// unless *Joined, or, for an end-of-instance node, the ',' that sets *Joined for the
// node after it. Out's pool block (none at first) grows ahead of the node; false when
// the pool has no room, with Out's text released.
[[nodiscard]] bool AppendPathNodeText(TextBuffer* Out, bool* Joined, const EFI_DEVICE_PATH_PROTOCOL* Node,
                                      uint8_t DisplayOnly, uint8_t AllowShortcuts);

// Bytes of the path up to and including its end-of-entire-path node.
[[nodiscard]] EFI_STATUS DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* Path, uint64_t Size, uint64_t* PathSize,
                                        PathReport* Report);

// Walks a binary path: checks the node at *Offset against the Size bytes and moves
// *Offset past it. The end-of-entire-path node is returned like any other.
[[nodiscard]] EFI_STATUS NextPathNode(const EFI_DEVICE_PATH_PROTOCOL* Path, uint64_t Size, uint64_t* Offset,
                                      const EFI_DEVICE_PATH_PROTOCOL** Node, PathReport* Report);

// True when the node is long enough for everything its printer reads; a node that is
// not prints in generic form.
bool NodeFitsItsPrinter(const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t AllowShortcuts);
// The same for a node whose printer row the caller has already found.
bool NodeFitsPrinterRow(const NodePrinterRow* Printer, const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t AllowShortcuts);

// How one node text's parentheses stand: its first '(' and the ')' that closes it.
struct NodeTextShape {
  uint64_t End;    // characters scanned
  uint64_t Open;   // the '(' that opens the parameters, End when there is none
  uint64_t Close;  // its ')', End when there is none
};

// Scans Length characters of a node text or, when StopAtSeparator is set, up to a NUL
// or a '/' or ',' outside parentheses. Refuses a ')' without its '(', a '(' never
// closed and anything after the closing ')', with the offset into Text.
[[nodiscard]] EFI_STATUS ScanNodeText(const CHAR16* Text, uint64_t Length, uint8_t StopAtSeparator,
                                      NodeTextShape* Shape, PathReport* Report);

// Walks a path text element by element: each node text, and each ',' that ends an
// instance. Start with a zeroed cursor whose Text is set.
struct PathTextCursor {
  const CHAR16* Text;
  uint64_t Position;
  uint8_t Started;
  uint8_t NeedNode;  // a '/' was passed, so a node must come next
  uint8_t Done;
};

struct PathTextElement {
  uint64_t Offset;
  uint64_t Length;
  uint8_t EndsInstance;  // the element is the ',' between two instances
};

// EFI_SUCCESS with the next element, EFI_NOT_FOUND at the end of the text, or a
// structural error with its offset.
[[nodiscard]] EFI_STATUS NextPathTextElement(PathTextCursor* Cursor, PathTextElement* Element, PathReport* Report);
