// The variables folder's lock.
#include "tools/boot/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

FolderLock::~FolderLock() {
  if (Descriptor >= 0) {
    close(Descriptor);
  }
}

std::string LockHolder(unsigned long Device, unsigned long Inode) {
  // "1: FLOCK  ADVISORY  WRITE 1234 08:02:1312 0 EOF"; a waiter's line has "->" after
  // the number.
  std::ifstream Locks("/proc/locks");
  char Wanted[64];
  std::snprintf(Wanted, sizeof(Wanted), "%02x:%02x:%lu", major(Device), minor(Device), Inode);
  for (std::string Line; std::getline(Locks, Line);) {
    std::istringstream Fields(Line);
    std::string Number, Kind, Mode, Access, Pid, File;
    Fields >> Number >> Kind;
    if (Kind == "->") {
      continue;
    }
    Fields >> Mode >> Access >> Pid >> File;
    if (Kind != "FLOCK" || File != Wanted) {
      continue;
    }
    std::string Name;
    std::ifstream Command("/proc/" + Pid + "/comm");
    std::getline(Command, Name);
    return "pid " + Pid + (Name.empty() ? "" : " (" + Name + ")");
  }
  return "";
}

bool FolderLock::Take(const std::string& Directory, unsigned WaitSeconds, std::string* Error) {
  Descriptor = open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Descriptor < 0) {
    // No folder: nothing to change, and the write step says so; any other failure
    // stops here, since the folder could not be locked.
    if (errno == ENOENT || errno == ENOTDIR) {
      return true;
    }
    *Error = Directory + ": locking the folder: " + std::strerror(errno) + ": nothing was changed";
    return false;
  }
  struct timespec Start;
  clock_gettime(CLOCK_MONOTONIC, &Start);
  for (long Pause = 1;; Pause = Pause < 4 ? Pause * 2 : Pause) {
    if (flock(Descriptor, LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      *Error = Directory + ": locking the folder: " + std::strerror(errno) + ": nothing was changed";
      return false;
    }
    struct timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    if (Now.tv_sec - Start.tv_sec >= (time_t)WaitSeconds) {
      break;
    }
    // From a millisecond to 4: another devpath holds it for a few at most.
    struct timespec Sleep = {0, Pause * 1000000};
    nanosleep(&Sleep, nullptr);
  }
  struct stat Info;
  std::string Holder = fstat(Descriptor, &Info) == 0 ? LockHolder(Info.st_dev, Info.st_ino) : "";
  *Error = Directory + ": another program is changing the variables (it holds the folder's lock" +
           (Holder.empty() ? std::string() : ": " + Holder) + "); waited " + std::to_string(WaitSeconds) +
           " s: nothing was changed";
  close(Descriptor);
  Descriptor = -1;
  return false;
}
