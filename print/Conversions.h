// The GUID, time and status texts of the 'g', 't' and 'r' conversions, rendered as
// 8-bit text into a small buffer that the engine's item owns.
#pragma once

#include "print/HexText.h"
#include "uefi/Uefi.h"

constexpr uint64_t RenderBufferSize = 38;

// Each returns the text to emit: a marker, a status name, or Buffer itself.
const char* RenderGuid(const void* Guid, char* Buffer);
const char* RenderTime(const void* Time, char* Buffer);
const char* RenderStatus(uint64_t Status, char* Buffer);
