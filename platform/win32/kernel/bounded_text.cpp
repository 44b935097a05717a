// Settings files read within their bounds.
#include "platform/win32/kernel/bounded_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Reads a file in chunks of up to 4096 bytes and checks a chunk before appending it, so the text
// stays within the size bound. The line number and length carry over from chunk to chunk, so a
// line split between two reads is measured whole. On failure the text is emptied and the reason
// set; on success the reason is left untouched.
TextRead ReadBoundedText(const char* path, bool nulAllowed, std::string* text, std::string* why) {
  text->clear();
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    *why = std::string("cannot be read: ") + std::strerror(errno);
    return TextRead::kUnreadable;
  }
  char buffer[4096];
  size_t line = 1, lineLength = 0;
  TextRead result = TextRead::kOk;
  while (result == TextRead::kOk) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    // Zero bytes can mean the end or an error; only ferror tells them apart.
    if (n == 0) {
      if (std::ferror(f)) {
        *why = std::string("cannot be read: ") + std::strerror(errno);
        result = TextRead::kUnreadable;
      }
      break;
    }
    if (text->size() + n > kMaxSettingsBytes) {
      *why = "is larger than " + std::to_string(kMaxSettingsBytes >> 20) + " MiB";
      result = TextRead::kRefused;
      break;
    }
    for (size_t i = 0; i < n && result == TextRead::kOk; ++i) {
      // The newline itself is not counted: a line of 4096 bytes passes and its 4097th byte is
      // refused. A carriage return does count.
      if (buffer[i] == '\n') {
        ++line;
        lineLength = 0;
      } else if (buffer[i] == '\0' && !nulAllowed) {
        *why = "line " + std::to_string(line) + " holds a NUL byte";
        result = TextRead::kRefused;
      } else if (++lineLength > kMaxSettingsLine) {
        *why = "line " + std::to_string(line) + " is longer than " + std::to_string(kMaxSettingsLine) + " bytes";
        result = TextRead::kRefused;
      }
    }
    if (result == TextRead::kOk) text->append(buffer, n);
  }
  std::fclose(f);
  if (result != TextRead::kOk) text->clear();
  return result;
}
