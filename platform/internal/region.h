// A region: a set of pixels kept as disjoint rectangles. Update regions,
// visible regions and clipping are all regions.
#pragma once

#include <vector>

#include "win32/types.h"

namespace vorlix {

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& rect);

  bool empty() const { return rects_.empty(); }
  const std::vector<RECT>& rects() const { return rects_; }
  RECT bounds() const;
  long long area() const;
  bool contains(int x, int y) const;
  bool intersects(const RECT& rect) const;

  void clear() { rects_.clear(); }
  void add(const RECT& rect);            // union
  void add(const Region& other);
  void subtract(const RECT& rect);
  void subtract(const Region& other);
  void intersect(const RECT& rect);
  void intersect(const Region& other);
  void offset(int dx, int dy);

 private:
  std::vector<RECT> rects_;  // disjoint, none empty
};

bool RectIsEmpty(const RECT& r);
RECT RectIntersection(const RECT& a, const RECT& b);

}  // namespace vorlix
