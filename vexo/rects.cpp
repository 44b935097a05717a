// The changed rectangles of a decoded frame: dirty runs found, merged, bounded or queued.
#include "vexo/rects.h"

#include "platform/timer.h"

namespace {

// Turns the change map of a decoded picture into output rectangles, handed out one per call.
// NextDirtyRun walks the map and keeps its place in the descriptor's scan fields, so the next call
// goes on from there. CollectBox joins runs into a box, QueueBox moves it to output coordinates,
// and Merge joins it with queued neighbours. VexoNextRect drives this by rectState: 1 not scanned
// yet, 2 a run waits in dirtyRun, 3 map exhausted, 0 idle.
constexpr int32_t kGroupPixels = 64;  // 16 blocks of 4 pixels

// Extends run from the group at the scan position (already known to be changed).
int ExtendRun(OutputDescriptor* d, const uint8_t* map, VexoRun* run) {
  const int32_t width = int32_t(d->width);
  for (;;) {
    if (d->scanX + kGroupPixels < width) {
      run->width += kGroupPixels;
      d->scanX += kGroupPixels;
      if (map[++d->scanPos] == 0) return 1;
      continue;
    }
    // The group reaches or passes the right edge, so the run ends and the leftover pixels belong
    // to the next row. At width 100 the group at x 64 gives 36 pixels and leaves 64 + 64 - 100 =
    // 28.
    run->width += width - d->scanX;
    d->scanX = d->scanX + kGroupPixels - width;
    d->scanWraps = d->scanX != 0;
    d->scanY += 4;
    ++d->scanPos;
    return 1;
  }
}

void Finish(OutputDescriptor* d) { d->scanFinished = 1; }

}  // namespace

int NextDirtyRun(OutputDescriptor* d, VexoRun* run) {
  if (d->scanFinished) return 0;
  const uint8_t* map = OutputMap(d);
  const int32_t width = int32_t(d->width), height = int32_t(d->height);
  if (d->scanWraps) {
    // The last group can reach below the picture; that leftover is dropped before the map is read
    // again.
    if (d->scanY >= height) {
      Finish(d);
      return 0;
    }
    const int32_t rest = d->scanX;
    *run = VexoRun{0, d->scanY, rest, 4};
    d->scanWraps = 0;
    if (rest >= width) {
      // A group longer than the picture is wide: this whole row, the rest further on.
      run->width = width;
      // At width 24 a leftover of 40 fills this row and leaves 16. scanPos stays, as it already
      // points past this group.
      d->scanX = rest - width;
      d->scanWraps = d->scanX != 0;
      d->scanY += 4;
      return 1;
    }
    if (map[d->scanPos] == 0) return 1;
    return ExtendRun(d, map, run);
  }
  if (!d->scanStarted) {
    d->scanStarted = 1;
    d->scanPos = 0;
    d->scanX = d->scanY = 0;
  }
  // Width 0 must end here, or the subtracting loop below would never finish.
  if (d->scanY >= height || width == 0) {
    Finish(d);
    return 0;
  }
  while (map[d->scanPos] == 0) {
    ++d->scanPos;
    d->scanX += kGroupPixels;
    // One group can span several rows: at width 24, 64 pixels are two rows and 16 pixels.
    while (d->scanX >= width) {
      d->scanY += 4;
      d->scanX -= width;
    }
    if (d->scanY >= height) {
      Finish(d);
      return 0;
    }
  }
  d->scanByte = map[d->scanPos];
  *run = VexoRun{d->scanX, d->scanY, 0, 4};
  return ExtendRun(d, map, run);
}

namespace {

int64_t Area(const VexoRun& r) { return int64_t(r.width) * r.height; }

// Joins the newest rectangle to one that shares a whole edge with it, then compares the grown one
// with the rest again, since it may now fit another. rectCount counts four per rectangle and must
// be at least 4 here.
void Merge(Vexo* v) {
  uint32_t count = v->rectCount / 4;
  uint32_t n = count - 1;
  for (uint32_t q = 0; q < count; ++q) {
    if (q == n) continue;
    VexoBox& Q = v->rectQueue[q];
    const VexoBox N = v->rectQueue[n];
    bool merged = false;
    if (Q.left == N.left && Q.right == N.right) {
      if (Q.bottom == N.top) {
        Q.bottom = N.bottom;
        merged = true;
      } else if (Q.top == N.bottom) {
        Q.top = N.top;
        merged = true;
      }
    } else if (Q.top == N.top && Q.bottom == N.bottom) {
      if (Q.right == N.left) {
        Q.right = N.right;
        merged = true;
      } else if (Q.left == N.right) {
        Q.left = N.left;
        merged = true;
      }
    }
    if (!merged) continue;
    for (uint32_t i = n; i + 1 < count; ++i) v->rectQueue[i] = v->rectQueue[i + 1];
    --count;
    v->rectCount -= 4;
    // The grown rectangle is compared next; if it lay behind the removed entry, the shift moved it
    // down by one.
    n = q < n ? q : q - 1;
    q = uint32_t(-1);  // start again from the first
  }
}

// Queues a box of picture coordinates as an output rectangle and merges it.
void QueueBox(Vexo* v, VexoBox box) {
  if (v->flags & (VEXO_INTERLACED | VEXO_DOUBLED)) {
    box.top *= 2;
    box.bottom *= 2;
  }
  int32_t screenLeft = box.left + v->outputX;
  const int32_t aligned = screenLeft & ~7;
  // The left edge moves to a multiple of 8 only if that stays right of the video's own left edge.
  // With outputX 3, box.left 10 gives 13, then 8, and box.left becomes 5.
  if (screenLeft != aligned && aligned > v->outputX) {
    box.left -= screenLeft - aligned;
    screenLeft = aligned;
  }
  int32_t width = box.right - box.left;
  const int32_t rounded = (width + 7) & ~7;
  // Rounding up must not take in pixels past the picture's right edge.
  if (width != rounded && rounded < int32_t(v->width) - box.left) width = rounded;
  v->rectQueue[v->rectCount / 4] =
      VexoBox{screenLeft, box.top + v->outputY, screenLeft + width, box.bottom + v->outputY};
  v->rectCount += 4;
  Merge(v);
}

// Builds one box from the pending run and the runs after it.
void CollectBox(Vexo* v, int mode) {
  const VexoRun r = v->dirtyRun;
  VexoBox box{r.x, r.y, r.x + r.width, r.y + r.height};
  // A joined box may cover a quarter more than its runs. Two 64 x 4 runs, one above the other,
  // allow 640 and need 512, so they join; side by side with a 64-pixel gap they need 768 and stay
  // apart.
  int64_t allowance = Area(r) * 5 / 4;
  VexoRun s;
  for (;;) {
    if (!NextDirtyRun(v->output, &s)) {
      v->rectState = 3;
      break;
    }
    if (mode == RECT_BOUNDING) {
      if (s.x < box.left) box.left = s.x;
      if (s.x + s.width > box.right) box.right = s.x + s.width;
      box.bottom = s.y + s.height;
      continue;
    }
    allowance += Area(s) * 5 / 4;
    VexoBox candidate{s.x < box.left ? s.x : box.left,
                      box.top,
                      s.x + s.width > box.right ? s.x + s.width : box.right,
                      s.y + s.height};
    if (int64_t(candidate.right - candidate.left) * (candidate.bottom - candidate.top) > allowance) {
      v->dirtyRun = s;  // stays pending
      break;
    }
    box = candidate;
  }
  QueueBox(v, box);
}

}  // namespace

int VexoNextRect(Vexo* v, int mode) {
  if (!v) return 0;
  const uint32_t now = ReadMillisecondTimer();
  if (v->blitStartTime == 0) {
    v->blitStartTime = now;
    if (v->videoStartTime != 0) {
      v->videoTime += now - v->videoStartTime;
      v->videoStartTime = 0;
    }
  }
  if (v->rectState != 0) {
    if (mode == RECT_QUEUED) return 0;
    // Gathers up to four rectangles before giving one out, so later neighbours can still merge
    // with those waiting.
    while (v->rectCount < 16 && v->rectState != 0) {
      if (v->rectState == 3 || !v->output) {
        v->rectState = 0;
      } else if (v->rectState == 1) {
        const bool paletteNews = v->paletteChanged || v->paletteHeld;
        v->paletteHeld = 0;
        if (NextDirtyRun(v->output, &v->dirtyRun)) {
          v->rectState = 2;
        } else {
          v->rectState = 3;
          if (!paletteNews) break;
          // No block changed but the palette did: an empty rectangle says so.
          v->rectQueue[v->rectCount / 4] = VexoBox{0, 0, 0, 0};
          v->rectCount += 4;
        }
      } else {
        CollectBox(v, mode);
      }
    }
  }
  if (v->rectCount == 0) return 0;
  const VexoBox first = v->rectQueue[0];
  v->rectX = first.left;
  v->rectY = first.top;
  v->rectWidth = first.right - first.left;
  v->rectHeight = first.bottom - first.top;
  v->rectCount -= 4;
  for (uint32_t i = 0; i < v->rectCount / 4; ++i) v->rectQueue[i] = v->rectQueue[i + 1];
  return 1;
}
