#pragma once
// Vexo files laid out as other writers may lay them out: our encoder's pictures with
// palette chunks (keeps, copies, new colours) added in many frames, sound chunks carried
// with a lead of any length or none and in every n-th frame only, several tracks of every
// codec and sample format, and frame size flags cleared or with the reserved bit set.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/vexotool/encode/encoder.h"
#include "tools/vexotool/encode/sound_track.h"

constexpr int kSourceWidth = 64, kSourceHeight = 48;

struct SourceTrack {
  int index = 0;  // 0-6
  SoundCodec codec = SoundCodec::kPcm;
  int channels = 1, bits = 16;
  int leadFrames = 0;  // sound beyond its own that frame 0 carries; frame k carries frame k + lead's
};

enum class SizeFlags { kAsEncoded, kNone, kReserved };

struct SourceSpec {
  int frames = 150;
  int32_t frameRate = -6667;  // header field
  bool ringFrame = false;
  bool doubled = false;   // stored at half height, shown with each line twice
  std::vector<int> cuts;  // frames whose picture changes everywhere (drawn whole)
  int paletteEvery = 0;   // a palette chunk (keeps, copies, new colours) in every n-th frame
  int chunkEvery = 1;     // sound chunks in every n-th frame only, each n frames long
  SizeFlags sizeFlags = SizeFlags::kAsEncoded;
  std::vector<SourceTrack> tracks;
  int rate = 22050;
};

namespace made_elsewhere {

inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = uint8_t(v >> (8 * i));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline int Scene(const SourceSpec& spec, size_t k) {
  return int(std::count_if(spec.cuts.begin(), spec.cuts.end(), [k](int c) { return size_t(c) <= k; }));
}

// Bands that differ from scene to scene in every block, a moving square, and the frame
// number in binary along the top (in colours no palette chunk of these files changes).
inline InputImage Picture(const SourceSpec& spec, size_t k) {
  InputImage f;
  f.width = kSourceWidth;
  f.height = kSourceHeight;
  f.indexed = true;
  f.pixels.assign(size_t(kSourceWidth) * kSourceHeight, 0);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) f.palette[3 * i + c] = uint8_t((i * (c + 2) * 23) & 0xFC);
  const int s = Scene(spec, k);
  for (int y = 0; y < kSourceHeight; ++y)
    for (int x = 0; x < kSourceWidth; ++x) {
      uint8_t v = uint8_t(20 + (x / 4 + y / 4 * 3 + s * 5) % 40);
      if (std::abs(x - int(k * 2) % kSourceWidth) < 5 && std::abs(y - 28) < 5) v = 90;
      if (y < 8) v = uint8_t((k >> (x / 8 + (y < 4 ? 0 : 8))) & 1 ? 200 + s % 4 : 3 + s % 4);
      f.pixels[size_t(y) * kSourceWidth + x] = v;
    }
  return f;
}

// A rising tone in each channel with a little noise: no stretch of it is found twice.
inline std::string WriteSound(const std::string& path, const SourceSpec& spec, const SourceTrack& track,
                              double seconds) {
  SF_INFO info{};
  info.samplerate = spec.rate;
  info.channels = track.channels;
  info.format = SF_FORMAT_WAV | (track.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return "cannot write " + path;
  const size_t n = size_t(seconds * spec.rate);
  std::vector<short> samples(n * track.channels);
  uint32_t seed = 777u + uint32_t(track.index) * 1000u;
  const double level = track.bits == 8 ? 7000 : 5000, noise = track.bits == 8 ? 1500 : 300;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / spec.rate;
    for (int c = 0; c < track.channels; ++c) {
      seed = seed * 1664525u + 1013904223u;
      const double base = 150 + 70 * track.index + 90 * c;
      const double v = level * std::sin(2 * M_PI * (base + 40 * t) * t) + noise * (double(seed >> 16) / 65536 - 0.5);
      samples[i * track.channels + c] = short(v);
    }
  }
  sf_writef_short(f, samples.data(), sf_count_t(n));
  sf_close(f);
  return "";
}

inline int64_t FrameTime(int32_t frameRate) { return frameRate > 0 ? int64_t(frameRate) * 100 : -int64_t(frameRate); }

// A palette chunk of frame k: colours 20 to 99 swapped in halves and one made anew, or
// four made anew; the rest kept.
inline std::vector<uint8_t> PaletteChunkFor(int k) {
  // Length byte, then the commands: keep 20, and either copy 40 from 60, copy 39 from 20
  // and one new colour, or four new colours; then keep the rest.
  const uint8_t a = uint8_t(k * 7 % 64), b = uint8_t(k * 13 % 64), g = uint8_t(k * 29 % 64);
  std::vector<uint8_t> c =
      k % 2 ? std::vector<uint8_t>{0, 0x80 | 19, 0x40 | 39, 60, 0x40 | 38, 20, a, b, g, 0x80 | 127, 0x80 | 27}
            : std::vector<uint8_t>{0, 0x80 | 19};
  for (int i = 0; i < 4 && k % 2 == 0; ++i)
    for (uint8_t v : {uint8_t((k + i) * 5 % 64), uint8_t(i * 15), uint8_t(k % 64)}) c.push_back(v);
  if (k % 2 == 0)
    for (uint8_t v : {0x80 | 127, 0x80 | 103}) c.push_back(v);
  while (c.size() % 4) c.push_back(0);
  c[0] = uint8_t(c.size() / 4);
  return c;
}

}  // namespace made_elsewhere

// Writes the file; empty string on success, else why not.
inline std::string MakeSource(const std::string& path, const SourceSpec& spec) {
  EncodeOptions options;
  options.frameRate = spec.frameRate;
  options.ring = spec.ringFrame;
  options.doubled = spec.doubled;
  FrameSource source;
  source.count = size_t(spec.frames);
  source.load = [&spec](size_t k, InputImage* image, std::string*) {
    *image = made_elsewhere::Picture(spec, k);
    return true;
  };
  EncodeSummary summary;
  std::string error;
  const std::string base = path + ".base";
  if (!EncodeVexo(options, source, base, &summary, &error)) return error;
  const std::vector<uint8_t> in = made_elsewhere::ReadBytes(base);
  std::remove(base.c_str());
  if (in.size() < 104) return "base file too short";
  const uint32_t N = made_elsewhere::Le32(&in[12]), videoFlags = made_elsewhere::Le32(&in[20]),
                 treesSize = made_elsewhere::Le32(&in[52]);
  const uint32_t F = N + (videoFlags & 1);
  const size_t tables = 104, types = tables + 4 * F, trees = types + F, first = trees + treesSize;

  // The tracks' sound, and each frame's chunks as the schedule says.
  const int64_t frameTime = made_elsewhere::FrameTime(spec.frameRate);
  const int G = spec.chunkEvery;
  std::vector<SoundTrackEncoder> tracks(spec.tracks.size());
  std::vector<uint8_t> out(in.begin(), in.begin() + first);
  for (size_t i = 0; i < spec.tracks.size(); ++i) {
    const SourceTrack& t = spec.tracks[i];
    const std::string wav = path + "." + std::to_string(t.index) + ".wav";
    const double seconds = double(N + t.leadFrames + 2 * G + 2) * double(frameTime) / 100000 + 1;
    std::string why = made_elsewhere::WriteSound(wav, spec, t, seconds);
    if (!why.empty()) return why;
    TrackRequest request;
    request.index = t.index;
    request.path = wav;
    request.codec = t.codec;
    if (!PrepareSoundTrack(&tracks[i], request, frameTime, N, spec.ringFrame, &error)) return error;
    std::remove(wav.c_str());
    tracks[i].leadFrames = size_t(t.leadFrames + G - 1);
    made_elsewhere::Put32(&out, 72 + 4 * size_t(t.index), tracks[i].trackInfo);
  }
  std::vector<uint32_t> sizes;
  std::vector<uint8_t> frameTypes;
  std::vector<uint8_t> body;
  size_t at = first;
  for (uint32_t k = 0; k < F; ++k) {
    const uint32_t entry = made_elsewhere::Le32(&in[tables + 4 * k]);
    const uint32_t length = entry & ~3u;
    if (at + length > in.size()) return "base file truncated";
    const uint8_t* frame = &in[at];
    at += length;
    uint8_t type = in[types + k];
    std::vector<uint8_t> data;
    size_t video = 0;
    if (type & 1) {
      video = 4u * frame[0];
      data.assign(frame, frame + video);
    } else if (spec.paletteEvery && k == N) {
      // The ring frame turns the picture back into frame 0's, its colours too.
      data.assign(&in[first], &in[first] + 4u * in[first]);
      type |= 1;
    } else if (spec.paletteEvery && k > 0 && k % uint32_t(spec.paletteEvery) == 0) {
      data = made_elsewhere::PaletteChunkFor(int(k / uint32_t(spec.paletteEvery)));
      type |= 1;
    }
    type &= 1;
    const bool carries = k % uint32_t(G) == 0 || k == N;
    for (size_t i = 0; i < tracks.size() && carries; ++i) {
      const size_t L = size_t(spec.tracks[i].leadFrames);
      const size_t from = k == 0 ? 0 : k + L, to = k + L + size_t(G);
      if (AppendSoundChunk(&tracks[i], from, to, &data)) type |= uint8_t(2 << spec.tracks[i].index);
    }
    data.insert(data.end(), frame + video, frame + length);
    while (data.size() % 4) data.push_back(0);
    uint32_t flags = entry & 3;
    if (spec.sizeFlags == SizeFlags::kNone) flags = 0;
    if (spec.sizeFlags == SizeFlags::kReserved) flags |= 2;
    sizes.push_back(uint32_t(data.size()) | flags);
    frameTypes.push_back(type);
    body.insert(body.end(), data.begin(), data.end());
  }
  for (uint32_t k = 0; k < F; ++k) made_elsewhere::Put32(&out, tables + 4 * k, sizes[k]);
  std::copy(frameTypes.begin(), frameTypes.end(), out.begin() + long(types));
  out.insert(out.end(), body.begin(), body.end());
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return file ? "" : "cannot write " + path;
}
