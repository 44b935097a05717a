// The facts vexotool info prints about a video, as text or as a JSON line.
#include "tools/vexotool/video/video_facts.h"

#include <cstdio>
#include <string>
#include <vector>

#include "vexo/header.h"

namespace {

// One usable sound track in printable form. index is its slot in the header's track table, so
// printed numbers can have gaps when earlier slots are unused.
struct TrackFacts {
  int index;
  uint32_t rate, channels, bits;
  const char* codec;
};

// Goes through the seven track slots in order and decodes the info word of each usable one. Both
// printers use this list, so text and JSON agree on which tracks exist.
std::vector<TrackFacts> UsableTracks(const Vexo* v) {
  std::vector<TrackFacts> tracks;
  for (int t = 0; t < 7; ++t) {
    const uint32_t info = v->trackInfo[t];
    if (!TrackUsable(info)) continue;
    tracks.push_back(
        {t, TrackRate(info), info & TRACK_STEREO ? 2u : 1u, info & TRACK_16BIT ? 16u : 8u, TrackCodecName(info)});
  }
  return tracks;
}

const char* Bool(bool b) { return b ? "true" : "false"; }

// The length of the well-formed UTF-8 sequence at p (shortest form, no surrogates, at
// most U+10FFFF), or 0.
size_t Utf8Length(const unsigned char* p, size_t left) {
  const unsigned c = p[0];
  // The lead byte's high bits give the length. A stray continuation byte (0x80 to 0xBF) or a byte
  // from 0xF8 up matches no pattern and gives 0.
  const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  // Checked before the loop so that a sequence cut off by the end of the text is never read past
  // it.
  if (n == 0 || n > left) return 0;
  // Keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. For E2 82 AC this starts
  // with 2, becomes 0x82 after the second byte and 0x20AC after the third.
  uint32_t code = n == 1 ? c : c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (p[i] & 0x3F);
  }
  // The least code point that needs each length, indexed by n. C0 80 decodes to 0, below 0x80, and
  // is refused as an overlong form.
  static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// A JSON string: quotes, backslashes and control characters escaped, and each byte NN
// that is not part of well-formed UTF-8 written \udcNN (a lone low surrogate, which
// UTF-8 text never holds), so that any name comes back byte for byte.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = bytes[i];
    const size_t n = Utf8Length(bytes + i, text.size() - i);
    char code[8];
    if (n == 0) {
      std::snprintf(code, sizeof code, "\\udc%02x", c);
      out += code;
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out.append(text, i, n);
    }
    // The escaped characters are all ASCII, so n is 1 for them; otherwise the whole sequence has
    // just been copied.
    i += n;
  }
  return out + "\"";
}

// Facts counted from the header and the file: zero when the video is unpaced.
struct Totals {
  uint64_t fileBytes, videoBytes;
  double seconds, framesPerSecond, bitsPerSecond;
};

// offset must not exceed fileBytes, or the subtraction wraps; OpenVideoSource refuses such an
// offset.
Totals TotalsOf(const Vexo* v, const VideoSource& source, uint32_t offset) {
  Totals t{source.fileBytes, source.fileBytes - offset, 0, 0, 0};
  // frameTime is in units of 10 microseconds, 100000 to the second. A frameTime of 4000 gives 25
  // frames a second, and 250 such frames last 10 s; 500000 bytes over that time make 400000 bits a
  // second.
  if (v->frameTime) {
    t.framesPerSecond = 100000.0 / v->frameTime;
    t.seconds = double(v->frameCount) * v->frameTime / 100000.0;
    // A paced video with no frames lasts 0 seconds, which must not become a divisor.
    t.bitsPerSecond = t.seconds > 0 ? t.videoBytes * 8 / t.seconds : 0;
  }
  return t;
}

// Builds one JSON object from several printf calls. The object stays open until the last call,
// where both branches print the closing brace and the newline, so a new field has to go before
// them.
void PrintJsonFacts(const std::string& path, const Vexo* v, uint32_t storedHeight, const Totals& totals) {
  // Only the path needs escaping, as it can hold any bytes. %.4s reads at most four characters, so
  // the signature needs no terminator.
  std::printf(
      "{\"file\": %s, \"signature\": \"%.4s\", \"width\": %u, \"height\": %u, \"reportedHeight\": %u, "
      "\"frameCount\": %u, \"frameRate\": %d, \"frameTime\": %u, \"ringFrame\": %s, "
      "\"interlaced\": %s, \"doubled\": %s, \"tracks\": [",
      JsonString(path).c_str(),
      v->signature,
      v->width,
      storedHeight,
      v->height,
      v->frameCount,
      v->frameRate,
      v->frameTime,
      Bool(v->videoFlags & VIDEO_RING_FRAME),
      Bool(v->flags & VEXO_INTERLACED),
      Bool(v->flags & VEXO_DOUBLED));
  const std::vector<TrackFacts> tracks = UsableTracks(v);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const TrackFacts& t = tracks[i];
    std::printf("%s{\"index\": %d, \"rate\": %u, \"channels\": %u, \"bits\": %u, \"codec\": \"%s\"}",
                i ? ", " : "",
                t.index,
                t.rate,
                t.channels,
                t.bits,
                t.codec);
  }
  std::printf(
      "], \"largestFrame\": %u, \"averageFrameSize\": %u, \"peakSecondBytes\": %u, "
      "\"peakSecondFrame\": %u, \"fileBytes\": %llu, \"videoBytes\": %llu",
      v->largestFrame,
      v->averageFrameSize,
      v->peakSecondBytes,
      v->peakSecondFrame,
      static_cast<unsigned long long>(totals.fileBytes),
      static_cast<unsigned long long>(totals.videoBytes));
  // An unpaced video has no known duration or rate, so these fields are null instead of the zeros
  // in totals. Durations are multiples of 10 microseconds, which five decimals show in full.
  if (v->frameTime)
    std::printf(", \"durationSeconds\": %.5f, \"framesPerSecond\": %.5f, \"averageBitsPerSecond\": %.0f}\n",
                totals.seconds,
                totals.framesPerSecond,
                totals.bitsPerSecond);
  else
    std::printf(", \"durationSeconds\": null, \"framesPerSecond\": null, \"averageBitsPerSecond\": null}\n");
}

void PrintTextFacts(const Vexo* v, uint32_t storedHeight, const Totals& totals) {
  std::printf("signature        %.4s\n", v->signature);
  std::printf("picture          %u x %u", v->width, storedHeight);
  // The shown size appears only when it differs from the stored one, which happens when lines are
  // interlaced or doubled.
  if (v->height != storedHeight)
    std::printf(" (shown %u x %u, %s)", v->width, v->height, v->flags & VEXO_INTERLACED ? "interlaced" : "doubled");
  std::printf("\nframes           %u%s\n", v->frameCount, v->videoFlags & VIDEO_RING_FRAME ? " and a ring frame" : "");
  if (v->frameTime) {
    std::printf("frame time       %u x 10 us (%.3f frames a second)\n", v->frameTime, totals.framesPerSecond);
    std::printf("duration         %.3f s\n", totals.seconds);
  } else {
    std::printf("frame time       unpaced\n");
  }
  const std::vector<TrackFacts> tracks = UsableTracks(v);
  if (tracks.empty()) std::printf("sound            none\n");
  for (const TrackFacts& t : tracks)
    std::printf("track %d          %u Hz, %s, %u-bit, %s\n",
                t.index,
                t.rate,
                t.channels == 2 ? "stereo" : "mono",
                t.bits,
                t.codec);
  std::printf("file size        %llu bytes", static_cast<unsigned long long>(totals.fileBytes));
  // The two sizes differ only when the video starts at a nonzero offset in the file.
  if (totals.videoBytes != totals.fileBytes)
    std::printf(" (the video %llu bytes)", static_cast<unsigned long long>(totals.videoBytes));
  std::printf("\n");
  if (v->frameTime) std::printf("average bit rate %.1f kbit/s\n", totals.bitsPerSecond / 1000);
  std::printf("largest frame    %u bytes\naverage frame    %u bytes\n", v->largestFrame, v->averageFrameSize);
  std::printf("busiest second   %u bytes from frame %u\n", v->peakSecondBytes, v->peakSecondFrame);
}

}  // namespace

void PrintVideoFacts(const std::string& path, const Vexo* v, const VideoSource& source, uint32_t offset, bool json) {
  // The record's height is the reported one, twice the stored height for interlaced or doubled
  // video: a reported 480 means 240 stored lines.
  const uint32_t storedHeight = v->flags & (VEXO_INTERLACED | VEXO_DOUBLED) ? v->height / 2 : v->height;
  const Totals totals = TotalsOf(v, source, offset);
  if (json)
    PrintJsonFacts(path, v, storedHeight, totals);
  else
    PrintTextFacts(v, storedHeight, totals);
}
