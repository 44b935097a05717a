#pragma once
// The settings from the command line, filled by ParseSwitches.
#include <cstdint>

#include "platform/win32/win32_types.h"
#include "vexo/vexo.h"

// windowFlags bits.
inline constexpr uint32_t WINDOW_VIDEO_TYPE = 0x1F;
inline constexpr uint32_t WINDOW_NO_DIRECTDRAW = 0x20;
inline constexpr uint32_t WINDOW_SMOOTHING = 0x40;
inline constexpr uint32_t WINDOW_INTERLACED = 0x80;
inline constexpr uint32_t WINDOW_DOUBLE_BUFFER = 0x100;
inline constexpr uint32_t WINDOW_NO_CAPTION = 0x200;
inline constexpr uint32_t WINDOW_KEEP_PICTURE = 0x1000;
inline constexpr uint32_t WINDOW_NO_DIALOG_FRAME = 0x4000;
inline constexpr uint32_t WINDOW_THIN_BORDER = 0x8000;
inline constexpr uint32_t WINDOW_TOPMOST = 0x10000;

struct PlayerSettings {
  int32_t windowX = -1;
  int32_t windowY = -1;
  int32_t extraBufferBytes = -1;
  int32_t loopCount = 1;
  int32_t frameRateOverride = -1;
  uint32_t openFlags = VEXO_TRACK_BITS;  // VexoOpen flags
  uint32_t readSpeed = 0;
  uint32_t disabledControls = 0;
  uint32_t windowFlags = 0;
  int32_t stretchWidth = 0;
  int32_t stretchHeight = 0;
  int32_t displayResolution = 0;
  uint8_t remapMode = 0;
  bool soundOnly = false;
  bool noMmx = false;
  bool showSummary = false;
  bool differencesOnly = false;
  bool frameInCaption = false;
  bool useDirectSound = false;
  bool keepPlayingUnfocused = false;
  // The player's window class cursor: the arrow (set at start-up) or, with /I1000 and
  // more, the blank cursor resource 101.
  HCURSOR classCursor = nullptr;
};

// The process-wide settings.
extern PlayerSettings playerSettings;
