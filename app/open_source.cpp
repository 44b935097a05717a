// Opening the source a name denotes: a file, a video at an offset of the executable, or the closing animation.
#include <cerrno>
#include <cstring>

#include "app/playback.h"
#include "app/player_state.h"
#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"
#include "resources/closing_video.h"

namespace {

// Turns playback.currentName into an open Vexo, choosing the kind of source from the form of the
// name and from closingMode. Sources at an offset go through OpenAtOffset, which opens a handle
// itself and leaves it in playback.sourceHandle; plain names go to VexoOpen as paths. Failures
// pass through Refused, which keeps the reason for OpenSourceProblem until the next OpenSource
// clears it.
constexpr uint32_t kClosingTimeMs = 2200;

// The decimal number at text (digits only; an overlong number wraps like 32-bit arithmetic).
uint32_t DecimalAt(const char* text) {
  // Stops at the first other character: "12ab" gives 12, and no digits at all give 0, so a name of
  // just ":" means offset 0.
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  return value;
}

std::string problem;

// Null, with the problem kept.
Vexo* Refused(std::string why) {
  problem = std::move(why);
  return nullptr;
}

// Opens path and moves to offset; keeps the handle in sourceHandle. Null on failure.
Vexo* OpenAtOffset(const char* path, uint32_t offset) {
  // Cleared so that a value left by an earlier call is not reported as the reason for this
  // failure.
  errno = 0;
  HANDLE file = CreateFileA(path,
                            GENERIC_READ,
                            FILE_SHARE_READ,
                            nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return Refused(errno ? std::string("cannot open the file (") + std::strerror(errno) + ")" : "cannot open the file");
  // Passing a high half makes the low half count as unsigned; without it an offset of 2 GiB or
  // more would be taken as negative.
  LONG high = 0;
  if (SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN) != offset) {
    CloseHandle(file);
    return Refused("offset " + std::to_string(offset) + " is past the end of the file");
  }
  Vexo* vexo = VexoOpen(file, playerSettings.openFlags | VEXO_FILE_HANDLE, playerSettings.extraBufferBytes);
  if (!vexo) {
    // Until the open succeeds the handle belongs to this function, so both failure paths close it.
    CloseHandle(file);
    return Refused(VexoLastOpenError());
  }
  playback.sourceHandle = file;
  return vexo;
}

}  // namespace

// Searches backwards and stops at a folder or drive separator, so a dot in a folder name does not
// count: "a.b\clip" becomes "a.b\clip.Vxo", while "clip." stays as it is.
std::string WithDefaultExtension(const std::string& name) {
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == '.') return name;
    if (name[i] == ':' || name[i] == '\\') break;
  }
  return name + ".Vxo";
}

std::string VideoFileName(const std::string& name) {
  return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES ? name : WithDefaultExtension(name);
}

// The reference is to the shared string, which the next OpenSource overwrites; copy it to keep it
// longer.
const std::string& OpenSourceProblem() { return problem; }

Vexo* OpenSource() {
  problem.clear();
  VexoSetReadSpeed(playerSettings.readSpeed);
  VexoSetFrameRate(playerSettings.frameRateOverride);
  const std::string& name = playback.currentName;
  // Tested before closingMode, which works because StartClosingAnimation empties currentName.
  if (!name.empty() && name[0] == ':') {
    char path[256] = {};
    if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return Refused("the player's own file is not known");
    return OpenAtOffset(path, DecimalAt(name.c_str() + 1));
  }
  if (playback.closingMode) {
    playback.closingDeadline = ReadMillisecondTimer() + kClosingTimeMs;
    return VexoOpenMemory(closingVideo, closingVideoSize, playerSettings.openFlags | VEXO_MEMORY_IMAGE, 0);
  }
  const size_t bar = name.find('|');
  // "clip.vxo|4096" opens clip.vxo at byte 4096. The part before the bar is used exactly as
  // written, with no default extension.
  if (bar != std::string::npos) return OpenAtOffset(name.substr(0, bar).c_str(), DecimalAt(name.c_str() + bar + 1));
  Vexo* vexo = VexoOpen(VideoFileName(name).c_str(), playerSettings.openFlags, playerSettings.extraBufferBytes);
  return vexo ? vexo : Refused(VexoLastOpenError());
}
