#pragma once
// What `vexotool info` prints about an open video: a text summary or one JSON line.
#include <cstdint>
#include <string>

#include "tools/vexotool/video/video_source.h"
#include "vexo/vexo.h"

// path names the file in the JSON line; offset is where the video starts in it.
void PrintVideoFacts(const std::string& path, const Vexo* vexo, const VideoSource& source, uint32_t offset, bool json);
