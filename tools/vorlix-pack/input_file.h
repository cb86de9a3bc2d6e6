// Opening what the user names as an input (picture, captions file, music,
// player, show) without ever blocking: a FIFO or a device would stall open()
// or a read for ever, so only regular files are taken, and their identity
// (device and inode) is kept to recognise an input given again as the output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity& other) const = default;
};

// Opens `path` for reading. Refuses anything that is not a regular file with
// an error naming `path` and the reason; `info` (may be null) receives its
// status.
FILE* OpenInputFile(const std::string& path, struct stat* info, std::string* error);

// The whole of a regular file, read with the size known in advance; false
// with `error` set when it cannot be opened, is no regular file or changes.
bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, struct stat* info, std::string* error);

// The identity of an existing path (following links); false when it does not exist.
bool IdentityOf(const std::string& path, FileIdentity* identity);
