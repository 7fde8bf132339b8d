// What a load option's optional data holds, guessed from its form: UCS-2 text (a kernel
// command line, or shim's second-stage loader path), Windows Boot Manager's BCD
// marker, the data of a legacy BBS entry, or bytes shown as hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class DataKind : uint8_t { CommandLine, LoaderPath, WindowsBcd, Bbs, Hex };

struct DataGuess {
  DataKind Kind = DataKind::Hex;
  std::string Decoded;  // UTF-8: the text, or the marker's fields; empty for hex and BBS
};

// Data: the optional data. Text: its UCS-2 text when the listing reads it as text
// (printable, NUL units at its end dropped), else null. FirstPath: the first device
// path of the entry (Size bytes), or null.
DataGuess GuessOptionalData(const std::vector<uint8_t>& Data, const std::string* Text, const uint8_t* FirstPath,
                            size_t Size);

// "command-line", "loader-path", "windows-bcd", "bbs", "hex": the JSON words.
const char* DataKindWord(DataKind Kind);
// The listing's words before the decoded data: "text (command line?)", "hex".
const char* DataKindLabel(DataKind Kind);
