#pragma once
// The DPCM sound decoder of one chunk into a sample ring.
#include <cstdint>

// The shared tree area of the DPCM decoder: four ByteTree areas of 2048 bytes.
constexpr uint32_t DPCM_SCRATCH_SIZE = 8192;

// Decodes one chunk's DPCM data (from data up to dataEnd, the bits past it reading as 0)
// into the ring [ringStart, ringEnd) at writePos, wrapping at ringEnd. The payload's own
// stereo and 16-bit bits give the layout; length is cut to whole sample frames of it.
// scratch is DPCM_SCRATCH_SIZE bytes, aligned to 4. Returns the bytes written: 0 when the
// payload holds no sound or a tree is malformed (nothing written then).
uint32_t DpcmDecode(const uint8_t* data, const uint8_t* dataEnd, uint32_t length, void* scratch, uint8_t* ringStart,
                    uint8_t* ringEnd, uint8_t* writePos);
