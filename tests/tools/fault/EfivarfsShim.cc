// A test double that makes a plain folder read as efivarfs, loaded with LD_PRELOAD:
// statfs of DEVPATH_EFIVARFS_DIR gives efivarfs's magic number and, from
// DEVPATH_EFIVARFS_SPACE ("TOTAL:FREE:USABLE", in bytes; unset for none), the store's
// space as the kernel reports it, one-byte blocks. With DEVPATH_EFIVARFS_IMMUTABLE set,
// every file there is immutable until FS_IOC_SETFLAGS clears the flag, as efivarfs
// marks variables: an unlink or an open for writing before that fails with EPERM.
// DEVPATH_EFIVARFS_PLAIN keeps the folder's own statfs: immutable files in a plain one.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "tests/tools/fault/Interpose.h"

namespace {

constexpr long EfivarfsMagic = 0xde5e81e4;
constexpr int MaxCleared = 256;
char Cleared[MaxCleared][512];
int ClearedCount;

const char* Folder() {
  const char* Dir = getenv("DEVPATH_EFIVARFS_DIR");
  return Dir != nullptr && *Dir != 0 ? Dir : nullptr;
}

bool IsFolder(const char* Path) {
  const char* Dir = Folder();
  if (Dir == nullptr || Path == nullptr) {
    return false;
  }
  size_t Length = strlen(Dir);
  return strncmp(Path, Dir, Length) == 0 && (Path[Length] == 0 || (Path[Length] == '/' && Path[Length + 1] == 0));
}

bool InFolder(const char* Path) {
  const char* Dir = Folder();
  size_t Length = Dir != nullptr ? strlen(Dir) : 0;
  return Length != 0 && Path != nullptr && strncmp(Path, Dir, Length) == 0 && Path[Length] == '/' &&
         Path[Length + 1] != 0;
}

bool IsCleared(const char* Path) {
  for (int I = 0; I < ClearedCount; I++) {
    if (strcmp(Cleared[I], Path) == 0) {
      return true;
    }
  }
  return false;
}

bool Immutable(const char* Path) {
  return getenv("DEVPATH_EFIVARFS_IMMUTABLE") != nullptr && InFolder(Path) && !IsCleared(Path);
}

template <typename Figures>
void Fill(Figures* Info) {
  Info->f_type = EfivarfsMagic;
  Info->f_bsize = 1;
  Info->f_blocks = Info->f_bfree = Info->f_bavail = 0;
  const char* Space = getenv("DEVPATH_EFIVARFS_SPACE");
  unsigned long long Total = 0;
  unsigned long long Free = 0;
  unsigned long long Usable = 0;
  if (Space != nullptr && sscanf(Space, "%llu:%llu:%llu", &Total, &Free, &Usable) == 3) {
    Info->f_blocks = Total;
    Info->f_bfree = Free;
    Info->f_bavail = Usable;
  }
}

// The path a descriptor was opened by, "" when it cannot be told.
bool PathOf(int Descriptor, char* Path, size_t Size) {
  char Link[64];
  snprintf(Link, sizeof(Link), "/proc/self/fd/%d", Descriptor);
  ssize_t Got = readlink(Link, Path, Size - 1);
  if (Got < 0) {
    return false;
  }
  Path[Got] = 0;
  return true;
}

}  // namespace

extern "C" {

int statfs(const char* Path, struct statfs* Info) {
  int Result = Real<int (*)(const char*, struct statfs*)>("statfs")(Path, Info);
  if (Result == 0 && IsFolder(Path) && getenv("DEVPATH_EFIVARFS_PLAIN") == nullptr) {
    Fill(Info);
  }
  return Result;
}

int statfs64(const char* Path, struct statfs64* Info) {
  int Result = Real<int (*)(const char*, struct statfs64*)>("statfs64")(Path, Info);
  if (Result == 0 && IsFolder(Path) && getenv("DEVPATH_EFIVARFS_PLAIN") == nullptr) {
    Fill(Info);
  }
  return Result;
}

int open(const char* Path, int Flags, ...) {
  OPEN_MODE_ARGUMENT(Flags, Mode)
  if ((Flags & O_ACCMODE) != O_RDONLY && Immutable(Path) && access(Path, F_OK) == 0) {
    errno = EPERM;
    return -1;
  }
  return Real<int (*)(const char*, int, ...)>("open")(Path, Flags, Mode);
}

OPEN64_AS_OPEN

int unlink(const char* Path) {
  if (Immutable(Path)) {
    errno = EPERM;
    return -1;
  }
  return Real<int (*)(const char*)>("unlink")(Path);
}

int ioctl(int Descriptor, unsigned long Request, ...) {
  va_list Args;
  va_start(Args, Request);
  void* Argument = va_arg(Args, void*);
  va_end(Args);
  char Path[512];
  if ((Request == FS_IOC_GETFLAGS || Request == FS_IOC_SETFLAGS) && getenv("DEVPATH_EFIVARFS_IMMUTABLE") != nullptr &&
      PathOf(Descriptor, Path, sizeof(Path)) && InFolder(Path)) {
    int* Flags = (int*)Argument;
    if (Request == FS_IOC_GETFLAGS) {
      *Flags = Immutable(Path) ? FS_IMMUTABLE_FL : 0;
      return 0;
    }
    if ((*Flags & FS_IMMUTABLE_FL) == 0 && !IsCleared(Path) && ClearedCount < MaxCleared) {
      snprintf(Cleared[ClearedCount++], sizeof(Cleared[0]), "%s", Path);
    }
    return 0;
  }
  return Real<int (*)(int, unsigned long, void*)>("ioctl")(Descriptor, Request, Argument);
}

}  // extern "C"
