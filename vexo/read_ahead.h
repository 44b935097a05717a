#pragma once
// Frame reading inside the library: the file, the read-ahead ring and seeking.
#include <cstdint>

#include "vexo/vexo.h"

// Length in bytes of stored frame k (its table entry without the two flag bits).
inline uint32_t FrameLength(const Vexo* vexo, uint32_t k) { return vexo->frameSizes[k] & ~3u; }

// Delivers count bytes of the file from filePosition on (through the ring when there is
// one); answers the bytes delivered. A short read sets readFailed.
uint32_t ReadFrameBytes(Vexo* vexo, uint8_t* destination, uint32_t count);
// Makes currentFrame the next frame read and reads it (streaming) or points at it.
void SeekToFrame(Vexo* vexo);

// One read from the video's file; answers the bytes that arrived (0 on any failure).
uint32_t ReadVexoFile(Vexo* vexo, void* destination, uint32_t count);
// Waits until t0 + bytes at the simulated read speed, when one is set.
void WaitForReadSpeed(const Vexo* vexo, uint32_t t0, uint32_t bytes);
// Stops decoding: records why (kind is VEXO_SHORT_READ or VEXO_MALFORMED_FRAME).
void StopDecoding(Vexo* vexo, int32_t kind, const char* reason);
