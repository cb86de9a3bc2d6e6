// Writing the show's music under its stored name into a folder of this run's
// own inside the temporary folder, so the media player can open it by path,
// and removing both when the show ends. Failures drop the music silently.
#pragma once

#include <cstdint>

#include "slide_show.h"

// The stored name reduced to a plain file name that is safe to create: the
// directory part is dropped; an empty name, "." or "..", or one with control
// characters, becomes a fixed name with the same extension. `out` holds
// SHOW_MUSIC_NAME_SIZE bytes.
void MusicSafeName(const char* storedName, char* out);

// Makes a new folder of this run's own inside the temporary folder (only
// its owner can enter it), writes the bytes into a new file there and puts
// its path into `show->musicPath`. Nothing that exists is ever opened or
// replaced. When the file cannot be written whole, or the path would not fit,
// what was made is removed again and `musicPath` stays empty (the show runs
// without music).
void MusicExtract(SlideShow* show, const char* storedName, const uint8_t* bytes, uint32_t size);

// The same as a payload music sink.
void MusicExtractSink(SlideShow* show, const char* name, const uint8_t* bytes, uint32_t size, void* context);

// Removes the file at `path` (a `musicPath`) and the folder made for it,
// and empties `path`; nothing when it is empty. The media player must have
// let go of the file.
void MusicRemove(WCHAR* path);
