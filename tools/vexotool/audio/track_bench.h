#pragma once
// Sound decoding speed of every usable track, for vexotool bench.
#include <cstdint>
#include <string>
#include <vector>

// Decodes every track's chunks of the video image `repeat` times; answers the JSON list
// entries {"index": T, "codec": C, "audioRealtimeFactor": R}, R in seconds of sound per
// second of decoding. False when the image does not open or a track cannot be set up.
bool BenchTracks(const std::vector<uint8_t>& image, uint32_t repeat, std::string* json);
