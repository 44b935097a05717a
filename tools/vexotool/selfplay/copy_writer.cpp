// Writing a self-playing copy through a temporary file: the player, its patched blocks, the video.
#include "tools/vexotool/selfplay/copy_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/preset_field.h"
#include "resources/resource_layout.h"
#include "tools/vexotool/output/output_file.h"

namespace {

// Builds a self-playing copy in the temporary file of an OutputFile: the player's bytes, then the
// video's, then a seek back to overwrite the two blocks inside the player part. The steps are
// chained so that the first failure stops the rest. After that the file is closed and either
// committed or abandoned, so OUT changes only when the whole copy was written.
bool CopyAll(const std::string& path, FILE* to) {
  FILE* from = std::fopen(path.c_str(), "rb");
  if (!from) return false;
  std::vector<char> chunk(1 << 20);
  bool ok = true;
  for (size_t got; ok && (got = std::fread(chunk.data(), 1, chunk.size(), from)) > 0;)
    ok = std::fwrite(chunk.data(), 1, got, to) == got;
  ok = ok && !std::ferror(from);
  std::fclose(from);
  return ok;
}

bool WriteAt(FILE* to, uint64_t at, const char* bytes, size_t size) {
  return std::fseek(to, long(at), SEEK_SET) == 0 && std::fwrite(bytes, 1, size, to) == size;
}

}  // namespace

bool WriteSelfPlayingCopy(const CopyPlan& plan, std::string* problem) {
  OutputFile out;
  if (!BeginOutputFile(plan.out, {plan.player, plan.video}, OutputStdout::kRefused, &out, problem, int(plan.mode)))
    return false;
  errno = 0;
  FILE* to = std::fopen(out.writePath.c_str(), "r+b");
  char prefix[kStringResource1Size];
  char preset[kPresetFieldSize] = {};
  std::memset(prefix, '~', sizeof prefix);
  // The plan's texts must fit their blocks, as these copies do not check. The rest of the prefix
  // stays "~", which marks its end for ReadPlayerBlocks, and the rest of the preset stays NUL.
  std::memcpy(prefix, plan.prefix.data(), plan.prefix.size());
  std::memcpy(preset, plan.switches.data(), plan.switches.size());
  char wide[2 * kStringResource1Size] = {};
  // Each character becomes two bytes, the low one first: ":" is stored as 3A 00.
  for (uint32_t i = 0; i < kStringResource1Size; ++i) wide[2 * i] = prefix[i];
  // The position after the player must equal videoAt, because the prefix already names that
  // offset; a player whose size changed since planning is refused here.
  bool ok = to && CopyAll(plan.player, to) && uint64_t(std::ftell(to)) == plan.videoAt && CopyAll(plan.video, to) &&
            (plan.blocks.widePrefix ? WriteAt(to, plan.blocks.prefixAt, wide, sizeof wide)
                                    : WriteAt(to, plan.blocks.prefixAt, prefix, sizeof prefix)) &&
            WriteAt(to, plan.blocks.presetAt, preset, sizeof preset) && std::fflush(to) == 0;
  // Taken before fclose, which may change errno.
  std::string reason = WithReason("cannot write it");
  if (to && std::fclose(to) != 0 && ok) ok = false, reason = WithReason("cannot write it");
  if (!ok) {
    AbandonOutputFile(&out);
    *problem = plan.out + ": " + reason;
    return false;
  }
  return CommitOutputFile(&out, problem);
}
