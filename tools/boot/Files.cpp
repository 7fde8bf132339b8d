// Standard input and regular files, read without blocking on anything else.
#include "tools/boot/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string KindOfMode(mode_t Mode) {
  if (S_ISREG(Mode)) {
    return "";
  }
  if (S_ISDIR(Mode)) {
    return "a directory";
  }
  if (S_ISFIFO(Mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(Mode)) {
    return "a character device";
  }
  if (S_ISBLK(Mode)) {
    return "a block device";
  }
  if (S_ISSOCK(Mode)) {
    return "a socket";
  }
  if (S_ISLNK(Mode)) {
    return "a symbolic link";
  }
  return "not a regular file";
}

namespace {

// Reads the descriptor to its end; Info, when known, sizes the text first.
bool ReadAll(int Descriptor, const struct stat* Info, size_t Limit, std::string* Data, std::string* Error) {
  Data->clear();
  if (Info != nullptr && S_ISREG(Info->st_mode) && Info->st_size > 0 && (size_t)Info->st_size < Limit) {
    // One byte more than the file holds: a regular file's short read is its end, so a
    // file that has not grown takes one read(), not a second one to see the end. On
    // efivarfs each read() is a call into the firmware.
    size_t Size = (size_t)Info->st_size;
    Data->resize(Size + 1);
    ssize_t Got;
    do {
      Got = read(Descriptor, &(*Data)[0], Size + 1);
    } while (Got < 0 && errno == EINTR);
    if (Got < 0) {
      *Error = std::strerror(errno);
      Data->clear();
      return false;
    }
    Data->resize((size_t)Got);
    if ((size_t)Got <= Size) {
      return true;
    }
  }
  char Chunk[65536];
  for (;;) {
    ssize_t Got = read(Descriptor, Chunk, sizeof(Chunk));
    if (Got < 0) {
      if (errno == EINTR) {
        continue;
      }
      *Error = std::strerror(errno);
      return false;
    }
    if (Got == 0) {
      return true;
    }
    if (Data->size() + (size_t)Got > Limit) {
      *Error = "larger than " + std::to_string(Limit >> 20) + " MiB";
      return false;
    }
    Data->append(Chunk, (size_t)Got);
  }
}

}  // namespace

bool ReadDescriptor(int Descriptor, size_t Limit, std::string* Data, std::string* Error) {
  struct stat Info;
  return ReadAll(Descriptor, fstat(Descriptor, &Info) == 0 ? &Info : nullptr, Limit, Data, Error);
}

bool ReadRegularFile(const std::string& Path, size_t Limit, Links Follow, std::string* Data, std::string* Error,
                     bool ListedRegular) {
  // Told apart before the open, so that no device is opened at all; the open's own
  // check below closes the race with a file replaced in between. A directory listing's
  // entry type is the same look, taken a moment earlier.
  struct stat Before;
  int Looked = ListedRegular             ? -1
               : Follow == Links::Refuse ? lstat(Path.c_str(), &Before)
                                         : stat(Path.c_str(), &Before);
  if (Looked == 0 && !S_ISREG(Before.st_mode)) {
    *Error = Path + ": not read: " + KindOfMode(Before.st_mode) + ", not a regular file";
    return false;
  }
  int Flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (Follow == Links::Refuse ? O_NOFOLLOW : 0);
  int Descriptor = open(Path.c_str(), Flags);
  if (Descriptor < 0) {
    int Code = errno;
    *Error = Path + ": " + std::strerror(Code);
    return false;
  }
  struct stat Info;
  bool Ok = fstat(Descriptor, &Info) == 0;
  std::string Kind = Ok ? KindOfMode(Info.st_mode) : "";
  if (!Ok || !Kind.empty()) {
    *Error = Path + ": " + (Ok ? "not read: " + Kind + ", not a regular file" : std::strerror(errno));
    close(Descriptor);
    return false;
  }
  std::string Why;
  // The descriptor's own status, just taken, sizes the read: one system call fewer a file.
  Ok = ReadAll(Descriptor, &Info, Limit, Data, &Why);
  close(Descriptor);
  if (!Ok) {
    *Error = Path + ": " + Why;
  }
  return Ok;
}

std::string FileKind(const std::string& Path) {
  struct stat Info;
  if (lstat(Path.c_str(), &Info) != 0) {
    return "";
  }
  return KindOfMode(Info.st_mode);
}
