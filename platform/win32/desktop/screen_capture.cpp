// PNGs of the player's area after each present that changed it.
#include "platform/win32/desktop/screen_capture.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/monotonic_clock.h"
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/desktop/presents_log.h"
#include "platform/win32/desktop/screen_convert.h"

namespace {

// Counts the presents that touch the player's area and, when a capture directory is set, saves
// that area as a numbered PNG with a matching log line. A picture counts only once both are
// written; if either fails, the PNG is removed and that directory gets no more. The reason travels
// in errno from libpng or the log up to the final message.
uint32_t gCaptureCount = 0;
// Goes up whether or not captures are on, because the input script times its "@present" events by
// it.
uint32_t gPlayerAreaPresents = 0;
std::string gStoppedDirectory;  // a capture into it failed: no more PNGs there this run
int gPngErrno = 0;              // errno when libpng gave up

// libpng's errors end the write quietly; the caller names the reason.
void PngError(png_structp png, png_const_charp) {
  // Saved at once, before cleanup can overwrite errno. The jump lands at the setjmp in
  // WriteScreenPng, as libpng does not allow an error handler to return.
  gPngErrno = errno;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

}  // namespace

// A shown full-screen window, wherever it is in the z-order, makes the area the whole screen.
// Otherwise it is the client area of the shown window with the lowest serial, clipped to the
// screen, so a dialog opened later does not take over. Empty when nothing is shown.
RECT CaptureArea() {
  Desktop& d = TheDesktop();
  const RECT screen{0, 0, d.screen.width, d.screen.height};
  const Window* oldest = nullptr;
  for (int i = 0; i < d.zCount; ++i) {
    const Window& w = d.windows[d.zOrder[i]];
    if (!IsShown(&w)) continue;
    if (DesktopIsFullScreenWindow(w.handle)) return screen;
    if (!oldest || w.serial < oldest->serial) oldest = &w;
  }
  return oldest ? RectIntersect(ClientRectOnScreen(oldest), screen) : RECT{0, 0, 0, 0};
}

bool WriteScreenPng(const char* path, const RECT& area) {
  const VirtualScreen& s = TheDesktop().screen;
  const RECT r = RectIntersect(area, RECT{0, 0, s.width, s.height});
  if (RectIsEmpty(r)) return false;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  gPngErrno = 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const int32_t width = r.right - r.left;
  // Both buffers are created before setjmp, so a jump out of libpng skips no destructor.
  std::vector<uint32_t> xrgb(static_cast<size_t>(width));
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  // Volatile because it changes between setjmp and a possible longjmp; an ordinary local could
  // have an indeterminate value afterwards.
  volatile bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_IHDR(png,
                 info,
                 static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(r.bottom - r.top),
                 8,
                 PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (LONG y = r.top; y < r.bottom; ++y) {
      ScreenRowToXrgb(s, r.left, y, width, xrgb.data());
      for (int32_t i = 0; i < width; ++i) {
        // Drops the unused top byte and stores red, green, blue: 0x00123456 becomes 0x12, 0x34,
        // 0x56.
        row[3 * i] = static_cast<png_byte>(xrgb[i] >> 16);
        row[3 * i + 1] = static_cast<png_byte>(xrgb[i] >> 8);
        row[3 * i + 2] = static_cast<png_byte>(xrgb[i]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // Closing flushes buffered data, so a full disk may show up only here; the picture then counts
  // as failed.
  const bool closed = std::fclose(f) == 0;
  if (!ok && gPngErrno) errno = gPngErrno;
  if (ok && closed) return true;
  // Kept across unlink, which may set errno itself.
  const int error = errno;
  unlink(path);
  errno = error;
  return false;
}

uint32_t PlayerAreaPresents() { return gPlayerAreaPresents; }

void CaptureAfterPresent(const RectList* changed) {
  const RECT area = CaptureArea();
  if (RectIsEmpty(area)) return;
  bool touched = false;
  for (int i = 0; i < changed->count && !touched; ++i) touched = !RectIsEmpty(RectIntersect(changed->rects[i], area));
  if (!touched) return;
  ++gPlayerAreaPresents;
  const char* directory = std::getenv("VEXO_CAPTURE_SCREEN");
  if (!directory || !*directory || gStoppedDirectory == directory) return;
  // Taken before the PNG is encoded, so the logged time does not include the cost of writing it.
  const uint64_t now = MonotonicNanoseconds();
  char name[32];
  // The number advances only after a success, so the names run on without gaps: present_00000.png,
  // present_00001.png.
  std::snprintf(name, sizeof name, "present_%05u.png", gCaptureCount);
  const std::string path = std::string(directory) + "/" + name;
  std::string failed;
  int error = 0;
  // Cleared so that a failure which sets no errno is reported as "write error" and not with a
  // stale reason.
  errno = 0;
  if (!WriteScreenPng(path.c_str(), area)) {
    error = errno;
    failed = path;
  } else if (!LogPresent(directory, name, now, area, &failed)) {
    error = errno;
    unlink(path.c_str());  // presents.tsv lists every PNG there is
  } else {
    ++gCaptureCount;
    return;
  }
  // Later presents are still counted but write nothing while the variable names this directory; a
  // different one would be tried.
  gStoppedDirectory = directory;
  std::fprintf(stderr,
               "vexo: VEXO_CAPTURE_SCREEN: cannot write %s: %s; the screen capture stops after %u pictures\n",
               failed.c_str(),
               error ? std::strerror(error) : "write error",
               gCaptureCount);
}
