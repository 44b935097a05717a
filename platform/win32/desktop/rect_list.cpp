// Small lists of rectangles: adding, subtracting, clipping and their bounds.
#include "platform/win32/desktop/rect_list.h"

void RectListClear(RectList* list) { list->count = 0; }

RECT RectListBounds(const RectList* list) {
  RECT b{0, 0, 0, 0};
  for (int i = 0; i < list->count; ++i) b = RectUnion(b, list->rects[i]);
  return b;
}

void RectListAdd(RectList* list, const RECT& r) {
  if (RectIsEmpty(r)) return;
  // Parts already covered are dropped; what is left is appended piece by piece.
  RectList pieces;
  pieces.count = 1;
  pieces.rects[0] = r;
  for (int i = 0; i < list->count && pieces.count > 0; ++i) RectListSubtract(&pieces, list->rects[i]);
  for (int i = 0; i < pieces.count; ++i) {
    if (list->count == kRectListMax) {
      const RECT all = RectUnion(RectListBounds(list), r);
      list->count = 1;
      list->rects[0] = all;
      return;
    }
    list->rects[list->count++] = pieces.rects[i];
  }
}

void RectListSubtract(RectList* list, const RECT& cut) {
  if (RectIsEmpty(cut)) return;
  RectList out;
  out.count = 0;
  bool overflow = false;
  auto push = [&](const RECT& piece) {
    if (RectIsEmpty(piece)) return;
    if (out.count == kRectListMax) {
      overflow = true;
      return;
    }
    out.rects[out.count++] = piece;
  };
  for (int i = 0; i < list->count; ++i) {
    const RECT& r = list->rects[i];
    const RECT in = RectIntersect(r, cut);
    if (RectIsEmpty(in)) {
      push(r);
      continue;
    }
    push(RECT{r.left, r.top, r.right, in.top});
    push(RECT{r.left, in.bottom, r.right, r.bottom});
    push(RECT{r.left, in.top, in.left, in.bottom});
    push(RECT{in.right, in.top, r.right, in.bottom});
  }
  // A list too fragmented to hold keeps its rectangles uncut (a superset stays correct for
  // changed areas; visible regions of that complexity do not occur with a few windows).
  if (!overflow) *list = out;
}

void RectListClip(RectList* list, const RECT& clip) {
  int n = 0;
  for (int i = 0; i < list->count; ++i) {
    const RECT r = RectIntersect(list->rects[i], clip);
    if (!RectIsEmpty(r)) list->rects[n++] = r;
  }
  list->count = n;
}
