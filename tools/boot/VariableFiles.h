// A variable's file read, written and deleted so that it is always whole or absent:
// on efivarfs one write() of attribute word and data, which the firmware takes whole
// or not at all; in a plain folder (a copy of the variables, a backup) a temporary
// file beside it, synced, renamed over it, and the folder synced after.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A variable's file as it is now.
struct VariableState {
  bool Present = false;
  // A regular file shorter than its 4-byte attribute word: a write cut off by an
  // older version, or by hand. It can be replaced or deleted, never read as a variable.
  bool Damaged = false;
  // A look or a read that failed, or something other than a regular file there (a
  // symbolic link above all, which could send a write anywhere). Only ENOENT means
  // that the variable does not exist.
  std::string Error;
  std::vector<uint8_t> File;
};

VariableState ReadVariableState(const std::string& Path);

// True when the folder is efivarfs (statfs's magic number).
bool FolderIsEfivarfs(const std::string& Directory);

// Writes Directory/FileName whole or not at all. New: the file must not exist (O_EXCL
// on efivarfs; in a plain folder a rename that never replaces). Mode: of a plain
// folder's new file. False with the file's path and why, the file then as it was, and
// errno the failure's code (DeleteFile's too).
bool WriteWholeFile(const std::string& Directory, const std::string& FileName, const std::vector<uint8_t>& Bytes,
                    bool Efivarfs, bool New, mode_t Mode, std::string* Error);

// Deletes Directory/FileName (gone already is done) and, in a plain folder, syncs
// the folder.
bool DeleteFile(const std::string& Directory, const std::string& FileName, bool Efivarfs, std::string* Error);

bool SyncFolder(const std::string& Directory, std::string* Error);

// The temporary files of a plain folder's writes: ".devpath-NAME.PID.tmp", which no
// variable's NAME-GUID matches.
bool IsTemporaryName(const std::string& FileName);
// Deletes the temporary files a killed writer left; only while holding the folder's
// lock, when no other writer can be part-way.
void RemoveLeftTemporaries(const std::string& Directory);
