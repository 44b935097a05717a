#pragma once
// The web build's sound driver: the waveOut driver's two quarter-second blocks, refill rule,
// top-up requests and clock-estimated played bytes, over the page's AudioWorklet.
#include <cstdint>

// Makes opening a track install the web sound driver when no driver is installed.
void RegisterWebSoundDriver();

// The page's word that the worklet has played block (0 or 1) of device id written in
// generation; a reset since then makes it stale.
void WebSoundBlockDone(int32_t id, int32_t block, uint32_t generation);
