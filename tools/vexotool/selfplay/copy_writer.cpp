// Writing a self-playing copy through a temporary file: the player, its patched blocks, the video.
#include "tools/vexotool/selfplay/copy_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/preset_field.h"
#include "platform/file_system.h"
#include "resources/resource_layout.h"

namespace {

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

// The directory part of OUT and a hidden temporary name in it.
std::string TemporaryTemplate(const std::string& out) {
  const size_t slash = out.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : out.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
  return dir + "." + name + ".XXXXXX";
}

}  // namespace

bool WriteSelfPlayingCopy(const CopyPlan& plan, std::string* problem) {
  std::string temporary = TemporaryTemplate(plan.out);
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    *problem = std::string("cannot create a file beside it (") + std::strerror(errno) + ")";
    return false;
  }
  FILE* to = fdopen(fd, "wb");
  char prefix[kStringResource1Size];
  char preset[kPresetFieldSize] = {};
  std::memset(prefix, '~', sizeof prefix);
  std::memcpy(prefix, plan.prefix.data(), plan.prefix.size());
  std::memcpy(preset, plan.switches.data(), plan.switches.size());
  char wide[2 * kStringResource1Size] = {};
  for (uint32_t i = 0; i < kStringResource1Size; ++i) wide[2 * i] = prefix[i];
  bool ok = to && CopyAll(plan.player, to) && uint64_t(std::ftell(to)) == plan.videoAt && CopyAll(plan.video, to) &&
            (plan.blocks.widePrefix ? WriteAt(to, plan.blocks.prefixAt, wide, sizeof wide)
                                    : WriteAt(to, plan.blocks.prefixAt, prefix, sizeof prefix)) &&
            WriteAt(to, plan.blocks.presetAt, preset, sizeof preset) && std::fflush(to) == 0 &&
            SetFileMode(fd, plan.mode);
  int error = ok ? 0 : errno;
  if (!to)
    close(fd);
  else if (std::fclose(to) != 0 && ok)
    ok = false, error = errno;
  if (ok && ReplaceFileByRename(temporary, plan.out)) return true;
  if (ok) error = errno;
  *problem = "cannot write it" + (error ? std::string(" (") + std::strerror(error) + ")" : std::string());
  std::remove(temporary.c_str());
  return false;
}
