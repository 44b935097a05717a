#pragma once
// One sound track's record: its ring, format, decoder state and device handles.
#include <atomic>
#include <cstdint>

#include "platform/win32/win32_mmsystem.h"
#include "platform/win32/win32_types.h"

struct TransformDecoder;
struct IDirectSoundBuffer;

// One open sound track: a ring of decoded samples and the counters that tie it to the
// pictures. queuedBytes and topUpRequest are shared with the DirectSound service thread.
struct SoundTrack {
  uint8_t* ringStart;
  uint8_t* ringEnd;
  uint8_t* readPos;
  uint8_t* writePos;
  std::atomic<uint32_t> queuedBytes;
  uint32_t bytesPerSecond;
  uint32_t ringSize;
  uint32_t frameBytesFx;
  uint32_t expectedFraction;
  uint32_t expectedBytes;
  uint32_t lateThresholdFx;
  uint32_t deliveredBytes;
  uint32_t overflowCount;
  uint32_t topUpCount;
  uint32_t prefillBytes;
  SoundTrack* nextTrack;
  TransformDecoder* transformDecoder;
  HWAVEOUT waveHandle;
  uint32_t deviceBlockBytes;
  uint32_t playbackRate;
  uint32_t noChunkThisFrame;
  uint32_t is16Bit;
  uint32_t isStereo;
  std::atomic<uint32_t> topUpRequest;
  uint32_t topUpSeen;

  // Driver area: DirectSound fields, then waveOut fields.
  IDirectSoundBuffer* dsBuffer;
  uint32_t dsWriteOffset;
  uint32_t dsStopped;
  uint32_t dsWrittenTotal;
  uint32_t dsFreeBytes;
  uint32_t dsLastPlayCursor;
  int32_t dsSilenceStart;
  uint32_t dsSilenceEnd;
  uint32_t dsLastPosition;
  uint32_t dsLastPositionTime;
  uint32_t dsMaxPosition;
  uint32_t dsBufferFlags;

  uint32_t wavePlayedBase;
  WAVEHDR* waveHeaderA;
  WAVEHDR* waveHeaderB;
  uint32_t waveRunStart;
  uint32_t waveRunMs;
  uint32_t waveRunBytes;
  uint32_t waveOpenFlags;

  // The file carries too little sound ahead: the track keeps a lead of its own (silence
  // at its start, prefillBytes one frame and that lead).
  uint32_t ownLead;
  // Clock track: the frame the feed last took the chunks of; reading restarted at frame 0
  // while the frame before still waited for its sound (the next feed rewinds the tracks).
  uint32_t fedFrame;
  uint32_t rewindPending;
  // Clock track without sound ahead: the next frame whose chunks are fed ahead of its
  // picture (0 while none are).
  uint32_t aheadNext;
  // Started again mid-stream (a seek): the first sound fed is faded in (FadeInRing).
  uint32_t fadeIn;
};

// Bytes of one sample frame (all channels) of a track.
inline uint32_t SampleFrameBytes(const SoundTrack* s) { return (s->isStereo ? 2u : 1u) * (s->is16Bit ? 2u : 1u); }

// Silence byte of a track's sample format.
inline uint8_t SilenceByte(const SoundTrack* s) { return s->is16Bit ? 0 : 128; }
