// The image view control: a child window that shows one picture, fitted to
// the window or zoomed with scroll bars, either directly through its display
// map or as a pre-rendered frame that transitions animate. It draws the
// caption over the picture, hides the mouse cursor after a pause and reports
// mouse clicks to its owner through a callback.
//
// The owner drives the view only through the CBmp* functions below. Each one
// takes the view's window, finds the CBmp object in the window's user-data
// slot and does nothing (returning 0 where it has a result) when the window
// has none. All of them run on the thread that created the window.
//
// Pictures handed over with ownership are heap records from malloc or calloc
// whose pixels come from BitmapCreate; the view releases them with BitmapFree
// and free, as the frame builder does. Frames are calloc'ed records too.
#pragma once

#include <cstdint>
#include <string>

#include "display/display_map.h"
#include "image/bitmap.h"
#include "view/caption_style.h"
#include "view/motion.h"
#include "view/overlay.h"
#include "windows.h"

struct DisplayBitmap;
struct FramePrepared;
struct ScaleJob;

// How a picture is fitted into the view. Any other value behaves as FitZoom.
enum FitMode : int32_t {
  FitZoom = 0,    // scaled by the current zoom percentages
  FitWindow = 1,  // the largest size with the picture's proportions that fits
  FitLarger = 2,  // as FitWindow for pictures larger than the view, else 100 %
  FitWidth = 3,   // the available width, height in proportion
  FitHeight = 4,  // the available height, width in proportion
};

// Bits of CBmp::state.
constexpr uint32_t VIEW_OWNS_BITMAP = 0x1;
constexpr uint32_t VIEW_HIDE_CAPTION = 0x80;
// Bit of CBmp::options, a word of its own: that it has the same value as
// VIEW_HIDE_CAPTION means nothing. A layout during a resize to a width other
// than the screen's lets a smoothing job finish in the background.
constexpr uint32_t VIEW_RESIZING = 0x80;

// Modes of CBmpSetRenderMode. Any other nonzero mode is frame mode too.
enum : int {
  CBMP_RENDER_DIRECT = 0,          // pictures painted through the display map
  CBMP_RENDER_FRAME = 1,           // frame mode: every picture becomes a frame
  CBMP_RENDER_SMOOTH_REDUCE = 2,   // direct, reductions smoothed in the background
};
// Bits of CBmp::buttons.
constexpr uint32_t VIEW_BUTTON_RIGHT = 0x1;
constexpr uint32_t VIEW_BUTTON_MIDDLE = 0x2;
constexpr uint32_t VIEW_BUTTON_LEFT = 0x4;

constexpr UINT_PTR VIEW_HIDE_TIMER = 1000;
// Takes the overlay's hint away when its time is up.
constexpr UINT_PTR VIEW_HINT_TIMER = 1001;
constexpr UINT WM_VIEW_SCALE_DONE = WM_USER + 1;

// Notification codes handed to the owner's callback.
enum : int32_t {
  CBMP_RIGHT_CLICK_AT_PRESS = 0,
  CBMP_LEFT_DOUBLE_CLICK = 1,
  CBMP_RIGHT_DOWN = 6,
  CBMP_RIGHT_UP = 7,
  CBMP_LEFT_DOWN = 8,
  CBMP_LEFT_UP = 9,
  CBMP_MIDDLE_UP = 10,
  CBMP_MIDDLE_DOUBLE_CLICK = 11,
  CBMP_DIALOG_CODE = 12,
};

// Filled on the stack for one call of the callback, valid only during it.
struct CBmpNotify {
  int32_t code;
  HWND view;
  int32_t x;
  int32_t y;
  void* userData;
  MSG message;  // a copy of the examined message; only for CBMP_DIALOG_CODE
};

typedef int (*CBmpNotifyProc)(CBmpNotify* notify);
typedef DWORD (*SetLayoutProc)(HDC dc, DWORD layout);

// The view object, bound to its window from WM_CREATE to WM_DESTROY.
class CBmp {
 public:
  CBmp();
  virtual ~CBmp();
  CBmp(const CBmp&) = delete;
  CBmp& operator=(const CBmp&) = delete;

  HWND hwnd = nullptr;
  int32_t eraseOnce = 1;
  uint32_t options = 0;
  uint32_t state = 0;
  uint32_t buttons = 0;
  Bitmap* bitmap = nullptr;
  Bitmap smoothed{};
  DisplayMap displayMap{};
  DisplayBitmap* frame = nullptr;
  int32_t fitMode = FitZoom;
  int32_t zoomX = 100;
  int32_t zoomY = 100;
  double zoomXf = 100.0;
  double zoomYf = 100.0;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  int32_t maxScrollX = 0;
  int32_t maxScrollY = 0;
  int32_t lineStep = 10;
  COLORREF background = 0;
  int32_t pressX = -1;
  int32_t pressY = -1;
  int32_t lastX = -1;
  int32_t lastY = -1;
  CBmpNotifyProc notify = nullptr;
  void* notifyData = nullptr;
  HFONT captionFont = nullptr;
  std::string captionText;
  const CaptionStyle* captionStyle = nullptr;
  ViewOverlay overlay;
  uint32_t effects = 0;
  int32_t nextEffect = 0;
  // An effect bit the next transition uses instead of the next of `effects`,
  // leaving the turn of `effects` where it stands; 0 = none.
  uint32_t onceEffect = 0;
  // Set for exactly the duration of RunTransition; a view runs one
  // transition at a time (transition/run_transition.h).
  int32_t inTransition = 0;
  // The running transition's cut-short flag, which CBmpEndTransition sets:
  // the transition stops after the message being handled. The flag lives
  // with the transition, not the view, because that message may destroy the
  // view; null when no transition runs.
  int32_t* endTransition = nullptr;
  // Buttons (VIEW_BUTTON_*) whose press ended a transition: the view drops
  // their next release, so that such a click does nothing else.
  uint32_t transitionButtons = 0;
  // Whether Escape and clicks end a running transition (kiosk shows: no).
  int32_t inputEndsTransition = 1;
  int32_t frameMode = 0;
  // Pan and zoom of the frame on screen (view/motion.h).
  ViewMotion motion;
  // Nonzero when a view outside frame mode shows a frame only because its
  // picture moves; the next picture that does not move goes the direct way.
  int32_t motionFrame = 0;
  int32_t smoothEnlarge = 0;
  int32_t smoothReduce = 0;
  int32_t hideDelay = 0;
  int32_t cursorHidden = 0;
  int32_t hideTimerOn = 0;
  float gamma = 0.0f;
  HMODULE gdiModule = nullptr;
  SetLayoutProc setLayoutProc = nullptr;
  ScaleJob* scaleJob = nullptr;
};

// ---- public operations ------------------------------------------------------

HWND CBmpCreate(HINSTANCE instance, HWND parent, DWORD style, COLORREF background, Bitmap* initial);
// `prepared`, when given, is a frame made ahead for this picture
// (display/frame.h); the view uses it up, taking it as the picture's frame
// when it fits the view as it is now and deleting it otherwise.
void CBmpSetBitmap(HWND view, Bitmap* picture, int owns, int resetScroll, FramePrepared* prepared = nullptr);
int CBmpSetBitmapTransition(HWND view, Bitmap* picture, int owns, FramePrepared* prepared = nullptr);
void CBmpSetFitMode(HWND view, int fitMode);
void CBmpSetBackground(HWND view, COLORREF colour);
void CBmpSetNotify(HWND view, CBmpNotifyProc callback, void* userData);
void CBmpSetCaption(HWND view, const char* text, HFONT font, const CaptionStyle* style);
void CBmpSetGamma(HWND view, double gamma);
void CBmpSetCursorHideDelay(HWND view, int milliseconds);
void CBmpSetEffects(HWND view, uint32_t effects);
// The effect (one EFFECT_ bit) of the next transition only, whatever the
// effect set's turn; 0 takes back one that has not been used.
void CBmpSetNextEffect(HWND view, uint32_t effect);
void CBmpSetRenderMode(HWND view, int mode, int smoothEnlarge);
// The motion (a MOTION_ kind, view/motion_rule.h) of the next picture handed
// over, spread over `milliseconds` from the moment it is installed; MOTION_NONE
// or 0 ms: it stands still. Applies to that one picture only.
void CBmpSetMotion(HWND view, uint32_t kind, uint32_t milliseconds);
// Holds the motion on screen (nonzero), as a paused show does, or lets it go
// on; the hold lasts through picture changes until taken back.
void CBmpHoldMotion(HWND view, int hold);
// The overlay (view/overlay.h): its font and colours, both borrowed until
// replaced; the panel (null or empty takes it away); the hint, taken away
// again after `milliseconds` (0: when the owner says); the pause mark.
void CBmpSetOverlayLook(HWND view, HFONT font, const CaptionStyle* style);
void CBmpSetPanel(HWND view, const char* text);
void CBmpSetHint(HWND view, const char* text, int milliseconds);
void CBmpSetPauseMark(HWND view, int shown);
// Whether Escape, double clicks and clicks end a running transition (the
// default) or are handled as any other message meanwhile (0).
void CBmpSetTransitionInput(HWND view, int endsTransition);
// Cuts the view's running transition short: the new picture is installed
// as soon as the message being handled returns. Nothing happens when no
// transition runs.
void CBmpEndTransition(HWND view);

// ---- shared inside the view -------------------------------------------------

// The object bound to a window, or null.
CBmp* CBmpFromWindow(HWND view);
// Releases a picture record handed over with ownership: its pixels, then the record.
void ViewReleasePicture(Bitmap* picture);
// Deletes a frame: its bitmap handle, then the record.
void ViewDeleteFrame(DisplayBitmap* frame);
