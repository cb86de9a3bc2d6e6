// The first frame that tells a player where the music of an MP3 lies. An
// MP3 encoder starts its stream late (its delay) and pads out its last
// frame, and GStreamer's LAME encoder writes frames only, so a looping show
// would hear that silence at every turn. LAME's Info frame, put before the
// frames, holds the encoder delay and the padding; players that read it
// (GStreamer, the browsers, our own music graph) play just the music, and
// those that do not decode it as one frame of silence.
#pragma once

#include <cstdint>
#include <vector>

// The samples by which LAME starts its stream late, at every rate and
// channel count. It is measured by the tools' tests: a click at the first
// sample given to the encoder is decoded by GStreamer this many samples
// (and the decoder's own 529) into a stream without an Info frame.
constexpr int LAME_ENCODER_DELAY = 576;

// Puts an Info frame (a Xing frame where the bitrate varies) in front of
// `mp3`, the frames an encoder wrote for `samples` samples a channel given
// to it with `encoderDelay`. False, with `mp3` unchanged, when the stream is
// not MPEG layer III frames from its first byte to its last, or the padding
// it implies does not fit the frame's 12 bits.
bool AddInfoFrame(std::vector<uint8_t>* mp3, int64_t samples, int encoderDelay);
