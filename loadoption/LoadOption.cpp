// The load option's one encoder and decoder.
#include "loadoption/LoadOption.h"

#include "devicepath/core/Bytes.h"

LoadOptionFault ReadLoadOption(const uint8_t* Data, uint64_t Size, LoadOptionLayout* Layout) {
  *Layout = {};
  if (Size < LoadOptionDescriptionOffset) {
    return LoadOptionFault::Truncated;
  }
  Layout->Attributes = ReadU32(Data);
  Layout->FilePathListLength = ReadU16(Data + 4);
  uint64_t End = LoadOptionDescriptionOffset;
  while (End + 1 < Size && ReadU16(Data + End) != 0) {
    End += 2;
  }
  Layout->DescriptionUnits = (End - LoadOptionDescriptionOffset) / 2;
  if (End + 1 >= Size) {
    return LoadOptionFault::DescriptionUnterminated;
  }
  uint64_t ListStart = End + 2;
  if (Layout->FilePathListLength > Size - ListStart) {
    return LoadOptionFault::PathListPastEnd;
  }
  Layout->FilePathListOffset = ListStart;
  Layout->OptionalDataOffset = ListStart + Layout->FilePathListLength;
  Layout->OptionalDataSize = Size - Layout->OptionalDataOffset;
  return Layout->FilePathListLength == 0 ? LoadOptionFault::PathListEmpty : LoadOptionFault::None;
}

uint64_t LoadOptionSize(uint64_t DescriptionUnits, uint64_t FilePathListSize, uint64_t OptionalDataSize) {
  if (FilePathListSize > 0xFFFF || DescriptionUnits > (UINT64_MAX - LoadOptionDescriptionOffset - 0xFFFF) / 2 - 1) {
    return 0;
  }
  uint64_t Fixed = LoadOptionDescriptionOffset + (DescriptionUnits + 1) * 2 + FilePathListSize;
  return OptionalDataSize > UINT64_MAX - Fixed ? 0 : Fixed + OptionalDataSize;
}

void WriteLoadOption(uint8_t* Out, uint32_t Attributes, const CHAR16* Description, uint64_t DescriptionUnits,
                     const uint8_t* FilePathList, uint16_t FilePathListSize, const uint8_t* OptionalData,
                     uint64_t OptionalDataSize) {
  WriteU32(Out, Attributes);
  WriteU16(Out + 4, FilePathListSize);
  uint8_t* At = Out + LoadOptionDescriptionOffset;
  for (uint64_t I = 0; I < DescriptionUnits; I++, At += 2) {
    WriteU16(At, Description[I]);
  }
  WriteU16(At, 0);
  At += 2;
  CopyBytes(At, FilePathList, FilePathListSize);
  CopyBytes(At + FilePathListSize, OptionalData, OptionalDataSize);
}
