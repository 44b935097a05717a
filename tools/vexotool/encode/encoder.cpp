// A whole encode: pictures kept or quantised, coded, and written frame by frame with their sound chunks.
#include "tools/vexotool/encode/encoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "tools/vexotool/encode/palette_chunk.h"
#include "tools/vexotool/encode/quantiser.h"
#include "tools/vexotool/encode/video_encoder.h"
#include "tools/vexotool/encode/vexo_writer.h"

namespace {

// One line on stderr, rewritten in place: the step, how far it is, its speed and the
// time it still needs.
struct Progress {
  bool enabled;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), last = start, stepStart = start;
  const char* step = nullptr;
  bool shown = false;
  void Update(const char* what, size_t done, size_t total) {
    if (!enabled) return;
    auto now = std::chrono::steady_clock::now();
    if (what != step) {
      step = what;
      stepStart = now;
    }
    if (now - start < std::chrono::seconds(1) || now - last < std::chrono::milliseconds(500) ||
        now - stepStart < std::chrono::milliseconds(200))  // a speed needs some time to measure
      return;
    last = now;
    shown = true;
    const double seconds = std::chrono::duration<double>(now - stepStart).count();
    const double speed = seconds > 0 ? done / seconds : 0;
    const double left = speed > 0 ? (total - done) / speed : 0;
    std::fprintf(stderr,
                 "\r%s: %3.0f%% (%zu of %zu), %.1f frames/s, %.0f s left   ",
                 what,
                 total ? 100.0 * done / total : 100.0,
                 done,
                 total,
                 speed,
                 left);
    std::fflush(stderr);
  }
  ~Progress() {
    if (shown) std::fprintf(stderr, "\r%78s\r", "");
  }
};

// Turns an input picture into the stored picture: columns padded to a multiple of 4 by
// repeating the last one, every second line for interlaced or doubled files, lines
// padded the same way.
void StorePicture(const uint8_t* indices, int width, int height, bool halfLines, int storedWidth, int storedHeight,
                  uint8_t* out) {
  for (int y = 0; y < storedHeight; ++y) {
    int sy = std::min(halfLines ? 2 * y : y, height - 1);
    const uint8_t* row = indices + size_t(sy) * width;
    uint8_t* dst = out + size_t(y) * storedWidth;
    std::memcpy(dst, row, width);
    for (int x = width; x < storedWidth; ++x) dst[x] = row[width - 1];
  }
}

// The picture's pixels as RGB: its own, or an indexed picture's through its palette into `rgb`.
const uint8_t* RgbPixels(const InputImage& image, std::vector<uint8_t>* rgb) {
  if (!image.indexed) return image.pixels.data();
  rgb->resize(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) std::memcpy(&(*rgb)[3 * i], image.palette + 3 * image.pixels[i], 3);
  return rgb->data();
}

std::string PictureName(const FrameSource& source, size_t k) {
  return k < source.names.size() ? source.names[k] : "picture " + std::to_string(k);
}

// The frame time in 10-microsecond units of a header frame-rate field.
int64_t FrameTicks(int32_t frameRate) { return frameRate > 0 ? int64_t(frameRate) * 100 : -int64_t(frameRate); }

}  // namespace

namespace {

// Encodes with the given colour handling; *mixed is set (and false returned) when an
// indexed sequence turns out to hold an RGB picture.
bool Encode(const EncodeOptions& options, const FrameSource& source, const std::string& outPath, bool quantiseAll,
            EncodeSummary* summary, std::string* error, bool* mixed) {
  *summary = EncodeSummary();
  if (source.count == 0) {
    *error = "no frames to encode";
    return false;
  }
  const int64_t frameTime = FrameTicks(options.frameRate);
  std::vector<SoundTrackEncoder> tracks(options.tracks.size());
  std::vector<bool> slotUsed(7, false);
  for (size_t i = 0; i < options.tracks.size(); ++i) {
    const TrackRequest& r = options.tracks[i];
    if (r.index < 0 || r.index > 6 || slotUsed[r.index]) {
      *error = "track numbers must be distinct and 0 to 6";
      return false;
    }
    slotUsed[r.index] = true;
    if (frameTime == 0) {
      *error = "sound tracks need a frame rate";
      return false;
    }
    if (!PrepareSoundTrack(&tracks[i], r, frameTime, source.count, options.ring, error)) return false;
  }
  std::sort(tracks.begin(), tracks.end(), [](const SoundTrackEncoder& a, const SoundTrackEncoder& b) {
    return a.request.index < b.request.index;
  });
  InputImage image;
  if (!source.load(0, &image, error)) return false;
  const int width = image.width, height = image.height;
  const bool halfLines = options.interlace || options.doubled;
  const int storedWidth = (width + 3) & ~3;
  const int storedHeight = ((halfLines ? (height + 1) / 2 : height) + 3) & ~3;
  summary->width = width;
  summary->height = height;
  summary->storedWidth = storedWidth;
  summary->storedHeight = storedHeight;
  if (storedWidth != width || (halfLines ? storedHeight * 2 != height : storedHeight != height))
    summary->notes.push_back("picture padded to whole 4x4 blocks");

  Progress progress{options.progress};
  // Colour reduction for RGB input: one palette for the video, made from every picture
  // (exact when they use 256 colours or fewer at 6 bits a channel); a picture whose
  // colours it lacks gets a palette of its own when that one can be exact, or (adaptive)
  // whenever the colours drift.
  ColourMapper mapper;
  uint8_t palette6[kPaletteBytes] = {};
  double paletteError = 0;
  int largestError = 0;
  size_t largestErrorFrame = 0;
  // Indexed pictures are kept as they are; RGB ones (or a sequence that starts with one)
  // are quantised.
  const bool quantise = quantiseAll || !image.indexed;
  if (quantise && !options.adaptivePalette) {
    ColourHistogram histogram;
    std::vector<uint8_t> rgb;
    for (size_t k = 0; k < source.count; ++k) {
      InputImage pic;
      if (!source.load(k, &pic, error)) return false;
      AddToHistogram(&histogram, RgbPixels(pic, &rgb), pic.indexed ? pic.pixels.size() : pic.pixels.size() / 3);
      progress.Update("palette", k + 1, source.count);
    }
    MakePalette(histogram, palette6);
    SetMapperPalette(&mapper, palette6);
  }

  VideoEncoder video;
  SetUpVideoEncoder(&video, storedWidth, storedHeight, options.version, options.lossy);
  ReserveVideoFrames(&video, source.count + (options.ring ? 1 : 0));
  std::vector<uint8_t> indices(size_t(width) * height), stored(size_t(storedWidth) * storedHeight);
  std::vector<uint8_t> rgb;
  int roundedEntries = 0;
  for (size_t k = 0; k < source.count; ++k) {
    if (k > 0 && !source.load(k, &image, error)) return false;
    if (image.width != width || image.height != height) {
      *error = PictureName(source, k) + ": differs in size from the first picture";
      return false;
    }
    uint8_t framePalette[kPaletteBytes];
    if (!quantise && !image.indexed) {
      *mixed = true;
      return false;
    }
    if (!quantise) {
      for (int i = 0; i < kPaletteBytes; ++i) {
        framePalette[i] = NearestSixBit(image.palette[i]);
        if (k == 0 && ExpandSixBit(framePalette[i]) != image.palette[i]) ++roundedEntries;
      }
      std::memcpy(indices.data(), image.pixels.data(), indices.size());
    } else {
      const uint8_t* pixels = RgbPixels(image, &rgb);
      const std::vector<int> colours = ColoursOf(pixels, indices.size());
      const bool held = PaletteHoldsAll(colours, palette6);
      const bool exact = colours.size() <= 256;
      double e = 0;
      if (options.adaptivePalette && k > 0 && !held && !exact) e = MappingError(&mapper, pixels, indices.size());
      if (options.adaptivePalette ? k == 0 || (!held && (exact || e > 2 * paletteError + 100)) : !held && exact) {
        uint8_t previous[kPaletteBytes];
        std::memcpy(previous, palette6, kPaletteBytes);
        ColourHistogram histogram;
        AddToHistogram(&histogram, pixels, indices.size());
        MakePalette(histogram, palette6);
        if (k > 0) AlignPalette(previous, palette6);
        SetMapperPalette(&mapper, palette6);
        if (options.adaptivePalette) paletteError = MappingError(&mapper, pixels, indices.size());
      }
      MapPicture(&mapper, pixels, width, height, options.dither, indices.data());
      const int frameError = LargestColourError(mapper, pixels, indices.data(), indices.size());
      if (frameError > largestError) largestError = frameError, largestErrorFrame = k;
      std::memcpy(framePalette, palette6, kPaletteBytes);
    }
    StorePicture(indices.data(), width, height, halfLines, storedWidth, storedHeight, stored.data());
    AddVideoFrame(&video, stored.data(), framePalette);
    progress.Update("pictures", k + 1, source.count);
  }
  if (largestError > 2)
    summary->notes.push_back("colours changed by up to " + std::to_string(largestError) + "/255 a channel (first in " +
                             PictureName(source, largestErrorFrame) + "): the pictures use more than 256 colours");
  if (roundedEntries)
    summary->notes.push_back(std::to_string(roundedEntries) +
                             " palette components of the first picture rounded to 6 bits");
  if (options.ring) AddRingFrame(&video);
  if (!BuildVideoTrees(&video, error)) return false;
  if (video.chosen->replaced)
    summary->notes.push_back(std::to_string(video.chosen->replaced) +
                             " pixel pairs changed by one pixel: the pictures used every 16-bit value");

  VexoFileWriter writer;
  const size_t storedFrames = video.frames;
  const TreeSet& trees = VideoTrees(video);
  if (!OpenVexoFile(&writer, outPath, storedFrames, trees.block.size(), error)) return false;
  // Frame 0 carries the sound of frames 0 to lead, frame k that of frame k + lead; the
  // last frame also the rest, and the ring frame (looping on to frame 1) that of frame
  // count + lead, which the looped sound makes the sound of frame lead again.
  const size_t lead = SoundLeadFrames(frameTime);
  auto soundEnd = [&](size_t k) { return k + 1 + lead; };
  // A frame without a chunk for the clock track feeds no track at all, so where a track
  // has no sound to give (a transform block is still incomplete, or the frame is too
  // short), every track keeps that frame's sound for the next frame (never past the
  // last one).
  std::vector<bool> holdSound(source.count, false);
  for (size_t k = 1; k + 1 < source.count; ++k)
    for (const SoundTrackEncoder& t : tracks)
      if (SoundFrameEmpty(t, k + lead)) holdSound[k] = true;
  size_t soundFrom = 0;  // first frame time whose sound is not yet written
  std::vector<uint8_t> frame;
  for (size_t k = 0; k < storedFrames; ++k) {
    const bool ringFrame = k == source.count;
    frame.clear();
    uint8_t type = 0;
    if (!video.paletteChunks[k].empty()) {
      type |= 1;
      frame = video.paletteChunks[k];
      summary->paletteBytes += frame.size();
    }
    const bool hold = !ringFrame && holdSound[k];
    for (SoundTrackEncoder& t : tracks) {
      const size_t before = frame.size();
      const size_t from = ringFrame ? source.count + lead : soundFrom;
      const size_t end = ringFrame ? source.count + lead + 1 : soundEnd(k);
      if (hold || !AppendSoundChunk(&t, from, end, &frame)) continue;
      type |= uint8_t(2u << t.request.index);
      if (!ringFrame) {
        t.chunkBytes += frame.size() - before;
        const uint8_t* p = frame.data() + before;
        t.decodedBytes += t.request.codec == SoundCodec::kPcm
                              ? frame.size() - before - 4
                              : uint32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24);
      }
    }
    if (!ringFrame && !hold) soundFrom = soundEnd(k);
    const size_t before = frame.size();
    if (!WriteVideoData(&video, k, &frame)) {
      *error = "internal error: a value has no code";
      return false;
    }
    summary->videoBytes += frame.size() - before;
    if (!WriteVexoFrame(&writer, frame, type, FrameHasNoSkip(video, k), error)) return false;
    progress.Update("writing", k + 1, storedFrames);
  }
  VexoHeader header = NewVexoHeader(options.version);
  header.width = storedWidth;
  header.height = storedHeight;
  header.frameCount = static_cast<uint32_t>(source.count);
  header.frameRate = options.frameRate;
  header.videoFlags = (options.ring ? VIDEO_RING_FRAME : 0) | (options.interlace ? VIDEO_INTERLACED : 0) |
                      (options.doubled ? VIDEO_DOUBLED : 0);
  SetTreeSizes(&header, trees.storageSize);
  const double videoSeconds = double(frameTime) * source.count / 100000.0;
  for (const SoundTrackEncoder& t : tracks) {
    char note[160];
    const double soundSeconds = double(t.sound.samples.size()) / t.sound.channels / t.sound.rate;
    if (soundSeconds > videoSeconds + 0.001) {
      std::snprintf(note,
                    sizeof note,
                    "track %d: %.2f s of sound after the last frame left out",
                    t.request.index,
                    soundSeconds - videoSeconds);
      summary->notes.push_back(note);
    } else if (soundSeconds < videoSeconds - 0.001) {
      std::snprintf(note,
                    sizeof note,
                    "track %d: sound padded with %.2f s of silence",
                    t.request.index,
                    videoSeconds - soundSeconds);
      summary->notes.push_back(note);
    }
    if (t.transform.rate && TransformBlockBytes(t.transform) * 100000.0 > double(t.bytesPerSecond) * frameTime) {
      std::snprintf(
          note,
          sizeof note,
          "track %d: a sound block lasts longer than a frame: frames without one pass their sound on to the next",
          t.request.index);
      summary->notes.push_back(note);
    }
    header.trackInfo[t.request.index] = t.trackInfo;
    header.audioSize[t.request.index] = static_cast<uint32_t>(t.decodedBytes);
    summary->tracks.push_back({t.request.index,
                               t.request.codec,
                               uint32_t(t.sound.rate),
                               t.sound.channels,
                               t.bits,
                               t.chunkBytes,
                               t.decodedBytes});
  }
  const uint64_t fileBytes = writer.bytes;
  if (!CloseVexoFile(&writer, header, trees.block, error)) return false;
  summary->frames = source.count;
  summary->fileBytes = fileBytes;
  summary->seconds = videoSeconds;
  return true;
}

}  // namespace

bool EncodeVexo(const EncodeOptions& options, const FrameSource& source, const std::string& outPath,
                EncodeSummary* summary, std::string* error) {
  bool mixed = false;
  if (Encode(options, source, outPath, false, summary, error, &mixed)) return true;
  if (!mixed) return false;
  // Indexed and RGB pictures together: every picture is quantised to common palettes.
  if (!Encode(options, source, outPath, true, summary, error, &mixed)) return false;
  summary->notes.push_back("indexed and RGB pictures mixed: all quantised");
  return true;
}
