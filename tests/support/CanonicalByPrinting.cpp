#include "tests/support/CanonicalByPrinting.h"

#include <string>

#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"

CanonicalReading ReadCanonicalPathByPrinting(const char16_t* Text, size_t Count, EFI_DEVICE_PATH_PROTOCOL** Path,
                                             uint64_t* Size) {
  *Path = nullptr;
  // What the strict reading would take for an entry line or efibootmgr's spelling: the
  // entry names' first letters at the start, "File(" or "FvVol(" after any separator.
  if (Count >= 2 && ((Text[0] == u'B' && Text[1] == u'o') || (Text[0] == u'D' && Text[1] == u'r') ||
                     (Text[0] == u'S' && Text[1] == u'y') || (Text[0] == u'P' && Text[1] == u'l'))) {
    return CanonicalReading::NotCanonical;
  }
  // A blank or a line end, which the strict reading trims from a parameter where the
  // library keeps it.
  for (size_t I = 0; I < Count; I++) {
    if (Text[I] == u' ' || Text[I] == u'\t' || Text[I] == u'\r' || Text[I] == u'\n') {
      return CanonicalReading::NotCanonical;
    }
  }
  // An instance without a node, which the strict reading refuses: a ',' first, last
  // or after another.
  if (Count != 0 && (Text[0] == u',' || Text[Count - 1] == u',')) {
    return CanonicalReading::NotCanonical;
  }
  for (size_t I = 1; I < Count; I++) {
    if (Text[I] == u',' && Text[I - 1] == u',') {
      return CanonicalReading::NotCanonical;
    }
  }
  for (size_t I = 0; I + 5 <= Count; I++) {
    bool Starts = I == 0 || Text[I - 1] == u'/' || Text[I - 1] == u',';
    if (Starts && Text[I] == u'F' &&
        (std::char_traits<char16_t>::compare(Text + I, u"File(", 5) == 0 ||
         (I + 6 <= Count && std::char_traits<char16_t>::compare(Text + I, u"FvVol(", 6) == 0))) {
      return CanonicalReading::NotCanonical;
    }
  }
  EFI_DEVICE_PATH_PROTOCOL* Read = nullptr;
  uint64_t ReadSize = 0;
  PathReport Report = {};
  if (EFI_ERROR(DevicePathFromText(Text, &Read, &ReadSize, &Report))) {
    return Report.Status == EFI_OUT_OF_RESOURCES ? CanonicalReading::OutOfMemory : CanonicalReading::NotCanonical;
  }
  CHAR16* Canonical = nullptr;
  if (EFI_ERROR(DevicePathToText(Read, ReadSize, 0, 1, &Canonical, nullptr))) {
    PoolFree(Read);
    return CanonicalReading::OutOfMemory;
  }
  // Compared up to the canonical text's NUL: a NUL inside Text makes them differ there.
  size_t Equal = 0;
  while (Equal < Count && Canonical[Equal] == Text[Equal] && Canonical[Equal] != 0) {
    Equal++;
  }
  bool Same = Equal == Count && Canonical[Count] == 0;
  PoolFree(Canonical);
  if (!Same) {
    PoolFree(Read);
    return CanonicalReading::NotCanonical;
  }
  *Path = Read;
  *Size = ReadSize;
  return CanonicalReading::Taken;
}
