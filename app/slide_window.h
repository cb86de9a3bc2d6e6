// The slideshow window: the player's only top-level window, of class
// "SlideClass", either a full-screen pop-up or a framed window, filled by one
// image view. It owns the SlideShow record (its user data) from creation to
// destruction, keeps the auto-advance timer, turns the screen saver off for
// the show, plays the music, and turns keys, wheel, timer ticks and the
// view's click notices into go-to requests.
#pragma once

#include "slide_show.h"
#include "view/cbmp.h"
#include "windows.h"

// The timer on the slideshow window: auto-advance, and the short retry after
// a picture that cannot be decoded.
constexpr UINT_PTR ID_SLIDE_TIMER = 504;
// Posted to the slideshow window with a go-to request kind in wParam.
constexpr UINT WM_SLIDE_GOTO = WM_USER + 10;

constexpr char SLIDE_CLASS[] = "SlideClass";
constexpr char SLIDE_TITLE[] = "Slide Show";

// The module instance that classes and windows are registered for; the
// process entry sets it before anything else uses it.
extern HINSTANCE slideInstance;

// Registers the class when needed, creates the window (which takes `show`),
// starts the music, builds the shuffled order and requests the first
// picture. Returns the window, or null after a message box; `show` is then
// released here unless the window had already taken it. The returned window
// may already be destroyed, when the first request ended the show.
HWND SlideCreate(SlideShow* show);

LRESULT SlideWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The view's notification callback: double and middle clicks end the show,
// a left click goes back, a right click forward. Returns 0.
int SlideNotify(CBmpNotify* notify);

// The record in the window's user data, or null.
SlideShow* SlideFromWindow(HWND window);
