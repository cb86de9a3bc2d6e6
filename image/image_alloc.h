// Every buffer the image core allocates for itself (pixel rows, working rows,
// column maps, conversion rows) comes through these two functions. Keeping one
// door lets the tests make any single allocation fail, so each failure path is
// exercised for real, and lets the benchmarks measure a path's working memory.
// The knobs are per thread: a test on one thread never disturbs another.
#pragma once

#include <cstddef>

void* ImageAlloc(size_t bytes);
void ImageRelease(void* block);

// Test seam: the next `count` allocations on this thread succeed and every one
// after them fails, until called again; a negative count means never fail.
void ImageFailAllocationsAfter(int count);

// Measurement seam: starts counting this thread's live image-core bytes from
// zero; ImagePeakBytes gives the highest count since. Blocks allocated before
// the start are not counted when released.
void ImageStartCounting();
size_t ImagePeakBytes();
