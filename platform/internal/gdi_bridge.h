// Calls into the drawing code beyond the window manager's bridge: hooks and
// views for the platform's own tests and tools.
#pragma once

#include <string>

#include "internal/surface.h"
#include "win32/types.h"

namespace vorlix {

// Whose palette is realised in the foreground. Null restores the window
// manager's answer (WindowIsForeground); tests put their own.
using ForegroundQuery = bool (*)(HWND window);
void GdiSetForegroundQuery(ForegroundQuery query);

// The system palette back to the 20 static colours and 236 free entries.
void GdiResetSystemPalette();

// The surface a device context draws into (null for a stale handle).
Surface* GdiDcSurface(HDC dc);

// Live GDI handles (device contexts and objects), for leak checks.
size_t GdiLiveHandles();

// The font file a logical font resolves to, and its family name.
struct GdiFaceInfo {
  std::string file;
  std::string family;
  bool syntheticBold = false;
  bool syntheticItalic = false;
};
bool GdiResolveFont(HFONT font, GdiFaceInfo* info);

}  // namespace vorlix
