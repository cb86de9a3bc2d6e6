// Shows made for one test and played by the real player on the virtual
// screen: a spec of settings and pictures becomes a copy of the built player
// with its payload; a run takes a script of timed input and gives back the
// exit code, standard output and the trace, and snapshots are read back as
// pixels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "payload_fixture.h"
#include "slide_show.h"
#include "slide_start.h"
#include "tests/support/png_snapshot.h"

struct ShowPicture {
  std::string name;     // the entry name, the window title while it is shown
  std::string caption;
  Bytes jpeg;
};

// A payload's settings. The defaults: a full-screen show that changes only
// on request, no transitions, black background, a bottom-centre caption.
struct ShowSpec {
  uint32_t flags = SHOW_CENTER_WINDOW | SHOW_POPUP;
  float delay = 5.0f;
  COLORREF background = 0;
  int32_t windowMode = 0;
  int32_t windowWidth = 640;
  int32_t windowHeight = 480;
  uint32_t effectMask = 0;
  float gamma = 1.0f;
  CaptionStyle caption{"DejaVu Sans", -24, 1, 0, 0x00FFFFFF, 0, 0x0000FF00, 7};
  std::vector<ShowPicture> pictures;
  std::string musicName;  // with music when not empty
  Bytes music;
  // The extension block: written only when one of these holds something.
  uint32_t extensionFlags = 0;
  // Shows made for tests are started by a program, not by hand: they carry
  // no hint of the help key unless a test asks for it, so that their
  // snapshots are those of the picture alone.
  bool hint = false;
  uint32_t kioskExit = 0;  // KEYS_ combination of a kiosk show; 0: the default
  std::vector<PictureExtra> extras;  // by entry index
  std::string player;                // the player copied; empty: the one built here
};

// A solid picture of 0x00RRGGBB `rgb` (JPEG quality 100, 4:4:4, so the
// colour survives exactly for primaries).
Bytes SolidJpeg(int width, int height, uint32_t rgb);
// "prefix" followed by the number.
std::string Numbered(const char* prefix, int number);
// Entries named e0, e1, ... of solid pictures, each of its own colour.
std::vector<ShowPicture> NumberedPictures(int count, int width = 64, int height = 48);

// NumberedPictures that change through a cross-fade in frame mode.
ShowSpec FadingSpec(int count);
// Three pictures of 320 x 240 that advance by themselves after half a second
// each, with 0.2 s of music: a show that plays to its end in about 1.5 s.
ShowSpec ShortShowWithMusic();


// Appends `spec`'s payload to `out` (a copy of the player, or an empty
// file); a PayloadResult code.
int WriteShowPayload(FILE* out, const ShowSpec& spec);

// `spec`'s payload in a temporary file of its own, for a show played in this
// process: SlideStart with Options() reads it from there. The file lives as
// long as this owner, past the show.
class PayloadFile {
 public:
  explicit PayloadFile(const ShowSpec& spec);
  ~PayloadFile();
  PayloadFile(const PayloadFile&) = delete;
  PayloadFile& operator=(const PayloadFile&) = delete;
  bool ok() const { return file_ != nullptr; }
  SlideStartOptions Options(bool runLoop) const;

 private:
  FILE* file_;
};

struct TraceLine {
  uint64_t time;
  std::string event;
};

struct ShowRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<TraceLine> trace;
  // "TIME NAME" for each title the show set after its window's own.
  std::vector<std::string> titles() const;
  // "TIME EVENT" of each trace line whose event starts with `prefix`.
  std::vector<std::string> events(const std::string& prefix) const;
};

// A script line pair that writes a snapshot at `time` without moving the
// clock: a snapshot alone in a wait ends that wait late on the virtual
// screen, so a no-op key (Shift) comes with it and ends the wait on time.
std::string SnapshotAt(uint64_t time, const std::string& path);

class ShowFixture {
 public:
  // Writes the show (a copy of the player with the payload) and returns its path.
  std::string Make(const ShowSpec& spec, const std::string& name = "show");
  // Plays `show` on `screen` with the script; the temporary folder is the
  // fixture's own.
  ShowRun Play(const std::string& show, const std::string& script,
               const std::string& screen = "virtual:1024x768x32");
  // The same with shell commands run first in the player's shell (`prefix`,
  // e.g. "umask 077; ") and `tempFolder` as its temporary folder;
  // `redirections` (e.g. ">&5") apply to the player alone and take the place
  // of the captured streams they name.
  ShowRun PlayWith(const std::string& show, const std::string& script, const std::string& prefix,
                   const std::string& tempFolder, const std::string& screen = "virtual:1024x768x32",
                   const std::string& redirections = "");

  // Plays as Play does and stores the player's peak resident memory, in
  // kilobytes, in `*peakKilobytes`. Under AddressSanitizer freed memory is
  // handed back at once rather than held in quarantine, so the figure
  // measures what the player keeps.
  ShowRun PlayMeasuringMemory(const std::string& show, const std::string& script, const std::string& screen,
                              long* peakKilobytes);
  // Whether a change through a transition takes time here: the title of a
  // change asked for at 100 ms comes only once its cross-fade has run. The
  // suites about requests during a change fail without it, since a player
  // whose transitions stopped would pass them all by never being busy.
  bool TransitionsAnimate();
  std::string Path(const std::string& name) const { return dir_ / name; }
  const ScratchDir& temp() const { return temp_; }

 private:
  // Runs the shell command `command` builds around the player's environment
  // for `script` (a prefix of variable settings), and reads the trace back.
  ShowRun Run(const std::string& script, const std::string& screen, const std::string& tempFolder,
              const std::function<std::string(const std::string& environment)>& command,
              long* peakKilobytes = nullptr);

  ScratchDir dir_, temp_;
  int runs_ = 0;
};

// Snapshots are read with ReadPng into an Image (tests/support/png_snapshot.h).

// Colours that differ by at most 6 in each channel: JPEG's colour
// conversion turns a full 255 into 254 on the way.
bool NearColour(uint32_t a, uint32_t b);

// The smallest rectangle holding every pixel near `rgb`; empty (0,0,0,0) when none.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};
Box FindColour(const Image& image, uint32_t rgb);
