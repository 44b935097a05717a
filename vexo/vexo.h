#pragma once
// The record of one open video and the library's public operations on it.
#include <cstddef>
#include <cstdint>

#include "platform/win32/win32_types.h"
#include "vexo/header.h"

struct TreeStorage;       // vexo/trees.h
struct OutputDescriptor;  // vexo/output.h
struct SoundTrack;        // audio/sound_track.h

// Open flags (second argument of VexoOpen) and the record's `flags` word.
constexpr uint32_t VEXO_MEMORY_IMAGE = 0x10;
constexpr uint32_t VEXO_DRIVER_FLAGS = 0x60;  // passed on to the sound driver
constexpr uint32_t VEXO_FORCE_FRAME_RATE = 0x80;
constexpr uint32_t VEXO_FILL_RING = 0x100;
constexpr uint32_t VEXO_PRELOAD = 0x200;
constexpr uint32_t VEXO_NEVER_SKIP = 0x400;
constexpr uint32_t VEXO_SIMULATE_SPEED = 0x800;
constexpr uint32_t VEXO_FILE_HANDLE = 0x1000;
constexpr uint32_t VEXO_TRACK_0 = 0x2000;  // bit 13 + t: track t
constexpr uint32_t VEXO_TRACK_BITS = 0x7F << 13;
constexpr uint32_t VEXO_INTERLACED = 0x100000;
constexpr uint32_t VEXO_DOUBLED = 0x200000;
constexpr uint32_t VEXO_HEIGHT_MODE_BITS = 0x300000;
constexpr uint32_t VEXO_NEITHER = 0x300000;  // height mode 3: neither interlaced nor doubled

// A run of changed map groups, in picture pixels.
struct VexoRun {
  int32_t x, y, width, height;
};

// A queued changed rectangle, in output-buffer coordinates.
struct VexoBox {
  int32_t left, top, right, bottom;
};

struct Vexo {
  // The file header as read, with the open's changes (frameRate override, forced height
  // mode in videoFlags, height doubled for interlaced or doubled output).
  char signature[4];
  uint32_t width;
  uint32_t height;
  uint32_t frameCount;
  int32_t frameRate;
  uint32_t videoFlags;
  uint32_t audioSize[7];
  uint32_t treesSize;
  uint32_t monoMaskTreeSize;
  uint32_t monoColourTreeSize;
  uint32_t fullTreeSize;
  uint32_t typeTreeSize;
  uint32_t trackInfo[7];
  uint32_t reserved;

  int32_t paletteChanged;
  uint8_t palette[768];
  uint32_t currentFrame;
  uint32_t currentFrameSize;
  uint32_t videoOffset;
  int32_t rectX, rectY, rectWidth, rectHeight;
  uint32_t flags;
  int32_t outputX, outputY;
  uint32_t largestFrame, peakSecondBytes, peakSecondFrame;
  int32_t readFailed;
  HANDLE fileHandle;  // INVALID_HANDLE_VALUE when there is no file
  uint32_t frameBufferSize;
  TreeStorage* trees;
  OutputDescriptor* output;
  uint32_t outputSize;
  int32_t paletteReceived;
  uint16_t* palette16;
  uint32_t firstFrameOffset;
  uint8_t* frameBuffer;
  uint8_t* frameData;
  int32_t paletteFrame;
  uint32_t* frameSizes;
  uint8_t* frameTypes;
  uint8_t* soundChunks[7];
  uint8_t* videoData;
  int32_t rectState;
  VexoRun dirtyRun;
  int32_t frameDue;
  uint32_t nextFrameTime;  // 0xFFFFFFFF (-1) until the first poll
  uint32_t frameTime;
  SoundTrack* tracks[7];
  int32_t clockTrack;
  int32_t clockPending, soundOff;
  uint8_t* ringStart;
  uint8_t* ringEnd;
  uint8_t* ringRead;
  uint8_t* ringWrite;
  uint32_t ringCount, ringSize;
  uint32_t filePosition;
  uint32_t bytesRead, readTime, backgroundBytes, backgroundTime, ringPeak;
  uint32_t memoryUsed;
  uint32_t decodeStartTime, videoStartTime, blitStartTime, playStartTime;
  uint32_t openTime, openReadTime;
  uint32_t framesPlayed, framesSkipped, blitTime, videoTime, audioTime;
  uint32_t slowestTime, secondSlowestTime, slowestFrame, secondSlowestFrame;
  uint32_t averageFrameSize;
  uint32_t memoryPeak;
  uint32_t readSpeed;
  uint32_t rectCount;  // 4 per queued rectangle
  VexoBox rectQueue[4];
  uint32_t soundOffFrame;
  int32_t coloursRemapped, usedColoursKnown;
  uint8_t usedColours[256];

  // End of the current frame's bytes (frameData + its length): coded data is never read
  // beyond it.
  uint8_t* frameEnd;
  // Why decoding stopped (a short read, a malformed frame), null while it goes on.
  const char* frameError;
  // Frame time of the file's own frame-rate field, before any override.
  uint32_t fileFrameTime;
  // A late frame changed the palette and no frame was drawn since: the next drawn frame's
  // rectangles report the change.
  int32_t paletteHeld;
};

// The record begins with the header's fields in the header's own layout, so that opening
// copies the parsed header over them in one piece.
#define VEXO_HEADER_FIELD(field)                                        \
  static_assert(offsetof(Vexo, field) == offsetof(VexoHeader, field) && \
                sizeof(Vexo::field) == sizeof(VexoHeader::field))
VEXO_HEADER_FIELD(signature);
VEXO_HEADER_FIELD(width);
VEXO_HEADER_FIELD(height);
VEXO_HEADER_FIELD(frameCount);
VEXO_HEADER_FIELD(frameRate);
VEXO_HEADER_FIELD(videoFlags);
VEXO_HEADER_FIELD(audioSize);
VEXO_HEADER_FIELD(treesSize);
VEXO_HEADER_FIELD(monoMaskTreeSize);
VEXO_HEADER_FIELD(monoColourTreeSize);
VEXO_HEADER_FIELD(fullTreeSize);
VEXO_HEADER_FIELD(typeTreeSize);
VEXO_HEADER_FIELD(trackInfo);
VEXO_HEADER_FIELD(reserved);
#undef VEXO_HEADER_FIELD
static_assert(offsetof(Vexo, reserved) + sizeof(Vexo::reserved) == VEXO_HEADER_SIZE);

constexpr uint32_t VEXO_NO_TIME = 0xFFFFFFFF;

// readFailed values (any non-zero value stops decoding).
constexpr int32_t VEXO_SHORT_READ = 1;       // the file delivered fewer bytes than asked
constexpr int32_t VEXO_MALFORMED_FRAME = 2;  // a frame is malformed (see frameError)

// Per-file statistics for the playback summary.
struct PlaybackStats {
  uint32_t playTime, framePeriod, openDuration, playedFrames, skippedFrames, soundSkips;
  uint32_t blitMs, readMs, videoMs, audioMs, backgroundMs, deviceSpeed;
  uint32_t slowestMs, secondSlowestMs, slowestNumber, secondSlowestNumber;
  uint32_t averageFrameBytes, memoryBytes, bufferBytes, bufferPeakBytes;
};

// Opening and closing. VexoLastOpenError gives a one-line reason for the last VexoOpen
// that answered null ("" after a successful open).
Vexo* VexoOpen(const void* source, uint32_t flags, int32_t bufferSize);
// A memory image whose size is known: every table and frame is checked against it, and no
// byte outside the image is ever read.
Vexo* VexoOpenMemory(const void* image, uint32_t size, uint32_t flags, int32_t bufferSize);
void VexoClose(Vexo* vexo);
const char* VexoLastOpenError();
uint32_t VexoSetReadSpeed(uint32_t bytesPerSecond);
void VexoSetFrameRate(int32_t rate);

// Stepping and statistics.
int VexoDecodeFrame(Vexo* vexo);
void VexoAdvanceFrame(Vexo* vexo);
int VexoPollFrame(Vexo* vexo);
void VexoServiceSound();
int VexoSetSoundActive(Vexo* vexo, int32_t on);
uint32_t VexoGetPlaybackStats(Vexo* vexo, PlaybackStats* stats);

// Reading.
uint32_t VexoReadAhead(Vexo* vexo);
