// Creating the slideshow window: its class, its message map, its creation
// handler (caption font, the view and its settings, the screen saver off),
// and the order of start-up steps after the window exists (music, shuffled
// order, the marker that lets the first go-to arm the timer, the first
// picture). Also the small handlers of the map: command, size, ignore.
#include "slide_window.h"

#include <cstdlib>

#include "msg_map.h"
#include "music_player.h"
#include "payload_reader.h"
#include "slide_goto.h"
#include "slide_handlers.h"
#include "slide_help.h"
#include "slide_kiosk.h"
#include "slide_prefetch.h"
#include "slide_shuffle.h"
#include "view/caption.h"

HINSTANCE slideInstance = nullptr;

namespace {

// Set by the creation handler: from then on the window owns the record.
bool g_showTaken = false;

const MsgMapEntry kSlideEntries[] = {
    {WM_COMMAND, SlideOnCommand}, {WM_CREATE, SlideOnCreate},    {WM_CLOSE, SlideOnClose},
    {WM_DESTROY, SlideOnDestroy}, {WM_TIMER, SlideOnTimer},      {WM_KEYDOWN, SlideOnKeyDown},
    {WM_CHAR, SlideOnChar},       {WM_MOUSEMOVE, SlideOnIgnore}, {WM_SIZE, SlideOnSize},
    {WM_MOVE, SlideOnIgnore},     {WM_MOUSEWHEEL, SlideOnWheel}, {WM_SLIDE_GOTO, SlideOnGoTo},
    {WM_SYSKEYDOWN, SlideOnSysKeyDown},
};

const MsgMap kSlideMap = {int32_t(sizeof kSlideEntries / sizeof kSlideEntries[0]), kSlideEntries,
                          MSGMAP_DEFWINDOWPROC};

constexpr DWORD kFullScreenStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kFramedStyle =
    WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;

// The class's background brush lives as long as the process, as the class does.
bool RegisterSlideClass(COLORREF background) {
  WNDCLASSA found{};
  if (GetClassInfoA(slideInstance, SLIDE_CLASS, &found)) return true;
  WNDCLASSA slideClass{};
  slideClass.lpfnWndProc = SlideWndProc;
  slideClass.hInstance = slideInstance;
  slideClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  slideClass.hbrBackground = CreateSolidBrush(background);
  slideClass.lpszClassName = SLIDE_CLASS;
  if (RegisterClassA(&slideClass)) return true;
  if (slideClass.hbrBackground) DeleteObject(slideClass.hbrBackground);
  return false;
}

DWORD SlideStyle(const SlideShow* show) {
  if (!(show->flags & SHOW_FULL_SCREEN)) return kFramedStyle;
  return kFullScreenStyle | ((show->flags & SHOW_POPUP) ? WS_POPUP : 0);
}

// The record is the window's from its creation handler on; until then it is
// still the caller's, and a failed start-up releases it here.
void ReleaseUntakenShow(SlideShow* show) {
  if (g_showTaken) return;
  SlidePrefetchStop(show);
  PayloadRelease(show);
  free(show);
}

void StartMusic(SlideShow* show) {
  if (!(show->flags & SHOW_MUSIC)) return;
  show->music = MusicPlayerNew();
  MusicPlayerSetLoop(show->music, (show->extension.flags & EXTENSION_LOOP_MUSIC) != 0);
  MusicPlayerOpen(show->music, show->musicPath);
  MusicPlayerPlay(show->music);
}

}  // namespace

LRESULT SlideOnCreate(HWND window, UINT, WPARAM, LPARAM lParam) {
  auto* show = static_cast<SlideShow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(show));
  g_showTaken = true;
  show->font = CreateCaptionFont(&show->captionStyle);
  // The view gets its real size from the first WM_SIZE.
  show->view = CBmpCreate(slideInstance, window, WS_VISIBLE, show->backgroundColour, nullptr);
  CBmpSetFitMode(show->view, (show->flags & SHOW_FIT_ENLARGE) ? FitWindow : FitLarger);
  CBmpSetEffects(show->view, show->effectMask);
  if (show->flags & SHOW_FRAME_MODE) CBmpSetRenderMode(show->view, CBMP_RENDER_FRAME, 0);
  CBmpSetNotify(show->view, SlideNotify, show);
  SlideHelpStart(show);
  BOOL saved = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &saved, 0);
  show->savedScreenSaver = saved;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE);
  // A kiosk show hides the cursor for good instead.
  if (SlideIsKiosk(show))
    SlideKioskStart(show);
  else
    CBmpSetCursorHideDelay(show->view, 2000);
  return 0;
}

LRESULT SlideOnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT SlideOnSize(HWND window, UINT, WPARAM, LPARAM lParam) {
  SlideShow* show = SlideFromWindow(window);
  if (show) MoveWindow(show->view, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  return 0;
}

LRESULT SlideOnIgnore(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT SlideWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DispatchMsgMap(&kSlideMap, window, message, wParam, lParam);
}

SlideShow* SlideFromWindow(HWND window) {
  return reinterpret_cast<SlideShow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HWND SlideCreate(SlideShow* show) {
  g_showTaken = false;
  if (!RegisterSlideClass(show->backgroundColour)) {
    MessageBoxA(nullptr, "RegisterClass() failed", "Error", MB_OK);
    ReleaseUntakenShow(show);
    return nullptr;
  }
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HWND window = CreateWindowExA(0, SLIDE_CLASS, SLIDE_TITLE, SlideStyle(show), 0, 0, width, height, nullptr,
                                nullptr, slideInstance, show);
  if (!window) {
    MessageBoxA(nullptr, "SlideCreate() failed", "Error", MB_OK);
    ReleaseUntakenShow(show);
    return nullptr;
  }
  StartMusic(show);
  SlideShuffle(show);
  show->timerKind = GOTO_NEXT;
  if (show->flags & SHOW_AUTO_ADVANCE) show->timerId = SLIDE_TIMER_MARKER;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  // A shuffled show starts at the first place of its order, with or without
  // the timer, so that its first step forward never shows that picture again.
  if ((show->flags & SHOW_AUTO_ADVANCE) || show->order) {
    show->orderPos = -1;
    SlideGoTo(window, GOTO_NEXT);
  } else {
    SlideGoTo(window, GOTO_FIRST);
  }
  // The go-to may have ended the show and released the record.
  return window;
}
