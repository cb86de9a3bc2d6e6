// The handlers of the slideshow window's message map, shared between the
// files that implement them: creation and destruction, size and close, and
// the input that becomes go-to requests. Every handler but SlideOnCommand
// returns 0, SlideOnSysKeyDown too in a kiosk show.
#pragma once

#include "windows.h"

LRESULT SlideOnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnChar(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// System keys (those pressed with Alt, and F10) get default processing
// (Alt+F4 closes), except in a kiosk show, where only its exit acts.
LRESULT SlideOnSysKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnIgnore(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnSize(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnWheel(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SlideOnGoTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
