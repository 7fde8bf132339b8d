// Whether a path text is the canonical text of the path read from it, told without
// printing the path: each node's text is matched where it stands in the text against
// what its printer would write for its bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "path/DevicePath.h"

// The text's look that leaves it to the strict reading whatever the path it reads as
// is an efibootmgr entry line's first letters, a blank or a line end (which the strict
// reading trims from a parameter where the library keeps it), an instance without a
// node (a ',' first, last or after another), or "File(" or "FvVol(" at the start or
// after a '/' or ','. This tells all but a ',' after another and "File(" or "FvVol("
// after a separator, which MatchPrintedPath tells on the way; Count units of Text are
// looked at.
bool LooksLeftToStrictReading(const char16_t* Text, size_t Count);

// The rest of the look, a ',' after another or "File(" or "FvVol(" after a separator,
// at every character of the text: for where the path is not matched.
bool SeparatorsLeftToStrictReading(const char16_t* Text, size_t Count);

// ASCII text without a NUL, the usual text, widened into Out (room for Length units
// and the NUL put after them), with LooksLeftToStrictReading's answer in *LeftToStrict:
// one pass for both. False for any other text, with Out's units unspecified.
bool WidenAscii(const char* Text, size_t Length, char16_t* Out, bool* LeftToStrict);

enum class PrintedMatch : uint8_t {
  Same,        // the text is the path's printed text
  Differs,     // it is not
  NotMatched,  // the path's text could not be had: the pool refused a node's text
};

// Whether the Count units of Text (a NUL at Text[Count]) are the text DevicePathToText
// gives the Size bytes of Path with the default flags, compared as a NUL-terminated
// text is: up to the first NUL of the printed text; and hold no ',' after another nor
// "File(" or "FvVol(" after a separator (Differs if they do). The printers that their
// field rows generate, and the usual hand-written ones, are matched from the node's
// bytes in place; any other node is printed alone into a pool block that lives for
// the call.
PrintedMatch MatchPrintedPath(const EFI_DEVICE_PATH_PROTOCOL* Path, uint64_t Size, const char16_t* Text, size_t Count);
