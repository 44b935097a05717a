#pragma once
// What a video keeps for seeking: pictures taken every few seconds, where every frame
// starts, and where each track's sound stands at every frame.
#include <cstdint>

#include "vexo/vexo.h"

struct SeekScan;  // vexo/seek_scan.h

// Bytes held for seeking at most (snapshots, frame offsets, sound positions).
constexpr uint32_t SEEK_MEMORY_BUDGET = 32u << 20;

// The state before a frame is decoded: the picture after the frame before it (stored
// lines only, in the output's pixel format) and the palette as it then was.
struct SeekSnapshot {
  uint8_t palette[768];
  int32_t paletteReceived;
  // the picture bytes follow
};

struct VexoSeekState {
  uint32_t interval;         // snapshots are taken before frames that are multiples of it
  uint32_t slotCount;        // frameCount / interval + 1
  SeekSnapshot** snapshots;  // slotCount entries, null where none was taken
  uint32_t snapshotBytes;    // one snapshot with its picture
  uint32_t snapshotCount;
  // The picture geometry the snapshots were taken with.
  uint8_t* firstPixel;
  int32_t lineStep;
  uint8_t mode, doubled;
  uint32_t lineBytes, lines;

  // Whether the output holds exactly the picture that decoding every frame from the start
  // gives (no frame skipped, no frame failed), for the descriptor the snapshots use.
  int32_t pictureExact;
  // The frame the output holds the state before (the frame after the last decoded one).
  uint32_t pictureBefore;
  // The next decode reports the whole picture as changed.
  int32_t redrawAll;
  // The sound was off at the seek: turning it on restarts the tracks at currentFrame.
  int32_t soundRestartPending;
  int32_t snapshotsOff;

  uint32_t* frameOffsets;  // offset of stored frame k from the first frame; one more entry
  uint32_t frameSlots;     // stored frames + 1
  // Per open track, the bytes of sound that the chunks of frames 0 to k - 1 decode to;
  // known for k up to soundKnown.
  uint32_t* soundPosition[7];
  uint32_t soundKnown;
  // The pictures made ahead of playing (null until the first VexoPrepareSeeking and
  // again when it is done); scanEnded: done, or not possible, for this grid.
  SeekScan* scan;
  int32_t scanEnded;
  uint32_t memory;  // bytes counted for all of the above
};

// The video's seek state, made on first use; null when it cannot be made.
VexoSeekState* SeekStateOf(Vexo* vexo);
void ReleaseSeekState(Vexo* vexo);

// Reads n bytes at offset `at` of stored frame k (from memory when preloaded); the file's
// position is left for ResumeRingReading. False when they cannot be read.
bool ReadStoredBytes(Vexo* vexo, VexoSeekState* state, uint32_t k, uint32_t at, void* to, uint32_t n);
// Points soundChunks at stored frame f's sound chunks in data (no palette applied) and
// returns where its video data starts; none and null when they do not fit.
uint8_t* LocateChunks(Vexo* vexo, uint32_t f, uint8_t* data);
// Puts the file back where the ring's reading goes on.
void ResumeRingReading(Vexo* vexo);

// Whether the output descriptor is the one the state was made for (made anew otherwise).
bool SeekGeometryCurrent(Vexo* vexo, VexoSeekState* state);
// Takes the snapshot of the state before frame k (the output holds frame k - 1's
// picture, palette as after frame k - 1) when k is on the snapshot grid and none is held.
void TakeSnapshot(Vexo* vexo, VexoSeekState* state, uint32_t k);
// Stores the snapshot of the state before frame k from a palette and a picture of stored
// lines `step` bytes apart, when k is on the grid and none is held.
void StoreSnapshot(Vexo* vexo, VexoSeekState* state, uint32_t k, const uint8_t* palette, int32_t paletteReceived,
                   const uint8_t* firstLine, int64_t step);
// Writes a snapshot's picture into the output and its palette into the video.
void RestoreSnapshot(Vexo* vexo, VexoSeekState* state, const SeekSnapshot* snapshot);
// Clears the stored lines of the output picture to 0.
void ClearPicture(Vexo* vexo, VexoSeekState* state);
// Marks every block of the output picture changed in its map.
void MarkPictureChanged(Vexo* vexo);

// The hooks of frame stepping: the current frame was decoded (decoded 0: skipped or
// failed); the video is about to leave the current frame for the next.
void NoteFrameDecoded(Vexo* vexo, int decoded);
void NoteFrameEnd(Vexo* vexo);
