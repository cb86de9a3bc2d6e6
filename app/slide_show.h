// The show's record: the settings read out of the payload and the run-time
// state of the slideshow, plus the two blocks it is made of, the caption look
// (`CaptionStyle`) and one entry of the picture table (`PictureEntry`).
// Start-up allocates one `SlideShow` zero-filled; the slideshow window owns it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "show_extension.h"
#include "view/caption_style.h"
#include "windows.h"

class MusicPlayer;
struct SlidePrefetch;
struct SlideShow;

// Told of each picture once it is the one on screen, its change (any
// transition included) over: the video tool counts and times the pictures by
// it, where a title would hide two pictures of one name in a row. The player
// itself sets none.
struct SlideObserver {
  void (*pictureShown)(const SlideShow* show, int32_t entry, void* context);
  void* context;
};

// Show flags, the payload's flags word.
enum : uint32_t {
  SHOW_AUTO_ADVANCE = 0x0001,
  SHOW_LOOP = 0x0002,
  SHOW_FULL_SCREEN = 0x0004,   // derived from the window mode, never taken from the file
  SHOW_FRAME_MODE = 0x0008,
  SHOW_FIT_ENLARGE = 0x0010,
  SHOW_CENTER_WINDOW = 0x0020, // always set by the reader
  SHOW_POPUP = 0x0040,         // always set by the reader
  SHOW_SHUFFLE = 0x0200,
  SHOW_CAPTION = 0x0400,
  SHOW_MUSIC = 0x0800,
  SHOW_TRANSITIONS = 0x1000,
};

constexpr int SHOW_NAME_SIZE = 260;
constexpr int SHOW_PATH_SIZE = 260;
constexpr int SHOW_FACE_SIZE = 64;
constexpr int SHOW_MUSIC_NAME_SIZE = 128;
constexpr int SHOW_CAPTION_SIZE = 1024;

// The caption look (`CaptionStyle`) is the view's record: the payload stores
// background colour before the transparent flag; the record holds them the
// other way round.
static_assert(sizeof(CaptionStyle::faceName) == SHOW_FACE_SIZE, "the caption face field is the payload's");

// One 264-byte entry of the payload's table; the file layout and this record agree.
struct PictureEntry {
  char name[SHOW_NAME_SIZE];
  uint32_t recordOffset;  // absolute offset of the image record in the executable
};
static_assert(sizeof(PictureEntry) == 264);

// SlideShow::state: whether the change under way has its picture yet.
enum : int32_t {
  SLIDE_STATE_DECODING = 0,  // from the start of a change until its picture is decoded
  SLIDE_STATE_DECODED = 1,
};

// SlideShow::timerId before the first go-to: not a timer but a marker that
// counts as "running", so that the first go-to of an auto-advancing show
// arms the real one. Nonzero timerId always means the timer counts as armed.
constexpr uint32_t SLIDE_TIMER_MARKER = 1;

// A picture change of the show and what waits for it; slide_change.h. One
// go-to runs at a time: a transition pumps messages, and requests that
// arrive meanwhile wait here instead of starting a change inside it.
struct SlideChange {
  bool running;          // a go-to is under way
  // The wheel's rule: a wheel turn during a change that a wheel turn asked
  // for (at once, or put off and carried out now) is dropped, so that a
  // spun wheel does not queue up pictures; one during any other change is
  // put off like a key.
  bool startedByWheel;
  bool requestWaiting;   // a request arrived meanwhile; the latest is kept
  int32_t requestKind;
  bool requestByWheel;   // ... asked for by a wheel turn: its change is the wheel's
  bool timerAtEnd;       // whether the change arms the auto-advance timer as it ends
  bool resumed;          // ... with the short resume wait instead of the delay
  bool endPending;       // the show is to end once the go-to has returned
};

struct SlideShow {
  int32_t state;
  HWND view;
  int32_t timerKind;
  uint32_t timerId;
  int32_t current;
  int32_t orderPos;
  int32_t* order;
  uint32_t flags;
  PictureEntry* entries;
  int32_t entryCount;
  float delay;
  COLORREF backgroundColour;
  uint32_t effectMask;
  int32_t windowMode;
  int32_t windowWidth;
  int32_t windowHeight;
  MusicPlayer* music;
  WCHAR musicPath[SHOW_PATH_SIZE];
  char captionText[SHOW_CAPTION_SIZE];
  CaptionStyle captionStyle;
  float gamma;
  HFONT font;
  BOOL savedScreenSaver;
  FILE* file;
  ShowExtension extension;  // the payload's extension block; all zero without one
  HFONT overlayFont;        // the help panel's and the hint's font (slide_help.h)
  SlideObserver observer;   // all zero: nobody is told
  SlideChange change;       // the change under way, if any
  SlidePrefetch* prefetch;  // the next picture made ready (slide_prefetch.h); null until needed
};
