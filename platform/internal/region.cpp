// Regions as lists of disjoint rectangles. Subtraction splits each rectangle
// into at most four pieces around the hole; union subtracts the new rectangle
// from nothing but adds only the parts not yet covered, so pieces stay
// disjoint and the area is exact.
#include "region.h"

#include <algorithm>

namespace vorlix {

bool RectIsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT RectIntersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (RectIsEmpty(r)) return RECT{0, 0, 0, 0};
  return r;
}

Region::Region(const RECT& rect) {
  if (!RectIsEmpty(rect)) rects_.push_back(rect);
}

RECT Region::bounds() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects_[0];
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

long long Region::area() const {
  long long total = 0;
  for (const RECT& r : rects_) total += (long long)(r.right - r.left) * (r.bottom - r.top);
  return total;
}

bool Region::contains(int x, int y) const {
  for (const RECT& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

bool Region::intersects(const RECT& rect) const {
  for (const RECT& r : rects_)
    if (!RectIsEmpty(RectIntersection(r, rect))) return true;
  return false;
}

// Appends to `out` the parts of `piece` outside `hole`.
static void SubtractInto(const RECT& piece, const RECT& hole, std::vector<RECT>& out) {
  RECT cut = RectIntersection(piece, hole);
  if (RectIsEmpty(cut)) {
    out.push_back(piece);
    return;
  }
  if (piece.top < cut.top) out.push_back({piece.left, piece.top, piece.right, cut.top});
  if (cut.bottom < piece.bottom) out.push_back({piece.left, cut.bottom, piece.right, piece.bottom});
  if (piece.left < cut.left) out.push_back({piece.left, cut.top, cut.left, cut.bottom});
  if (cut.right < piece.right) out.push_back({cut.right, cut.top, piece.right, cut.bottom});
}

static bool Covers(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

void Region::add(const RECT& rect) {
  if (RectIsEmpty(rect)) return;
  // Drop pieces the new rectangle covers whole (so that invalidating a whole
  // window after many small parts leaves one piece), then add what is new.
  rects_.erase(std::remove_if(rects_.begin(), rects_.end(), [&](const RECT& r) { return Covers(rect, r); }),
               rects_.end());
  std::vector<RECT> fresh{rect};
  for (const RECT& r : rects_) {
    std::vector<RECT> next;
    for (const RECT& f : fresh) SubtractInto(f, r, next);
    fresh.swap(next);
    if (fresh.empty()) return;
  }
  rects_.insert(rects_.end(), fresh.begin(), fresh.end());
}

void Region::add(const Region& other) {
  for (const RECT& r : other.rects_) add(r);
}

void Region::subtract(const RECT& rect) {
  if (RectIsEmpty(rect)) return;
  std::vector<RECT> out;
  for (const RECT& r : rects_) SubtractInto(r, rect, out);
  rects_.swap(out);
}

void Region::subtract(const Region& other) {
  for (const RECT& r : other.rects_) subtract(r);
}

void Region::intersect(const RECT& rect) {
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i = RectIntersection(r, rect);
    if (!RectIsEmpty(i)) out.push_back(i);
  }
  rects_.swap(out);
}

void Region::intersect(const Region& other) {
  std::vector<RECT> out;
  for (const RECT& a : rects_)
    for (const RECT& b : other.rects_) {
      RECT i = RectIntersection(a, b);
      if (!RectIsEmpty(i)) out.push_back(i);
    }
  rects_.swap(out);
}

void Region::offset(int dx, int dy) {
  for (RECT& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

}  // namespace vorlix
