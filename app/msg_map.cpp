// Dispatch through a message map; see the header.
#include "msg_map.h"

namespace {

// Scans the map's entries from the front and returns what the first matching handler returns;
// without a match, the map's kind number selects which Win32 default procedure gets the unchanged
// message.
LRESULT CallDefault(int32_t kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (kind) {
    case MSGMAP_DEFWINDOWPROC:
      return DefWindowProcA(window, message, wParam, lParam);
    case MSGMAP_DEFDLGPROC:
      return DefDlgProcA(window, message, wParam, lParam);
    case MSGMAP_DEFMDICHILDPROC:
      return DefMDIChildProcA(window, message, wParam, lParam);
    default:
      return 0;
  }
}

}  // namespace

LRESULT DispatchMsgMap(const MsgMap* map, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // With a count of 0 the entries are not touched and every message goes to the default.
  for (int32_t i = 0; i < map->count; ++i) {
    if (map->entries[i].message == message) return map->entries[i].handler(window, message, wParam, lParam);
  }
  return CallDefault(map->defaultKind, window, message, wParam, lParam);
}
