// Opening the source a name denotes: a file, a video at an offset of the executable, or the closing animation.
#include "app/playback.h"
#include "app/player_state.h"
#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"
#include "resources/closing_video.h"

namespace {

constexpr uint32_t kClosingTimeMs = 2200;

// The decimal number at text (digits only; an overlong number wraps like 32-bit arithmetic).
uint32_t DecimalAt(const char* text) {
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  return value;
}

// Opens path and moves to offset; keeps the handle in sourceHandle. Null on failure.
Vexo* OpenAtOffset(const char* path, uint32_t offset) {
  HANDLE file = CreateFileA(path,
                            GENERIC_READ,
                            FILE_SHARE_READ,
                            nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LONG high = 0;
  Vexo* vexo = nullptr;
  if (SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN) == offset)
    vexo = VexoOpen(file, playerSettings.openFlags | VEXO_FILE_HANDLE, playerSettings.extraBufferBytes);
  if (!vexo) {
    CloseHandle(file);
    return nullptr;
  }
  playback.sourceHandle = file;
  return vexo;
}

}  // namespace

std::string WithDefaultExtension(const std::string& name) {
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == '.') return name;
    if (name[i] == ':' || name[i] == '\\') break;
  }
  return name + ".Vxo";
}

Vexo* OpenSource() {
  VexoSetReadSpeed(playerSettings.readSpeed);
  VexoSetFrameRate(playerSettings.frameRateOverride);
  const std::string& name = playback.currentName;
  if (!name.empty() && name[0] == ':') {
    char path[256] = {};
    if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return nullptr;
    return OpenAtOffset(path, DecimalAt(name.c_str() + 1));
  }
  if (playback.closingMode) {
    playback.closingDeadline = ReadMillisecondTimer() + kClosingTimeMs;
    return VexoOpenMemory(closingVideo, closingVideoSize, playerSettings.openFlags | VEXO_MEMORY_IMAGE, 0);
  }
  const size_t bar = name.find('|');
  if (bar != std::string::npos) return OpenAtOffset(name.substr(0, bar).c_str(), DecimalAt(name.c_str() + bar + 1));
  return VexoOpen(WithDefaultExtension(name).c_str(), playerSettings.openFlags, playerSettings.extraBufferBytes);
}
