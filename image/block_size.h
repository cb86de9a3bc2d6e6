// The usable size of a heap block, as the C library reports it. Each C
// library names this differently; CMake picks the file for the one linked.
#pragma once

#include <cstddef>

size_t ImageBlockSize(void* block);
