// Writing a payload: the exact inverse of the reader. The header fields go in
// file order, then the music block, the entry table with the absolute offsets
// of the records, and the image records (text length with its NUL, caption,
// the JPEG stream unchanged). Sources are streamed, so a show of any size
// costs one copy buffer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "payload_reader.h"
#include "slide_show.h"

// Bytes to append: from memory when `bytes` is set, otherwise from the file `path`.
struct PayloadSource {
  const uint8_t* bytes;
  const char* path;
  uint64_t size;
};

struct PayloadMusic {
  char name[SHOW_MUSIC_NAME_SIZE];
  PayloadSource data;
};

struct PayloadPicture {
  char name[SHOW_NAME_SIZE];
  const char* caption;  // NUL-terminated ANSI text, stored with its NUL
  PayloadSource jpeg;
};

// Called after each piece of source data has been appended.
typedef void (*PayloadProgress)(uint64_t done, uint64_t total, void* context);

// Appends the payload at the current end of `out` (the copied player). The
// music bit of the flags word is written as `music` says; every other setting
// as it stands in `settings`, and `settings->extension`, when it holds
// anything, as the extension block between the table and the first record.
// Record offsets are absolute offsets in `out`.
int PayloadWrite(FILE* out, const SlideShow* settings, const PayloadMusic* music, const PayloadPicture* pictures,
                 int32_t count, PayloadProgress progress, void* context);
