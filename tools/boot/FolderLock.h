// One writer of a variables folder at a time: an exclusive flock(2) on the folder
// itself (efivarfs holds no file that is not a variable), taken before a command reads
// what it will change and held until it is done, so that no plan is made from a read
// that another writer is about to change.
#pragma once

#include <string>

class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Waits up to WaitSeconds for the lock; false with a message saying who holds it
  // (its pid and program, from /proc/locks) when it is still held then. A folder that
  // is not there is not locked and not an error here: the write step names it.
  bool Take(const std::string& Directory, unsigned WaitSeconds, std::string* Error);

 private:
  int Descriptor = -1;
};

// The holder of an flock on the file of this device and inode, as "pid 1234
// (devpath)", or "" when /proc/locks does not say.
std::string LockHolder(unsigned long Device, unsigned long Inode);
