// The playback driver's run: the line parsed, each source of the list opened, prepared,
// played and ended, the list's passes, then the closing animation and the teardown.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/player_controls.h"
#include "app/playback.h"
#include "app/playback_summary.h"
#include "app/player_state.h"
#include "app/player_window.h"
#include "app/version.h"
#include "audio/dsound_driver.h"
#include "platform/cpu_features.h"
#include "platform/win32/win32_kernel.h"
#include "vexo/output.h"
#include "vexo/seek.h"

namespace {

// The progress strip of /O.
constexpr uint32_t kStripWidth = 160;
constexpr uint32_t kStripHeight = 1;

// The line parsed into the settings and the file list; false when the help text was shown
// instead (nothing to play).
bool StartPlayback(const char* line) {
  captionText = "VexoPlay";
  playback.soundActive = true;
  std::string combined = BuildCombinedLine(line ? line : "");
  ApplySwitchCancels(combined);
  if (!ParseSwitches(playerSettings, combined)) return false;
  playback.combinedLine = combined;
  playback.fileList = combined;
  TakeNextFileName(playback.currentName, playback.fileList);
  if (playback.currentName.empty()) {
    ShowHelp();
    return false;
  }
  if (playerSettings.noMmx) SetMmxUse(0);
  playback.moreThanOneFile = !playback.fileList.empty();
  summary.playedFrames = 0;
  return true;
}

// The " Error opening file: " box (for an offset source, the part before "|"), then the
// reason on stderr.
void ReportOpenError(const std::string& name) {
  const std::string shown = ShownName(name.substr(0, name.find('|')));
  ShowMessage(kPlayerName, " Error opening file: ", shown.c_str(), ".", 1);
  std::fprintf(stderr, "vexoplay: %s: %s\n", shown.c_str(), OpenSourceProblem().c_str());
}

// Why no display buffer for the picture: what the video type of /V needs.
std::string GraphicsProblem(uint32_t width, uint32_t height) {
  const uint32_t type = playerSettings.windowFlags & WINDOW_VIDEO_TYPE;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const bool stretched = playerSettings.stretchWidth || playerSettings.stretchHeight;
  if (type == 22 || type == 23) {
    const char* v = type == 22 ? "/V1" : "/V2";
    const uint32_t rows = type == 22 ? 240 : 200;
    if (width > 320)
      return std::string(v) + " needs a picture of at most 320 columns; this one has " + std::to_string(width);
    if (height > rows)
      return std::string(v) + " needs a picture of at most " + std::to_string(rows) + " rows; this one has " +
             std::to_string(height);
    if (stretched) return std::string(v) + " shows the picture unstretched (no /W or /H)";
    return std::string(v) + " needs the full-screen display module DISPDIB.DLL, which did not load";
  }
  if (type == 25) return "/V4 needs DIB sections or WinG, and neither is there";
  return "no display buffer of " + size + " could be made";
}

void ReportGraphicsError(const std::string& name, const Vexo* vexo) {
  ShowMessage(kPlayerName, " Error opening graphics buffer.", nullptr, nullptr, 1);
  const std::string shown = name.empty() ? "closing animation" : ShownName(name.substr(0, name.find('|')));
  std::fprintf(stderr, "vexoplay: %s: %s\n", shown.c_str(), GraphicsProblem(vexo->width, vexo->height).c_str());
}

// The player window and display buffer for the opened video, and the video decoding
// straight into that buffer, centred. False when the window cannot be opened.
bool PrepareDisplay(Vexo* vexo) {
  const PlayerSettings& s = playerSettings;
  playback.anyOpened = true;
  playback.frameMs = vexo->frameRate >= 0 ? vexo->frameRate : -vexo->frameRate / 100;
  if (s.displayResolution != 0) SetScreenResolution(static_cast<uint32_t>(s.displayResolution));
  const uint32_t width = s.soundOnly ? kStripWidth : vexo->width;
  const uint32_t height = s.soundOnly ? kStripHeight : vexo->height;
  if (!OpenPlayerWindow(width, height, s.windowX, s.windowY, s.windowFlags)) return false;
  if (s.useDirectSound) SetSoundWindow(playerWindow);
  const DisplayBuffer* d = playerDisplay;
  playback.centreX = (d->width - vexo->width) / 2;
  playback.centreY = (d->rows - vexo->height) / 2;
  if (!s.soundOnly)
    VexoSetOutputBuffer(vexo,
                        static_cast<int32_t>(playback.centreX),
                        static_cast<int32_t>(playback.centreY),
                        static_cast<int32_t>(d->pitch),
                        static_cast<int32_t>(d->rows),
                        d->pixels,
                        d->bottomUp ? OUTPUT_BOTTOM_UP : 0);
  playback.lastFrameReached = false;
  playback.jumped = false;
  return true;
}

// Ending a file: statistics kept for the summary, video and source closed.
void EndFile() {
  Vexo* vexo = playback.currentVexo;
  if (vexo) {
    if (!playback.closingMode) {
      VexoGetPlaybackStats(vexo, &summary);
      peakDataRate = vexo->peakSecondBytes;
      peakDataRateFrame = vexo->peakSecondFrame;
    }
    VexoClose(vexo);
    playback.currentVexo = nullptr;
  }
  if (playback.sourceHandle != INVALID_HANDLE_VALUE) {
    CloseHandle(playback.sourceHandle);
    playback.sourceHandle = INVALID_HANDLE_VALUE;
  }
  // A window destroyed from outside takes its display with it; the next file opens both anew.
  if (!playerWindow && playerDisplay) {
    CloseDisplay(playerDisplay);
    playerDisplay = nullptr;
  }
  playback.fileEnding = false;
}

// Opens the current name and plays it to its end; a failure ends the list.
void PlayCurrentSource() {
  Vexo* vexo = OpenSource();
  if (!vexo) {
    ReportOpenError(playback.currentName);
    QuitPlayback();
    playback.fileEnding = false;
    return;
  }
  playback.currentVexo = vexo;
  NoteFileStarted(playback.currentName);
  // Only the differences are shown: the pictures in the buffer are not the decoder's alone.
  if (playerSettings.differencesOnly) VexoKeepSeekPictures(vexo, 0);
  if (!PrepareDisplay(vexo)) {
    ReportGraphicsError(playback.currentName, vexo);
    QuitPlayback();
  }
  while (!playback.fileEnding) {
    PlayFrame(vexo);
    if (playback.fileEnding) break;
    WaitForNextFrame(vexo);
    if (playback.lastFrameReached) break;
  }
  EndFile();
}

// Takes the next name of the list into playback.currentName (empty when the list and its
// passes are done); a list of several files starts its next pass while loops remain.
void TakeNextName() {
  if (playback.moreThanOneFile && playback.fileList.empty() && --playerSettings.loopCount != 0)
    playback.fileList = playback.combinedLine;
  TakeNextFileName(playback.currentName, playback.fileList);
}

}  // namespace

std::string ShownName(const std::string& name) {
  std::string shown = name;
  for (char& c : shown)
    if (c == '\\') c = '/';
  return shown;
}

void RunPlayback(const char* line) {
  if (!StartPlayback(line)) return;
  do {
    do {
      PlayCurrentSource();
      TakeNextName();
    } while (!playback.currentName.empty());
  } while (StartClosingAnimation());
  ShutDownPlayback();
}
