// The help panel and the first picture's hint; see the header.
//
// Closing the panel takes the whole key or click that closed it. A key comes
// as a key message followed by the character message TranslateMessage has
// already posted for it, so that character is taken out of the queue with
// the key. A click comes as notices of the view: a press, its release and,
// when it was the first of a double click, the double click and (middle
// button) a second release; those belonging to the closing click are
// dropped, and any other notice ends the dropping.
#include "slide_help.h"

#include <algorithm>
#include <cstring>

#include "view/cbmp.h"

namespace {

enum class Button { None, Left, Right, Middle };

// The notices still owed by the click that closed the panel.
struct ClosingClick {
  Button button = Button::None;
  bool release = false;
  bool doubleClick = false;
};

bool g_panelShown = false;
bool g_hintDone = false;
ClosingClick g_closing;

Button ButtonOf(int32_t code) {
  switch (code) {
    case CBMP_LEFT_DOWN:
    case CBMP_LEFT_UP:
    case CBMP_LEFT_DOUBLE_CLICK:
      return Button::Left;
    case CBMP_RIGHT_DOWN:
    case CBMP_RIGHT_UP:
    case CBMP_RIGHT_CLICK_AT_PRESS:
      return Button::Right;
    case CBMP_MIDDLE_UP:
    case CBMP_MIDDLE_DOUBLE_CLICK:
      return Button::Middle;
    default:
      return Button::None;
  }
}

bool IsPress(int32_t code) { return code == CBMP_LEFT_DOWN || code == CBMP_RIGHT_DOWN; }
bool IsDoubleClick(int32_t code) { return code == CBMP_LEFT_DOUBLE_CLICK || code == CBMP_MIDDLE_DOUBLE_CLICK; }
bool IsRelease(int32_t code) { return ButtonOf(code) != Button::None && !IsPress(code) && !IsDoubleClick(code); }

void OpenPanel(SlideShow* show) {
  g_panelShown = true;
  CBmpSetHint(show->view, nullptr, 0);
  CBmpSetPanel(show->view, SlideHelpText(show, GetSystemMetrics(SM_MAXIMUMTOUCHES) > 0).c_str());
}

void ClosePanel(SlideShow* show) {
  g_panelShown = false;
  CBmpSetPanel(show->view, nullptr);
}

// A notice the closing click still owes is dropped; anything else ends it.
bool OwedByClosingClick(int32_t code) {
  ClosingClick& c = g_closing;
  if (c.button != Button::None && ButtonOf(code) == c.button) {
    if (IsRelease(code) && c.release) {
      c.release = false;
      return true;
    }
    if (IsDoubleClick(code) && c.doubleClick) {
      c.doubleClick = false;
      c.release = true;  // the middle button's second release
      return true;
    }
  }
  c = ClosingClick{};
  return false;
}

}  // namespace

std::string SlideHelpText(const SlideShow* show, bool touch) {
  std::string text =
      "Right, Down, Page Down\tnext picture\n"
      "Left, Up, Backspace, Page Up\tprevious picture\n"
      "Home, End\tfirst, last picture\n";
  text += (show->flags & SHOW_AUTO_ADVANCE) ? "Space, Pause\tpause or go on\n" : "Space, Pause\tnext picture\n";
  if (show->flags & SHOW_FULL_SCREEN) text += "i\tcaption on or off\n";
  text +=
      "F1, ?, h\tthis help\n"
      "Esc, q\tend the show\n"
      "Wheel\tprevious (away from you), next (towards you)\n"
      "Left click, right click\tprevious, next picture\n"
      "Double click, middle click\tend the show\n";
  if (touch)
    text +=
        "Tap, swipe left\tnext picture\n"
        "Swipe right\tprevious picture\n"
        "Long press, two-finger tap\tpause or go on\n";
  text += "\nAny key or click closes this help.";
  return text;
}

HFONT SlideHelpCreateFont(const CaptionStyle* style, int screenHeight) {
  LOGFONTA font{};
  font.lfHeight = -std::clamp(screenHeight / 40, 16, 40);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = PROOF_QUALITY;
  const size_t kept = std::min(strnlen(style->faceName, sizeof style->faceName), size_t(LF_FACESIZE - 1));
  std::copy(style->faceName, style->faceName + kept, font.lfFaceName);
  font.lfFaceName[kept] = '\0';
  return CreateFontIndirectA(&font);
}

void SlideHelpStart(SlideShow* show) {
  g_panelShown = g_hintDone = false;
  g_closing = ClosingClick{};
  show->overlayFont = SlideHelpCreateFont(&show->captionStyle, GetSystemMetrics(SM_CYSCREEN));
  CBmpSetOverlayLook(show->view, show->overlayFont, &show->captionStyle);
}

void SlideHelpStop(SlideShow* show) {
  CBmpSetHint(show->view, nullptr, 0);
  CBmpSetPanel(show->view, nullptr);
  CBmpSetOverlayLook(show->view, nullptr, nullptr);
  if (show->overlayFont) DeleteObject(show->overlayFont);
  show->overlayFont = nullptr;
  g_panelShown = false;
}

bool SlideHelpTakesKey(HWND window, SlideShow* show, WPARAM key) {
  if (g_panelShown) {
    ClosePanel(show);
    MSG typed;
    while (PeekMessageA(&typed, window, WM_CHAR, WM_CHAR, PM_REMOVE)) {
    }
    return true;
  }
  if (key != VK_F1) return false;
  OpenPanel(show);
  return true;
}

bool SlideHelpTakesChar(SlideShow* show, WPARAM character) {
  if (g_panelShown) {
    ClosePanel(show);
    return true;
  }
  if (character != '?' && character != 'h') return false;
  OpenPanel(show);
  return true;
}

bool SlideHelpTakesWheel(SlideShow* show) {
  if (!g_panelShown) return false;
  ClosePanel(show);
  return true;
}

bool SlideHelpTakesNotice(SlideShow* show, int32_t code) {
  if (ButtonOf(code) == Button::None) return false;
  if (!g_panelShown) return OwedByClosingClick(code);
  ClosePanel(show);
  g_closing = ClosingClick{ButtonOf(code), IsPress(code), !IsDoubleClick(code)};
  if (IsDoubleClick(code)) g_closing.release = ButtonOf(code) == Button::Middle;
  return true;
}

void SlideHelpAfterChange(SlideShow* show) {
  if (g_hintDone) {
    CBmpSetHint(show->view, nullptr, 0);
    return;
  }
  g_hintDone = true;
  // A kiosk show takes no keys: a hint of them would mislead.
  if (show->extension.flags & (EXTENSION_NO_HINT | EXTENSION_KIOSK)) return;
  CBmpSetHint(show->view, SLIDE_HINT_TEXT, SLIDE_HINT_MS);
}
