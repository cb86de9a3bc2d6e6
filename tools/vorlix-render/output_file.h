// The video never exists half-written: it is written into a hidden file in
// the target's folder (the same file system, so the rename is atomic),
// renamed over the target when complete, and removed on any failure and on
// SIGINT, SIGTERM and SIGHUP. Only a regular file is ever replaced: a target
// that is a link to one replaces the file it leads to.
#pragma once

#include <string>

// Makes the hidden file beside `target`; false with a message when the
// target's folder cannot take a new file or the target is no regular file.
bool OutputBegin(const std::string& target, std::string* temporary, std::string* error);
// A second hidden name beside the first, for an encoder's scratch file
// (MP4 is written with its index first, which needs one); removed with it.
std::string OutputSideFile();
// Renames the finished file into place; false with a message.
bool OutputCommit(const std::string& target, std::string* error);
// Removes the hidden file, if any (also safe from a failing thread).
void OutputDiscard();
