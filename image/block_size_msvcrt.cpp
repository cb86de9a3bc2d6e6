/*
 * Measures a malloc block through the Windows C runtime, which rejects null.
 */
#include "image/block_size.h"

#include <malloc.h>

size_t ImageBlockSize(void* block) { return _msize(block); }
