// Trimming the blanks at both ends of command-line text.
#include "app/command_text.h"

void TrimBlanks(std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  s = s.substr(begin, end - begin);
}
