// Reading the tool's inputs: standard input, and files that must be regular files,
// opened without blocking, so that a FIFO or a device cannot hang or feed the tool.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Reads all of an open descriptor, at most Limit bytes; false with a message.
bool ReadDescriptor(int Descriptor, size_t Limit, std::string* Data, std::string* Error);

enum class Links { Follow, Refuse };

// Reads a regular file whole, at most Limit bytes. Anything else (a directory, a FIFO,
// a device, a socket, and with Links::Refuse a symbolic link) is refused with a message
// saying what it is. ListedRegular: the caller's readdir gave the name as a regular file
// (d_type DT_REG), which saves the look at it before it is opened.
bool ReadRegularFile(const std::string& Path, size_t Limit, Links Follow, std::string* Data, std::string* Error,
                     bool ListedRegular = false);

// What a file of this mode is, in words ("a FIFO", "a directory", "a block device",
// ...); "" for a regular file.
std::string KindOfMode(mode_t Mode);

// What the file at Path is, in words ("a FIFO", "a directory", ...), without following
// a symbolic link; "" for a regular file or when it cannot be told.
std::string FileKind(const std::string& Path);
