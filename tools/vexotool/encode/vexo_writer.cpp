// Vexo file output: room for the header and tables, the frames, then the header, tables and trees filled in.
#include "tools/vexotool/encode/vexo_writer.h"

#include <cerrno>
#include <cstring>

#include "tools/vexotool/output/output_file.h"

namespace {

// Writes a file whose header and tables come first but are known only at the end. OpenVexoFile
// reserves their space with zeros, WriteVexoFrame appends frames while collecting their sizes and
// types, and CloseVexoFile seeks back and fills the space in. The calls must come in that order,
// with the frame count and trees size promised at opening. On failure the file is closed and its
// pointer cleared, so the writer must be opened again before further use.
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
  // Closed only after the message is built, because fclose may change errno.
  if (w->file) std::fclose(w->file);
  w->file = nullptr;
  return false;
}

}  // namespace

VexoHeader NewVexoHeader(int version) {
  VexoHeader h{};
  // Any version other than 2 gets the VXO4 signature.
  std::memcpy(h.signature, version == 2 ? "VXO2" : "VXO4", 4);
  return h;
}

void SetTreeSizes(VexoHeader* h, const uint32_t sizes[4]) {
  h->monoMaskTreeSize = sizes[0];
  h->monoColourTreeSize = sizes[1];
  h->fullTreeSize = sizes[2];
  h->typeTreeSize = sizes[3];
}

std::vector<uint8_t> HeaderBytes(const VexoHeader& h, uint32_t treesSize) {
  VexoHeader out = h;
  out.treesSize = treesSize;
  std::vector<uint8_t> bytes(out.signature, out.signature + 4);
  bytes.reserve(VEXO_HEADER_SIZE);
  // Every field after the signature is a 32-bit little-endian word, in the record's order.
  uint32_t words[(VEXO_HEADER_SIZE - 4) / 4];
  // Relies on the record having no padding after the signature. Words are read in host order and
  // Put32 emits the low byte first.
  std::memcpy(words, reinterpret_cast<const uint8_t*>(&out) + 4, sizeof words);
  for (const uint32_t w : words) Put32(&bytes, w);
  return bytes;
}

bool OpenVexoFile(VexoFileWriter* w, const std::string& path, size_t storedFrames, size_t treesSize,
                  std::string* error) {
  w->path = path;
  w->storedFrames = storedFrames;
  w->treesSize = treesSize;
  w->file = std::fopen(path.c_str(), "wb");
  if (!w->file) return FailWrite(w, error, "cannot create the file");
  // Each frame needs 5 table bytes, 4 for its size and 1 for its type, so the frames start at
  // their final offset from the outset.
  std::vector<uint8_t> zeros(VEXO_HEADER_SIZE + 5 * storedFrames + treesSize, 0);
  // Cleared so that a short write that sets no errno doesn't report an older error.
  errno = 0;
  if (std::fwrite(zeros.data(), 1, zeros.size(), w->file) != zeros.size())
    return FailWrite(w, error, "cannot write it");
  w->bytes = zeros.size();
  return true;
}

bool WriteVexoFrame(VexoFileWriter* w, const std::vector<uint8_t>& data, uint8_t type, bool noSkip,
                    std::string* error) {
  // Multiples of 4 leave the low bits of the size free; bit 0 carries noSkip, so 1200 bytes
  // without skips is stored as 1201.
  if (data.size() % 4 || data.size() > 0x7FFFFFFC) return Fail(w, error, "frame too large");
  errno = 0;
  if (std::fwrite(data.data(), 1, data.size(), w->file) != data.size()) return FailWrite(w, error, "cannot write it");
  w->sizes.push_back(static_cast<uint32_t>(data.size()) | (noSkip ? 1u : 0u));
  w->types.push_back(type);
  w->bytes += data.size();
  return true;
}

bool CloseVexoFile(VexoFileWriter* w, const VexoHeader& header, const std::vector<uint8_t>& trees, std::string* error) {
  // A different count or size would make the head overrun the first frame or leave a gap before
  // it.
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
  // fclose releases the stream even when it fails, so FailWrite, which would close it again, can't
  // be used here.
  if (std::fclose(w->file) != 0) {
    w->file = nullptr;
    *error = w->path + ": " + WithReason("cannot write it");
    return false;
  }
  w->file = nullptr;
  return true;
}
