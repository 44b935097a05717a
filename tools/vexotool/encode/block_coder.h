#pragma once
// Coding one stored picture as runs of skip, fill, mono and full blocks, and the bit costs that guide it.

#include <cstdint>
#include <vector>

#include "tools/vexotool/encode/word_tree.h"

// Estimated bits of coding choices, from the statistics of the frames coded so far.
struct BlockCosts {
  bool valid = false;
  bool redrawUnchanged = false;         // unchanged blocks may also be drawn
  const TreeStats* stats = nullptr;     // the four trees' statistics
  const WordTreeCode* codes = nullptr;  // or their codes: then the real code lengths count
  float missingBits[kTreeCount] = {};   // with codes: a value that has no leaf yet
  float log2Total[kTreeCount] = {};
  float escapeBits[kTreeCount][3] = {};  // per recent-value slot; huge when never used
  float runBits[6][65] = {};             // per block option other than fill: bits of a run of n blocks
};

void MakeBlockCosts(const TreeStats* stats, int version, BlockCosts* costs);
// The same with the code lengths of built trees.
void MakeCodeCosts(const TreeSet& trees, int version, BlockCosts* costs);

// Turns one stored picture (8-bit indices, width and height multiples of 4) into the
// tokens of its video data: runs of skip, fill, mono and full blocks in raster order.
struct BlockCoder {
  int width = 0, height = 0;
  int version = 4;                  // 4: full-block runs may use modes 1 and 2
  int lossy = 0;                    // 0 lossless; N merges blocks within N per component
  std::vector<uint8_t> found;       // per block: the codings it allows, redrawing unchanged ones
  std::vector<uint8_t> options;     // per block: the codings the search may pick (bit per option)
  std::vector<uint8_t> choice;      // per block: the coding chosen
  std::vector<uint8_t> back;        // per block and option: the best option before it
  std::vector<uint8_t> fillColour;  // per block: the colour of a fill
};

void SetUpBlockCoder(BlockCoder* c, int width, int height, int version, int lossy);

// Codes `picture` against `decoded`, the picture the decoder shows before this frame
// (haveDecoded false: every block is drawn). On return `decoded` holds what the decoder
// shows after it. palette (768 bytes, 8-bit components) is used by lossy merging only.
// With valid costs each block's coding is chosen for the fewest estimated bits over the
// frame (unchanged blocks are skipped unless the costs allow redrawing them); otherwise
// the cheapest block type is taken block by block. Appends tokens;
// returns true when the frame has no skip block.
bool CodePicture(BlockCoder* c, const uint8_t* picture, uint8_t* decoded, bool haveDecoded, const uint8_t* palette,
                 const BlockCosts& costs, std::vector<uint32_t>* tokens);
// CodePicture in two steps, for codings of one picture that differ in their costs only:
// the codings each block allows (updating `decoded`), then the choice among them and
// the tokens.
void FindOptions(BlockCoder* c, const uint8_t* picture, uint8_t* decoded, bool haveDecoded, const uint8_t* palette);
bool CodeFound(BlockCoder* c, const uint8_t* picture, const BlockCosts& costs, std::vector<uint32_t>* tokens);
// Codes `picture` again as CodePicture did, with the block codings it chose then
// (`choice`, one per block, what c->choice held after it) and the same costs. Without
// `tokens` only `decoded` is brought up to date.
bool ReplayPicture(BlockCoder* c, const uint8_t* picture, uint8_t* decoded, bool haveDecoded, const uint8_t* palette,
                   const BlockCosts& costs, const uint8_t* choice, std::vector<uint32_t>* tokens);
