// The messages shown when a source cannot be opened, the display fails or decoding stops.
#include "app/playback_errors.h"

#include <cstdio>

#include "app/show_message.h"
#include "app/version.h"

// Words playback failures for the user, in message boxes for opening and display errors and on
// stderr for decoding, with file names passed through ShownName first.
std::string ShownName(const std::string& name) {
  std::string shown = name;
  for (char& c : shown)
    if (c == '\\') c = '/';
  return shown;
}

// Without a bar, find gives npos and substr keeps the whole name.
void ReportOpenError(const std::string& name) {
  ShowMessage(kPlayerName, " Error opening file: ", ShownName(name.substr(0, name.find('|'))).c_str(), ".", 1);
}

void ReportGraphicsError() { ShowMessage(kPlayerName, " Error opening graphics buffer.", nullptr, nullptr, 1); }

// An empty name stands for the closing animation, because StartClosingAnimation clears
// currentName.
void ReportDecodeStop(const std::string& name, const Vexo* vexo) {
  const char* what = vexo->readFailed == VEXO_SHORT_READ ? "truncated at frame" : "malformed frame";
  const char* why = vexo->frameError ? vexo->frameError : "unreadable";
  std::fprintf(stderr,
               "vexoplay: %s: %s %u (%s)\n",
               name.empty() ? "closing animation" : ShownName(name).c_str(),
               what,
               vexo->currentFrame,
               why);
}
