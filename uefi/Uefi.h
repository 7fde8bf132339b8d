// UEFI types, status codes and tables used by the driver and its libraries,
// declared from the layouts UEFI publishes.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The images compile for a Windows target, or for an ELF one with UEFI_IMAGE_ELF
// (image/ElfImages.cmake); the UEFI calling convention is then the target's own.
#if defined(_WIN32) || defined(UEFI_IMAGE_ELF)
#define EFIAPI
#else
// A host compiler on an ELF system uses the System V convention by default, which passes arguments
// in other registers than firmware interfaces expect. Marking every pointer type below with EFIAPI
// makes a function assigned to one carry the mark too, or the two sides would read different
// registers.
#define EFIAPI __attribute__((ms_abi))
#endif

// The images are built for size, the host library for speed: the indexes and the
// one-pass readers that only make the host faster stay out of the images.
// A host build may set it too, to test what only the images run.
#if !defined(DP_FOR_SIZE)
#if defined(_WIN32) || defined(UEFI_IMAGE_ELF)
#define DP_FOR_SIZE 1
#else
// The macro ends up defined on both branches, so code has to test it with #if; #ifdef would be
// true on the host as well.
#define DP_FOR_SIZE 0
#endif
#endif

// Fixed at 64 bits whatever the target, so these tables describe 64-bit firmware; the offsets
// asserted below also need 8-byte pointers.
typedef uint64_t UINTN;
typedef int64_t INTN;
typedef uint8_t BOOLEAN;
// char16_t is 2 bytes on each target, so u"..." literals fit. wchar_t is usually 4 bytes on ELF
// targets, so L"..." would not do.
typedef char16_t CHAR16;
typedef char CHAR8;
typedef UINTN EFI_STATUS;
// Handles and events are both plain void*, so the compiler does not notice when one is passed for
// the other.
typedef void* EFI_HANDLE;
typedef void* EFI_EVENT;
typedef UINTN EFI_TPL;
typedef uint64_t EFI_PHYSICAL_ADDRESS;

#define EFI_ERROR_BIT 0x8000000000000000ULL
// Tests the top bit only, so a warning counts as success: EFI_NOT_FOUND is 0x800000000000000E and
// gives true, while EFI_WARN_STALE_DATA is 5 and gives false although it differs from EFI_SUCCESS.
#define EFI_ERROR(Status) ((EFI_ERROR_BIT & (EFI_STATUS)(Status)) != 0)

constexpr EFI_STATUS EFI_SUCCESS = 0;
constexpr EFI_STATUS EFI_LOAD_ERROR = EFI_ERROR_BIT | 1;
constexpr EFI_STATUS EFI_INVALID_PARAMETER = EFI_ERROR_BIT | 2;
constexpr EFI_STATUS EFI_UNSUPPORTED = EFI_ERROR_BIT | 3;
constexpr EFI_STATUS EFI_BAD_BUFFER_SIZE = EFI_ERROR_BIT | 4;
constexpr EFI_STATUS EFI_BUFFER_TOO_SMALL = EFI_ERROR_BIT | 5;
constexpr EFI_STATUS EFI_NOT_READY = EFI_ERROR_BIT | 6;
constexpr EFI_STATUS EFI_DEVICE_ERROR = EFI_ERROR_BIT | 7;
constexpr EFI_STATUS EFI_OUT_OF_RESOURCES = EFI_ERROR_BIT | 9;
constexpr EFI_STATUS EFI_NOT_FOUND = EFI_ERROR_BIT | 14;
constexpr EFI_STATUS EFI_ABORTED = EFI_ERROR_BIT | 21;
// Warnings lack the top bit and their numbers overlap those of errors: 5 here is stale data, and 5
// with the error bit is EFI_BUFFER_TOO_SMALL. Compare whole values, not low bits.
constexpr EFI_STATUS EFI_WARN_UNKNOWN_GLYPH = 1;
constexpr EFI_STATUS EFI_WARN_STALE_DATA = 5;

// The first three fields are little-endian in memory and Data4 is in written order, so
// 7CE88FB3-4BD7-4679-87A8-... is stored as B3 8F E8 7C D7 4B 79 46 87 A8 and so on. Data1 gives
// the struct 4-byte alignment, which a GUID inside a device path need not have.
struct EFI_GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(EFI_GUID) == 16, "EFI_GUID is 16 bytes");

struct EFI_TIME {
  uint16_t Year;
  uint8_t Month;
  uint8_t Day;
  uint8_t Hour;
  uint8_t Minute;
  uint8_t Second;
  // Fills byte 7, so that Nanosecond falls on offset 8 without hidden padding.
  uint8_t Pad1;
  uint32_t Nanosecond;
  int16_t TimeZone;
  uint8_t Daylight;
  uint8_t Pad2;
};
static_assert(sizeof(EFI_TIME) == 16, "EFI_TIME is 16 bytes");

// Device-path node header; Length is unaligned little-endian, so it is bytes.
struct EFI_DEVICE_PATH_PROTOCOL {
  uint8_t Type;
  uint8_t SubType;
  // Low byte first, and the count includes this 4-byte header: {0x2C, 0x01} is 0x012C, a node of
  // 300 bytes with 296 of data. A walk that accepted a length below 4 could stop advancing or land
  // inside the header.
  uint8_t Length[2];
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4, "node header is 4 bytes");

// The fixed underlying type keeps the enum at 4 bytes in tables and calls. Values follow from
// position, EfiLoaderData being 2 and EfiBootServicesData 4, so an entry inserted in the middle
// would renumber those after it.
enum EFI_MEMORY_TYPE : uint32_t {
  EfiReservedMemoryType,
  EfiLoaderCode,
  EfiLoaderData,
  EfiBootServicesCode,
  EfiBootServicesData,
  EfiRuntimeServicesCode,
  EfiRuntimeServicesData,
};

enum EFI_ALLOCATE_TYPE : uint32_t { AllocateAnyPages, AllocateMaxAddress, AllocateAddress };
enum EFI_TIMER_DELAY : uint32_t { TimerCancel, TimerPeriodic, TimerRelative };
enum EFI_INTERFACE_TYPE : uint32_t { EFI_NATIVE_INTERFACE };
enum EFI_LOCATE_SEARCH_TYPE : uint32_t { AllHandles, ByRegisterNotify, ByProtocol };

// These are bits to combine: EVT_TIMER | EVT_NOTIFY_SIGNAL, 0x80000200, is a timer whose notify
// function is queued when it fires.
constexpr uint32_t EVT_TIMER = 0x80000000u;
constexpr uint32_t EVT_RUNTIME = 0x40000000u;
constexpr uint32_t EVT_NOTIFY_WAIT = 0x00000100u;
constexpr uint32_t EVT_NOTIFY_SIGNAL = 0x00000200u;

constexpr EFI_TPL TPL_APPLICATION = 4;
constexpr EFI_TPL TPL_CALLBACK = 8;
constexpr EFI_TPL TPL_NOTIFY = 16;
constexpr EFI_TPL TPL_HIGH_LEVEL = 31;

struct EFI_TABLE_HEADER {
  uint64_t Signature;
  uint32_t Revision;
  // Size of the whole table that starts with this header, not of the header alone. The CRC32
  // covers that many bytes and is computed with its own field set to zero.
  uint32_t HeaderSize;
  uint32_t CRC32;
  uint32_t Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24, "table header is 24 bytes");

typedef void(EFIAPI* EFI_EVENT_NOTIFY)(EFI_EVENT Event, void* Context);

// Left incomplete because only a pointer to it is needed. Entries of a memory map are stepped by
// the DescriptorSize that GetMemoryMap returns.
struct EFI_MEMORY_DESCRIPTOR;
struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

// The formatter splits a member of function type after its name.
// clang-format off
struct EFI_BOOT_SERVICES {
  // Firmware fills this table and callers find a function by its slot alone, 8 bytes each after
  // the 24-byte header. Adding, dropping or swapping a member would make later calls reach the
  // wrong function.
  EFI_TABLE_HEADER Hdr;
  // Returns the previous level, which the caller hands to RestoreTPL; NewTpl must not be below the
  // current level.
  EFI_TPL(EFIAPI* RaiseTPL)(EFI_TPL NewTpl);
  void(EFIAPI* RestoreTPL)(EFI_TPL OldTpl);
  // Memory is read as well as written: for AllocateMaxAddress and AllocateAddress it holds the
  // limit or the wanted address on entry. Pages are 4 KiB.
  EFI_STATUS(EFIAPI* AllocatePages)(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                                    EFI_PHYSICAL_ADDRESS* Memory);
  EFI_STATUS(EFIAPI* FreePages)(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages);
  EFI_STATUS(EFIAPI* GetMemoryMap)(UINTN* MemoryMapSize, EFI_MEMORY_DESCRIPTOR* MemoryMap, UINTN* MapKey,
                                   UINTN* DescriptorSize, uint32_t* DescriptorVersion);
  EFI_STATUS(EFIAPI* AllocatePool)(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer);
  EFI_STATUS(EFIAPI* FreePool)(void* Buffer);
  EFI_STATUS(EFIAPI* CreateEvent)(uint32_t Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                  void* NotifyContext, EFI_EVENT* Event);
  // TriggerTime counts units of 100 ns, so one second is 10000000; Stall below takes microseconds
  // instead.
  EFI_STATUS(EFIAPI* SetTimer)(EFI_EVENT Event, EFI_TIMER_DELAY Type, uint64_t TriggerTime);
  EFI_STATUS(EFIAPI* WaitForEvent)(UINTN NumberOfEvents, EFI_EVENT* Event, UINTN* Index);
  EFI_STATUS(EFIAPI* SignalEvent)(EFI_EVENT Event);
  EFI_STATUS(EFIAPI* CloseEvent)(EFI_EVENT Event);
  EFI_STATUS(EFIAPI* CheckEvent)(EFI_EVENT Event);
  // A null *Handle asks for a new handle, so the variable must be initialized before the call.
  EFI_STATUS(EFIAPI* InstallProtocolInterface)(EFI_HANDLE* Handle, const EFI_GUID* Protocol,
                                               EFI_INTERFACE_TYPE InterfaceType, void* Interface);
  EFI_STATUS(EFIAPI* ReinstallProtocolInterface)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void* OldInterface,
                                                 void* NewInterface);
  EFI_STATUS(EFIAPI* UninstallProtocolInterface)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void* Interface);
  EFI_STATUS(EFIAPI* HandleProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface);
  // Holds the slot at offset 160; without it everything from RegisterProtocolNotify on would move
  // down by 8.
  void* Reserved;
  EFI_STATUS(EFIAPI* RegisterProtocolNotify)(const EFI_GUID* Protocol, EFI_EVENT Event, void** Registration);
  EFI_STATUS(EFIAPI* LocateHandle)(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID* Protocol, void* SearchKey,
                                   UINTN* BufferSize, EFI_HANDLE* Buffer);
  // Advances *DevicePath to the part that was not matched, so pass a copy of the pointer when the
  // start is still needed.
  EFI_STATUS(EFIAPI* LocateDevicePath)(const EFI_GUID* Protocol, EFI_DEVICE_PATH_PROTOCOL** DevicePath,
                                       EFI_HANDLE* Device);
  EFI_STATUS(EFIAPI* InstallConfigurationTable)(const EFI_GUID* Guid, void* Table);
  EFI_STATUS(EFIAPI* LoadImage)(BOOLEAN BootPolicy, EFI_HANDLE ParentImageHandle,
                                EFI_DEVICE_PATH_PROTOCOL* DevicePath, void* SourceBuffer, UINTN SourceSize,
                                EFI_HANDLE* ImageHandle);
  EFI_STATUS(EFIAPI* StartImage)(EFI_HANDLE ImageHandle, UINTN* ExitDataSize, CHAR16** ExitData);
  EFI_STATUS(EFIAPI* Exit)(EFI_HANDLE ImageHandle, EFI_STATUS ExitStatus, UINTN ExitDataSize, CHAR16* ExitData);
  EFI_STATUS(EFIAPI* UnloadImage)(EFI_HANDLE ImageHandle);
  EFI_STATUS(EFIAPI* ExitBootServices)(EFI_HANDLE ImageHandle, UINTN MapKey);
  EFI_STATUS(EFIAPI* GetNextMonotonicCount)(uint64_t* Count);
  EFI_STATUS(EFIAPI* Stall)(UINTN Microseconds);
  // Timeout is in seconds, and 0 turns the watchdog off.
  EFI_STATUS(EFIAPI* SetWatchdogTimer)(UINTN Timeout, uint64_t WatchdogCode, UINTN DataSize, CHAR16* WatchdogData);
  EFI_STATUS(EFIAPI* ConnectController)(EFI_HANDLE ControllerHandle, EFI_HANDLE* DriverImageHandle,
                                        EFI_DEVICE_PATH_PROTOCOL* RemainingDevicePath, BOOLEAN Recursive);
  EFI_STATUS(EFIAPI* DisconnectController)(EFI_HANDLE ControllerHandle, EFI_HANDLE DriverImageHandle,
                                           EFI_HANDLE ChildHandle);
  EFI_STATUS(EFIAPI* OpenProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface,
                                   EFI_HANDLE AgentHandle, EFI_HANDLE ControllerHandle, uint32_t Attributes);
  EFI_STATUS(EFIAPI* CloseProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, EFI_HANDLE AgentHandle,
                                    EFI_HANDLE ControllerHandle);
  EFI_STATUS(EFIAPI* OpenProtocolInformation)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** EntryBuffer,
                                              UINTN* EntryCount);
  EFI_STATUS(EFIAPI* ProtocolsPerHandle)(EFI_HANDLE Handle, EFI_GUID*** ProtocolBuffer, UINTN* ProtocolBufferCount);
  // The firmware allocates *Buffer from pool, and the caller releases it with FreePool.
  EFI_STATUS(EFIAPI* LocateHandleBuffer)(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID* Protocol,
                                         void* SearchKey, UINTN* NoHandles, EFI_HANDLE** Buffer);
  EFI_STATUS(EFIAPI* LocateProtocol)(const EFI_GUID* Protocol, void* Registration, void** Interface);
  // Takes pairs of GUID pointer and interface, ended by a null pointer. Write the end as nullptr:
  // a bare 0 is a 32-bit int in a variable argument list. The uninstall call takes the handle
  // itself, not its address.
  EFI_STATUS(EFIAPI* InstallMultipleProtocolInterfaces)(EFI_HANDLE* Handle, ...);
  EFI_STATUS(EFIAPI* UninstallMultipleProtocolInterfaces)(EFI_HANDLE Handle, ...);
  EFI_STATUS(EFIAPI* CalculateCrc32)(void* Data, UINTN DataSize, uint32_t* Crc32);
  void(EFIAPI* CopyMem)(void* Destination, void* Source, UINTN Length);
  // Size comes before Value, the reverse of memset.
  void(EFIAPI* SetMem)(void* Buffer, UINTN Size, uint8_t Value);
  EFI_STATUS(EFIAPI* CreateEventEx)(uint32_t Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                    const void* NotifyContext, const EFI_GUID* EventGroup, EFI_EVENT* Event);
};
// clang-format on
static_assert(offsetof(EFI_BOOT_SERVICES, RaiseTPL) == 24, "RaiseTPL offset");
static_assert(offsetof(EFI_BOOT_SERVICES, RestoreTPL) == 32, "RestoreTPL offset");
static_assert(offsetof(EFI_BOOT_SERVICES, AllocatePool) == 64, "AllocatePool offset");
static_assert(offsetof(EFI_BOOT_SERVICES, FreePool) == 72, "FreePool offset");
static_assert(offsetof(EFI_BOOT_SERVICES, SignalEvent) == 104, "SignalEvent offset");
static_assert(offsetof(EFI_BOOT_SERVICES, InstallProtocolInterface) == 128, "InstallProtocolInterface offset");
static_assert(offsetof(EFI_BOOT_SERVICES, HandleProtocol) == 152, "HandleProtocol offset");
static_assert(offsetof(EFI_BOOT_SERVICES, LoadImage) == 200, "LoadImage offset");
static_assert(offsetof(EFI_BOOT_SERVICES, StartImage) == 208, "StartImage offset");
static_assert(offsetof(EFI_BOOT_SERVICES, SetWatchdogTimer) == 256, "SetWatchdogTimer offset");
static_assert(offsetof(EFI_BOOT_SERVICES, LocateHandleBuffer) == 312, "LocateHandleBuffer offset");
static_assert(offsetof(EFI_BOOT_SERVICES, LocateProtocol) == 320, "LocateProtocol offset");
static_assert(offsetof(EFI_BOOT_SERVICES, InstallMultipleProtocolInterfaces) == 328, "InstallMultiple offset");
// The last slot: (368 - 24) / 8 = 43 slots precede it, so one missing or extra anywhere above
// fails here, and the earlier asserts narrow down where.
static_assert(offsetof(EFI_BOOT_SERVICES, CreateEventEx) == 368, "CreateEventEx offset");

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, const CHAR16* String);
  // Members typed void* only keep their slots; calling one needs its real function type declared
  // first.
  void* TestString;
  void* QueryMode;
  void* SetMode;
  void* SetAttribute;
  void* ClearScreen;
  void* SetCursorPosition;
  void* EnableCursor;
  void* Mode;
};

struct EFI_SYSTEM_TABLE {
  EFI_TABLE_HEADER Hdr;
  CHAR16* FirmwareVendor;
  // Four bytes of padding follow, which puts ConsoleInHandle at 40 and leads to ConOut at 64.
  uint32_t FirmwareRevision;
  EFI_HANDLE ConsoleInHandle;
  void* ConIn;
  EFI_HANDLE ConsoleOutHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut;
  EFI_HANDLE StandardErrorHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* StdErr;
  void* RuntimeServices;
  // Not to be used once ExitBootServices has succeeded.
  EFI_BOOT_SERVICES* BootServices;
  UINTN NumberOfTableEntries;
  void* ConfigurationTable;
};
static_assert(offsetof(EFI_SYSTEM_TABLE, ConOut) == 64, "ConOut offset");
static_assert(offsetof(EFI_SYSTEM_TABLE, BootServices) == 96, "BootServices offset");

typedef EFI_STATUS(EFIAPI* EFI_IMAGE_ENTRY_POINT)(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

// {7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B}
inline constexpr EFI_GUID EfiEventGroupReadyToBootGuid = {
    0x7CE88FB3, 0x4BD7, 0x4679, {0x87, 0xA8, 0xA8, 0xD8, 0xDE, 0xE5, 0x0D, 0x2B}};
