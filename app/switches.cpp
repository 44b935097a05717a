// Finding and cutting flag and number switches out of the command line, and their cancels.
#include "app/switches.h"

#include "app/command_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
        i = j;
        cancelRemoved = true;
        break;
      }
      line.erase(j, end - j);
      i -= end - j;
    }
    if (!cancelRemoved) line.erase(i, 3);
    i = line.find('/', i);
  }
}
