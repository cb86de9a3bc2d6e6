/*
 * Measures a malloc block through glibc; the answer can exceed the bytes requested.
 */
#include "image/block_size.h"

#include <malloc.h>

size_t ImageBlockSize(void* block) { return malloc_usable_size(block); }
