// What the player showed and played on files made elsewhere, placed against vexotool's
// pictures and sound.
#include "tests/app/seek_sources.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

// Decodes a file with vexotool and uses the result as the yardstick for what the player showed and
// played. LoadReference has to run first, on an empty SourceReference, because it appends to
// frames and sound and sets the rate only while it is 0; it returns an empty string or the reason
// for a failure. ShownFrames then turns presents into frame numbers by comparing pictures, and
// SoundRuns finds the stretches of a captured WAV that equal the mixed sound, with their positions
// in both.
std::string LoadReference(const std::string& path, SourceReference* r) {
  const std::string tool = std::string(VEXO_BINARY_DIR) + "/vexotool";
  const std::string dir = path + ".frames";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  if (std::system(("'" + tool + "' frames '" + path + "' --out '" + dir + "' --format ppm").c_str()) != 0)
    return "vexotool frames failed";
  // The number of frames is not known beforehand; the first number without data ends the list.
  for (int k = 0;; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05d.ppm", k);
    const std::vector<uint8_t> ppm = made_elsewhere::ReadBytes(dir + name);
    if (ppm.empty()) break;
    // "P6\nW H\n255\n" then the pixels.
    size_t lines = 0, i = 0;
    // Stops right behind the third line end, so pixel bytes that happen to equal "\n" are not
    // mistaken for header lines.
    while (i < ppm.size() && lines < 3)
      if (ppm[i++] == '\n') ++lines;
    r->frames.emplace_back(ppm.begin() + long(i), ppm.end());
  }
  std::filesystem::remove_all(dir);
  if (r->frames.empty()) return "no frames";

  // Every track's sound, mixed.
  std::ifstream header(path, std::ios::binary);
  uint8_t h[104];
  header.read(reinterpret_cast<char*>(h), 104);
  const int64_t frameTime = made_elsewhere::FrameTime(int32_t(made_elsewhere::Le32(h + 16)));
  std::vector<int32_t> mix;
  for (int t = 0; t < 7; ++t) {
    // One word for each of the seven tracks; a slot whose low 24 bits are zero is passed over.
    if (!(made_elsewhere::Le32(h + 72 + 4 * t) & 0xFFFFFF)) continue;
    const std::string wav = path + ".track.wav";
    if (std::system(
            ("'" + tool + "' audio '" + path + "' --track " + std::to_string(t) + " --out '" + wav + "'").c_str()) != 0)
      return "vexotool audio failed";
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    if (!f) return "cannot read the track";
    std::vector<short> s(size_t(info.frames) * info.channels);
    sf_readf_short(f, s.data(), info.frames);
    sf_close(f);
    std::remove(wav.c_str());
    // The first track sets the rate. Samples are added by position without conversion, so the
    // tracks must share that rate.
    if (!r->rate) r->rate = info.samplerate;
    if (mix.size() < size_t(info.frames) * 2) mix.resize(size_t(info.frames) * 2, 0);
    // A mono track goes to both sides of the stereo mix.
    for (sf_count_t i = 0; i < info.frames; ++i)
      for (int c = 0; c < 2; ++c) mix[size_t(i) * 2 + c] += s[size_t(i) * info.channels + (info.channels == 2 ? c : 0)];
  }
  // Limited only after all tracks are added: 30000 + 10000 - 20000 stays 20000, where limiting at
  // each step would give 12767.
  for (int32_t v : mix) r->sound.push_back(int16_t(std::clamp(v, -32768, 32767)));
  // frameTime counts in 1/100000 second: 6667 at 22050 Hz gives about 1470 samples.
  r->samplesPerFrame = double(r->rate) * double(frameTime) / 100000;
  return "";
}

std::vector<int> ShownFrames(const PlayerRun& run, const SourceReference& reference, int quantise, int scale) {
  // Drops the lowest bits of each component, on both sides of the comparison: quantise 3 keeps
  // 0xF8.
  const uint8_t keep = uint8_t(0xFF << quantise);
  std::map<std::string, int> frameOf;
  auto masked = [keep](std::string s) {
    for (char& c : s) c = char(uint8_t(c) & keep);
    return s;
  };
  for (size_t k = 0; k < reference.frames.size(); ++k) {
    const std::string rgb(reference.frames[k].begin(), reference.frames[k].end());
    // emplace keeps the first entry, so equal pictures go by their lowest frame number.
    frameOf.emplace(masked(rgb), int(k));
  }
  std::vector<int> frames;
  const int height = reference.frames.empty() ? 0 : int(reference.frames[0].size() / (3 * kSourceWidth));
  const int w = kSourceWidth * scale, h = height * scale;
  for (const Present& p : run.presents) {
    if (p.width < w || p.height < h || p.label == "C" || p.rgb.empty()) continue;
    std::string rgb;
    // The picture is taken to be centred in the present.
    const int left = (p.width - w) / 2, top = (p.height - h) / 2;
    // One pixel stands for each block of scale x scale, its top left one.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < kSourceWidth; ++x)
        rgb.append(
            reinterpret_cast<const char*>(p.rgb.data() + (size_t(top + y * scale) * p.width + left + x * scale) * 3),
            3);
    const auto found = frameOf.find(masked(rgb));
    const int k = found == frameOf.end() ? -1 : found->second;
    // Repeats in a row count once, so 4 4 5 4 gives 4 5 4; a picture that matches no frame is
    // entered as -1.
    if (frames.empty() || frames.back() != k) frames.push_back(k);
  }
  return frames;
}

std::vector<SoundRun> SoundRuns(const std::string& wav, const SourceReference& reference, long minimum,
                                std::vector<int16_t>* captured) {
  std::vector<SoundRun> runs;
  SF_INFO info{};
  SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
  if (!f || info.channels != 2) return runs;
  std::vector<int16_t> c(size_t(info.frames) * 2);
  sf_readf_short(f, c.data(), info.frames);
  sf_close(f);
  const std::vector<int16_t>& s = reference.sound;
  constexpr long kKey = 16;  // stereo samples
  auto key = [](const int16_t* p) { return std::string(reinterpret_cast<const char*>(p), kKey * 4); };
  // Quiet pieces are left out because silence would match in many places and give a wrong offset.
  auto loud = [](const int16_t* p) {
    int most = 0;
    for (long i = 0; i < 2 * kKey; ++i) most = std::max(most, std::abs(int(p[i])));
    return most >= 400;
  };
  std::unordered_map<std::string, long> at;
  const long S = long(s.size() / 2), C = long(c.size() / 2);
  for (long i = 0; i + kKey <= S; ++i)
    if (loud(&s[size_t(i) * 2])) at.emplace(key(&s[size_t(i) * 2]), i);  // a looped source: its first pass
  auto same = [&](long ci, long si) {
    return si >= 0 && si < S && c[size_t(ci) * 2] == s[size_t(si) * 2] &&
           c[size_t(ci) * 2 + 1] == s[size_t(si) * 2 + 1];
  };
  long from = 0;
  // Half a key at a time is enough to hit a long match; its exact start is found by going
  // backwards afterwards.
  for (long i = 0; i + kKey <= C; i += 8) {
    if (i < from || !loud(&c[size_t(i) * 2])) continue;
    const auto found = at.find(key(&c[size_t(i) * 2]));
    if (found == at.end()) continue;
    // Source position less captured position; it stays the same throughout a run.
    const long d = found->second - i;
    long end = i;
    while (end < C && same(end, end + d)) ++end;
    // Never goes back past from, so runs do not overlap.
    long start = i;
    while (start > from && same(start - 1, start - 1 + d)) --start;
    // The fade-in before it: samples no louder than the source's, of its sign.
    auto faded = [&](long ci) {
      const long si = ci + d;
      if (si < 0 || si >= S) return false;
      for (int ch = 0; ch < 2; ++ch) {
        const int a = c[size_t(ci) * 2 + ch], b = s[size_t(si) * 2 + ch];
        // A difference of 2 allows for rounding, and a sample faded to 0 passes with either sign.
        if (std::abs(a) > std::abs(b) + 2 || (a && b && (a < 0) != (b < 0))) return false;
      }
      return true;
    };
    // At most the fade's 64 sample frames, zeros included (small samples faded to 0).
    const long exact = start;
    while (start > from && exact - start < 64 && faded(start - 1)) --start;
    while (start < exact && c[size_t(start) * 2] == 0 && c[size_t(start) * 2 + 1] == 0) ++start;
    if (end - start >= minimum) runs.push_back({start, end, start + d});
    // Also moves on after a match too short to report, so its samples are not examined again.
    from = end;
  }
  // Moved out only now, after the last use of c; the early return above leaves the caller's vector
  // untouched.
  if (captured) *captured = std::move(c);
  return runs;
}
