#pragma once
// The playback summary shown with /S, and the values the driver keeps for it.
#include <cstdint>
#include <string>

#include "display/display_buffer.h"
#include "vexo/vexo.h"

// playback_summary.cpp: the values, their text and the box that shows it.
// Statistics of the last file played (the closing animation is never counted).
extern PlaybackStats summary;
extern uint32_t peakDataRate;
extern uint32_t peakDataRateFrame;
// The name of the display mode used.
extern char blitterName[128];
extern uint32_t screenColours;

void ShowSummary();
// The summary's name of the display mode a buffer used, with the converter when blitting
// was accelerated.
std::string BlitterName(const DisplayBuffer* display);
// Room FormatDuration needs ("1193 hours 2 minutes" is the longest text).
constexpr uint32_t kDurationTextSize = 48;
// Writes d milliseconds as words ("1 minute 0 seconds") into buffer and returns it.
char* FormatDuration(char* buffer, uint32_t d);
