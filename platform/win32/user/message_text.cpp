// Laying out a message box's text: tab stops and line ends.
#include "platform/win32/user/message_text.h"

std::string LayOutMessageText(const char* text) {
  std::string out;
  size_t column = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\t') {
      do out += ' ';
      while (++column % kMessageTabStop);
    } else if (*p == '\r' && p[1] == '\n') {
      continue;
    } else {
      out += *p;
      column = *p == '\n' ? 0 : column + 1;
    }
  }
  return out;
}
