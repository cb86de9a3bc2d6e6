// A window procedure as a table: each entry pairs a message id with its
// handler, and the map names the default procedure that answers every
// message the table does not list. The slideshow window's procedure is one
// such table, so the messages it handles can be read off in one place.
#pragma once

#include <cstdint>

#include "windows.h"

// Win32's menu and control command message; the platform has no menus or
// controls that send it, so its header leaves it out.
#ifndef WM_COMMAND
#define WM_COMMAND 0x0111
#endif

typedef LRESULT (*MsgHandler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MsgMapEntry {
  UINT message;
  MsgHandler handler;
};

// Which default procedure a map falls back to.
enum : int32_t {
  MSGMAP_DEFWINDOWPROC = 1,
  MSGMAP_DEFDLGPROC = 2,
  MSGMAP_DEFMDICHILDPROC = 3,  // any other kind: no call, the result is 0
};

struct MsgMap {
  int32_t count;
  const MsgMapEntry* entries;
  int32_t defaultKind;
};

// The first entry for `message`, in table order, answers; without one the
// map's default procedure does.
LRESULT DispatchMsgMap(const MsgMap* map, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
