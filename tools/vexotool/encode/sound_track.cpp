// A track's sound stream (cut, padded or looped to the video) and each frame's PCM, DPCM or transform chunk.
#include "tools/vexotool/encode/sound_track.h"

#include <algorithm>
#include <cstring>

#include "platform/mul_div.h"
#include "tools/vexotool/encode/dpcm_encoder.h"
#include "vexo/header.h"

namespace {

// Turns a sound file into the chunks of sound stored for the video's frames. PrepareSoundTrack
// loads the file, describes the track and builds its sample stream; AppendSoundChunk then encodes
// the part between two frame times, and SoundFrameEmpty tells from the same sums whether a frame
// has a part at all. Both take their limits from Boundary, so neighbouring ranges meet without gap
// or overlap. Preparation has to succeed first, since the byte rate, block size and stream come
// from it. PutWord stores the low byte first, into bytes that must already exist.
void PutWord(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Decoded bytes up to the start of regular frame k, a multiple of 4.
uint64_t Boundary(const SoundTrackEncoder& t, size_t k) {
  // Counted from frame 0 each time, so rounding does not add up. At 11025 bytes a second and a
  // frame time of 10000, frame 1 starts at 1102 cut to 1100 and frame 2 at 2205 cut to 2204. A
  // multiple of 4 holds whole sample frames of 1, 2 or 4 bytes.
  return MulDivFloor(uint64_t(k) * uint64_t(t.frameTime), t.bytesPerSecond, 100000) & ~uint64_t(3);
}

}  // namespace

size_t SoundLeadFrames(int64_t frameTime) {
  // Rounded up to cover the full second: a frame time of 3000 gives 34 frames, not 33.
  return frameTime > 0 ? static_cast<size_t>((100000 + frameTime - 1) / frameTime) : 0;
}

const char* CodecName(SoundCodec codec) {
  switch (codec) {
    case SoundCodec::kPcm: return "pcm";
    case SoundCodec::kDpcm: return "dpcm";
    case SoundCodec::kDct: return "dct";
    case SoundCodec::kRdft: return "rdft";
  }
  return "?";
}

bool PrepareSoundTrack(SoundTrackEncoder* t, const TrackRequest& request, int64_t frameTime, size_t frames, bool loop,
                       std::string* error) {
  t->request = request;
  t->frames = frames;
  t->frameTime = frameTime;
  t->leadFrames = SoundLeadFrames(frameTime);
  if (!LoadSound(request.path, &t->sound, error)) return false;
  const bool transform = request.codec == SoundCodec::kDct || request.codec == SoundCodec::kRdft;
  t->bits = transform ? 16 : t->sound.bits;
  t->bytesPerSecond = uint32_t(t->sound.rate) * t->sound.channels * (t->bits / 8);
  t->trackInfo = (uint32_t(t->sound.rate) & TRACK_RATE_MASK) | TRACK_PRESENT;
  if (t->sound.channels == 2) t->trackInfo |= TRACK_STEREO;
  if (t->bits == 16) t->trackInfo |= TRACK_16BIT;
  if (request.codec != SoundCodec::kPcm) t->trackInfo |= TRACK_COMPRESSED;
  if (transform) t->trackInfo |= TRACK_TRANSFORM;
  if (request.codec == SoundCodec::kDct) t->trackInfo |= TRACK_DCT;
  if (transform)
    SetUpTransformEncoder(
        &t->transform, t->sound.rate, t->sound.channels, request.codec == SoundCodec::kDct, request.quality);
  // The video's own sound, cut or padded to its length; looped, it repeats after that
  // for the lead and the last transform block.
  const size_t frameSize = size_t(t->sound.channels) * (t->bits / 8);
  // Counts interleaved samples, not bytes; Boundary needs the frame time and byte rate set above.
  const size_t period = Boundary(*t, frames) / frameSize * t->sound.channels;
  t->stream.assign(t->sound.samples.begin(), t->sound.samples.begin() + std::min(period, t->sound.samples.size()));
  if (loop && period) {
    const size_t block = transform ? TransformBlockBytes(t->transform) / 2 : 0;
    const size_t total = Boundary(*t, frames + t->leadFrames + 1) / frameSize * t->sound.channels + block;
    // A short sound is padded with silence first, so that it repeats at the video's length and not
    // at its own.
    t->stream.resize(period, 0);
    // Reads what it has already appended when more than one repeat is needed: with period 4 and
    // total 10, samples 8 and 9 copy 4 and 5, themselves copies of 0 and 1.
    for (size_t i = period; i < total; ++i) t->stream.push_back(t->stream[i - period]);
  }
  return true;
}

bool SoundFrameEmpty(const SoundTrackEncoder& t, size_t k) {
  if (t.request.codec != SoundCodec::kDct && t.request.codec != SoundCodec::kRdft)
    return Boundary(t, k) == Boundary(t, k + 1);
  const uint64_t blockBytes = TransformBlockBytes(t.transform);
  // A block belongs to the frame in whose range it starts, hence the rounding up. With blocks of
  // 4096 bytes, a range from 2940 to 5880 gives 1 and 2, so it has block 1; from 8820 to 11760
  // both give 3, and the frame is empty.
  return (Boundary(t, k) + blockBytes - 1) / blockBytes == (Boundary(t, k + 1) + blockBytes - 1) / blockBytes;
}

bool AppendSoundChunk(SoundTrackEncoder* t, size_t firstFrame, size_t endFrame, std::vector<uint8_t>* out) {
  const int channels = t->sound.channels;
  const size_t at = out->size();
  const size_t count = t->stream.size();
  const int16_t* samples = t->stream.data();
  uint64_t decoded = 0;
  if (t->request.codec == SoundCodec::kDct || t->request.codec == SoundCodec::kRdft) {
    const uint64_t blockBytes = TransformBlockBytes(t->transform);
    const uint64_t first = (Boundary(*t, firstFrame) + blockBytes - 1) / blockBytes;
    uint64_t last = (Boundary(*t, endFrame) + blockBytes - 1) / blockBytes;
    if (last == first) {
      if (endFrame < t->frames + t->leadFrames) return false;
      last = first + 1;  // the last frame has a block, so that its other chunks are fed
    }
    // Leaves room for the length and the decoded size, which are filled in at the end.
    out->resize(at + 8);
    for (uint64_t b = first; b < last; ++b) EncodeTransformBlock(&t->transform, samples, count, b, out);
    decoded = (last - first) * blockBytes;
  } else {
    const int frameSize = channels * t->bits / 8;
    const uint64_t begin = Boundary(*t, firstFrame), end = Boundary(*t, endFrame);
    if (end == begin) return false;
    const size_t frames = (end - begin) / frameSize;
    const size_t first = begin / frameSize * channels;
    // Starts as zeros, so samples past the stream's end stay silent.
    std::vector<int16_t> part(frames * channels, 0);
    for (size_t i = 0; i < part.size() && first + i < count; ++i) part[i] = samples[first + i];
    decoded = end - begin;
    if (t->request.codec == SoundCodec::kDpcm) {
      out->resize(at + 8);
      EncodeDpcm(part.data(), frames, channels, t->bits, out);
    } else {
      out->resize(at + 4 + decoded);
      uint8_t* p = out->data() + at + 4;
      for (int16_t s : part) {
        // Eight-bit samples are stored unsigned from the high byte: -32768 becomes 0, 0 becomes
        // 128 and 32512 becomes 255.
        if (t->bits == 8) {
          *p++ = static_cast<uint8_t>((s >> 8) + 128);
        } else {
          *p++ = static_cast<uint8_t>(s);
          *p++ = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
        }
      }
    }
  }
  // The length includes its own field: 1100 bytes of PCM give 1104.
  PutWord(out, at, static_cast<uint32_t>(out->size() - at));
  if (t->request.codec != SoundCodec::kPcm) PutWord(out, at + 4, static_cast<uint32_t>(decoded));
  return true;
}
