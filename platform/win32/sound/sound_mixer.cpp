// Mixing streams, each at its own rate, into one run of device frames.
#include "platform/win32/sound/sound_mixer.h"

#include <cstring>

#include "platform/aligned_alloc.h"
#include "platform/win32/sound/sound_resampler.h"
#include "platform/win32/sound/sound_stream.h"

namespace {

// Sums any number of streams in float, after each has been brought to the device's rate.
// MixStreams clears the mix, has one stream at a time fill the scratch pair, through its resampler
// when it has one, and adds that pair in. This adapter lets the resampler pull input from a stream
// through a plain function pointer.
void RenderStream(void* stream, float* left, float* right, uint32_t frames) {
  static_cast<SoundStream*>(stream)->Render(left, right, frames);
}

}  // namespace

SoundMixer* CreateMixer(uint32_t maxFrames) {
  auto* m = static_cast<SoundMixer*>(AllocAligned(sizeof(SoundMixer)));
  if (!m) return nullptr;
  m->maxFrames = maxFrames;
  m->left = static_cast<float*>(AllocAligned(maxFrames * sizeof(float)));
  m->right = static_cast<float*>(AllocAligned(maxFrames * sizeof(float)));
  m->streamLeft = static_cast<float*>(AllocAligned(maxFrames * sizeof(float)));
  m->streamRight = static_cast<float*>(AllocAligned(maxFrames * sizeof(float)));
  // All four pointers are assigned before this test, so FreeMixer never reads an unset field.
  if (!m->left || !m->right || !m->streamLeft || !m->streamRight) {
    FreeMixer(m);
    return nullptr;
  }
  return m;
}

void FreeMixer(SoundMixer* m) {
  if (!m) return;
  FreeAligned(m->left);
  FreeAligned(m->right);
  FreeAligned(m->streamLeft);
  FreeAligned(m->streamRight);
  FreeAligned(m);
}

void MixStreams(SoundMixer* m, SoundStream* const* streams, uint32_t count, uint32_t frames) {
  std::memset(m->left, 0, frames * sizeof(float));
  std::memset(m->right, 0, frames * sizeof(float));
  for (uint32_t s = 0; s < count; ++s) {
    SoundStream* stream = streams[s];
    if (stream->resampler) {
      Resample(stream->resampler, RenderStream, stream, m->streamLeft, m->streamRight, frames);
    } else {
      stream->Render(m->streamLeft, m->streamRight, frames);
    }
    // Sums are not clipped: two streams at 0.75 leave 1.5 in the mix.
    for (uint32_t i = 0; i < frames; ++i) {
      m->left[i] += m->streamLeft[i];
      m->right[i] += m->streamRight[i];
    }
  }
}
