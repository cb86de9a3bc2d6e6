// The file a tool's -o names is written beside its final place and renamed
// over it. A rename replaces whatever has that name: a device (as root, -o
// /dev/null would replace the system's), a FIFO, a socket, a symbolic link.
// So an existing target must be a regular file, or a symbolic link that leads
// to one, in which case that file is the one replaced and the link stays.
#pragma once

#include <string>

// Where the finished file goes for the target `target`: `target` itself when
// nothing has that name yet or it is a regular file, the regular file a link
// leads to otherwise. False with a message naming `target` for anything else.
bool ResolveOutputTarget(const std::string& target, std::string* path, std::string* error);

// Checked again just before the rename, since the name may have changed
// meanwhile: true when `path` is absent or still a regular file.
bool OutputTargetStillReplaceable(const std::string& target, const std::string& path, std::string* error);
