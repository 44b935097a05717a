// Switches: finding and cutting them out of the line, their cancels, and reading them into the settings.
#include "app/command_line.h"

#include "audio/dsound_driver.h"
#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_user.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// /L3 sets 3 passes; a bare /L sets -1, which counting down moves away from zero, so the passes go
// on; /L0 is cut out and changes nothing.
void ApplyLoop(PlayerSettings& s, std::string& line) {
  const int32_t count = FindNumberSwitch(line, 'L', 0);
  if (count != 0)
    s.loopCount = count;
  else if (FindFlagSwitch(line, 'L'))
    s.loopCount = -1;
}

// Modes 1 to 3 replace the height bits, 0 and 4 to 254 just clear them, and anything from 255 up,
// negatives included through the cast, is ignored.
void ApplyHeightMode(PlayerSettings& s, std::string& line) {
  const uint32_t mode = static_cast<uint32_t>(FindNumberSwitch(line, 'A', 255));
  if (mode >= 255) return;
  s.openFlags &= ~VEXO_HEIGHT_MODE_BITS;
  if (mode >= 1 && mode <= 3) s.openFlags |= mode * VEXO_INTERLACED;  // interlaced, doubled, neither
}

void ApplyFrameRate(PlayerSettings& s, std::string& line) {
  int32_t rate = FindNumberSwitch(line, 'F', s.frameRateOverride);
  // Small negative rates are scaled by 100, so /F-15 becomes -1500, while -1 stays as the mark of
  // no override.
  if (rate >= -1500 && rate <= -2) rate *= 100;
  s.frameRateOverride = rate;
  // The number form must be read first: FindFlagSwitch takes "-" as the end of a switch and would
  // cut /F-15 down to "15".
  if (FindFlagSwitch(line, 'F')) {
    s.frameRateOverride = 0;
    s.openFlags |= VEXO_FORCE_FRAME_RATE;
  } else if (s.frameRateOverride != -1) {
    s.openFlags |= VEXO_FORCE_FRAME_RATE;
  }
}

void ApplyWindowStyle(PlayerSettings& s, std::string& line) {
  // 65535 stands for no /I switch. In /I1102 the thousands pick the blank cursor, 02 the thin
  // border without caption, and the 1 in front of it topmost.
  uint32_t style = static_cast<uint32_t>(FindNumberSwitch(line, 'I', 65535));
  if (style == 65535) return;
  if (style >= 1000) {
    s.classCursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
    style %= 1000;
  }
  s.windowFlags &= ~(WINDOW_NO_CAPTION | WINDOW_NO_DIALOG_FRAME | WINDOW_THIN_BORDER | WINDOW_TOPMOST);
  switch (style % 100) {
    case 1: s.windowFlags |= WINDOW_NO_DIALOG_FRAME | WINDOW_THIN_BORDER; break;
    case 2: s.windowFlags |= WINDOW_NO_DIALOG_FRAME | WINDOW_THIN_BORDER | WINDOW_NO_CAPTION; break;
    case 3: s.windowFlags |= WINDOW_NO_CAPTION; break;
    case 4: s.windowFlags |= WINDOW_NO_DIALOG_FRAME | WINDOW_NO_CAPTION; break;
    default: break;
  }
  if (style / 100 != 0) s.windowFlags |= WINDOW_TOPMOST;
}

void ApplyVideoType(PlayerSettings& s, std::string& line) {
  uint32_t type = static_cast<uint32_t>(FindNumberSwitch(line, 'V', 1024));
  // Bits 128 and 256 select the extra display option and the rest the video type: /V258 turns on
  // smoothing and stores 2 + 21 = 23. The default 1024 matches neither.
  switch (type & 384) {
    case 384: s.windowFlags |= WINDOW_NO_DIRECTDRAW; break;
    case 256: s.windowFlags |= WINDOW_SMOOTHING; break;
    case 128: s.windowFlags |= WINDOW_INTERLACED; break;
    default: break;
  }
  type &= ~384u;
  if (type >= 1 && type <= 4) s.windowFlags = (s.windowFlags & ~WINDOW_VIDEO_TYPE) | (type + 21);
}

}  // namespace

bool FindFlagSwitch(std::string& line, char letter) {
  for (size_t i = line.find('/'); i != std::string::npos; i = line.find('/', i + 1)) {
    if (i + 1 >= line.size() || !SameLetter(line[i + 1], letter)) continue;
    // Read as signed: blanks, "!" to "/" and bytes 0x80..0xFF end a flag switch.
    const char next = CharAt(line, i + 2);
    if (next == '\0' || static_cast<signed char>(next) <= '/') {
      line.erase(i, 2);
      return true;
    }
  }
  return false;
}

// A switch without digits is passed over and left in the line for FindFlagSwitch. The first match
// is cut out whole, so /X-20 gives -20 and shortens the line by five characters.
int32_t FindNumberSwitch(std::string& line, char letter, int32_t defaultValue) {
  for (size_t i = line.find('/'); i != std::string::npos; i = line.find('/', i + 1)) {
    if (i + 1 >= line.size() || !SameLetter(line[i + 1], letter)) continue;
    size_t p = i + 2;
    const bool negative = CharAt(line, p) == '-';
    if (negative) ++p;
    if (!IsDigit(CharAt(line, p))) continue;
    uint32_t value = 0;  // wraps like 32-bit arithmetic on overlong numbers
    for (; IsDigit(CharAt(line, p)); ++p) value = value * 10 + static_cast<uint32_t>(line[p] - '0');
    line.erase(i, p - i);
    return static_cast<int32_t>(negative ? 0u - value : value);
  }
  return defaultValue;
}

// A cancel /-X removes the /X switches before it with their arguments, then itself; later ones
// stay. In "/L3 a /-L /L2" only /L2 is left to set the loop count.
void ApplySwitchCancels(std::string& line) {
  size_t i = line.find('/');
  while (i != std::string::npos) {
    if (CharAt(line, i + 1) != '-') {
      i = line.find('/', i + 1);
      continue;
    }
    if (i + 2 >= line.size()) {
      line.resize(i);
      return;
    }
    const char letter = line[i + 2];
    bool cancelRemoved = false;
    for (size_t j = line.find('/'); j < i; j = line.find('/', j)) {
      if (!SameLetter(CharAt(line, j + 1), letter)) {
        ++j;
        continue;
      }
      size_t end;
      if (CharAt(line, j + 2) == '"') {
        end = line.find('"', j + 3);
        if (end == std::string::npos) end = line.size();
      } else {
        end = j + 2;
        while (end < line.size() && !IsBlank(line[end]) && line[end] != '/') ++end;
      }
      if (end > i) {
        // An unclosed quote ran over the cancel: it went with the argument.
        line.erase(j, end - j);
        // Scanning resumes where the cut began, and the flag keeps the three-character erase below
        // from taking text that follows.
        i = j;
        cancelRemoved = true;
        break;
      }
      line.erase(j, end - j);
      // The cancel has moved left by the length cut before it.
      i -= end - j;
    }
    if (!cancelRemoved) line.erase(i, 3);
    i = line.find('/', i);
  }
}

// The Find calls cut their switches out of the line, so what remains at the end is the file list.
// A "/" still there, from an unknown switch or a repeated one such as the second of "/S /S", shows
// the help instead.
bool ParseSwitches(PlayerSettings& s, std::string& line) {
  TrimBlanks(line);
  // Read first, so that the switches taken from the profile are parsed along with the typed ones.
  if (FindFlagSwitch(line, '!')) {
    char quick[256];
    GetProfileStringA("KOB Video Tools", "VexoQuickPlay", "", quick, sizeof quick);
    line += quick;
  }
  // The current setting serves as the default, so an absent switch changes nothing.
  s.windowX = FindNumberSwitch(line, 'X', s.windowX);
  s.windowY = FindNumberSwitch(line, 'Y', s.windowY);
  if (FindFlagSwitch(line, 'B')) s.windowFlags |= WINDOW_DOUBLE_BUFFER;
  if (FindFlagSwitch(line, 'C')) s.windowFlags |= WINDOW_KEEP_PICTURE;
  if (FindFlagSwitch(line, 'O')) s.soundOnly = true;
  s.readSpeed = static_cast<uint32_t>(FindNumberSwitch(line, 'M', static_cast<int32_t>(s.readSpeed)));
  if (s.readSpeed)
    s.openFlags |= VEXO_SIMULATE_SPEED;
  else
    s.openFlags &= ~VEXO_SIMULATE_SPEED;
  s.extraBufferBytes = FindNumberSwitch(line, 'E', s.extraBufferBytes);
  ApplyLoop(s, line);
  if (FindFlagSwitch(line, 'P')) s.openFlags |= VEXO_PRELOAD;
  if (FindFlagSwitch(line, 'N')) s.openFlags |= VEXO_NEVER_SKIP;
  if (FindFlagSwitch(line, '@')) s.noMmx = true;
  if (FindFlagSwitch(line, 'G')) s.openFlags |= VEXO_FILL_RING;
  const int32_t tracks =
      FindNumberSwitch(line, 'T', static_cast<int32_t>((s.openFlags & VEXO_TRACK_BITS) / VEXO_TRACK_0));
  // The number of /T is the track field moved down to bit 0, seven bits wide; /T3 sets its lowest
  // two bits.
  s.openFlags = (s.openFlags & ~VEXO_TRACK_BITS) | (static_cast<uint32_t>(tracks) & 0x7F) * VEXO_TRACK_0;
  ApplyHeightMode(s, line);
  ApplyFrameRate(s, line);
  s.disabledControls = static_cast<uint32_t>(FindNumberSwitch(line, 'U', static_cast<int32_t>(s.disabledControls)));
  if (FindFlagSwitch(line, 'S')) s.showSummary = true;
  if (FindFlagSwitch(line, 'K')) s.differencesOnly = true;
  if (FindFlagSwitch(line, 'Q')) s.frameInCaption = true;
  if (FindFlagSwitch(line, 'Z')) s.useDirectSound = SelectDirectSound(nullptr);
  ApplyWindowStyle(s, line);
  s.remapMode = static_cast<uint8_t>(FindNumberSwitch(line, 'R', s.remapMode));
  ApplyVideoType(s, line);
  if (FindFlagSwitch(line, 'J')) s.keepPlayingUnfocused = true;
  s.stretchHeight = FindNumberSwitch(line, 'H', s.stretchHeight);
  s.stretchWidth = FindNumberSwitch(line, 'W', s.stretchWidth);
  s.displayResolution = FindNumberSwitch(line, 'D', s.displayResolution);
  // Comes after ApplyVideoType to override it: the low five bits become 24, the same type as /V3.
  if (s.soundOnly) s.windowFlags = (s.windowFlags & ~7u) | 0x18;
  if (line.find('/') != std::string::npos) {
    ShowHelp();
    return false;
  }
  return true;
}
