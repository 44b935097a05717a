#pragma once
// The player's process-wide records: the settings from the command line, the playback
// driver's state, and the handles and caption that every part of the player shares.
#include <cstdint>
#include <string>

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

// The settings from the command line, filled by ParseSwitches; the closing animation
// changes some of them.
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
  // The player's window class cursor: the arrow (set by ResetPlayerState) or, with /I1000
  // and more, the blank cursor resource 101.
  HCURSOR classCursor = nullptr;
};

// The playback driver's state for the whole run.
struct PlaybackState {
  Vexo* currentVexo = nullptr;
  // The handle the driver opened for an own-file or offset source.
  HANDLE sourceHandle = INVALID_HANDLE_VALUE;
  // The file list as parsed; list passes copy it again into fileList.
  std::string combinedLine;
  std::string fileList;
  std::string currentName;
  bool moreThanOneFile = false;
  bool anyOpened = false;
  bool closingMode = false;
  uint32_t closingDeadline = 0;
  int32_t frameMs = 0;
  int32_t frameSleepBudget = 0;
  int32_t sleepCredit = 0;
  bool lastFrameReached = false;
  // The current file was jumped in: idle time makes the pictures for further jumps.
  bool jumped = false;
  uint8_t paused = 0;
  bool stepRequested = false;
  bool soundActive = true;
  uint32_t clicksSeen = 0;
  uint32_t centreX = 0, centreY = 0;
  // The current file ends before its next frame (quit, skip, click, time-out, fault).
  bool fileEnding = false;
};

extern PlayerSettings playerSettings;
extern PlaybackState playback;

// Puts playerSettings and playback back to their values before parsing (the class cursor
// the system arrow).
void ResetPlayerState();

// The player's instance handle (resources, the window class, the module path).
extern HINSTANCE appInstance;
// The player window; null before it is created and after shutdown.
extern HWND playerWindow;
// The front-end window given with "/#"; null without one.
extern HWND frontEndWindow;
// The player window's caption.
extern std::string captionText;
