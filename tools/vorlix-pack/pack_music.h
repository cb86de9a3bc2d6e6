// The show's music as the target needs it: a Windows show carries music a
// stock Windows plays (MP3 or PCM WAV), and anything else GStreamer decodes
// is made into MP3 and named so; several pieces are joined into one file.
#pragma once

#include "packer.h"
#include "payload_writer.h"

// Fills `music` (its name and where its bytes come from); false with a message.
bool PrepareMusic(Packer* p, bool windows, PayloadMusic* music);
