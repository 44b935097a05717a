// Vexo file output: room for the header and tables, the frames, then the header, tables and trees filled in.
#include "tools/vexotool/encode/vexo_writer.h"

#include <cerrno>
#include <cstring>

#include "tools/vexotool/output/output_file.h"

namespace {

void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool Fail(VexoFileWriter* w, std::string* error, const char* what) {
  *error = w->path + ": " + what;
  if (w->file) std::fclose(w->file);
  w->file = nullptr;
  return false;
}

// A failure of the system, with its reason.
bool FailWrite(VexoFileWriter* w, std::string* error, const char* what) {
  *error = w->path + ": " + WithReason(what);
  if (w->file) std::fclose(w->file);
  w->file = nullptr;
  return false;
}

}  // namespace

std::vector<uint8_t> HeaderBytes(const VexoFileHeader& h, uint32_t treesSize) {
  std::vector<uint8_t> out = {'V', 'X', 'O', uint8_t(h.version == 2 ? '2' : '4')};
  out.reserve(104);
  Put32(&out, h.width);
  Put32(&out, h.height);
  Put32(&out, h.frameCount);
  Put32(&out, static_cast<uint32_t>(h.frameRate));
  Put32(&out, h.videoFlags);
  for (uint32_t v : h.audioSize) Put32(&out, v);
  Put32(&out, treesSize);
  for (uint32_t v : h.treeSizes) Put32(&out, v);
  for (uint32_t v : h.trackInfo) Put32(&out, v);
  Put32(&out, 0);
  return out;
}

bool OpenVexoFile(VexoFileWriter* w, const std::string& path, size_t storedFrames, size_t treesSize,
                  std::string* error) {
  w->path = path;
  w->storedFrames = storedFrames;
  w->treesSize = treesSize;
  w->file = std::fopen(path.c_str(), "wb");
  if (!w->file) return FailWrite(w, error, "cannot create the file");
  std::vector<uint8_t> zeros(104 + 5 * storedFrames + treesSize, 0);
  errno = 0;
  if (std::fwrite(zeros.data(), 1, zeros.size(), w->file) != zeros.size())
    return FailWrite(w, error, "cannot write it");
  w->bytes = zeros.size();
  return true;
}

bool WriteVexoFrame(VexoFileWriter* w, const std::vector<uint8_t>& data, uint8_t type, bool noSkip,
                    std::string* error) {
  if (data.size() % 4 || data.size() > 0x7FFFFFFC) return Fail(w, error, "frame too large");
  errno = 0;
  if (std::fwrite(data.data(), 1, data.size(), w->file) != data.size()) return FailWrite(w, error, "cannot write it");
  w->sizes.push_back(static_cast<uint32_t>(data.size()) | (noSkip ? 1u : 0u));
  w->types.push_back(type);
  w->bytes += data.size();
  return true;
}

bool CloseVexoFile(VexoFileWriter* w, const VexoFileHeader& header, const std::vector<uint8_t>& trees,
                   std::string* error) {
  if (w->sizes.size() != w->storedFrames || trees.size() != w->treesSize)
    return Fail(w, error, "internal error: frame count or trees size changed");
  std::vector<uint8_t> head = HeaderBytes(header, static_cast<uint32_t>(trees.size()));
  for (uint32_t s : w->sizes) Put32(&head, s);
  head.insert(head.end(), w->types.begin(), w->types.end());
  head.insert(head.end(), trees.begin(), trees.end());
  errno = 0;
  if (std::fseek(w->file, 0, SEEK_SET) != 0 || std::fwrite(head.data(), 1, head.size(), w->file) != head.size())
    return FailWrite(w, error, "cannot write it");
  errno = 0;
  if (std::fflush(w->file) != 0) return FailWrite(w, error, "cannot write it");
  if (std::fclose(w->file) != 0) {
    w->file = nullptr;
    *error = w->path + ": " + WithReason("cannot write it");
    return false;
  }
  w->file = nullptr;
  return true;
}
