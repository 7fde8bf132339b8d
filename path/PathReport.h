// The one way the whole-path routines fill in a report.
#pragma once

#include "path/DevicePath.h"

inline EFI_STATUS PathFail(PathReport* Report, EFI_STATUS Status, PathFault Fault, uint64_t Offset) {
  if (Report != nullptr) {
    Report->Status = Status;
    Report->Fault = Fault;
    Report->Offset = Offset;
  }
  return Status;
}

inline EFI_STATUS PathSucceed(PathReport* Report) { return PathFail(Report, EFI_SUCCESS, PathFaultNone, 0); }
