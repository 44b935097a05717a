// Attaching a bounded 8-bit output buffer to a video, and its size check.
#include "tools/vexotool/video/picture_buffer.h"

#include <cstring>

#include "platform/aligned_alloc.h"
#include "vexo/output.h"

namespace {
// Larger pictures are refused rather than allocated.
constexpr uint64_t kLargestPicture = 1u << 26;
}  // namespace

std::string PictureSizeProblem(const Vexo* v) {
  const std::string size = std::to_string(v->width) + " x " + std::to_string(v->height);
  if (v->width == 0 || v->height == 0) return "the picture is empty (" + size + ")";
  // Widened to 64 bits so that a huge size cannot wrap round to a small one; this bound also keeps
  // the 32-bit byte count in AttachPictureBuffer exact.
  if (uint64_t(v->width) * v->height > kLargestPicture) return "picture too large (" + size + ")";
  return "";
}

// Expects an empty buffer, as any pixels already in it would be overwritten without being freed.
// After a failure nothing is left attached, so the caller need not detach.
bool AttachPictureBuffer(Vexo* v, PictureBuffer* buffer, std::string* problem) {
  *problem = PictureSizeProblem(v);
  if (!problem->empty()) return false;
  const uint32_t width = v->width, height = v->height;
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  const uint32_t bytes = width * height;
  buffer->pixels = static_cast<uint8_t*>(AllocAligned(bytes));
  if (!buffer->pixels) {
    *problem = "out of memory";
    return false;
  }
  std::memset(buffer->pixels, 0, bytes);
  buffer->width = width;
  buffer->height = height;
  if (!VexoSetOutputBuffer(v, 0, 0, int32_t(width), int32_t(height), buffer->pixels, 0)) {
    *problem = "the picture (" + size + ") does not fit its output buffer";
    DetachPictureBuffer(v, buffer);
    return false;
  }
  return true;
}

// The video's output is cleared before the memory is freed, so that it does not keep a pointer to
// freed pixels.
void DetachPictureBuffer(Vexo* v, PictureBuffer* buffer) {
  VexoSetOutputBuffer(v, 0, 0, 0, 0, nullptr, 0);
  FreeAligned(buffer->pixels);
  *buffer = PictureBuffer{};
}
