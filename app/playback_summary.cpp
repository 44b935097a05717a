// The playback summary: the statistics of the last file played, as one message box, with the
// playing time in words and the name of the display mode.
#include "app/playback_summary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/player_state.h"
#include "platform/aligned_alloc.h"
#include "platform/win32/win32_message_box.h"

// Formats the statistics of a played file and shows them in a message box. ShowSummary allocates a
// fixed buffer, Build fills it line by line through Text, and a second buffer receives the copy
// that is shown. Besides the summary record, the text draws on globals for the peak data rate, the
// blitter name and the screen colours. ShutDownPlayback sets the last two from the display before
// closing it, so the summary does not need the buffer to exist.
PlaybackStats summary;
uint32_t peakDataRate = 0;
uint32_t peakDataRateFrame = 0;
char blitterName[128];
uint32_t screenColours = 0;

namespace {

// Both the allocations in ShowSummary and the limits in Text::Add use this size, so they must
// change together.
constexpr uint32_t kTextSize = 2048;
const char kCrLf[] = "\r\n";
const char kCrLfLf[] = "\r\n\n";
const char kCrLfCrLf[] = "\r\n\r\n";

// Indexed by the display buffer's mode, so the order is fixed.
constexpr const char* kModeNames[] = {
    "Automatic",
    "Full screen 320x240",
    "Full screen 320x200",
    "Full screen 320x200 direct",
    "Standard Windows DIBs",
    "WinG",
};
constexpr uint32_t kWinGMode = 5;

const char* Plural(uint32_t n) { return n == 1 ? "" : "s"; }

// Appends to a fixed buffer, cutting at its end.
struct Text {
  char* buffer;
  // Characters written so far, without the NUL; it never exceeds kTextSize - 1.
  size_t length;

  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (length >= kTextSize - 1) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer + length, kTextSize - length, format, args);
    va_end(args);
    // vsnprintf returns the length the text wanted, not what fitted. With 10 bytes left and 25
    // wanted, 9 are counted, the buffer is full, and later calls return at once.
    if (n > 0) length += static_cast<size_t>(n) < kTextSize - length ? static_cast<size_t>(n) : kTextSize - 1 - length;
  }
  // "whole.tenth" of numerator / divisor, the tenth cut off; 64-bit so long runs stay right.
  void Tenths(uint64_t numerator, uint64_t divisor) {
    // The divisor must not be zero, which callers ensure by using 1 instead. 100000 over 6671
    // gives "14.9", as the digits are cut and not rounded.
    Add("%llu.%llu",
        static_cast<unsigned long long>(numerator / divisor),
        static_cast<unsigned long long>(numerator * 10 / divisor % 10));
  }
  // Widened before multiplying, since t * 100 could overflow 32 bits. 250 ms of 2000 gives "12.5".
  void Percentage(uint32_t t, uint32_t total) { Tenths(uint64_t(t) * 100, total); }
  // Turns one frame's milliseconds into a rate: 40 gives "25.0", and 0 is counted as 1 ms.
  void FrameRate(uint32_t ms) { Tenths(1000, ms ? ms : 1); }
  void Duration(uint32_t ms) {
    char words[kDurationTextSize];
    Add("%s", FormatDuration(words, ms));
  }
};

void Build(Text* out, const PlaybackStats& s) {
  // Keeps the divisions below defined when the playing time is 0.
  const uint32_t total = s.playTime ? s.playTime : 1;
  out->Add("  Frame rate: ");
  if (s.framePeriod)
    out->Tenths(100000, s.framePeriod);
  else
    out->Add("As fast as possible.");
  out->Add("%s  Frame rate obtained: ", kCrLf);
  out->Tenths(uint64_t(s.playedFrames) * 1000, total);
  out->Add("%s  Total frames played: %u", kCrLf, s.playedFrames);
  out->Add("%s  Skipped frames: %u", kCrLf, s.skippedFrames);
  out->Add("%s  Sound skips: %u", kCrLf, s.soundSkips);
  out->Add("%s  Total playback time: ", kCrLf);
  out->Duration(s.playTime);
  out->Add("%s  Total open time: ", kCrLf);
  out->Duration(s.openDuration);
  out->Add("%s  Average frame size: %u", kCrLfCrLf, s.averageFrameBytes);
  out->Add("%s  Highest one second data rate: %u", kCrLf, peakDataRate);
  out->Add("%s  Highest one second data rate start frame: %u", kCrLf, peakDataRateFrame);
  out->Add("%s  Speed of playback device: %u", kCrLf, s.deviceSpeed);
  out->Add("%s  Memory used for playback: %u", kCrLf, s.memoryBytes);
  out->Add("%s  Total extra buffering memory: %u", kCrLf, s.bufferBytes);
  out->Add("%s  Highest extra buffering memory used: %u", kCrLf, s.bufferPeakBytes);
  out->Add("%s  Percentage spent decompressing video: ", kCrLfLf);
  out->Percentage(s.videoMs, total);
  out->Add("%s  Percentage spent decompressing audio: ", kCrLf);
  out->Percentage(s.audioMs, total);
  out->Add("%s  Percentage spent blitting: ", kCrLf);
  out->Percentage(s.blitMs, total);
  out->Add("%s  Percentage spent reading: ", kCrLf);
  out->Percentage(s.readMs, total);
  out->Add("%s  Percentage spent background reading: ", kCrLf);
  out->Percentage(s.backgroundMs, total);
  out->Add(" (when idle)");
  out->Add("%s  Slowest frame: %u  Frame rate: ", kCrLfLf, s.slowestNumber);
  out->FrameRate(s.slowestMs);
  // With a single frame there is no second slowest to report.
  if (s.playedFrames > 1) {
    out->Add("%s  Second slowest frame: %u  Frame rate: ", kCrLf, s.secondSlowestNumber);
    out->FrameRate(s.secondSlowestMs);
  }
  out->Add("%s  Screen colors: %u", kCrLfCrLf, screenColours);
  // The precision stops the read at the array's end even if no NUL is found.
  out->Add("%s  Display blitter: %.*s", kCrLf, static_cast<int>(sizeof blitterName), blitterName);
}

}  // namespace

// Shows at most two units and drops the remainder: 59999 gives "59 seconds", and 3725000 gives "1
// hour 2 minutes", losing 5 seconds. The buffer must hold kDurationTextSize bytes.
char* FormatDuration(char* buffer, uint32_t d) {
  constexpr size_t kSize = kDurationTextSize;
  if (d < 1000) {
    std::snprintf(buffer, kSize, "%u millisecond%s", d, Plural(d));
  } else if (d < 60000) {
    std::snprintf(buffer, kSize, "%u second%s", d / 1000, Plural(d / 1000));
  } else if (d < 3600000) {
    const uint32_t m = d / 60000, s = (d % 60000) / 1000;
    // The first unit's ending carries the separating blank, "s " or " ", so the format has none
    // between the two parts.
    std::snprintf(buffer, kSize, "%u minute%s%u second%s", m, m == 1 ? " " : "s ", s, Plural(s));
  } else {
    const uint32_t h = d / 3600000, m = (d % 3600000) / 60000;
    std::snprintf(buffer, kSize, "%u hour%s%u minute%s", h, h == 1 ? " " : "s ", m, Plural(m));
  }
  return buffer;
}

std::string BlitterName(const DisplayBuffer* display) {
  const uint32_t mode = display->mode;
  // A mode beyond the table gives an empty name instead of reading past its end.
  std::string name = mode < std::size(kModeNames) ? kModeNames[mode] : "";
  // Mode 5 covers two ways of drawing, and the table's "WinG" is replaced when DIB sections are
  // available.
  if (mode == kWinGMode && DisplayHasDibSections()) name = "DIBSection";
  if (display->converter && display->acceleratedUsed) {
    char converter[128] = {};
    name += " with accelerated blitting (";
    name += DescribeConverter(display->converter, converter);
    name += ")";
  }
  return name;
}

void ShowSummary() {
  char* text = static_cast<char*>(AllocAligned(kTextSize));
  if (!text) return;
  // Nothing was played, so there is no box.
  if (summary.playedFrames == 0) {
    FreeAligned(text);
    return;
  }
  Text out{text, 0};
  text[0] = 0;
  Build(&out, summary);
  char* shown = static_cast<char*>(AllocAligned(kTextSize));
  if (shown) {
    std::memcpy(shown, text + 1, out.length);  // the first blank is left out; the NUL comes along
    // ShutDownPlayback destroys the player window before calling this, and the front end's window
    // then becomes the owner.
    HWND owner = playerWindow ? playerWindow : frontEndWindow;
    MessageBoxA(owner, shown, "Vexo Summary", MB_OK);
    FreeAligned(shown);
  }
  FreeAligned(text);
}
