// vorlix-render on small shows made for each test. The show is also played
// by the player itself on the virtual screen, whose trace gives its own
// length and whose snapshots give the screen at each frame's moment; the
// videos are read back with gst-discoverer-1.0 and gst-launch-1.0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "show_fixture.h"
#include "tests/support/jpeg_fixture.h"

namespace {

constexpr uint32_t kFade = 0x1, kWipeFromLeft = 0x8, kBlindsV = 0x80000, kBoxOut = 0x200000;

// Five pictures of their own colours, captions, four effects, music.
ShowSpec MusicShow(double musicSeconds) {
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE | SHOW_FRAME_MODE | SHOW_TRANSITIONS | SHOW_CAPTION;
  spec.delay = 0.5f;
  spec.effectMask = kFade | kWipeFromLeft | kBlindsV | kBoxOut;
  spec.caption.height = -14;
  spec.pictures = NumberedPictures(5, 200, 150);
  spec.musicName = "tone.wav";
  spec.music = ToneWav(musicSeconds, 440);
  return spec;
}

struct ShowLength {
  uint64_t firstPicture = 0;
  uint64_t end = 0;
  uint64_t ms() const { return end - firstPicture; }
};

// From the player's own trace: the first picture's title to the exit.
ShowLength LengthFromTrace(const ShowRun& run) {
  ShowLength length;
  const std::vector<std::string> titles = run.titles();
  if (!titles.empty()) length.firstPicture = std::stoull(titles[0]);
  for (const TraceLine& line : run.trace)
    if (line.event.rfind("exit", 0) == 0) length.end = line.time;
  return length;
}

class RenderTool : public ::testing::Test {
 protected:
  ShowFixture shows;
  ScratchDir out;

  RunResult Render(const std::string& show, const std::string& video, const std::string& options,
                   const std::string& environment = "") {
    return RunCommand(environment + " timeout 120 " + Quote(VORLIX_RENDER) + " -q " + Quote(show) + " -o " + Quote(video) + " " +
                      options);
  }
};

// ---- the videos as players see them ----

struct Discovered {
  double seconds = -1;
  int width = 0, height = 0;
  std::string frameRate, video, audio;
};

Discovered Discover(const std::string& path) {
  const RunResult run = RunCommand("timeout 60 gst-discoverer-1.0 " + Quote(path));
  Discovered d;
  std::smatch m;
  const std::string& text = run.out;
  if (std::regex_search(text, m, std::regex(R"(Duration: (\d+):(\d+):([\d.]+))")))
    d.seconds = std::stod(m[1]) * 3600 + std::stod(m[2]) * 60 + std::stod(m[3]);
  if (std::regex_search(text, m, std::regex(R"(Width: (\d+))"))) d.width = std::stoi(m[1]);
  if (std::regex_search(text, m, std::regex(R"(Height: (\d+))"))) d.height = std::stoi(m[1]);
  if (std::regex_search(text, m, std::regex(R"(Frame rate: (\S+))"))) d.frameRate = m[1];
  if (std::regex_search(text, m, std::regex(R"(video #\d+: ([^\n]+))"))) d.video = m[1];
  if (std::regex_search(text, m, std::regex(R"(audio #\d+: ([^\n]+))"))) d.audio = m[1];
  return d;
}

TEST_F(RenderTool, Mp4AndWebmHaveTheScreenSizeRateAndTheShowsLengthWithSound) {
  // Music three times as long as the show: it must be cut to the video.
  const std::string show = shows.Make(MusicShow(20.0));
  const ShowRun played = shows.Play(show, "", "virtual:320x240x32");
  const ShowLength length = LengthFromTrace(played);
  ASSERT_GT(length.ms(), 5 * 500u);
  struct Case {
    const char* file;
    const char* options;
    int fps;
    const char* video;
    const char* audio;
  } cases[] = {{"show.mp4", "--size 320x240 --fps 25 --quality draft", 25, "H.264", "AAC"},
               {"show.webm", "--size 320x240 --fps 12 --quality draft", 12, "VP9", "Opus"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string video = out / c.file;
    const RunResult run = Render(show, video, c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Discovered d = Discover(video);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 240);
    EXPECT_EQ(d.frameRate, std::to_string(c.fps) + "/1");
    EXPECT_NE(d.video.find(c.video), std::string::npos) << d.video;
    EXPECT_NE(d.audio.find(c.audio), std::string::npos) << d.audio;
    EXPECT_NEAR(d.seconds, double(length.ms()) / 1000.0, 1.0 / c.fps);
  }
  EXPECT_EQ(ListFolder(out.path()), (std::vector<std::string>{"show.mp4", "show.webm"}));
}

// ---- the lossless video against the player's own screen ----

struct Decoded {
  std::vector<uint8_t> rgb;    // frames one after another, 3 bytes a pixel
  std::vector<int16_t> sound;  // interleaved stereo at 48 kHz
};

Decoded DecodeLossless(const std::string& video, const ScratchDir& dir) {
  const std::string frames = dir / "frames.rgb", sound = dir / "sound.raw";
  RunCommand("timeout 60 gst-launch-1.0 -q filesrc location=" + Quote(video) +
             " ! matroskademux name=d d.video_0 ! queue ! avdec_ffv1 ! videoconvert ! video/x-raw,format=RGB ! filesink "
             "location=" + Quote(frames) +
             " d.audio_0 ! queue ! flacparse ! flacdec ! audioconvert ! audio/x-raw,format=S16LE,channels=2,rate=48000 ! filesink "
             "location=" + Quote(sound));
  Decoded d;
  d.rgb = ReadBytes(frames);
  const Bytes raw = ReadBytes(sound);
  d.sound.resize(raw.size() / 2);
  if (!raw.empty()) memcpy(d.sound.data(), raw.data(), d.sound.size() * 2);
  return d;
}

// Snapshots every 100 ms + 1, which at 10 frames a second is where frame k
// shows the screen (through the millisecond starting at 100·k), and an
// Escape once `untilMs` is reached, for shows that would go on.
std::string SnapshotScript(const ScratchDir& dir, uint64_t untilMs) {
  std::string script;
  for (uint64_t t = 0; t < untilMs; t += 100) script += SnapshotAt(t + 1, dir / Numbered("at", int(t)) + ".png");
  return script + std::to_string(untilMs + 50) + " key Escape\n";
}

// Compares every frame with the snapshot at its moment; returns the frame count.
size_t ExpectFramesAreSnapshots(const Decoded& video, const ScratchDir& dir, int width, int height) {
  const size_t frameBytes = size_t(width) * height * 3;
  const size_t frames = video.rgb.size() / frameBytes;
  EXPECT_EQ(video.rgb.size() % frameBytes, 0u);
  for (size_t k = 0; k < frames; ++k) {
    Image snapshot;
    if (!ReadPng(dir / Numbered("at", int(k * 100)) + ".png", snapshot)) {
      ADD_FAILURE() << "no snapshot for frame " << k;
      break;
    }
    size_t differ = 0;
    for (size_t i = 0; i < frameBytes; ++i) differ += video.rgb[k * frameBytes + i] != snapshot.rgb[i];
    if (differ != 0) {
      ADD_FAILURE() << "frame " << k << ": " << differ << " bytes differ from the snapshot";
      break;
    }
  }
  return frames;
}

TEST_F(RenderTool, LosslessFramesAreTheScreenAndTheMusicIsPaddedWithSilence) {
  // Music of 0.3 s in a show of several seconds: silence after it.
  const std::string show = shows.Make(MusicShow(0.3));
  ScratchDir snaps;
  const ShowRun played = shows.Play(show, SnapshotScript(snaps, 12000), "virtual:320x240x32");
  const ShowLength length = LengthFromTrace(played);
  ASSERT_EQ(length.firstPicture, 0u);
  const std::string video = out / "show.mkv";
  const RunResult run = Render(show, video, "--size 320x240 --fps 10");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ScratchDir decodedDir;
  const Decoded decoded = DecodeLossless(video, decodedDir);
  const size_t frames = ExpectFramesAreSnapshots(decoded, snaps, 320, 240);
  ASSERT_EQ(frames, (length.ms() * 10 + 999) / 1000);
  // The sound: as many samples as the frames last, the music, then silence.
  ASSERT_EQ(decoded.sound.size(), frames * 4800 * 2);
  double early = 0;
  for (size_t i = 0; i < 48000 * 2 / 5; ++i) early += std::abs(decoded.sound[i]);
  EXPECT_GT(early / (48000 * 2 / 5), 1000.0);
  size_t loudAfter = 0;
  for (size_t i = 48000 * 2 * 4 / 10; i < decoded.sound.size(); ++i) loudAfter += decoded.sound[i] != 0;
  EXPECT_EQ(loudAfter, 0u);
}

// Each picture's own time and effect from the show's extension block: the
// video's frames are the player's screen at their moments, so a change comes
// when that picture's time is up and through its own effect, and the video
// is as long as the times add up to.
TEST_F(RenderTool, EachPictureKeepsItsOwnTimeAndEffectInTheVideo) {
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE | SHOW_FRAME_MODE | SHOW_TRANSITIONS;
  spec.delay = 0.5f;
  spec.effectMask = kFade;
  spec.pictures = NumberedPictures(3, 160, 120);
  spec.extras = {{0.3f, 0, 0}, {1.7f, kBoxOut, 0}, {0, kBlindsV, 0}};
  const std::string show = shows.Make(spec);
  ScratchDir snaps;
  const ShowRun played = shows.Play(show, SnapshotScript(snaps, 12000), "virtual:160x120x32");
  const ShowLength length = LengthFromTrace(played);
  ASSERT_EQ(length.firstPicture, 0u);
  // The same show without the block takes the delay for each picture.
  ShowSpec plain = spec;
  plain.extras.clear();
  const ShowLength plainLength = LengthFromTrace(shows.Play(shows.Make(plain, "plain"), "", "virtual:160x120x32"));
  EXPECT_EQ(length.ms(), plainLength.ms() + 1000) << "0.3 s, 1.7 s and the delay against three delays of 0.5 s";
  const std::string video = out / "show.mkv";
  const RunResult run = Render(show, video, "--size 160x120 --fps 10");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ScratchDir decodedDir;
  const Decoded decoded = DecodeLossless(video, decodedDir);
  const size_t frames = ExpectFramesAreSnapshots(decoded, snaps, 160, 120);
  EXPECT_EQ(frames, (length.ms() * 10 + 999) / 1000);
}

// A looping shuffled show runs once through, in its first order; a show
// that waits for keys runs by itself with --delay, as its auto-advancing
// twin with that delay plays. Neither has music: the sound is silence. The
// rendered shows carry the first picture's hint, as shows packed for people
// do; the video never shows it.
TEST_F(RenderTool, ShowsThatLoopOrWaitAreRenderedOnceThroughByThemselves) {
  ShowSpec looping;
  looping.flags |= SHOW_AUTO_ADVANCE | SHOW_LOOP | SHOW_SHUFFLE | SHOW_FRAME_MODE | SHOW_TRANSITIONS;
  looping.delay = 0.3f;
  looping.effectMask = kWipeFromLeft | kBoxOut;
  looping.pictures = NumberedPictures(5, 100, 80);
  ShowSpec waiting = looping;
  waiting.flags &= ~uint32_t(SHOW_AUTO_ADVANCE | SHOW_LOOP | SHOW_SHUFFLE);
  waiting.delay = 5.0f;
  ShowSpec twin = waiting;
  twin.flags |= SHOW_AUTO_ADVANCE;
  twin.delay = 0.4f;
  struct Case {
    const char* name;
    ShowSpec rendered, played;
    const char* options;
  } cases[] = {{"looping", looping, looping, ""}, {"waiting", waiting, twin, "--delay 400"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowSpec hinted = c.rendered;
    hinted.hint = true;
    const std::string rendered = shows.Make(hinted, std::string(c.name) + "-rendered");
    const std::string played = shows.Make(c.played, std::string(c.name) + "-played");
    ScratchDir snaps;
    const ShowRun run = shows.Play(played, SnapshotScript(snaps, 9000), "virtual:160x120x32");
    const std::vector<std::string> titles = run.titles();
    ASSERT_GE(titles.size(), 5u);
    // Once through: up to the moment the fifth picture's delay runs out.
    const uint64_t end = std::stoull(titles[4]) + uint64_t(std::lround(c.played.delay * 1000));
    const std::string video = out / (std::string(c.name) + ".mkv");
    const RunResult render = Render(rendered, video, "--size 160x120 --fps 10 " + std::string(c.options));
    ASSERT_EQ(render.exitCode, 0) << render.err;
    ScratchDir decodedDir;
    const Decoded decoded = DecodeLossless(video, decodedDir);
    const size_t frames = ExpectFramesAreSnapshots(decoded, snaps, 160, 120);
    EXPECT_EQ(frames, (end * 10 + 999) / 1000);
    // Without music, a silent track as long as the frames.
    EXPECT_EQ(decoded.sound.size(), frames * 4800 * 2);
    EXPECT_EQ(std::count(decoded.sound.begin(), decoded.sound.end(), int16_t(0)), ptrdiff_t(decoded.sound.size()));
  }
}

// The player tells the tool of each picture it shows, so pictures that share
// a name are counted one by one (a title would show one), and the summary
// gives the length the player's own run takes.
TEST_F(RenderTool, PicturesOfOneNameAreCountedOneByOne) {
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE | SHOW_FRAME_MODE | SHOW_TRANSITIONS;
  spec.delay = 0.4f;
  spec.effectMask = kWipeFromLeft;
  spec.pictures = NumberedPictures(3, 64, 48);
  for (ShowPicture& picture : spec.pictures) picture.name = "holiday";
  const std::string show = shows.Make(spec);
  const ShowRun played = shows.Play(show, "", "virtual:64x48x32");
  ASSERT_EQ(played.titles().size(), 3u);
  const ShowLength length = LengthFromTrace(played);
  const std::string video = out / "show.mkv";
  // Not quiet: the summary line is what is checked.
  const RunResult run = RunCommand("timeout 120 " + Quote(VORLIX_RENDER) + " " + Quote(show) + " -o " + Quote(video) +
                                   " --size 64x48 --fps 10");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  char summary[128];
  snprintf(summary, sizeof summary, "%s: %llu frames (%.2f s of show, 3 pictures)", video.c_str(),
           static_cast<unsigned long long>((length.ms() * 10 + 999) / 1000), double(length.ms()) / 1000.0);
  EXPECT_NE(run.err.find(summary), std::string::npos) << run.err;
}

// Music the machine cannot decode: the show is rendered, with a warning and
// a silent track, as the player plays such a show without sound.
TEST_F(RenderTool, MusicThatCannotBeDecodedLeavesASilentTrackAndAWarning) {
  ShowSpec spec = MusicShow(1.0);
  spec.music = Bytes(4000, 0x5A);
  const std::string video = out / "show.mkv";
  const RunResult run = Render(shows.Make(spec), video, "--size 64x48 --fps 5");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("the music cannot be decoded"), std::string::npos) << run.err;
  ScratchDir decodedDir;
  const Decoded decoded = DecodeLossless(video, decodedDir);
  const size_t frames = decoded.rgb.size() / (64 * 48 * 3);
  ASSERT_GT(frames, 0u);
  EXPECT_EQ(decoded.sound.size(), frames * 9600 * 2);
  EXPECT_EQ(std::count(decoded.sound.begin(), decoded.sound.end(), int16_t(0)), ptrdiff_t(decoded.sound.size()));
}

// ---- what cannot be rendered ----

// Every frame of a video decoded to RGB, 3 bytes a pixel.
Bytes DecodeFrames(const std::string& video, const ScratchDir& dir) {
  const std::string frames = dir / "decoded.rgb";
  RunCommand("timeout 60 gst-launch-1.0 -q filesrc location=" + Quote(video) +
             " ! decodebin ! videoconvert ! video/x-raw,format=RGB ! filesink location=" + Quote(frames));
  return ReadBytes(frames);
}

// Peak signal to noise over the frames both videos have, in decibels.
double Psnr(const Bytes& a, const Bytes& b) {
  const size_t n = std::min(a.size(), b.size());
  if (n == 0) return 0;
  double squares = 0;
  for (size_t i = 0; i < n; ++i) squares += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
  return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(n) / squares);
}

// A photo's fine detail costs bits. A quality level is a constant quality,
// never quietly held under a bit rate (the H.264 encoder's own default
// would hold it at 2 Mbit/s): a 640 x 480 picture of fine detail keeps close
// to the lossless render at every level, and a higher level never looks
// worse than a lower one.
TEST_F(RenderTool, FineDetailKeepsItsQualityAtEveryLevel) {
  const int width = 640, height = 480;
  std::vector<uint8_t> pixels(size_t(width) * height * 3);
  uint32_t random = 12345;
  for (size_t i = 0; i < pixels.size(); ++i) {
    random = random * 1103515245u + 12345u;
    const int x = int(i / 3 % width), y = int(i / 3 / width);
    pixels[i] = uint8_t((x + y) / 3 % 128 + (random >> 25));  // a gradient under fine noise
  }
  JpegEncodeOptions options;
  options.quality = 95;
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE;
  spec.delay = 1.0f;
  spec.pictures = {{"detail", "", EncodeJpeg(pixels.data(), width, height, 3, options)}};
  const std::string show = shows.Make(spec);
  const std::string size = " --size 640x480 --fps 10";
  const std::string lossless = out / "lossless.mkv";
  ASSERT_EQ(Render(show, lossless, "--format mkv-lossless" + size).exitCode, 0);
  ScratchDir decoded;
  const Bytes reference = DecodeFrames(lossless, decoded);
  ASSERT_GE(reference.size(), size_t(width) * height * 3 * 5);
  struct Level {
    const char* quality;
    double lowest;  // decibels; with the 2 Mbit/s ceiling 24.9, 28.0 and 28.7
  } levels[] = {{"draft", 28}, {"good", 31}, {"best", 31}};
  double previous = 0;
  for (const Level& level : levels) {
    SCOPED_TRACE(level.quality);
    const std::string video = out / (std::string("detail-") + level.quality + ".mp4");
    const RunResult run = Render(show, video, std::string("--quality ") + level.quality + size);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const double psnr = Psnr(DecodeFrames(video, decoded), reference);
    EXPECT_GE(psnr, level.lowest);
    EXPECT_GE(psnr, previous);
    previous = psnr;
  }
}

TEST_F(RenderTool, FailuresSayWhyAndLeaveTheOutputAlone) {
  const std::string show = shows.Make(MusicShow(1.0));
  ShowSpec empty;
  const std::string emptyShow = shows.Make(empty, "empty");
  const std::string notShow = out / "notes.txt";
  WriteBytes(notShow, Bytes(5000, 'x'));
  // Plugins without the H.264 encoder, in a registry of their own.
  ScratchDir plugins, registry;
  for (const auto& entry : std::filesystem::directory_iterator(VORLIX_GST_PLUGINS_DIR))
    if (entry.path().filename() != "libgstx264.so")
      std::filesystem::create_symlink(entry.path(), std::filesystem::path(plugins.path()) / entry.path().filename());
  const std::string noX264 = "GST_PLUGIN_PATH= GST_PLUGIN_SYSTEM_PATH_1_0=" + Quote(plugins.path()) +
                             " GST_REGISTRY_1_0=" + Quote(registry / "registry.bin");
  const std::string old = out / "old.mp4";
  struct Case {
    const char* name;
    std::string show, output, options, environment;
    int exitCode;
    const char* message;
  } cases[] = {
      {"missing show", out / "nothing", old, "", "", 1, "No such file or directory"},
      {"not a show", notShow, old, "", "", 1, "not a show that can be read"},
      {"no pictures", emptyShow, old, "", "", 1, "holds no pictures"},
      {"missing encoder", show, old, "--size 64x48", noX264, 1, "install the Debian package gstreamer1.0-plugins-ugly"},
      {"folder missing", show, out / "no/such/folder/v.mp4", "--size 64x48", "", 1, "cannot create a file in"},
      {"output is a folder", show, out.path(), "--size 64x48", "", 1, "is a folder"},
      {"odd size for H.264", show, old, "--size 65x48", "", 2, "even width and height"},
      {"rate out of range", show, old, "--fps 0", "", 2, "--fps 0"},
      {"too small", show, old, "--size 8x8", "", 2, "--size 8x8"},
      {"unknown extension", show, out / "v.avi", "--size 64x48", "", 2, "v.avi: not a kind of video this tool writes"},
      // --format says what to write whatever the name: the next check is reached.
      {"unknown extension with a format", show, out / "v.avi", "--format mp4 --size 65x48", "", 2, "even width"},
      {"standard output", show, "-", "--size 64x48", "cd " + Quote(out.path()) + " &&", 2,
       "-o -: a video cannot be written to standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(old, Bytes{'o', 'l', 'd'});
    const RunResult run = Render(c.show, c.output, c.options, c.environment);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(old), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(ListFolder(out.path()), (std::vector<std::string>{"notes.txt", "old.mp4"}));
  }
}

// A rename over the target replaces whatever has its name; as root that
// would be the system's /dev/null. Special targets are refused before any
// work; a link to a regular file replaces that file and stays.
TEST_F(RenderTool, TheOutputReplacesOnlyARegularFileOrWhatALinkLeadsTo) {
  const std::string show = shows.Make(MusicShow(1.0));
  namespace fs = std::filesystem;
  ScratchDir targets;
  const bool ownDevice = mknod((targets / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (!ownDevice) fs::create_symlink("/dev/null", targets / "null");
  fs::create_symlink("/dev/null", targets / "to-null.mp4");
  ASSERT_EQ(mkfifo((targets / "fifo.mp4").c_str(), 0644), 0);
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"null", ownDevice ? "null: is a character device, not a regular file" : "null: is a symbolic link to /dev/null"},
      {"to-null.mp4", "to-null.mp4: is a symbolic link to /dev/null, which is a character device, not a regular file"},
      {"fifo.mp4", "fifo.mp4: is a FIFO, not a regular file"},
  };
  const std::vector<std::string> before = ListFolder(targets.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = Render(show, targets / c.name, "--size 64x48 --fps 5");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(ListFolder(targets.path()), before);
  }
  struct stat info;
  EXPECT_TRUE(lstat("/dev/null", &info) == 0 && S_ISCHR(info.st_mode));
  EXPECT_TRUE(!ownDevice || (lstat((targets / "null").c_str(), &info) == 0 && S_ISCHR(info.st_mode)));
  EXPECT_TRUE(fs::is_fifo(targets / "fifo.mp4"));
  EXPECT_TRUE(fs::is_symlink(targets / "to-null.mp4"));

  fs::create_directory(targets / "videos");
  WriteBytes(targets / "videos/old.mp4", Bytes{'o', 'l', 'd'});
  fs::create_symlink("videos/old.mp4", targets / "latest.mp4");
  const RunResult linked = Render(show, targets / "latest.mp4", "--size 64x48 --fps 5");
  ASSERT_EQ(linked.exitCode, 0) << linked.err;
  EXPECT_EQ(fs::read_symlink(targets / "latest.mp4"), "videos/old.mp4");
  EXPECT_EQ(Discover(targets / "videos/old.mp4").width, 64);
  EXPECT_EQ(ListFolder(targets / "videos"), (std::vector<std::string>{"old.mp4"}));
}

}  // namespace
