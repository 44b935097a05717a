#pragma once
// End-to-end runs of vexoplay (headless, virtual sound): small videos made with the
// project's encoder, input scripts, and what the player showed, read back from its
// screen captures.
#include <string>
#include <vector>

// Frame k of video id is one solid colour of its own (id 0-7, k 0-20): label "A0" for
// video 0 frame 0, "B3" for video 1 frame 3.
struct VideoSpec {
  int id = 0;
  int frames = 6;
  int frameMs = 40;
  bool sound = false;           // a PCM track paces the video
  bool transformSound = false;  // with sound: the track transform-coded instead
  int width = 64, height = 48;
  bool noise = false;  // grey noise around a 16x16 centre of the frame's colour (large frames)
  bool bands = false;  // with noise: frame k > 0 repaints only band k mod 4 (of four, top to bottom)
  bool ring = false;   // a ring frame for looping
};

// A file of this test process (removed at its exit).
std::string TempPath(const std::string& name);
// Encodes the video into path; empty string on success, else why not.
std::string MakeVideo(const std::string& path, const VideoSpec& spec);

struct Present {
  std::string label;  // "A0" ..., "C" for the closing animation (208x200), "?" otherwise
  int width = 0, height = 0;
  double ms = 0;  // when it was written, from the first present
  std::vector<uint8_t> rgb;
};

struct PlayerRun {
  int status = -1;
  std::string errors;  // stderr
  std::string output;  // stdout
  std::vector<Present> presents;
  double seconds = 0;  // wall time of the run
};

// Runs program (default: the built vexoplay) with args, the input script lines and extra
// environment assignments ("NAME=value ..."), capturing the screen.
PlayerRun RunPlayer(const std::string& args, const std::vector<std::string>& input = {},
                    const std::string& environment = "", const std::string& program = "");
// The labels of the presents with repeats of the same label and "?" left out, joined by blanks.
std::string Labels(const PlayerRun& run);
// Number of presents with this label.
int CountLabel(const PlayerRun& run, const std::string& label);
