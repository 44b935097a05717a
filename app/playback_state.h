#pragma once
// The playback driver's state for the whole run.
#include <cstdint>
#include <string>

#include "platform/win32/win32_types.h"
#include "vexo/vexo.h"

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
  uint8_t paused = 0;
  bool stepRequested = false;
  bool soundActive = true;
  uint32_t clicksSeen = 0;
  uint32_t centreX = 0, centreY = 0;
  // The current file ends before its next frame (quit, skip, click, time-out, fault).
  bool fileEnding = false;
};

extern PlaybackState playback;
