// Telling a video from a picture by its first bytes. Picture loaders take
// some videos for pictures of their own (an MP4 for a headerless TGA) and
// then fail with a reason that means nothing to someone who named a clip
// by mistake; this check comes first so the message can say what it is.
#pragma once

#include <cstddef>
#include <cstdint>

// True for the containers cameras and phones write videos in: MP4 and
// QuickTime (an ISO media file whose brand is no picture brand), Matroska
// and WebM, AVI, MPEG program and transport streams, FLV and ASF/WMV.
bool LooksLikeVideo(const uint8_t* data, size_t size);
