// The desktop's services behind the screen: the pointer's visibility, the
// screen saver, message boxes, and the Windows-1252 text they show as UTF-8.
#include <iconv.h>

#include <clocale>
#include <cstdio>

#include "screen/sdl/sdl_backend.h"

namespace vorlix {

// iconv maps Windows-1252; its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become the C1 controls of the same value, as Win32 maps them.
std::string Utf8FromWindows1252(const std::string& text) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  for (unsigned char c : text) {
    char in[1] = {char(c)};
    char buffer[8];
    char* source = in;
    size_t left = 1;
    char* target = buffer;
    size_t room = sizeof buffer;
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (cd != iconv_t(-1) && iconv(cd, &source, &left, &target, &room) != size_t(-1)) {
      out.append(buffer, size_t(target - buffer));
    } else {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  if (cd != iconv_t(-1)) iconv_close(cd);
  return out;
}

// X11 turns a title into its window properties through the process's
// LC_CTYPE, and a program written for Win32 never sets a locale: in the C
// locale bytes above 127 are not UTF-8 and the title comes out garbled. So
// the title is set under a UTF-8 LC_CTYPE and the program's own is put back
// at once (the window thread is the only one that touches it meanwhile).
void SetWindowTitle(SDL_Window* window, const std::string& text) {
  std::string utf8 = Utf8FromWindows1252(text);
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = current ? current : "C";
  bool isUtf8 = saved.find("UTF-8") != std::string::npos || saved.find("utf8") != std::string::npos;
  bool switched = !isUtf8 && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  SDL_SetWindowTitle(window, utf8.c_str());
  if (switched) std::setlocale(LC_CTYPE, saved.c_str());
}

void SdlScreen::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
  if (open_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

ScreenResult SdlScreen::setScreenSaverActive(bool active) {
  screenSaverActive_ = active;
  if (!open_) return ScreenResult::ok;
  if (active) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
  return ScreenResult::ok;
}

// A box when the desktop can show one; otherwise the text goes to stderr so
// that it is never lost.
ScreenResult SdlScreen::messageBox(const std::string& caption, const std::string& text, unsigned type) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & 0xF0) == 0x10) flags = SDL_MESSAGEBOX_ERROR;          // MB_ICONHAND
  else if ((type & 0xF0) == 0x30) flags = SDL_MESSAGEBOX_WARNING;   // MB_ICONEXCLAMATION
  if (open_) presentHeld(true);  // the box waits, and what was drawn before shows beside it
  if (open_ &&
      SDL_ShowSimpleMessageBox(flags, Utf8FromWindows1252(caption).c_str(), Utf8FromWindows1252(text).c_str(),
                               nullptr) == 0)
    return ScreenResult::ok;
  std::fprintf(stderr, "%s: %s\n", Utf8FromWindows1252(caption).c_str(), Utf8FromWindows1252(text).c_str());
  return ScreenResult::ok;
}

}  // namespace vorlix
