// Encoding 48 kHz sound into 20 ms Opus packets, the end padded past the pre-skip, and the Opus header.
#include "tools/vexotool/export/opus_track.h"

#include "tools/vexotool/export/resampler.h"

namespace {

// Ample room: at the 64 kbit/s per channel set below, a stereo packet averages about 320 bytes.
constexpr int kMaxPacketBytes = 4000;

// Encodes whole packets from the front of the queue and leaves the remainder, less than one
// packet, for the next call.
bool EncodeQueued(OpusTrack* o, std::vector<OpusPacket>* out, std::string* error) {
  const size_t packetValues = size_t(kOpusPacketSamples) * o->channels;
  size_t used = 0;
  while (o->queue.size() - used >= packetValues) {
    OpusPacket packet;
    packet.data.resize(kMaxPacketBytes);
    const opus_int32 bytes =
        opus_encode_float(o->encoder, o->queue.data() + used, kOpusPacketSamples, packet.data.data(), kMaxPacketBytes);
    if (bytes < 0) {
      *error = std::string("sound encoder: ") + opus_strerror(bytes);
      return false;
    }
    packet.data.resize(size_t(bytes));
    packet.index = o->packets++;
    out->push_back(std::move(packet));
    used += packetValues;
  }
  // Erased once after the loop, so the remaining samples are moved once and not for each packet.
  o->queue.erase(o->queue.begin(), o->queue.begin() + ptrdiff_t(used));
  return true;
}

}  // namespace

bool OpenOpusTrack(OpusTrack* o, unsigned channels, unsigned inputRate, std::string* error) {
  o->channels = channels;
  o->inputRate = inputRate;
  int status = OPUS_OK;
  o->encoder = opus_encoder_create(kOpusRate, int(channels), OPUS_APPLICATION_AUDIO, &status);
  if (!o->encoder) {
    *error = std::string("sound encoder: ") + opus_strerror(status);
    return false;
  }
  opus_int32 lookahead = 0;
  if (opus_encoder_ctl(o->encoder, OPUS_SET_BITRATE(opus_int32(64000 * channels))) != OPUS_OK ||
      opus_encoder_ctl(o->encoder, OPUS_GET_LOOKAHEAD(&lookahead)) != OPUS_OK) {
    *error = "sound encoder: settings refused";
    return false;
  }
  // The look-ahead is counted in samples at the encoder's rate of 48 kHz, the unit FinishOpusTrack
  // and OpusHeader need.
  o->preSkip = unsigned(lookahead);
  return true;
}

bool EncodeOpusSound(OpusTrack* o, const float* samples, size_t frames, std::vector<OpusPacket>* out,
                     std::string* error) {
  o->queue.insert(o->queue.end(), samples, samples + frames * o->channels);
  // Counted per channel, unlike the queue, which holds frames x channels values.
  o->samples += frames;
  return EncodeQueued(o, out, error);
}

bool FinishOpusTrack(OpusTrack* o, std::vector<OpusPacket>* out, uint64_t* padding, std::string* error) {
  // The decoder's output is delayed by the pre-skip: the packets must reach past it.
  const uint64_t needed = o->preSkip + o->samples;
  // Rounded up to whole packets. With a pre-skip of 312 and 48000 samples, 48312 are needed: 51
  // packets hold 48960, which leaves a padding of 648.
  const uint64_t packets = (needed + kOpusPacketSamples - 1) / kOpusPacketSamples;
  // Sized to the packets still to come, so EncodeQueued empties the queue. This only adds silence
  // and never cuts sound, because the packets cover at least all samples given.
  o->queue.resize(size_t(packets - o->packets) * kOpusPacketSamples * o->channels, 0.0f);
  if (!EncodeQueued(o, out, error)) return false;
  *padding = o->packets * kOpusPacketSamples - needed;
  return true;
}

std::vector<uint8_t> OpusHeader(const OpusTrack& o) {
  std::vector<uint8_t> h = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, uint8_t(o.channels)};
  // Numbers go low byte first: a pre-skip of 312 (0x138) is stored as 0x38, 0x01.
  h.push_back(uint8_t(o.preSkip));
  h.push_back(uint8_t(o.preSkip >> 8));
  for (int i = 0; i < 4; ++i) h.push_back(uint8_t(o.inputRate >> (8 * i)));
  h.insert(h.end(), {0, 0, 0});  // output gain 0, channel mapping family 0
  return h;
}

void CloseOpusTrack(OpusTrack* o) {
  if (o->encoder) opus_encoder_destroy(o->encoder);
  // Cleared so that a second close does nothing.
  o->encoder = nullptr;
}
