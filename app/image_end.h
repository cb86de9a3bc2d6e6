// Where an executable's own image ends, read from its ELF or PE headers: the
// file size of the linked program before anything was appended to it. The
// player scans for its payload from there, past its own copy of the magic.
#pragma once

#include <cstdint>
#include <cstdio>

// The end of the ELF or PE image in `file`, or -1 when `file` is neither or
// its headers point outside the file.
int64_t ExecutableImageEnd(FILE* file);

// Where the headers of an ELF or PE file say its image ends, even when the
// file is shorter than that (a copy cut short); -1 when `file` is neither.
int64_t ExecutableImageClaimedEnd(FILE* file);
