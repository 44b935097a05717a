// Seeking: pictures, palettes and sound after a jump against a straight decode from the
// start, for preloaded and ring-read files, a ring frame, 16-bit output and every codec.
#include "vexo/seek.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vexo/sound_driver.h"
#include "vexo/sound_ring.h"
#include "vexo/sound_track.h"
#include "tests/support/made_elsewhere.h"
#include "tests/support/temp_dir.h"
#include "tools/vexotool/encode/encoder.h"
#include "vexo/rects.h"
#include "vexo/seek_scan.h"
#include "vexo/seek_state.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kFrames = 120;   // 8 s at 15 frames a second: snapshots every 2 s
constexpr int kCutFrame = 50;  // every pixel changes: a frame that draws every block

// Squares moving over a band background; the palette turns every 16 frames; from the
// cut on the background is another colour.
InputImage Picture(size_t k) {
  InputImage f;
  f.width = kWidth;
  f.height = kHeight;
  f.indexed = true;
  f.pixels.resize(size_t(kWidth) * kHeight);
  const int turn = int(k / 16);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) f.palette[3 * i + c] = uint8_t(((i + turn * 7) * (c + 1) * 37) & 0xFC);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t v = uint8_t((k >= kCutFrame ? 100 : 10) + y / 8);
      for (int s = 0; s < 3; ++s) {
        const int cx = int(5 + s * 20 + k * (s + 1)) % kWidth, cy = int(8 + s * 12 + k) % kHeight;
        if (std::abs(x - cx) < 6 && std::abs(y - cy) < 5) v = uint8_t(60 + s * 20 + ((x + y) & 1));
      }
      f.pixels[size_t(y) * kWidth + x] = v;
    }
  return f;
}

std::string WriteTone(const std::string& path, double seconds) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return "cannot write " + path;
  std::vector<short> samples(size_t(seconds * info.samplerate) * 2);
  for (size_t i = 0; i < samples.size() / 2; ++i) {
    // A rising tone: no stretch of it repeats another.
    const double t = double(i) / info.samplerate;
    samples[2 * i] = short(9000 * std::sin(2 * M_PI * (200 + 60 * t) * t));
    samples[2 * i + 1] = short(6000 * std::sin(2 * M_PI * (330 + 40 * t) * t));
  }
  sf_writef_short(f, samples.data(), sf_count_t(samples.size() / 2));
  sf_close(f);
  return "";
}

std::string Encode(const std::string& path, bool ring, const SoundCodec* codec, int frames = kFrames) {
  EncodeOptions options;
  options.ring = ring;
  if (codec) {
    const std::string why = WriteTone(path + ".wav", frames / 15.0);
    if (!why.empty()) return why;
    TrackRequest track;
    track.path = path + ".wav";
    track.codec = *codec;
    options.tracks.push_back(track);
  }
  FrameSource source;
  source.count = size_t(frames);
  source.load = [](size_t k, InputImage* image, std::string*) {
    *image = Picture(k);
    return true;
  };
  EncodeSummary summary;
  std::string error;
  return EncodeVexo(options, source, path, &summary, &error) ? "" : error;
}

struct Reading {
  const char* name;
  bool ring;  // read through a small ring, else preloaded
};
constexpr Reading kReadings[] = {{"preloaded", false}, {"ring", true}};

Vexo* Open(const std::string& path, const Reading& r, uint32_t tracks = 0) {
  return VexoOpen(path.c_str(), (r.ring ? 0 : VEXO_PRELOAD) | tracks, r.ring ? 8192 : -1);
}

struct Decoded {
  std::vector<uint8_t> pixels;
  uint8_t palette[768];
};

class SeekPictures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Encode(path_, false, nullptr), ""); }

  // Every frame's picture and palette, decoded straight from the start.
  std::vector<Decoded> Straight(const std::string& path, uint32_t format) {
    Vexo* v = Open(path, kReadings[0]);
    std::vector<Decoded> out;
    if (!v) return out;
    std::vector<uint8_t> buffer(Bytes(format));
    VexoSetOutputBuffer(v, 0, 0, Pitch(format), kHeight, buffer.data(), format);
    for (uint32_t k = 0; k < v->frameCount; ++k) {
      VexoDecodeFrame(v);
      Decoded d;
      d.pixels = buffer;
      std::memcpy(d.palette, v->palette, 768);
      out.push_back(d);
      VexoAdvanceFrame(v);
    }
    VexoClose(v);
    return out;
  }
  static int32_t Pitch(uint32_t format) { return format ? 2 * kWidth : kWidth; }
  static size_t Bytes(uint32_t format) { return size_t(Pitch(format)) * kHeight; }

  // Runs body on each variant, preloaded and ring-read, with the video opened and its
  // output set, beside the variant's straight decode.
  template <typename Body>
  void ForEachVariant(Body body);

  TempDir dir_;
  std::string path_ = dir_.File("moving.vxo");
};

constexpr struct {
  const char* name;
  bool ringFrame;
  uint32_t format;
} kVariants[] = {{"8-bit", false, 0}, {"ring frame", true, 0}, {"16-bit 5-6-5", false, 0xC0000000u}};

template <typename Body>
void SeekPictures::ForEachVariant(Body body) {
  for (const auto& variant : kVariants) {
    const std::string path = dir_.File(std::string(variant.name) + ".vxo");
    ASSERT_EQ(Encode(path, variant.ringFrame, nullptr), "");
    const std::vector<Decoded> want = Straight(path, variant.format);
    ASSERT_EQ(want.size(), size_t(kFrames));
    for (const Reading& r : kReadings) {
      SCOPED_TRACE(std::string(variant.name) + ", " + r.name);
      Vexo* v = Open(path, r);
      ASSERT_NE(v, nullptr);
      std::vector<uint8_t> buffer(Bytes(variant.format));
      ASSERT_EQ(VexoSetOutputBuffer(v, 0, 0, Pitch(variant.format), kHeight, buffer.data(), variant.format), 1);
      body(v, want, buffer, path, r, variant.format);
      VexoClose(v);
    }
  }
}

// After each jump, the target and the frames after it are the straight decode's, with its
// palette; the first decode after a jump reports the whole picture changed.
void ExpectJumpsLand(Vexo* v, const std::vector<Decoded>& want, const std::vector<uint8_t>& buffer) {
  const uint32_t kTargets[] = {100, 5, 61, 0, 119, 500, 31, 30, 34, 75, 50, 49, 90, 1};
  for (uint32_t target : kTargets) {
    const uint32_t k = std::min<uint32_t>(target, kFrames - 1);
    SCOPED_TRACE("jump to " + std::to_string(target));
    ASSERT_EQ(VexoSeekFrame(v, target), 1);
    EXPECT_EQ(v->currentFrame, k);
    EXPECT_EQ(v->paletteChanged, 1);
    for (uint32_t f = k; f < std::min<uint32_t>(k + 3, kFrames); ++f) {
      VexoDecodeFrame(v);
      EXPECT_TRUE(buffer == want[f].pixels) << "frame " << f;
      EXPECT_EQ(std::memcmp(v->palette, want[f].palette, 768), 0) << "frame " << f;
      if (f == k) {
        ASSERT_EQ(VexoNextRect(v, RECT_BOUNDING), 1);
        EXPECT_EQ(v->rectWidth * v->rectHeight, kWidth * kHeight);
      }
      VexoAdvanceFrame(v);
    }
  }
  PlaybackStats stats;
  VexoGetPlaybackStats(v, &stats);
  EXPECT_EQ(stats.skippedFrames, 0u);
  EXPECT_GT(v->seek->snapshotCount, 0u);
}

TEST_F(SeekPictures, JumpsLandOnTheStraightDecode) {
  ForEachVariant([](Vexo* v,
                    const std::vector<Decoded>& want,
                    const std::vector<uint8_t>& buffer,
                    const std::string&,
                    const Reading&,
                    uint32_t) {
    // Played up to frame 33: the snapshot before frame 30 is taken on the way.
    for (int k = 0; k < 34; ++k) {
      VexoDecodeFrame(v);
      VexoAdvanceFrame(v);
    }
    ExpectJumpsLand(v, want, buffer);
  });
}

// Pictures made ahead in idle time, a frame at a time between played frames, leave
// playing as it was (pictures, palette, file reading, statistics) and cover the whole
// grid; jumps from them land as from the played ones.
TEST_F(SeekPictures, PicturesMadeAheadLeavePlayingAsItWas) {
  ForEachVariant([](Vexo* v,
                    const std::vector<Decoded>& want,
                    const std::vector<uint8_t>& buffer,
                    const std::string& path,
                    const Reading& r,
                    uint32_t format) {
    int calls = 0;
    for (uint32_t k = 0; k < 20; ++k) {
      VexoDecodeFrame(v);
      EXPECT_TRUE(buffer == want[k].pixels) << "frame " << k;
      EXPECT_EQ(std::memcmp(v->palette, want[k].palette, 768), 0) << "frame " << k;
      VexoAdvanceFrame(v);
      for (int i = 0; i < 3; ++i) calls += VexoPrepareSeeking(v, 0);
    }
    EXPECT_EQ(calls, 60);  // a frame a call: the scan is at frame 60 of 120
    while (VexoPrepareSeeking(v, 0)) {
    }
    EXPECT_EQ(v->seek->scan, nullptr);  // released when done
    EXPECT_EQ(v->seek->snapshotCount, (kFrames - 1) / v->seek->interval);
    // The same 20 frames played without the scan read the same.
    Vexo* twin = Open(path, r);
    ASSERT_NE(twin, nullptr);
    std::vector<uint8_t> twinBuffer(buffer.size());
    VexoSetOutputBuffer(twin, 0, 0, Pitch(format), kHeight, twinBuffer.data(), format);
    for (uint32_t k = 0; k < 20; ++k) {
      VexoDecodeFrame(twin);
      VexoAdvanceFrame(twin);
    }
    EXPECT_EQ(v->bytesRead, twin->bytesRead);
    VexoClose(twin);
    ExpectJumpsLand(v, want, buffer);
  });
}

// The scan starts at the playing position and goes back to frame 0 for what is missing
// before it: here playing keeps no pictures up to frame 55.
TEST_F(SeekPictures, PicturesMadeAheadFillTheGridBeforeThePlayingPosition) {
  const std::vector<Decoded> want = Straight(path_, 0);
  for (const Reading& r : kReadings) {
    SCOPED_TRACE(r.name);
    Vexo* v = Open(path_, r);
    ASSERT_NE(v, nullptr);
    std::vector<uint8_t> buffer(Bytes(0));
    VexoSetOutputBuffer(v, 0, 0, kWidth, kHeight, buffer.data(), 0);
    VexoKeepSeekPictures(v, 0);
    for (uint32_t k = 0; k < 70; ++k) {
      if (k == 55) VexoKeepSeekPictures(v, 1);
      VexoDecodeFrame(v);
      VexoAdvanceFrame(v);
    }
    const uint32_t interval = v->seek->interval;  // 2 s: 29 frames
    ASSERT_EQ(70 / interval, 2u);
    EXPECT_EQ(v->seek->snapshotCount, 1u);  // the one before frame 58
    ASSERT_EQ(VexoPrepareSeeking(v, 0), 1);
    EXPECT_EQ(v->seek->scan->frame, 2 * interval + 1);
    while (VexoPrepareSeeking(v, 0)) {
    }
    EXPECT_EQ(v->seek->snapshotCount, (kFrames - 1) / interval);
    ExpectJumpsLand(v, want, buffer);
    VexoClose(v);
  }
}

// The snapshots are counted in the video's memory and stay within the budget.
TEST_F(SeekPictures, SnapshotsAreCountedMemory) {
  Vexo* v = Open(path_, kReadings[0]);
  ASSERT_NE(v, nullptr);
  std::vector<uint8_t> buffer(Bytes(0));
  VexoSetOutputBuffer(v, 0, 0, kWidth, kHeight, buffer.data(), 0);
  const uint32_t before = v->memoryUsed;
  for (int k = 0; k < kFrames - 1; ++k) {
    VexoDecodeFrame(v);
    VexoAdvanceFrame(v);
  }
  ASSERT_NE(v->seek, nullptr);
  // Before every multiple of the spacing up to frame 119, the one the loop stops at.
  EXPECT_EQ(v->seek->snapshotCount, (kFrames - 1) / v->seek->interval);
  EXPECT_EQ(v->memoryUsed - before, v->seek->memory);
  EXPECT_LE(v->seek->memory, SEEK_MEMORY_BUDGET);
  EXPECT_GE(v->memoryPeak, v->memoryUsed);
  VexoClose(v);
}

// A driver whose device takes everything queued at once and keeps it; emptied (at the
// start, by a flush) it asks for a silence top-up as a device that ran dry, until it gets
// sound again.
struct CapturingDevice {
  std::vector<SoundTrack*> tracks;
  std::vector<uint8_t> played;
  bool dry = true;
};
CapturingDevice device;

void TakeQueued() {
  for (SoundTrack* s : device.tracks) {
    if (device.dry) s->topUpRequest = 1;
    uint32_t n = s->queuedBytes.load();
    if (n) device.dry = false;
    const size_t at = device.played.size();
    device.played.resize(at + n);
    s->readPos = CopyFromRing(device.played.data() + at, s->readPos, s->ringStart, s->ringEnd, n);
    s->queuedBytes.fetch_sub(n);
  }
}

SoundDriver CapturingDriver() {
  return SoundDriver{
      [] { TakeQueued(); },
      [](SoundTrack* s, uint32_t) {
        device.tracks.push_back(s);
        return true;
      },
      [](SoundTrack*) { device.tracks.clear(); },
      [](SoundTrack*) { return uint32_t(0); },
      [](SoundTrack*) {
        device.played.clear();
        device.dry = true;
      },
      [](SoundTrack*) {},
      [](SoundTrack*) { return true; },
      [](SoundTrack*, uint32_t, uint32_t) {},
  };
}

class SeekSound : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = InstalledSoundDriver;
    InstalledSoundDriver = CapturingDriver();
    device = CapturingDevice{};
  }
  void TearDown() override { InstalledSoundDriver = saved_; }

  // The whole track as playing from frame 0 feeds it.
  std::vector<uint8_t> Straight(const std::string& path) {
    device = CapturingDevice{};
    Vexo* v = Open(path, kReadings[0], VEXO_TRACK_0);
    if (!v) return {};
    for (uint32_t k = 0; k < v->frameCount; ++k) {
      VexoDecodeFrame(v);
      if (k + 1 < v->frameCount) VexoAdvanceFrame(v);  // not on to the loop's rewind
    }
    VexoServiceSound();
    std::vector<uint8_t> all = device.played;
    VexoClose(v);
    device = CapturingDevice{};
    return all;
  }

  SoundDriver saved_;
};

// Bytes of the sound of frame k's time (16-bit stereo at 22050 Hz, 15 frames a second).
uint32_t SoundAt(const Vexo* v, uint32_t k) {
  uint64_t at = uint64_t(k) * v->tracks[0]->frameBytesFx / 1024;
  return uint32_t(at - at % 4);
}

// After a jump the device plays the track from the target's time on, without a gap up to
// the frames that follow; the first samples are faded in, the rest exact.
TEST_F(SeekSound, TracksGoOnFromTheTargetsTime) {
  const SoundCodec kCodecs[] = {SoundCodec::kPcm, SoundCodec::kDpcm, SoundCodec::kDct, SoundCodec::kRdft};
  const char* kNames[] = {"pcm", "dpcm", "dct", "rdft"};
  constexpr uint32_t kFade = 64 * 4;
  TempDir dir;
  for (int c = 0; c < 4; ++c) {
    const std::string path = dir.File(std::string(kNames[c]) + ".vxo");
    ASSERT_EQ(Encode(path, false, &kCodecs[c], 60), "");
    const std::vector<uint8_t> want = Straight(path);
    ASSERT_GT(want.size(), 100000u);
    for (const Reading& r : kReadings) {
      for (bool paused : {false, true}) {
        SCOPED_TRACE(std::string(kNames[c]) + ", " + r.name + (paused ? ", paused" : ""));
        Vexo* v = Open(path, r, VEXO_TRACK_0);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->clockTrack, 0);
        for (int k = 0; k < 10; ++k) {
          VexoDecodeFrame(v);
          VexoAdvanceFrame(v);
        }
        for (uint32_t k : {40u, 3u, 25u, 0u, 59u}) {
          SCOPED_TRACE("jump to " + std::to_string(k));
          if (paused) VexoSetSoundActive(v, 0);
          ASSERT_EQ(VexoSeekFrame(v, k), 1);
          if (paused) VexoSetSoundActive(v, 1);
          VexoServiceSound();
          for (uint32_t f = k; f < std::min(k + 3, 60u); ++f) {
            VexoDecodeFrame(v);
            if (f + 1 < 60) VexoAdvanceFrame(v);  // not on to the loop's rewind
          }
          VexoServiceSound();
          const uint32_t from = SoundAt(v, k);
          const std::vector<uint8_t>& got = device.played;
          ASSERT_GE(got.size(), std::min<size_t>(want.size() - from, 30000));
          ASSERT_LE(from + got.size(), want.size());
          size_t same = kFade;
          while (same < got.size() && got[same] == want[from + same]) ++same;
          EXPECT_EQ(same, got.size()) << "the first difference, of " << got.size() << " bytes played";
        }
        VexoClose(v);
      }
    }
  }
}

// The sound a faded-in restart plays: the first 64 sample frames of want scaled up from 0.
std::vector<uint8_t> FadedIn(const SoundTrack* s, std::vector<uint8_t> want) {
  const uint32_t frame = SampleFrameBytes(s), channels = s->isStereo ? 2 : 1;
  for (size_t i = 0; i < 64 && (i + 1) * frame <= want.size(); ++i)
    for (uint32_t c = 0; c < channels; ++c) {
      uint8_t* p = &want[i * frame + c * (s->is16Bit ? 2 : 1)];
      if (s->is16Bit) {
        const int32_t v = int16_t(uint16_t(p[0] | p[1] << 8)) * int32_t(i) / 64;
        p[0] = uint8_t(v & 0xFF);
        p[1] = uint8_t((v >> 8) & 0xFF);
      } else {
        p[0] = uint8_t(128 + (int32_t(p[0]) - 128) * int32_t(i) / 64);
      }
    }
  return want;
}

// Files whose sound runs ahead of the pictures by any amount or not at all, in every
// n-th frame only, of every codec and sample format: after a jump the device plays the
// track from the target's time on, its first 64 sample frames faded in from silence (also
// when the restart begins with the target's own chunk, or a chunk shorter than the fade),
// and the rest exactly as playing from the start gives it.
TEST_F(SeekSound, FilesMadeElsewhereFadeInAndGoOnFromTheTargetsTime) {
  const struct {
    const char* name;
    SourceTrack track;
    int chunkEvery;
  } kLayouts[] = {
      {"pcm, no lead", {0, SoundCodec::kPcm, 1, 16, 0}, 1},
      {"pcm 8-bit stereo, half a second ahead in every third frame", {0, SoundCodec::kPcm, 2, 8, 7}, 3},
      {"dpcm, no lead", {0, SoundCodec::kDpcm, 2, 16, 0}, 1},
      {"dpcm 8-bit, a second ahead", {0, SoundCodec::kDpcm, 1, 8, 15}, 1},
      {"dct, no lead", {0, SoundCodec::kDct, 2, 16, 0}, 1},
      {"dct, a frame ahead", {0, SoundCodec::kDct, 1, 16, 1}, 1},
      {"rdft, no lead", {0, SoundCodec::kRdft, 1, 16, 0}, 1},
      {"rdft, most of a second ahead in every other frame", {0, SoundCodec::kRdft, 2, 16, 12}, 2},
  };
  TempDir dir;
  for (const auto& layout : kLayouts) {
    SourceSpec spec;
    spec.frames = 60;
    spec.chunkEvery = layout.chunkEvery;
    spec.tracks = {layout.track};
    const std::string path = dir.File("elsewhere.vxo");
    ASSERT_EQ(MakeSource(path, spec), "");
    const std::vector<uint8_t> want = Straight(path);
    ASSERT_GT(want.size(), 50000u) << layout.name;
    for (const Reading& r : kReadings) {
      SCOPED_TRACE(std::string(layout.name) + ", " + r.name);
      Vexo* v = Open(path, r, VEXO_TRACK_0);
      ASSERT_NE(v, nullptr);
      for (int k = 0; k < 10; ++k) {
        VexoDecodeFrame(v);
        VexoAdvanceFrame(v);
      }
      for (uint32_t k : {40u, 3u, 25u, 0u, 59u, 31u}) {
        SCOPED_TRACE("jump to " + std::to_string(k));
        ASSERT_EQ(VexoSeekFrame(v, k), 1);
        VexoServiceSound();
        for (uint32_t f = k; f < std::min(k + 3, 60u); ++f) {
          VexoDecodeFrame(v);
          if (f + 1 < 60) VexoAdvanceFrame(v);
        }
        VexoServiceSound();
        const SoundTrack* s = v->tracks[0];
        uint64_t target = uint64_t(k) * s->frameBytesFx / 1024;
        target -= target % SampleFrameBytes(s);
        const std::vector<uint8_t>& got = device.played;
        ASSERT_GE(got.size(), std::min<size_t>(want.size() - target, 8000));
        // A restart at the target's own chunk starts where the chunk does, up to a sample
        // frame before the target's time (its rounding).
        size_t same = 0;
        for (uint64_t before : {uint64_t{0}, uint64_t{SampleFrameBytes(s)}}) {
          const uint64_t from = target - std::min(target, before);
          ASSERT_LE(from + got.size(), want.size());
          const std::vector<uint8_t> faded =
              FadedIn(s, std::vector<uint8_t>(want.begin() + long(from), want.begin() + long(from + got.size())));
          size_t n = 0;
          while (n < got.size() && got[n] == faded[n]) ++n;
          same = std::max(same, n);
        }
        EXPECT_EQ(same, got.size()) << "the first difference, of " << got.size() << " bytes played";
      }
      VexoClose(v);
    }
  }
}

}  // namespace
