// The show fixture; see the header.
#include "show_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "payload_writer.h"
#include "tests/support/jpeg_fixture.h"

// Turns a spec into a playable show, plays it in a child process and collects what it did. Make
// copies the player and has WriteShowPayload append the payload; PayloadFile puts the same payload
// alone into a temporary file. Play goes through PlayWith, which like PlayMeasuringMemory hands
// Run a function that builds the shell command; Run supplies the script, the trace path and the
// environment. The trace it reads back feeds titles() and events(), while FindColour measures
// snapshots.
Bytes SolidJpeg(int width, int height, uint32_t rgb) {
  JpegEncodeOptions options;
  options.quality = 100;
  options.fullChroma = true;
  return EncodeUniformJpeg(width, height, {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)}, options);
}

std::string Numbered(const char* prefix, int number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

std::vector<ShowPicture> NumberedPictures(int count, int width, int height) {
  std::vector<ShowPicture> pictures;
  for (int i = 0; i < count; ++i) {
    // Both products are taken modulo 256 first, so red and green stay within 0 to 255. Entry 0
    // gets red 40 and green 255, which is 0x28FF40; entry 1 gets red 80 and green 225, 0x50E140.
    const uint32_t rgb = uint32_t(40 * (i + 1) % 256) << 16 | uint32_t(255 - 30 * i % 256) << 8 | 0x40;
    pictures.push_back({Numbered("e", i), Numbered("caption ", i), SolidJpeg(width, height, rgb)});
  }
  return pictures;
}

ShowSpec FadingSpec(int count) {
  ShowSpec spec;
  spec.flags |= SHOW_TRANSITIONS | SHOW_FRAME_MODE;
  spec.effectMask = 1;
  spec.pictures = NumberedPictures(count);
  return spec;
}

std::vector<std::string> ShowRun::titles() const {
  std::vector<std::string> out;
  for (const TraceLine& line : trace) {
    if (line.event.rfind("title \"", 0) != 0 || line.event == "title \"Slide Show\"") continue;
    // Seven characters precede the name and a quote follows it, hence 7 and size - 8: at time 100
    // the ten characters of title "e1" yield "100 e1".
    out.push_back(std::to_string(line.time) + " " + line.event.substr(7, line.event.size() - 8));
  }
  return out;
}

std::vector<std::string> ShowRun::events(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const TraceLine& line : trace)
    if (line.event.rfind(prefix, 0) == 0) out.push_back(std::to_string(line.time) + " " + line.event);
  return out;
}

std::string SnapshotAt(uint64_t time, const std::string& path) {
  return std::to_string(time) + " snapshot " + path + "\n";
}

int WriteShowPayload(FILE* out, const ShowSpec& spec) {
  SlideShow settings{};
  settings.flags = spec.flags;
  settings.delay = spec.delay;
  settings.backgroundColour = spec.background;
  settings.windowMode = spec.windowMode;
  settings.windowWidth = spec.windowWidth;
  settings.windowHeight = spec.windowHeight;
  settings.effectMask = spec.effectMask;
  settings.gamma = spec.gamma;
  settings.captionStyle = spec.caption;
  // settings.extension points into this vector, so it must stay alive and unchanged until
  // PayloadWrite returns.
  std::vector<PictureExtra> extras = spec.extras;
  // The hint is stored inverted: a spec that leaves `hint` false sets EXTENSION_NO_HINT, so even a
  // default spec has a nonzero extension flag.
  settings.extension = {spec.extensionFlags | (spec.hint ? 0u : uint32_t(EXTENSION_NO_HINT)), extras.data(),
                        int32_t(extras.size()), spec.kioskExit};
  PayloadMusic music{};
  snprintf(music.name, sizeof music.name, "%s", spec.musicName.c_str());
  music.data = PayloadSource{spec.music.data(), nullptr, spec.music.size()};
  std::vector<PayloadPicture> pictures(spec.pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    snprintf(pictures[i].name, sizeof pictures[i].name, "%s", spec.pictures[i].name.c_str());
    pictures[i].caption = spec.pictures[i].caption.c_str();
    pictures[i].jpeg = PayloadSource{spec.pictures[i].jpeg.data(), nullptr, spec.pictures[i].jpeg.size()};
  }
  // The music name decides: with an empty one no music is written, even if spec.music holds bytes.
  return PayloadWrite(out, &settings, spec.musicName.empty() ? nullptr : &music, pictures.data(),
                      int32_t(pictures.size()), nullptr, nullptr);
}

PayloadFile::PayloadFile(const ShowSpec& spec) : file_(tmpfile()) {
  // A failed tmpfile and a failed write both end with file_ null, which is what ok() reports and
  // the destructor checks.
  if (file_ && WriteShowPayload(file_, spec) != PAYLOAD_OK) {
    fclose(file_);
    file_ = nullptr;
  }
}

PayloadFile::~PayloadFile() {
  if (file_) fclose(file_);
}

SlideStartOptions PayloadFile::Options(bool runLoop) const {
  SlideStartOptions options;
  // The file is only lent: this object still closes it, so it has to outlive the show.
  options.payload = file_;
  options.runLoop = runLoop;
  return options;
}

std::string ShowFixture::Make(const ShowSpec& spec, const std::string& name) {
  const std::string path = dir_ / name;
  // Written beside and renamed over the last show of that name: a show that
  // has just ended can keep its file busy for writing a little longer (the
  // kernel lets go of a program's file after its parent has seen it end),
  // and writing it in place would then fail and leave the last show there.
  const std::string written = path + ".new";
  std::error_code error;
  std::filesystem::copy_file(spec.player.empty() ? VORLIX_PLAYER : spec.player, written,
                             std::filesystem::copy_options::overwrite_existing, error);
  // "r+b" keeps the copied player's bytes, where "wb" would empty the file; the payload then goes
  // after them.
  FILE* out = error ? nullptr : fopen(written.c_str(), "r+b");
  if (!out) {
    ADD_FAILURE() << "the show " << written << " could not be written: " << error.message();
    return path;
  }
  fseek(out, 0, SEEK_END);
  WriteShowPayload(out, spec);
  // Buffered bytes may reach the disk only here, so a full disk can first show up as a failed
  // close.
  if (fclose(out) != 0) ADD_FAILURE() << "the show " << written << " could not be written";
  chmod(written.c_str(), 0755);
  std::filesystem::rename(written, path, error);
  if (error) ADD_FAILURE() << "the show " << path << " could not be put in place: " << error.message();
  return path;
}

namespace {

std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    TraceLine line{};
    fields >> line.time;
    // The rest of the line is the event, inner spaces included. A trace that can't be opened gives
    // an empty list.
    std::getline(fields >> std::ws, line.event);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

ShowSpec ShortShowWithMusic() {
  ShowSpec spec;
  spec.flags |= SHOW_AUTO_ADVANCE;
  spec.delay = 0.5f;
  spec.pictures = NumberedPictures(3, 320, 240);
  spec.musicName = "tune.wav";
  spec.music = ToneWav(0.2, 440);
  return spec;
}

bool ShowFixture::TransitionsAnimate() {
  const ShowRun run = Play(Make(FadingSpec(2), "animates"), "100 key Right\n5000 key Escape\n");
  // Without a running transition the second title would carry the key's own time, "100 e1". The
  // size is tested first, so a change that never came gives false rather than an index past the
  // end.
  return run.titles().size() == 2 && run.titles()[1] != "100 e1";
}

ShowRun ShowFixture::Play(const std::string& show, const std::string& script, const std::string& screen) {
  return PlayWith(show, script, "", temp_.path(), screen);
}

ShowRun ShowFixture::PlayWith(const std::string& show, const std::string& script, const std::string& prefix,
                              const std::string& tempFolder, const std::string& screen,
                              const std::string& redirections) {
  return Run(script, screen, tempFolder, [&](const std::string& environment) {
    // `environment` ends in a space, so its assignments stand directly before the player and apply
    // to it. The shell needs the space after the opening brace and the semicolon before the
    // closing one.
    return prefix + "{ " + environment + Quote(show) + " " + redirections + "; }";
  });
}

ShowRun ShowFixture::Run(const std::string& script, const std::string& screen, const std::string& tempFolder,
                         const std::function<std::string(const std::string& environment)>& command,
                         long* peakKilobytes) {
  ++runs_;
  // The run number gives each run its own files, so a run that writes no trace can't pick up an
  // earlier one's.
  const std::string scriptPath = dir_ / Numbered("script", runs_), tracePath = dir_ / Numbered("trace", runs_);
  WriteBytes(scriptPath, Bytes(script.begin(), script.end()));
  const RunResult result = RunCommand(command("VORLIX_SCREEN=" + Quote(screen) + " VORLIX_SCRIPT=" + Quote(scriptPath) +
                                              " VORLIX_TRACE=" + Quote(tracePath) + " TMPDIR=" + Quote(tempFolder) + " "));
  if (peakKilobytes) *peakKilobytes = result.peakKilobytes;
  ShowRun run;
  run.exitCode = result.exitCode;
  run.out = result.out;
  run.err = result.err;
  run.trace = ReadTrace(tracePath);
  return run;
}

bool NearColour(uint32_t a, uint32_t b) {
  // Compares the three low bytes and ignores the top one: 255 against 249 is near, 255 against 248
  // is not.
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 6) return false;
  return true;
}

Box FindColour(const Image& image, uint32_t rgb) {
  // Starts inside out, so the first match sets all four edges. Right and bottom are exclusive: a
  // single match at (3, 5) gives 3, 5, 4, 6, one pixel each way. Any match makes `right` at least
  // 1, so 0 means none was found.
  Box box{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (NearColour(image.at(x, y), rgb)) {
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
  return box.right == 0 ? Box{} : box;
}

ShowRun ShowFixture::PlayMeasuringMemory(const std::string& show, const std::string& script,
                                         const std::string& screen, long* peakKilobytes) {
  const char* asan = getenv("ASAN_OPTIONS");
  // Added after the inherited options, which stay in force; the colon separates the two.
  const std::string sanitizer = "ASAN_OPTIONS=" + Quote(std::string(asan ? asan : "") + ":quarantine_size_mb=0") + " ";
  // `exec`: the shell becomes the player, so the peak is the player's own.
  return Run(
      script, screen, temp_.path(),
      [&](const std::string& environment) { return sanitizer + environment + "exec " + Quote(show); }, peakKilobytes);
}
