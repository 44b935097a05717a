#pragma once
// The page's sound output as the web sound driver sees it: devices that play 8- or 16-bit
// PCM blocks through the AudioWorklet and say when each block has been played.
#include <cstdint>

// A device for the format, or 0 when the page has no running sound output.
int32_t WebAudioOpen(uint32_t rate, uint32_t channels, uint32_t bits);
// Queues length bytes at data after what the device still has to play.
void WebAudioWrite(int32_t id, int32_t block, uint32_t generation, const uint8_t* data, uint32_t length);
// Drops everything the device has queued; no block written before it is reported as played.
void WebAudioReset(int32_t id);
void WebAudioClose(int32_t id);
// Volumes 0 to 0xFFFF, full at 0xFFFF.
void WebAudioVolume(int32_t id, uint32_t left, uint32_t right);
