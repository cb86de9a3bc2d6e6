// Writing the show's music into the temporary folder under its stored name,
// so the media player can open it by path. Failures drop the music silently.
#pragma once

#include <cstdint>

#include "slide_show.h"

// The stored name reduced to a plain file name that is safe to create: the
// directory part is dropped; an empty name, "." or "..", or one with control
// characters, becomes a fixed name with the same extension. `out` holds
// SHOW_MUSIC_NAME_SIZE bytes.
void MusicSafeName(const char* storedName, char* out);

// Fills `show->musicPath` and writes the bytes there. The file is created new
// beside the target and renamed over it once it holds every byte, so a
// symbolic link or another user's file at that path is never followed or
// written through, and no truncated file ever takes the name. When the file
// cannot be written whole or the rename is refused, the new file is deleted
// and `musicPath` stays empty (the show runs without music), as it does when
// the temporary path plus name would not fit.
void MusicExtract(SlideShow* show, const char* storedName, const uint8_t* bytes, uint32_t size);

// The same as a payload music sink.
void MusicExtractSink(SlideShow* show, const char* name, const uint8_t* bytes, uint32_t size, void* context);
