#pragma once
// Videos made with our own encoder for the export tests, the export run in-process, and
// the decoded Vexo frames as the RGB pictures an exact export shows.
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/encode_fixture.h"
#include "tests/tools/tool_run.h"
#include "tools/vexotool/commands.h"

// A WAV file: `silent` seconds of silence, then a sine of `hertz` at half scale.
inline std::string WriteToneWav(const std::string& name, int rate, int channels, double seconds, double hertz,
                                double silent = 0) {
  const std::string path = TempPath(name);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> samples;
  for (int i = 0; i < int(seconds * rate); ++i) {
    const double t = double(i) / rate;
    const short v = t < silent ? 0 : short(16000 * std::sin(2 * M_PI * hertz * t));
    for (int c = 0; c < channels; ++c) samples.push_back(v);
  }
  sf_writef_short(f, samples.data(), sf_count_t(samples.size() / channels));
  sf_close(f);
  return path;
}

// `frames` moving shapes of width x height encoded with `options`; "" when it failed.
inline std::string MakeVideo(const std::string& name, int width, int height, int frames, const EncodeOptions& options) {
  std::vector<TestPicture> pictures;
  for (int k = 0; k < frames; ++k) pictures.push_back(ShapesPicture(width, height, k, k / 3));
  const std::string path = TempPath(name);
  EncodeSummary summary;
  std::string error;
  if (!EncodeVexo(options, SourceOf(pictures), path, &summary, &error)) {
    ADD_FAILURE() << error;
    return "";
  }
  return path;
}

inline ToolRun RunExport(const std::vector<std::string>& args) { return RunTool(RunExportCommand, args); }

// Frame k of a decoded video through its palette, enlarged `scale` times.
inline std::vector<uint8_t> ScaledRgb(const DecodedFile& file, size_t k, unsigned width, unsigned height,
                                      unsigned scale) {
  std::vector<uint8_t> rgb;
  for (unsigned y = 0; y < height * scale; ++y)
    for (unsigned x = 0; x < width * scale; ++x) {
      const uint8_t index = file.pictures[k][size_t(y / scale) * width + x / scale];
      rgb.insert(rgb.end(), file.palettes[k].begin() + 3 * index, file.palettes[k].begin() + 3 * index + 3);
    }
  return rgb;
}
