#pragma once
// Opus sound through libopus: 48 kHz, 20 ms packets; the encoder's look-ahead is the
// pre-skip that a decoder drops, and the padding of the last packet is counted so that
// a player can drop it too.
#include <cstdint>
#include <string>
#include <vector>

#include <opus/opus.h>

constexpr unsigned kOpusPacketSamples = 960;  // 20 ms at 48 kHz

struct OpusPacket {
  std::vector<uint8_t> data;
  uint64_t index = 0;  // shown from index x 20 ms (before the pre-skip is dropped)
};

struct OpusTrack {
  OpusEncoder* encoder = nullptr;
  unsigned channels = 1;
  unsigned preSkip = 0;      // samples
  unsigned inputRate = 0;    // of the source, for the header
  std::vector<float> queue;  // interleaved samples not yet in a packet
  uint64_t packets = 0;
  uint64_t samples = 0;  // sample frames given
};

bool OpenOpusTrack(OpusTrack* o, unsigned channels, unsigned inputRate, std::string* error);
// Appends to `out` the packets that the sound given so far fills.
bool EncodeOpusSound(OpusTrack* o, const float* samples, size_t frames, std::vector<OpusPacket>* out,
                     std::string* error);
// Pads the end with silence into whole packets; *padding: the samples of the last packet
// beyond the end of the sound.
bool FinishOpusTrack(OpusTrack* o, std::vector<OpusPacket>* out, uint64_t* padding, std::string* error);
// The identification header that the container carries for the decoder.
std::vector<uint8_t> OpusHeader(const OpusTrack& o);
void CloseOpusTrack(OpusTrack* o);
