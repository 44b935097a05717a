// Jumps on files made elsewhere, end to end: scripted jumps in every direction on files
// with palette chunks in many frames, whole-picture frames at odd places, a ring frame,
// sound carried far ahead or not at all, several tracks of every codec; the pictures
// shown are vexotool's frames and the sound goes on from each target's time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "tests/app/seek_sources.h"

namespace {

// What a key of the script does to the frame shown: a jump by frames, to the first or
// the last frame, or the pass wrapping to its first frame (/L).
struct Step {
  enum Kind { kBy, kHome, kEnd, kWrap } kind;
  int frames = 0;
};
Step By(int n) { return {Step::kBy, n}; }
constexpr Step kHomeStep{Step::kHome}, kEndStep{Step::kEnd}, kWrapStep{Step::kWrap};

struct JumpCase {
  const char* name = "";
  SourceSpec spec;
  std::string switches;
  std::vector<std::string> script;
  std::vector<Step> steps;  // one per change of the frame run shown
  std::string environment;
  int quantise = 0, scale = 1;
  bool pausedJumps = false;   // the jumps are made while paused
  bool everyRunHeard = true;  // false: a target is shown and left before its sound plays
};

struct FrameRun {
  int from, to;
};
std::vector<FrameRun> RunsOf(const std::vector<int>& frames) {
  std::vector<FrameRun> runs;
  for (int k : frames) {
    if (!runs.empty() && k >= 0 && k == runs.back().to + 1)
      runs.back().to = k;
    else
      runs.push_back({k, k});
  }
  return runs;
}
std::string Text(const std::vector<FrameRun>& runs) {
  std::ostringstream out;
  for (const FrameRun& r : runs) {
    out << " " << r.from;
    if (r.to > r.from) out << "-" << r.to;
  }
  return out.str();
}

// Plays the case and checks what it showed and played; "" when it held, else what did not.
void Check(const JumpCase& c) {
  const std::string path = TempPath(std::string(c.name) + ".vxo");
  ASSERT_EQ(MakeSource(path, c.spec), "");
  SourceReference ref;
  ASSERT_EQ(LoadReference(path, &ref), "");
  const int N = int(ref.frames.size());
  ASSERT_EQ(N, c.spec.frames);
  const std::string wav = TempPath(std::string(c.name) + ".wav");
  const bool sound = !c.spec.tracks.empty();
  const PlayerRun run = RunPlayer(
      c.switches + " /S '" + path + "'", c.script, c.environment + (sound ? " VEXO_CAPTURE_AUDIO='" + wav + "'" : ""));
  const std::vector<FrameRun> runs = RunsOf(ShownFrames(run, ref, c.quantise, c.scale));
  // Every picture shown is one of the file's frames, its palette included, and each run
  // of frames begins where its key sends it.
  for (const FrameRun& r : runs) EXPECT_GE(r.from, 0) << Text(runs);
  ASSERT_EQ(runs.size(), c.steps.size() + 1) << Text(runs);
  EXPECT_EQ(runs[0].from, 0);
  std::vector<int> targets;
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    const int want = s.kind == Step::kHome || s.kind == Step::kWrap ? 0
                     : s.kind == Step::kEnd                         ? N - 1
                                                                    : std::clamp(runs[i].to + s.frames, 0, N - 1);
    EXPECT_EQ(runs[i + 1].from, want) << "step " << i << ":" << Text(runs);
    targets.push_back(s.kind == Step::kWrap ? -1 : want);
  }
  // A jump is not a skipped frame, nor a sound skip.
  for (const char* line : {"Skipped frames: ", "Sound skips: "}) {
    const size_t at = run.errors.find(line);
    ASSERT_NE(at, std::string::npos) << run.errors;
    EXPECT_EQ(std::atoi(run.errors.c_str() + at + std::strlen(line)), 0) << line;
  }
  if (!sound) return;

  std::vector<int16_t> capture;
  const double spf = ref.samplesPerFrame;
  const std::vector<SoundRun> heard = SoundRuns(wav, ref, long(spf / 2), &capture);
  std::ostringstream text;
  for (const SoundRun& r : heard)
    text << " " << double(r.sourceStart) / spf << "(" << r.captureEnd - r.captureStart << ")";
  SCOPED_TRACE("sound runs from frames" + text.str());
  ASSERT_FALSE(heard.empty());
  if (c.everyRunHeard) {
    EXPECT_NEAR(double(heard[0].sourceStart), 0, 1);
  }
  for (size_t i = 1; i < heard.size(); ++i) {
    // The sound starts again faded in, from a target's time (a paused jump: from the
    // frame after it, the target having been shown), or from frame 0 at a wrap.
    const double from = double(heard[i].sourceStart) / spf;
    bool placed = false;
    for (size_t j = 0; j < targets.size(); ++j) {
      const double t = targets[j] < 0 ? 0 : targets[j];
      placed = placed || (from >= t - 0.05 && from <= t + (c.pausedJumps ? 1.05 : 0.05));
    }
    EXPECT_TRUE(placed) << "run " << i << " from frame " << from;
    // Faded in: its first samples far below the source's level (5000, 7000 for 8-bit
    // tracks, whose fade moves in steps of 256).
    const bool eightBit =
        std::any_of(c.spec.tracks.begin(), c.spec.tracks.end(), [](const SourceTrack& t) { return t.bits == 8; });
    int loudest = 0;
    for (long k = 0; k < 4; ++k)
      loudest = std::max(loudest, std::abs(int(capture[size_t(heard[i].captureStart + k) * 2])));
    // (A pass that starts again at a wrap starts as the file does.)
    const bool wrap = heard.size() == runs.size() && c.steps[i - 1].kind == Step::kWrap;
    if (!wrap) {
      EXPECT_LT(loudest, eightBit ? 2048 : 600) << "run " << i << " starts without a fade";
    }
    // What played before it stopped by the frame after the one shown at the key.
    if (heard.size() == runs.size() && !wrap) {
      const double end = double(heard[i - 1].sourceStart + heard[i - 1].captureEnd - heard[i - 1].captureStart) / spf;
      EXPECT_LE(end, runs[i - 1].to + 2.05) << "stale sound before run " << i;
    }
  }
  // One run of sound per run of frames; a ring frame's wrap goes on without a break.
  const long wraps = std::count_if(c.steps.begin(), c.steps.end(), [](const Step& s) { return s.kind == Step::kWrap; });
  if (!c.pausedJumps && c.everyRunHeard) {
    EXPECT_EQ(long(heard.size()), long(runs.size()) - (c.spec.ringFrame ? wraps : 0));
  }
}

const SourceTrack kPcm{0, SoundCodec::kPcm, 1, 16, 0};

JumpCase Make(const char* name, std::vector<SourceTrack> tracks, std::string switches = "") {
  JumpCase c;
  c.name = name;
  c.spec.tracks = std::move(tracks);
  c.spec.cuts = {37, 38, 101};
  c.spec.paletteEvery = 7;
  c.switches = std::move(switches);
  c.script = {"@present 5 key Right", "@present 15 key Left", "@present 25 key End"};
  c.steps = {By(75), By(-75), kEndStep};
  return c;
}

// Jumps 5 s on, 5 s back and to the end (past which the file ends), over sources, codecs,
// leads, reading, screen modes, a ring frame with /L, a pause, quick repeats, a short file.
std::vector<JumpCase> Cases() {
  std::vector<JumpCase> cases;
  cases.push_back(Make("pcm, no lead", {kPcm}));
  {
    JumpCase c = Make("pcm stereo, half a second ahead in every third frame", {{0, SoundCodec::kPcm, 2, 16, 7}});
    c.spec.chunkEvery = 3;
    cases.push_back(c);
  }
  cases.push_back(Make("dpcm stereo, no lead", {{0, SoundCodec::kDpcm, 2, 16, 0}}));
  cases.push_back(Make("dpcm 8-bit, a second ahead", {{0, SoundCodec::kDpcm, 1, 8, 15}}));
  cases.push_back(Make("dct stereo, no lead", {{0, SoundCodec::kDct, 2, 16, 0}}));
  cases.push_back(Make("rdft, most of a second ahead", {{0, SoundCodec::kRdft, 1, 16, 10}}));
  cases.push_back(
      Make("tracks 1 and 5, dct and dpcm", {{1, SoundCodec::kDct, 1, 16, 15}, {5, SoundCodec::kDpcm, 2, 16, 15}}));
  cases.push_back(
      Make("mixed leads, clock track ahead", {{0, SoundCodec::kPcm, 2, 16, 15}, {2, SoundCodec::kPcm, 2, 16, 0}}));
  cases.push_back(
      Make("mixed leads, clock track without", {{0, SoundCodec::kPcm, 2, 16, 0}, {3, SoundCodec::kDpcm, 2, 16, 15}}));
  cases.push_back(Make("preloaded", {kPcm}, "/P"));
  cases.push_back(Make("slow reading", {{0, SoundCodec::kPcm, 1, 16, 15}}, "/M300000"));
  cases.push_back(Make("directsound", {kPcm}, "/Z"));
  {
    JumpCase c = Make("16-bit screen", {kPcm});
    c.environment = "VEXO_SCREEN=1024x768x16";
    c.quantise = 3;
    cases.push_back(c);
  }
  {
    JumpCase c = Make("doubled", {kPcm}, "/W-2 /H-2");
    c.scale = 2;
    cases.push_back(c);
  }
  {
    JumpCase c = Make("smoothed", {kPcm}, "/W-2 /H-2 /V259");
    c.scale = 2;
    cases.push_back(c);
  }
  {
    JumpCase c = Make("no size flags", {kPcm});
    c.spec.sizeFlags = SizeFlags::kNone;
    cases.push_back(c);
  }
  {
    JumpCase c = Make("reserved size flag", {{0, SoundCodec::kPcm, 1, 16, 15}});
    c.spec.sizeFlags = SizeFlags::kReserved;
    cases.push_back(c);
  }
  cases.push_back(Make("no sound", {}));
  {
    JumpCase c = Make("doubled file, ring frame, preloaded, directsound", {{0, SoundCodec::kDpcm, 2, 16, 15}}, "/P /Z");
    c.spec.doubled = true;
    c.spec.ringFrame = true;
    c.script = {"@present 1 key Right", "@present 12 key Down", "@present 20 key End"};
    c.steps = {By(75), By(-900), kEndStep};
    c.everyRunHeard = false;  // frame 0 is left before its sound is heard
    cases.push_back(c);
  }
  {
    JumpCase c = Make("back from the last frames", {kPcm});
    c.spec.frames = 20;
    c.script = {"@present 19 key Left"};
    c.steps = {By(-75)};
    cases.push_back(c);
  }
  {
    JumpCase c = Make("ring frame, looping", {{0, SoundCodec::kPcm, 1, 16, 15}}, "/L");
    c.spec.ringFrame = true;
    c.script = {"@present 5 key Right", "@present 15 key End", "@present 30 key Escape"};
    c.steps = {By(75), kEndStep, kWrapStep};
    cases.push_back(c);
  }
  {
    JumpCase c = Make("looping twice", {kPcm}, "/L2");
    c.spec.frames = 60;
    c.script = {"@present 5 key End", "@present 12 key Left"};
    c.steps = {kEndStep, kWrapStep, By(-75)};
    cases.push_back(c);
  }
  {
    JumpCase c = Make("paused", {{0, SoundCodec::kDpcm, 1, 16, 15}});
    c.script = {"@present 5 key Space",
                "600 key Right",
                "900 key Left",
                "1200 key Left",
                "1500 key Space",
                "@present 20 key Escape"};
    c.steps = {By(75), By(-75), kHomeStep};
    c.pausedJumps = true;
    cases.push_back(c);
  }
  {
    JumpCase c = Make("quick repeats", {{0, SoundCodec::kDpcm, 1, 16, 15}});
    c.script = {"@present 4 key Right", "@present 4 key Right", "@present 4 key Right"};
    c.steps = {By(75), By(75)};
    c.everyRunHeard = false;
    cases.push_back(c);
  }
  {
    JumpCase c = Make("short", {kPcm});
    c.spec.frames = 20;
    c.spec.cuts = {1, 19};
    c.script = {"@present 2 key Right"};
    c.steps = {By(75)};
    cases.push_back(c);
  }
  return cases;
}

TEST(SeekSources, JumpsShowTheTargetAndPlayItsSound) {
  const std::vector<JumpCase> cases = Cases();
  // Four players at a time, each case a few seconds of playing.
  std::atomic<size_t> next{0};
  std::vector<std::thread> players;
  for (int i = 0; i < 4; ++i)
    players.emplace_back([&] {
      for (size_t k; (k = next++) < cases.size();) {
        SCOPED_TRACE(cases[k].name);
        Check(cases[k]);
      }
    });
  for (std::thread& t : players) t.join();
}

}  // namespace
