#pragma once
// Running `vexotool audio` in-process and reading the WAV file it writes.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/tool_run.h"
#include "tools/vexotool/commands.h"

inline ToolRun RunAudio(std::vector<std::string> args) { return RunTool(RunAudioCommand, std::move(args)); }

struct Wav {
  SF_INFO info{};
  std::vector<uint8_t> bytes;  // the sample data as stored
};

inline Wav ReadWav(const std::string& path) {
  Wav w;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &w.info);
  if (!f) return w;
  w.bytes.resize(size_t(w.info.frames) * w.info.channels *
                 ((w.info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 2 : 1));
  w.bytes.resize(size_t(sf_read_raw(f, w.bytes.data(), sf_count_t(w.bytes.size()))));
  sf_close(f);
  return w;
}
