#pragma once
// Writing a self-playing copy: the player's bytes with its two blocks rewritten, then the
// video's bytes, under a temporary name beside OUT that is renamed to OUT when complete.
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "tools/vexotool/selfplay/player_blocks.h"

struct CopyPlan {
  std::string player, video, out;
  PlayerBlocks blocks;   // where the player's blocks lie
  uint64_t videoAt = 0;  // the player's size: where the video starts
  std::string prefix;    // string resource 1, up to its "~" filling
  std::string switches;  // the preset field's text (fits the field with its NUL)
  mode_t mode = 0755;    // permissions of OUT
};

// False with "NAME: problem"; nothing is left behind then.
bool WriteSelfPlayingCopy(const CopyPlan& plan, std::string* problem);
