// The payload reader seeks with fseeko and off_t. On Windows these are 32
// bits unless the build asks for 64; a show past 2 GB would then seek to
// the wrong place. This stops a build that forgot.
#include <cstdio>
#include <sys/types.h>

static_assert(sizeof(off_t) == 8, "the Windows build must use 64-bit file offsets (_FILE_OFFSET_BITS=64)");
