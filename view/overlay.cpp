// The overlay's geometry and drawing; see the header. Text is measured and
// drawn by the same DrawTextA rules as the caption, one line at a time, with
// no prefix characters: the texts are the owner's, not menu labels.
//
// The panel is laid out as a table: the widest first column sets where the
// second begins, a line without a tab spans both, and padding of half a line
// height keeps the text off the box's edges. The hint is one such line in a
// box of its own. The mark is two upright bars in a box.
#include "view/overlay.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct PanelLine {
  std::string first;
  std::string second;
  bool split;
};

// Each '\n' ends a line and empty lines are kept, so "a\n\nb" gives three entries and empty text
// gives one. Only the first tab of a line splits it; later tabs stay inside `second`.
std::vector<PanelLine> SplitPanel(const std::string& text) {
  std::vector<PanelLine> lines;
  size_t start = 0;
  // The test is <= so that the pass with start equal to size() still runs: it yields the empty
  // line after a final '\n'. After the last line start is size() + 1, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t tab = line.find('\t');
    if (tab == std::string::npos)
      lines.push_back({line, "", false});
    else
      lines.push_back({line.substr(0, tab), line.substr(tab + 1), true});
    start = end + 1;
  }
  return lines;
}

// Measures in whatever font is selected into dc, so the overlay's font has to be selected before
// any layout. DT_CALCRECT makes DrawTextA size the rectangle and draw nothing.
SIZE Measure(HDC dc, const std::string& text) {
  RECT r{0, 0, 0, 0};
  // An empty line still takes a line's height.
  const char* shown = text.empty() ? " " : text.c_str();
  DrawTextA(dc, shown, -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Only the corner (x, y) matters: the text is left- and top-aligned and not clipped, so the far
// edges of the rectangle are arbitrary. Font and text colour are those already set in dc.
void DrawLine(HDC dc, const std::string& text, int x, int y) {
  if (text.empty()) return;
  RECT target{x, y, x + 10000, y + 10000};
  DrawTextA(dc, text.c_str(), -1, &target, DT_NOCLIP | DT_NOPREFIX | DT_SINGLELINE | DT_LEFT | DT_TOP);
}

// Without a style the caption counts as bottom middle (7: row 7 / 3 = 2, column 7 % 3 = 1). A
// value outside 0..8 becomes 0, the same rule PauseMarkRect applies.
int Position(const CaptionStyle* style) {
  const int position = style ? style->position : 7;
  return position < 0 || position > 8 ? 0 : position;
}

// Falls back to the device's full resolution when dc belongs to no window, as with a memory
// context.
RECT ClientOf(HDC dc) {
  RECT area{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  const HWND window = WindowFromDC(dc);
  RECT client{};
  if (window && GetClientRect(window, &client)) area = client;
  return area;
}

// The panel's table: where the second column starts, the line height and
// the whole box.
struct PanelLayout {
  std::vector<PanelLine> lines;
  int lineHeight = 0;
  int padding = 0;
  int secondColumn = 0;
  RECT box{};
};

PanelLayout LayOutPanel(HDC dc, const std::string& text, const RECT& client) {
  PanelLayout layout;
  layout.lines = SplitPanel(text);
  int firstWidth = 0, secondWidth = 0, spanWidth = 0;
  for (const PanelLine& line : layout.lines) {
    const SIZE first = Measure(dc, line.first);
    layout.lineHeight = std::max<int>(layout.lineHeight, first.cy);
    // A line without a tab is kept out of firstWidth, so a long heading widens the box but does
    // not push the second column to the right.
    if (!line.split) {
      spanWidth = std::max<int>(spanWidth, first.cx);
      continue;
    }
    const SIZE second = Measure(dc, line.second);
    layout.lineHeight = std::max<int>(layout.lineHeight, second.cy);
    firstWidth = std::max<int>(firstWidth, first.cx);
    secondWidth = std::max<int>(secondWidth, second.cx);
  }
  layout.padding = std::max(2, layout.lineHeight / 2);
  // Stays 0 when no line has a tab, so a one-column panel gets no empty strip at its right.
  const int gap = secondWidth > 0 ? layout.lineHeight : 0;
  layout.secondColumn = firstWidth + gap;
  const int width = std::max(firstWidth + gap + secondWidth, spanWidth) + 2 * layout.padding;
  const int height = int(layout.lines.size()) * layout.lineHeight + 2 * layout.padding;
  // A panel larger than the client area gets a negative offset here and runs over both sides
  // equally.
  const int left = client.left + (client.right - client.left - width) / 2;
  const int top = client.top + (client.bottom - client.top - height) / 2;
  layout.box = RECT{left, top, left + width, top + height};
  return layout;
}

// Example: a hint 16 high gets padding 5 and margin 8, so its box is 26 high; in a client area 600
// high it starts at 8 in the top row or at 566 in the bottom row.
RECT HintBox(HDC dc, const std::string& hint, const RECT& client, int position) {
  const SIZE size = Measure(dc, hint);
  const int padding = std::max<int>(2, size.cy / 3);
  const int width = size.cx + 2 * padding, height = size.cy + 2 * padding;
  const int margin = std::max<int>(4, size.cy / 2);
  const int left = client.left + (client.right - client.left - width) / 2;
  const int top = HintRow(position) == 0 ? client.top + margin : client.bottom - margin - height;
  return RECT{left, top, left + width, top + height};
}

void Fill(HDC dc, const RECT& area, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// A box of `fill` with a one-pixel edge of `edge`.
void Box(HDC dc, const RECT& box, COLORREF fill, COLORREF edge) {
  Fill(dc, box, edge);
  RECT inner = box;
  InflateRect(&inner, -1, -1);
  Fill(dc, inner, fill);
}

void DrawPanel(HDC dc, const std::string& text, const RECT& client, const OverlayColours& colours) {
  const PanelLayout layout = LayOutPanel(dc, text, client);
  Box(dc, layout.box, colours.fill, colours.text);
  const int x = layout.box.left + layout.padding;
  int y = layout.box.top + layout.padding;
  for (const PanelLine& line : layout.lines) {
    DrawLine(dc, line.first, x, y);
    if (line.split) DrawLine(dc, line.second, x + layout.secondColumn, y);
    // Advances for empty lines too, although DrawLine draws nothing for them; the box height
    // counts them.
    y += layout.lineHeight;
  }
}

void DrawHint(HDC dc, const std::string& hint, const RECT& client, int position, const OverlayColours& colours) {
  const RECT box = HintBox(dc, hint, client, position);
  Box(dc, box, colours.fill, colours.text);
  const SIZE size = Measure(dc, hint);
  DrawLine(dc, hint, box.left + (box.right - box.left - size.cx) / 2, box.top + (box.bottom - box.top - size.cy) / 2);
}

// Example: a side of 64 gives bars 12 wide with a gap of 10, starting at (64 - 24 - 10) / 2 = 15
// and 37, and reaching from 16 to 48 down the box. The minimum of 2 keeps bars and gap visible in
// the smallest mark.
void DrawPauseMark(HDC dc, const RECT& mark, const OverlayColours& colours) {
  Box(dc, mark, colours.fill, colours.text);
  const int side = mark.right - mark.left;
  const int barWidth = std::max(2, side / 5), barTop = mark.top + side / 4, barBottom = mark.bottom - side / 4;
  const int gap = std::max(2, side / 6);
  const int firstLeft = mark.left + (side - 2 * barWidth - gap) / 2;
  Fill(dc, RECT{firstLeft, barTop, firstLeft + barWidth, barBottom}, colours.text);
  const int secondLeft = firstLeft + barWidth + gap;
  Fill(dc, RECT{secondLeft, barTop, secondLeft + barWidth, barBottom}, colours.text);
}

// Weighted brightness; the weights add up to 1000, so the result stays within 0..255.
int Luma(COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; }

void Unite(RECT* total, const RECT& part) {
  if (IsRectEmpty(total)) {
    *total = part;
    return;
  }
  RECT both;
  UnionRect(&both, total, &part);
  *total = both;
}

}  // namespace

OverlayColours OverlayColoursOf(const CaptionStyle* style) {
  const OverlayColours fallback{RGB(255, 255, 255), RGB(0, 0, 0)};
  if (!style) return fallback;
  // Brightness decides, not hue: pure blue on black differs by only 29 and falls back, while mid
  // grey (128) on black is kept.
  if (std::abs(Luma(style->textColour) - Luma(style->backgroundColour)) < 96) return fallback;
  return OverlayColours{style->textColour, style->backgroundColour};
}

// Example: 1920 x 1080 with position 7 gives side 45 and margin 15. Column 1 sends the mark right
// and row 2 sends it to the top, so its corner is (1860, 15). The result is relative to a client
// origin of (0, 0); callers shift it.
RECT PauseMarkRect(int width, int height, int position) {
  if (position < 0 || position > 8) position = 0;
  const int side = std::clamp(std::min(width, height) / 24, 12, 64);
  const int margin = side / 3;
  const bool right = position % 3 != 2;
  const bool bottom = position / 3 != 2;
  const int left = right ? width - margin - side : margin;
  const int top = bottom ? height - margin - side : margin;
  return RECT{left, top, left + side, top + side};
}

int HintRow(int position) { return position >= 0 && position <= 2 ? 2 : 0; }

// Repeats the font choice, the position rule and the conditions of DrawOverlay without drawing. A
// change to either must be made in both, or the reported area no longer matches what is drawn.
RECT OverlayBounds(HDC dc, const ViewOverlay& overlay) {
  RECT total{0, 0, 0, 0};
  const RECT client = ClientOf(dc);
  HGDIOBJ previous = overlay.font ? SelectObject(dc, overlay.font) : nullptr;
  if (!overlay.panel.empty()) Unite(&total, LayOutPanel(dc, overlay.panel, client).box);
  if (!overlay.hint.empty()) Unite(&total, HintBox(dc, overlay.hint, client, Position(overlay.style)));
  if (overlay.pauseMark) {
    RECT mark = PauseMarkRect(client.right - client.left, client.bottom - client.top, Position(overlay.style));
    OffsetRect(&mark, client.left, client.top);
    Unite(&total, mark);
  }
  if (previous) SelectObject(dc, previous);
  return total;
}

// The order sets what covers what: where parts overlap, the panel lies over the hint and the hint
// over the mark.
void DrawOverlay(HDC dc, const ViewOverlay& overlay) {
  if (overlay.panel.empty() && overlay.hint.empty() && !overlay.pauseMark) return;
  const RECT client = ClientOf(dc);
  const OverlayColours colours = OverlayColoursOf(overlay.style);
  const int position = Position(overlay.style);
  HGDIOBJ previous = overlay.font ? SelectObject(dc, overlay.font) : nullptr;
  // Without this, DrawTextA would paint the context's background colour behind the letters, over
  // the box's fill.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colours.text);
  if (overlay.pauseMark) {
    RECT mark = PauseMarkRect(client.right - client.left, client.bottom - client.top, position);
    OffsetRect(&mark, client.left, client.top);
    DrawPauseMark(dc, mark, colours);
  }
  if (!overlay.hint.empty()) DrawHint(dc, overlay.hint, client, position, colours);
  if (!overlay.panel.empty()) DrawPanel(dc, overlay.panel, client, colours);
  // The font is borrowed, so it must not stay selected in dc after the call.
  if (previous) SelectObject(dc, previous);
}
