// The canonical reading's decision made the long way, for the tests and the fuzzer that
// hold the reader's own to it: the text's look checked in separate passes, the path
// read, printed back whole and compared. Free of GoogleTest, so the fuzzer links it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/reader/PathText.h"

// ReadCanonicalPath's contract, decided by printing the path the library reads.
CanonicalReading ReadCanonicalPathByPrinting(const char16_t* Text, size_t Count, EFI_DEVICE_PATH_PROTOCOL** Path,
                                             uint64_t* Size);
