#pragma once
// Rectangle arithmetic of the desktop: intersections, unions and small lists of
// non-overlapping rectangles (visible regions, changed areas).
#include "platform/win32/win32_types.h"

inline bool RectIsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT RectIntersect(const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left,
         a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom};
  if (RectIsEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}
inline RECT RectUnion(const RECT& a, const RECT& b) {
  if (RectIsEmpty(a)) return b;
  if (RectIsEmpty(b)) return a;
  return RECT{a.left < b.left ? a.left : b.left,
              a.top < b.top ? a.top : b.top,
              a.right > b.right ? a.right : b.right,
              a.bottom > b.bottom ? a.bottom : b.bottom};
}
inline RECT RectOffset(const RECT& r, LONG dx, LONG dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
inline bool RectContainsPoint(const RECT& r, LONG x, LONG y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Up to kRectListMax disjoint rectangles; beyond that the list keeps a covering superset.
constexpr int kRectListMax = 32;
struct RectList {
  int count;
  RECT rects[kRectListMax];
};

void RectListClear(RectList* list);
// Adds an area (merged into the bounding box of everything when the list is full).
void RectListAdd(RectList* list, const RECT& r);
// Removes an area from every rectangle of the list.
void RectListSubtract(RectList* list, const RECT& cut);
// Keeps only the parts inside clip.
void RectListClip(RectList* list, const RECT& clip);
RECT RectListBounds(const RectList* list);
