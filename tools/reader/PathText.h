// Text device paths as users paste them, to binary: the UEFI text form read strictly
// (or as the library reads it), efibootmgr's dialects, and notes on the canonical form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "path/DevicePath.h"

struct TextOptions {
  bool Lenient = false;     // parameters as the library reads them, unchecked
  bool NodeOnly = false;    // the text is one node; no end node is added
  bool Efibootmgr = false;  // read as efibootmgr's text even when nothing in it shows that
  bool Line = false;        // the text must be a whole `efibootmgr -v` line
  bool Notes = false;       // a note for each node whose canonical text differs
  bool WithinLine = false;  // the text is the path of an entry line, optional data after it
};

// What an `efibootmgr -v` line holds besides its path.
struct EntryLine {
  bool Present = false;
  std::string Name;  // "Boot0003"
  bool Active = false;
  std::string Label;
  bool HaveOptionalData = false;
  std::string OptionalData;  // as written after the path
};

// The kind of a reading's failure, for callers that report it in other words.
enum class TextFault : uint8_t {
  None,
  Syntax,          // the path's structure; Syntax says how
  UnknownKeyword,  // no node has the keyword
  Parameter,       // a parameter not valid for its field
  NodeTooLong,     // a file name longer than a node holds
  OutOfMemory,
  NulCharacter,
  EntryLine,  // an efibootmgr entry line or its dp: lines
};

struct TextReading {
  bool Ok = false;
  std::string Error;  // "offset N: ..."
  TextFault Fault = TextFault::None;
  PathFault Syntax = PathFaultNone;
  uint64_t Offset = 0;  // in UTF-16 units of the text read
  std::vector<uint8_t> Bytes;
  bool Efibootmgr = false;  // read in efibootmgr's dialect
  EntryLine Line;
  std::vector<std::string> Notes;  // the first few, then one that counts the rest
  // With Notes: the nodes whose canonical text would not read back to their bytes.
  std::vector<std::string> ReadBackProblems;
};

// Where the name of an `efibootmgr -v` line ends ("Boot0003" before its '*' or blank),
// or 0: a path text that begins so is read as such a line.
size_t EntryLineNameEnd(const std::u16string& Text);

// Text is the whole input; it is released as soon as it has been read.
TextReading ReadPathText(std::u16string Text, const TextOptions& Options);

// A path text that is the canonical text of the path the library reads from it, with
// nothing of efibootmgr's dialect or entry lines about it: the strict reading of such a
// text gives those very bytes, so a reader can take them without its work. Taken with
// the path (a pool block of *Size bytes); otherwise nothing is made. Text has a NUL at
// Text[Count]; whether it is canonical is told without printing the path whole
// (tools/reader/CanonicalText.h).
enum class CanonicalReading { Taken, NotCanonical, OutOfMemory };
CanonicalReading ReadCanonicalPath(const char16_t* Text, size_t Count, EFI_DEVICE_PATH_PROTOCOL** Path, uint64_t* Size);
// The same for a text whose look LooksLeftToStrictReading has passed already (WidenAscii's).
CanonicalReading ReadLookedCanonicalPath(const char16_t* Text, size_t Count, EFI_DEVICE_PATH_PROTOCOL** Path,
                                         uint64_t* Size);

// The node's canonical text: printed alone, with the default flags.
std::u16string CanonicalNodeText(const uint8_t* Node, uint16_t Length);

// How a node's text is read back to see whether it gives the node.
enum class ReadBack : uint8_t {
  Strictly,      // by the strict reader alone: a display-only text, which it may refuse
  LibraryFirst,  // by the library's node parser and a compare of the bytes, and strictly
                 // only where those differ: a full text, which the strict reader takes
                 // wherever the library reads it as the node
  Known,         // not at all: the node was read from this very text, strictly and
                 // outside efibootmgr's dialect; only where the text stands is checked
};

// Why the text of the node, written as UTF-8 and read back strictly, would not give the
// node's bytes; "" when it would. InPath: the text stands in a path, First or Last in it.
std::string ReadBackProblem(const uint8_t* Node, const char16_t* Text, size_t Count, bool First, bool Last, bool InPath,
                            ReadBack How);
