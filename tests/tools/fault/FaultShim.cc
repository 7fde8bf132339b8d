// A test double for the system calls of the tool's writes, loaded with LD_PRELOAD:
// the Nth call of a kind on a path under DEVPATH_FAULT_DIR (or on a descriptor opened
// there) fails with DEVPATH_FAULT_ERRNO, or the process is killed just before it with
// DEVPATH_FAULT_ERRNO=kill. Kinds: open, write, fsync, rename (rename, renameat2 and
// link), close, lstat, unlink. When it fires it creates DEVPATH_FAULT_MARK, so that a
// test can tell a command that made fewer calls than N.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/tools/fault/Interpose.h"

namespace {

constexpr int MaxTracked = 4096;
bool Tracked[MaxTracked];
bool Ready;
const char* Folder;
const char* Kind;
const char* Mark;
long Nth;
long Count;
int Code;  // 0: kill

void Setup() {
  if (Ready) {
    return;
  }
  Ready = true;
  Folder = getenv("DEVPATH_FAULT_DIR");
  Kind = getenv("DEVPATH_FAULT_CALL");
  Mark = getenv("DEVPATH_FAULT_MARK");
  const char* N = getenv("DEVPATH_FAULT_NTH");
  const char* Errno = getenv("DEVPATH_FAULT_ERRNO");
  Nth = N != nullptr ? atol(N) : 0;
  Code = Errno == nullptr || strcmp(Errno, "kill") == 0 ? 0 : atoi(Errno);
}

bool Under(const char* Path) {
  Setup();
  size_t Length = Folder != nullptr ? strlen(Folder) : 0;
  return Length != 0 && Path != nullptr && strncmp(Path, Folder, Length) == 0 &&
         (Path[Length] == '/' || Path[Length] == 0);
}

bool Watched(int Descriptor) { return Descriptor >= 0 && Descriptor < MaxTracked && Tracked[Descriptor]; }

// True when this call is the one to fail (errno set); never returns when it is the kill.
bool Fire(const char* Call) {
  Setup();
  if (Kind == nullptr || strcmp(Kind, Call) != 0 || ++Count != Nth) {
    return false;
  }
  if (Mark != nullptr) {
    int Fd = Real<int (*)(const char*, int, ...)>("open")(Mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (Fd >= 0) {
      Real<int (*)(int)>("close")(Fd);
    }
  }
  if (Code == 0) {
    raise(SIGKILL);
  }
  errno = Code;
  return true;
}

int Opened(int Descriptor, const char* Path) {
  if (Descriptor >= 0 && Descriptor < MaxTracked) {
    Tracked[Descriptor] = Under(Path);
  }
  return Descriptor;
}

}  // namespace

extern "C" {

int open(const char* Path, int Flags, ...) {
  OPEN_MODE_ARGUMENT(Flags, Mode)
  if (Under(Path) && Fire("open")) {
    return -1;
  }
  return Opened(Real<int (*)(const char*, int, ...)>("open")(Path, Flags, Mode), Path);
}

OPEN64_AS_OPEN

ssize_t write(int Descriptor, const void* Data, size_t Size) {
  if (Watched(Descriptor) && Fire("write")) {
    return -1;
  }
  return Real<ssize_t (*)(int, const void*, size_t)>("write")(Descriptor, Data, Size);
}

int fsync(int Descriptor) {
  if (Watched(Descriptor) && Fire("fsync")) {
    return -1;
  }
  return Real<int (*)(int)>("fsync")(Descriptor);
}

int close(int Descriptor) {
  bool Was = Watched(Descriptor);
  if (Descriptor >= 0 && Descriptor < MaxTracked) {
    Tracked[Descriptor] = false;
  }
  int Result = Real<int (*)(int)>("close")(Descriptor);
  // The descriptor is gone either way, as the kernel's close leaves it.
  if (Was && Fire("close")) {
    return -1;
  }
  return Result;
}

int rename(const char* From, const char* To) {
  if ((Under(From) || Under(To)) && Fire("rename")) {
    return -1;
  }
  return Real<int (*)(const char*, const char*)>("rename")(From, To);
}

int renameat2(int FromFolder, const char* From, int ToFolder, const char* To, unsigned Flags) {
  if ((Under(From) || Under(To)) && Fire("rename")) {
    return -1;
  }
  return Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(FromFolder, From, ToFolder, To,
                                                                                   Flags);
}

int link(const char* From, const char* To) {
  if ((Under(From) || Under(To)) && Fire("rename")) {
    return -1;
  }
  return Real<int (*)(const char*, const char*)>("link")(From, To);
}

int unlink(const char* Path) {
  if (Under(Path) && Fire("unlink")) {
    return -1;
  }
  return Real<int (*)(const char*)>("unlink")(Path);
}

int lstat(const char* Path, struct stat* Info) {
  if (Under(Path) && Fire("lstat")) {
    return -1;
  }
  return Real<int (*)(const char*, struct stat*)>("lstat")(Path, Info);
}

}  // extern "C"
