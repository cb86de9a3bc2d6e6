// Caption font, placement, bounds and drawing. The text is measured and drawn
// by the same DrawTextA rules, so text with line breaks is measured and drawn
// as several lines. A caption is the picture's own text, not a menu label: an
// ampersand in it is shown as it is, never taken as a mnemonic mark.
// DrawCaption places the extent widened by one pixel while CaptionBounds
// places the plain extent; grown by one pixel on every side, the bounds
// still cover the drawn box. Both measure the text wrapped to the area it
// is placed in, less that pixel, so the drawn box stays inside the area.
#include "view/caption.h"

#include <cstring>
#include <string>

#include "view/caption_wrap.h"

namespace {

RECT Measure(HDC dc, const std::string& text) {
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
  return r;
}

// The area captions are placed in; see PlaceCaption.
RECT CaptionArea(HDC dc) {
  RECT area{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  const HWND window = WindowFromDC(dc);
  RECT client{};
  if (window && GetClientRect(window, &client)) area = client;
  return area;
}

// The caption's text as drawn in the context's area, the box's extra pixel
// kept inside it.
std::string LaidOut(HDC dc, const char* text) {
  const RECT area = CaptionArea(dc);
  return WrapCaption(dc, text, area.right - area.left - 1, area.bottom - area.top - 1);
}

// A null font (its creation failed) leaves the context's current font.
HGDIOBJ SelectFont(HDC dc, HFONT font) { return font ? SelectObject(dc, font) : nullptr; }

}  // namespace

LOGFONTA CaptionLogFont(const CaptionStyle& style) {
  LOGFONTA font{};
  font.lfHeight = style.height;
  font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = style.italic ? 1 : 0;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = PROOF_QUALITY;
  // The style's field holds up to 63 characters, lfFaceName only 31.
  const size_t length = strnlen(style.faceName, sizeof style.faceName);
  const size_t kept = length < LF_FACESIZE - 1 ? length : LF_FACESIZE - 1;
  std::memcpy(font.lfFaceName, style.faceName, kept);
  font.lfFaceName[kept] = '\0';
  return font;
}

HFONT CreateCaptionFont(const CaptionStyle* style) {
  const LOGFONTA font = CaptionLogFont(*style);
  return CreateFontIndirectA(&font);
}

RECT PlaceCaptionInArea(int areaWidth, int areaHeight, const RECT& measured, int position) {
  const int w = measured.right - measured.left, h = measured.bottom - measured.top;
  if (position < 0 || position > 8) position = 0;
  const int column = position % 3, row = position / 3;
  const int left = column == 0 ? 0 : column == 1 ? (areaWidth - w) / 2 : areaWidth - w;
  const int top = row == 0 ? 0 : row == 1 ? (areaHeight - h) / 2 : areaHeight - h;
  return RECT{left, top, left + w, top + h};
}

// The caption's place follows the area it is seen in: in a window smaller
// than the screen a caption placed by the screen's size would be cut or
// lost, and in the zoom modes it would sit under the scroll bars.
void PlaceCaption(HDC dc, const RECT* measured, RECT* placed, const CaptionStyle* style) {
  const RECT area = CaptionArea(dc);
  *placed = PlaceCaptionInArea(area.right - area.left, area.bottom - area.top, *measured, style->position);
}

void CaptionBounds(HDC dc, RECT* bounds, const char* text, HFONT font, const CaptionStyle* style) {
  HGDIOBJ previous = SelectFont(dc, font);
  const RECT measured = Measure(dc, LaidOut(dc, text));
  PlaceCaption(dc, &measured, bounds, style);
  InflateRect(bounds, 1, 1);
  if (previous) SelectObject(dc, previous);
}

void DrawCaption(HDC dc, const char* text, HFONT font, const CaptionStyle* style) {
  HGDIOBJ previous = SelectFont(dc, font);
  SetBkColor(dc, style->backgroundColour);
  SetBkMode(dc, style->transparent ? TRANSPARENT : OPAQUE);
  SetTextColor(dc, style->textColour);
  const std::string lines = LaidOut(dc, text);
  RECT measured = Measure(dc, lines);
  measured.right += 1;
  measured.bottom += 1;
  RECT placed;
  PlaceCaption(dc, &measured, &placed, style);
  if (!style->transparent) {
    HBRUSH brush = CreateSolidBrush(style->backgroundColour);
    FillRect(dc, &placed, brush);
    DeleteObject(brush);
  }
  RECT target{placed.left, placed.top, placed.left + 1000, placed.top + 1000};
  DrawTextA(dc, lines.c_str(), int(lines.size()), &target, DT_NOCLIP | DT_NOPREFIX | DT_LEFT | DT_TOP);
  if (previous) SelectObject(dc, previous);
}
