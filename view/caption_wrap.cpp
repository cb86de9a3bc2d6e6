// Caption wrapping, greedily: each line takes as many whole words as fit,
// measured with the same DrawTextA rules that draw it (a line's width is
// measured whole, not summed from its words, so kerning and a last glyph's
// overhang count as they will on screen). The spaces a line is broken at
// are dropped; the line breaks already in the text are kept. A word wider
// than a line is cut at the longest run of its characters that fits, found
// by halving, so even a caption of one long word stays inside.
#include "view/caption_wrap.h"

#include <vector>

namespace {

SIZE Extent(HDC dc, const std::string& text, UINT flags) {
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | flags);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int LineWidth(HDC dc, const std::string& line) { return Extent(dc, line, DT_SINGLELINE).cx; }

size_t SkipSpaces(const std::string& text, size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

size_t WordEnd(const std::string& text, size_t at) {
  at = SkipSpaces(text, at);
  while (at < text.size() && text[at] != ' ') ++at;
  return at;
}

// The end of the longest run from `start` that fits; at least one character.
size_t CharactersThatFit(HDC dc, const std::string& text, size_t start, size_t end, int maxWidth) {
  size_t fits = start + 1, tooLong = end;  // the whole word is known not to fit
  while (tooLong - fits > 1) {
    const size_t middle = fits + (tooLong - fits) / 2;
    if (LineWidth(dc, text.substr(start, middle - start)) <= maxWidth)
      fits = middle;
    else
      tooLong = middle;
  }
  return fits;
}

void WrapParagraph(HDC dc, const std::string& paragraph, int maxWidth, std::vector<std::string>& lines) {
  size_t start = 0;
  do {
    size_t end = start;
    for (size_t next = WordEnd(paragraph, end); next > end; next = WordEnd(paragraph, end)) {
      if (LineWidth(dc, paragraph.substr(start, next - start)) > maxWidth) break;
      end = next;
    }
    if (end == start && start < paragraph.size())
      end = CharactersThatFit(dc, paragraph, start, WordEnd(paragraph, start), maxWidth);
    lines.push_back(paragraph.substr(start, end - start));
    start = SkipSpaces(paragraph, end);
  } while (start < paragraph.size());
}

// The text's own lines, at "\r\n", "\n" or "\r" as DrawTextA takes them.
std::vector<std::string> Paragraphs(const std::string& text) {
  std::vector<std::string> paragraphs(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      paragraphs.back() += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    paragraphs.emplace_back();
  }
  return paragraphs;
}

std::string Joined(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

}  // namespace

std::string WrapCaption(HDC dc, const char* text, int maxWidth, int maxHeight) {
  std::string plain = text;
  for (char& c : plain)
    if (c == '\t') c = ' ';
  const SIZE whole = Extent(dc, plain, 0);
  if ((whole.cx <= maxWidth && whole.cy <= maxHeight) || maxWidth <= 0 || maxHeight <= 0) return plain;
  std::vector<std::string> lines;
  for (const std::string& paragraph : Paragraphs(plain)) WrapParagraph(dc, paragraph, maxWidth, lines);
  // Every line is as high as the font, so the whole lines that fit are the
  // first maxHeight / lineHeight of them.
  const int lineHeight = Extent(dc, "M", DT_SINGLELINE).cy;
  size_t kept = lines.size();
  if (lineHeight > 0 && int64_t(kept) * lineHeight > maxHeight) kept = size_t(maxHeight / lineHeight);
  return Joined(lines, kept < 1 ? 1 : kept);
}
