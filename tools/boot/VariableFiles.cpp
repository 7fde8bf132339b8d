// Variables' files written whole or not at all.
#include "tools/boot/VariableFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/boot/BootEntries.h"
#include "tools/boot/Files.h"

namespace {

// The magic number statfs gives for efivarfs.
constexpr long EfivarfsMagic = 0xde5e81e4;

const char TemporaryPrefix[] = ".devpath-";
const char TemporarySuffix[] = ".tmp";

std::string Failure(const std::string& Path, int Code) { return Path + ": " + std::strerror(Code); }

// Writes all of Bytes, a short write continued; false with errno set.
bool WriteAll(int Descriptor, const std::vector<uint8_t>& Bytes) {
  size_t Done = 0;
  while (Done < Bytes.size()) {
    ssize_t Wrote = write(Descriptor, Bytes.data() + Done, Bytes.size() - Done);
    if (Wrote < 0 && errno == EINTR) {
      continue;
    }
    if (Wrote <= 0) {
      errno = Wrote == 0 ? EIO : errno;
      return false;
    }
    Done += (size_t)Wrote;
  }
  return true;
}

// efivarfs: the variable is the one write(); a short write is a failure, never
// continued, since a second write would be a second, different variable.
bool WriteEfivarfs(const std::string& Path, const std::vector<uint8_t>& Bytes, bool New, std::string* Error) {
  // No O_TRUNC: efivarfs replaces the variable on the write itself. An existing one is
  // opened without O_CREAT, so that one deleted meanwhile is not made again.
  int Flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (New ? O_CREAT | O_EXCL : 0);
  int Descriptor = open(Path.c_str(), Flags, 0644);
  if (Descriptor < 0) {
    *Error = Failure(Path, errno);
    return false;
  }
  struct stat Info;
  if (fstat(Descriptor, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    *Error = Path + ": not a regular file";
    close(Descriptor);
    errno = EEXIST;
    return false;
  }
  ssize_t Wrote;
  do {
    Wrote = write(Descriptor, Bytes.data(), Bytes.size());
  } while (Wrote < 0 && errno == EINTR);
  int Code = errno;
  bool Ok = Wrote == (ssize_t)Bytes.size();
  bool Written = Ok;
  if (!Ok) {
    *Error = Wrote >= 0
                 ? Path + ": short write, " + std::to_string(Wrote) + " of " + std::to_string(Bytes.size()) + " bytes"
                 : Failure(Path, Code);
  }
  if (close(Descriptor) != 0 && Ok) {
    *Error = Failure(Path, errno);
    Ok = false;
  } else if (!Ok) {
    errno = Wrote >= 0 ? EIO : Code;
  }
  if (!Written && New) {
    // The file a failed write made is not the variable asked for; one whose write
    // went through stays, and the comparison after the failure says so.
    int Kept = errno;
    unlink(Path.c_str());
    errno = Kept;
  }
  return Ok;
}

// A new name for the temporary file only: a rename that fails because the target is
// there (EEXIST), with link() where the folder lacks RENAME_NOREPLACE.
int RenameNew(const char* From, const char* To) {
  if (renameat2(AT_FDCWD, From, AT_FDCWD, To, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
    return -1;
  }
  if (link(From, To) != 0) {
    return -1;
  }
  unlink(From);
  return 0;
}

}  // namespace

VariableState ReadVariableState(const std::string& Path) {
  VariableState Now;
  struct stat Info;
  if (lstat(Path.c_str(), &Info) != 0) {
    if (errno != ENOENT) {
      Now.Error = Failure(Path, errno);
    }
    return Now;
  }
  Now.Present = true;
  if (!S_ISREG(Info.st_mode)) {
    Now.Error = Path + ": " + KindOfMode(Info.st_mode) + ", not a regular file: not changed";
    return Now;
  }
  std::string Raw;
  // The lstat above is the look before the open.
  if (!ReadRegularFile(Path, MaxVariableSize, Links::Refuse, &Raw, &Now.Error, true)) {
    return Now;
  }
  Now.File.assign(Raw.begin(), Raw.end());
  Now.Damaged = Now.File.size() < 4;
  return Now;
}

bool FolderIsEfivarfs(const std::string& Directory) {
  struct statfs System;
  return statfs(Directory.c_str(), &System) == 0 && (long)System.f_type == EfivarfsMagic;
}

bool SyncFolder(const std::string& Directory, std::string* Error) {
  int Folder = open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Folder < 0) {
    *Error = Failure(Directory, errno);
    return false;
  }
  bool Ok = fsync(Folder) == 0;
  int Code = errno;
  if (!Ok) {
    *Error = Failure(Directory, Code);
  }
  close(Folder);
  errno = Code;
  return Ok;
}

bool WriteWholeFile(const std::string& Directory, const std::string& FileName, const std::vector<uint8_t>& Bytes,
                    bool Efivarfs, bool New, mode_t Mode, std::string* Error) {
  std::string Path = Directory + "/" + FileName;
  if (Efivarfs) {
    return WriteEfivarfs(Path, Bytes, New, Error);
  }
  std::string Temporary =
      Directory + "/" + TemporaryPrefix + FileName + "." + std::to_string(getpid()) + TemporarySuffix;
  int Descriptor = open(Temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, Mode);
  if (Descriptor < 0) {
    *Error = Failure(Temporary, errno);
    return false;
  }
  // Until the rename, a failure leaves the file as it was and the temporary goes.
  bool Ok = WriteAll(Descriptor, Bytes) && fsync(Descriptor) == 0;
  int Code = errno;
  if (close(Descriptor) != 0 && Ok) {
    Ok = false;
    Code = errno;
  }
  if (Ok && (New ? RenameNew(Temporary.c_str(), Path.c_str()) : rename(Temporary.c_str(), Path.c_str())) != 0) {
    Ok = false;
    Code = errno;
  }
  if (!Ok) {
    *Error = Failure(Path, Code);
    unlink(Temporary.c_str());
    errno = Code;
    return false;
  }
  // The rename made it whole; the folder's sync makes it last.
  return SyncFolder(Directory, Error);
}

bool DeleteFile(const std::string& Directory, const std::string& FileName, bool Efivarfs, std::string* Error) {
  std::string Path = Directory + "/" + FileName;
  if (unlink(Path.c_str()) != 0 && errno != ENOENT) {
    *Error = Failure(Path, errno);
    return false;
  }
  return Efivarfs || SyncFolder(Directory, Error);
}

bool IsTemporaryName(const std::string& FileName) {
  const size_t Prefix = sizeof(TemporaryPrefix) - 1;
  const size_t Suffix = sizeof(TemporarySuffix) - 1;
  return FileName.size() > Prefix + Suffix && FileName.compare(0, Prefix, TemporaryPrefix) == 0 &&
         FileName.compare(FileName.size() - Suffix, Suffix, TemporarySuffix) == 0;
}

void RemoveLeftTemporaries(const std::string& Directory) {
  DIR* Handle = opendir(Directory.c_str());
  if (Handle == nullptr) {
    return;
  }
  while (const dirent* Entry = readdir(Handle)) {
    if (IsTemporaryName(Entry->d_name)) {
      unlinkat(dirfd(Handle), Entry->d_name, 0);
    }
  }
  closedir(Handle);
}
