// Finding and reading the patchable blocks in a vexoplay executable, and a copy's own video offset.
#include "tools/vexotool/selfplay/player_blocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/preset_field.h"
#include "platform/file_system.h"
#include "resources/resource_layout.h"

namespace {

// Locates the two blocks of a player by searching the file for marker texts, then reads what
// follows each marker. ScanMarkers fills one of these records per marker, and ReadPlayerBlocks
// turns the first positions into block offsets and cuts the texts at their end marks.
// OwnVideoOffset then works on the prefix text alone, without the file.
struct MarkerHits {
  const char* marker;
  size_t size;
  uint64_t first = 0;
  int count = 0;
};

// Counts each marker's occurrences (up to two) and notes the first, reading the file in
// chunks that overlap by the longest marker's length less one.
bool ScanMarkers(FILE* file, MarkerHits* hits, int hitCount) {
  std::vector<char> chunk(1 << 20);
  size_t keep = 0;
  // The overlap is sized for the longest marker, so one that is split between two reads is whole
  // in the next chunk.
  for (int h = 0; h < hitCount; ++h) keep = std::max(keep, hits[h].size - 1);
  size_t held = 0;
  uint64_t chunkStart = 0;  // file position of chunk[0]
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  for (;;) {
    const size_t got = std::fread(chunk.data() + held, 1, chunk.size() - held, file);
    if (got == 0) return !std::ferror(file);
    const size_t size = held + got;
    for (int h = 0; h < hitCount; ++h)
      for (const char* at = chunk.data(); hits[h].count < 2;) {
        const size_t left = size - size_t(at - chunk.data());
        at = static_cast<const char*>(FindBytes(at, left, hits[h].marker, hits[h].size));
        if (!at) break;
        if (hits[h].count++ == 0) hits[h].first = chunkStart + uint64_t(at - chunk.data());
        ++at;
      }
    // The tail moves to the front and chunkStart advances by the bytes dropped, so chunkStart plus
    // an index in the chunk stays a file position.
    held = size < keep ? size : keep;
    std::memmove(chunk.data(), chunk.data() + size - held, held);
    chunkStart += size - held;
  }
}

bool ReadAt(FILE* file, uint64_t at, char* bytes, size_t size) {
  return std::fseek(file, long(at), SEEK_SET) == 0 && std::fread(bytes, 1, size, file) == size;
}

}  // namespace

bool ReadPlayerBlocks(FILE* file, bool unique, PlayerBlocks* blocks, std::string* problem) {
  // String 0 "VXSTRNG1" of a string table: its length word 8, then UTF-16; string 1's
  // length word (512) follows it.
  static const char kWide[] =
      "\x08\0V\0X\0S\0T\0R\0N\0G\0"
      "1\0\0\x02";
  // The size leaves out the NUL the compiler adds to the literal but keeps the zero bytes within
  // it, which strlen would stop at.
  MarkerHits hits[3] = {{"SELFPLAY", kMarkerSize}, {"VXSTRNG1", kMarkerSize}, {kWide, sizeof kWide - 1}};
  if (!ScanMarkers(file, hits, 3)) {
    *problem = "cannot read the file";
    return false;
  }
  // The UTF-16 form counts only when the plain marker is absent. Its record then takes the place
  // of the plain one, so the checks and offsets below serve both forms.
  blocks->widePrefix = hits[1].count == 0 && hits[2].count > 0;
  if (blocks->widePrefix) hits[1] = hits[2];
  const char* what[2] = {"\"SELFPLAY\" preset field", "string resource 1"};
  for (int h = 0; h < 2; ++h) {
    if (hits[h].count == 0)
      *problem = std::string("not a player: it has no ") + what[h];
    else if (unique && hits[h].count > 1)
      *problem = std::string("not a player: its ") + what[h] + " occurs twice";
    else
      continue;
    return false;
  }
  char preset[kPresetFieldSize];
  char prefix[kStringResource1Size];
  char wide[2 * kStringResource1Size];
  blocks->presetAt = hits[0].first + kMarkerSize;
  // The wide marker includes the length word of string 1, so its end is the first character of
  // that string.
  blocks->prefixAt = hits[1].first + hits[1].size;
  if (!ReadAt(file, blocks->presetAt, preset, sizeof preset) ||
      !ReadAt(file,
              blocks->prefixAt,
              blocks->widePrefix ? wide : prefix,
              blocks->widePrefix ? sizeof wide : sizeof prefix)) {
    *problem = "not a player: its blocks are cut short";
    return false;
  }
  if (blocks->widePrefix)  // characters past 0xFF read as "?"
    for (uint32_t i = 0; i < kStringResource1Size; ++i) prefix[i] = wide[2 * i + 1] ? '?' : wide[2 * i];
  blocks->switches.assign(preset, strnlen(preset, sizeof preset));
  // The text ends at the first "~", or fills the block when there is none; the resize below also
  // cuts it at a NUL.
  const void* fill = std::memchr(prefix, '~', sizeof prefix);
  blocks->prefix.assign(prefix, fill ? static_cast<const char*>(fill) - prefix : sizeof prefix);
  blocks->prefix.resize(strnlen(blocks->prefix.c_str(), blocks->prefix.size()));
  return true;
}

bool OwnVideoOffset(const std::string& prefix, uint64_t* offset) {
  if (prefix.size() < 2 || prefix[0] != ':') return false;
  uint64_t value = 0;
  size_t i = 1;
  // Stopping once the value reaches 2^40 keeps it from overflowing 64 bits however many digits
  // follow. ":1000 " gives 1000: the first character that is not a digit ends the number.
  for (; i < prefix.size() && prefix[i] >= '0' && prefix[i] <= '9' && value < (uint64_t(1) << 40); ++i)
    value = value * 10 + uint64_t(prefix[i] - '0');
  // No digit followed the colon, as in ":abc", so the prefix names no offset.
  if (i == 1) return false;
  *offset = value;
  return true;
}
