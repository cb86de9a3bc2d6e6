// Rectangle helpers, with Win32's conventions: right and bottom edges are
// outside, and an empty rectangle has no area.
#include <algorithm>

#include "windows.h"

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

// Null counts as empty, and so do inverted edges, not just zero width or height.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL PtInRect(const RECT* rect, POINT point) {
  // With {0, 0, 10, 10}, (9, 9) is inside but (10, 9) is not.
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx, rect->right += dx, rect->top += dy, rect->bottom += dy;
  return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  // Width changes by twice dx. Nothing clamps a negative one: {0, 0, 10, 10} with dx -6 gets left
  // 6 and right 4, which IsRectEmpty reports as empty.
  rect->left -= dx, rect->right += dx, rect->top -= dy, rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b) {
  if (!result || !a || !b) return FALSE;
  // Built in a local so that `result` may be `a` or `b`. Rectangles that only touch, right 10
  // against left 10, give zero width and count as disjoint.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(result);
    return FALSE;
  }
  *result = r;
  return TRUE;
}

BOOL UnionRect(RECT* result, const RECT* a, const RECT* b) {
  if (!result || !a || !b) return FALSE;
  // An empty operand is ignored, or its coordinates would stretch the union towards them.
  if (IsRectEmpty(a)) *result = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
  else if (IsRectEmpty(b)) *result = *a;
  else *result = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                      std::max(a->bottom, b->bottom)};
  return !IsRectEmpty(result);
}

// Edges are compared as stored, so two empty rectangles can differ; two nulls are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
