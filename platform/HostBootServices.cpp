// Host boot services: malloc pool with accounting and failure injection, and fakes.
#include "platform/HostBootServices.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "driver/Driver.h"

namespace {

// Implements the boot services the driver uses on the host, plus controls to steer and inspect
// them. HostInstallBootServices points the driver's globals at the tables and has to run before
// driver code that goes through them. Pool calls share one PoolState under a mutex, while the
// protocol list, the preset results and the call log have no lock and suit one thread at a time.
// Event and protocol services append to the log; interfaces installed by the driver go into the
// same list that LocateProtocol searches.
struct PoolState {
  std::unordered_map<void*, uint64_t> Live;
  uint64_t Allocations = 0;
  uint64_t LiveBytes = 0;
  uint64_t PeakBytes = 0;
  uint64_t FailCountdown = 0;
  bool FailureHit = false;
  EFI_STATUS SuccessStatus = EFI_SUCCESS;
};

PoolState& Pool() {
  // Built on first use, so a call made during another file's static initialisation finds it ready.
  static PoolState State;
  return State;
}

// The pool is called from several threads at once (the C API's thread tests).
std::mutex& PoolLock() {
  static std::mutex Lock;
  return Lock;
}

struct ProtocolEntry {
  EFI_GUID Guid;
  void* Interface;
  EFI_STATUS Status;
};

std::vector<ProtocolEntry>& Protocols() {
  static std::vector<ProtocolEntry> List;
  return List;
}

EFI_STATUS NextCreateEventResult = EFI_SUCCESS;
EFI_STATUS NextInstallResult = EFI_SUCCESS;

EFI_STATUS EFIAPI HostAllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer) {
  std::lock_guard<std::mutex> Guard(PoolLock());
  PoolState& P = Pool();
  if (Buffer == nullptr || PoolType != EfiBootServicesData) {
    return EFI_INVALID_PARAMETER;
  }
  // With a countdown of 3, two requests pass and the third brings it to 0 and fails. It then stays
  // at 0, so later requests succeed again. Requests refused above for bad arguments do not count.
  if (P.FailCountdown != 0 && --P.FailCountdown == 0) {
    P.FailureHit = true;
    return EFI_OUT_OF_RESOURCES;
  }
  // Requests above 16 GiB are refused without asking malloc, but they have already used up a step
  // of the countdown.
  if (Size > (1ull << 34)) {
    return EFI_OUT_OF_RESOURCES;
  }
  // An empty request still needs a unique non-null address as its key in Live; its size is
  // recorded as 0.
  void* Block = std::malloc(Size == 0 ? 1 : Size);
  if (Block == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  // Pool memory is not cleared: make any reliance on zeroes visible.
  std::memset(Block, 0xA5, Size);
  P.Live[Block] = Size;
  P.Allocations++;
  P.LiveBytes += Size;
  if (P.LiveBytes > P.PeakBytes) {
    P.PeakBytes = P.LiveBytes;
  }
  *Buffer = Block;
  return P.SuccessStatus;
}

EFI_STATUS EFIAPI HostFreePool(void* Buffer) {
  std::lock_guard<std::mutex> Guard(PoolLock());
  PoolState& P = Pool();
  // Null is never a key here, so freeing it aborts just like a second free of the same block.
  auto It = P.Live.find(Buffer);
  if (It == P.Live.end()) {
    // Freeing a block the pool never gave out is a defect of the caller.
    std::abort();
  }
  P.LiveBytes -= It->second;
  P.Live.erase(It);
  std::free(Buffer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostCreateEventEx(uint32_t Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                    const void* NotifyContext, const EFI_GUID* EventGroup, EFI_EVENT* Event) {
  HostServiceCall Call{};
  Call.Service = "CreateEventEx";
  if (EventGroup != nullptr) {
    Call.Guid = *EventGroup;
  }
  Call.Type = Type;
  Call.NotifyTpl = NotifyTpl;
  Call.NotifyFunction = NotifyFunction;
  Call.NotifyContext = NotifyContext;
  Call.Result = NextCreateEventResult;
  // The globals are copied now because a later change to them would hide what the driver had set
  // at this point.
  Call.DriverSystemTableAtCall = DriverSystemTable;
  Call.DriverBootServicesAtCall = DriverBootServices;
  Call.EventOutGiven = Event != nullptr;
  HostServiceCalls().push_back(Call);
  // A warning is not an error, so it still yields an event. Each event is the same token address,
  // good for a null check but not for telling events apart.
  if (!EFI_ERROR(Call.Result) && Event != nullptr) {
    static int EventToken;
    *Event = &EventToken;
  }
  return Call.Result;
}

EFI_STATUS EFIAPI HostLocateProtocol(const EFI_GUID* Protocol, void* Registration, void** Interface) {
  HostServiceCall Call{};
  Call.Service = "LocateProtocol";
  Call.Guid = *Protocol;
  Call.Registration = Registration;
  Call.Result = EFI_NOT_FOUND;
  // A match hands out the interface even when its status is an error. Without a match, the
  // caller's pointer is left untouched.
  for (const ProtocolEntry& Entry : Protocols()) {
    if (std::memcmp(&Entry.Guid, Protocol, sizeof(EFI_GUID)) == 0) {
      *Interface = Entry.Interface;
      Call.Result = Entry.Status;
      break;
    }
  }
  HostServiceCalls().push_back(Call);
  return Call.Result;
}

// The firmware's variadic convention is the Windows one on this host as well.
EFI_STATUS EFIAPI HostInstallMultipleProtocolInterfaces(EFI_HANDLE* Handle, ...) {
  HostServiceCall Call{};
  Call.Service = "InstallMultipleProtocolInterfaces";
  Call.DriverSystemTableAtCall = DriverSystemTable;
  Call.DriverBootServicesAtCall = DriverBootServices;
  Call.HandleGiven = Handle != nullptr ? *Handle : nullptr;
  // EFIAPI uses the Microsoft convention, so the ordinary va_list of a System V host would look
  // for the arguments in the wrong places.
  __builtin_ms_va_list Arguments;
  __builtin_ms_va_start(Arguments, Handle);
  for (;;) {
    const EFI_GUID* Guid = __builtin_va_arg(Arguments, const EFI_GUID*);
    if (Guid == nullptr) {
      break;
    }
    // Read after the GUID test because the terminating null has no partner. A null interface does
    // not end the list.
    void* Interface = __builtin_va_arg(Arguments, void*);
    Call.Installed.push_back({*Guid, Interface});
  }
  __builtin_ms_va_end(Arguments);
  // The arguments are collected first, so a failing call is logged with its full list.
  Call.Result = Handle == nullptr ? EFI_INVALID_PARAMETER : NextInstallResult;
  if (!EFI_ERROR(Call.Result)) {
    static int HandleToken;
    // A handle supplied by the caller is kept; just a null one is replaced.
    if (*Handle == nullptr) {
      *Handle = &HandleToken;
    }
    for (const HostInstalledInterface& Entry : Call.Installed) {
      HostRegisterProtocol(Entry.Guid, Entry.Interface);
    }
  }
  Call.HandleSet = Handle != nullptr ? *Handle : nullptr;
  HostServiceCalls().push_back(Call);
  return Call.Result;
}

}  // namespace

EFI_BOOT_SERVICES* HostBootServices() {
  static EFI_BOOT_SERVICES Table = [] {
    EFI_BOOT_SERVICES T;
    // Services not assigned below stay null, so calling one faults at once.
    std::memset(&T, 0, sizeof(T));
    T.AllocatePool = HostAllocatePool;
    T.FreePool = HostFreePool;
    T.CreateEventEx = HostCreateEventEx;
    T.LocateProtocol = HostLocateProtocol;
    T.InstallMultipleProtocolInterfaces = HostInstallMultipleProtocolInterfaces;
    return T;
  }();
  return &Table;
}

EFI_SYSTEM_TABLE* HostSystemTable() {
  static EFI_SYSTEM_TABLE Table = [] {
    EFI_SYSTEM_TABLE T;
    std::memset(&T, 0, sizeof(T));
    T.BootServices = HostBootServices();
    return T;
  }();
  return &Table;
}

void HostInstallBootServices() {
  DriverSystemTable = HostSystemTable();
  DriverBootServices = HostBootServices();
}

namespace {

EFI_STATUS EFIAPI PlainAllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer) {
  if (Buffer == nullptr || PoolType != EfiBootServicesData) {
    return EFI_INVALID_PARAMETER;
  }
  *Buffer = std::malloc(Size == 0 ? 1 : Size);
  return *Buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI PlainFreePool(void* Buffer) {
  std::free(Buffer);
  return EFI_SUCCESS;
}

}  // namespace

void HostInstallPlainBootServices() {
  HostInstallBootServices();
  static EFI_BOOT_SERVICES Services = [] {
    EFI_BOOT_SERVICES T = *HostBootServices();
    T.AllocatePool = PlainAllocatePool;
    T.FreePool = PlainFreePool;
    return T;
  }();
  DriverBootServices = &Services;
}

uint64_t HostPoolLiveBlocks() {
  std::lock_guard<std::mutex> Guard(PoolLock());
  return Pool().Live.size();
}
uint64_t HostPoolAllocations() {
  std::lock_guard<std::mutex> Guard(PoolLock());
  return Pool().Allocations;
}
uint64_t HostPoolLiveBytes() {
  std::lock_guard<std::mutex> Guard(PoolLock());
  return Pool().LiveBytes;
}
uint64_t HostPoolPeakBytes() {
  std::lock_guard<std::mutex> Guard(PoolLock());
  return Pool().PeakBytes;
}
void HostPoolResetPeak() {
  std::lock_guard<std::mutex> Guard(PoolLock());
  // The peak restarts from the bytes still live, since it may not fall below them.
  Pool().PeakBytes = Pool().LiveBytes;
}
void HostPoolFailAt(uint64_t N) {
  std::lock_guard<std::mutex> Guard(PoolLock());
  Pool().FailCountdown = N;
  // Arming again, or turning failure off with 0, also forgets an earlier hit.
  Pool().FailureHit = false;
}
bool HostPoolFailureHit() {
  std::lock_guard<std::mutex> Guard(PoolLock());
  return Pool().FailureHit;
}
bool HostPoolOwns(const void* Block) {
  std::lock_guard<std::mutex> Guard(PoolLock());
  // Matches the start address of a block; a pointer into its middle is not found.
  return Pool().Live.count(const_cast<void*>(Block)) != 0;
}
uint64_t HostPoolBlockSize(const void* Block) {
  std::lock_guard<std::mutex> Guard(PoolLock());
  auto It = Pool().Live.find(const_cast<void*>(Block));
  return It == Pool().Live.end() ? 0 : It->second;
}
void HostPoolSetSuccessStatus(EFI_STATUS Status) {
  std::lock_guard<std::mutex> Guard(PoolLock());
  Pool().SuccessStatus = Status;
}

void HostRegisterProtocol(const EFI_GUID& Guid, void* Interface) {
  // Removing the old entry first keeps one entry per GUID and resets its status to success.
  HostUnregisterProtocol(Guid);
  Protocols().push_back({Guid, Interface, EFI_SUCCESS});
}

void HostUnregisterProtocol(const EFI_GUID& Guid) {
  auto& List = Protocols();
  for (size_t I = 0; I < List.size(); I++) {
    if (std::memcmp(&List[I].Guid, &Guid, sizeof(EFI_GUID)) == 0) {
      List.erase(List.begin() + (long)I);
      return;
    }
  }
}

void HostClearProtocols() { Protocols().clear(); }

// Has no effect on a GUID that is not registered, so register first and set the status afterwards.
void HostSetProtocolStatus(const EFI_GUID& Guid, EFI_STATUS Status) {
  for (ProtocolEntry& Entry : Protocols()) {
    if (std::memcmp(&Entry.Guid, &Guid, sizeof(EFI_GUID)) == 0) {
      Entry.Status = Status;
    }
  }
}

// Returns the log itself, not a copy, so a caller can clear it between checks. A reference to an
// element is invalidated when a later call makes the vector grow.
std::vector<HostServiceCall>& HostServiceCalls() {
  static std::vector<HostServiceCall> Calls;
  return Calls;
}

// The result holds for all later calls until it is set again.
void HostSetCreateEventResult(EFI_STATUS Status) { NextCreateEventResult = Status; }
void HostSetInstallResult(EFI_STATUS Status) { NextInstallResult = Status; }
