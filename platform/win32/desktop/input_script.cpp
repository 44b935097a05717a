// Parsing and replaying a VEXO_INPUT script of timed input events.
#include "platform/win32/desktop/input_script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/monotonic_clock.h"
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/desktop/input_events.h"
#include "platform/win32/desktop/screen_capture.h"
#include "platform/win32/kernel/bounded_text.h"

namespace {

// Replays scripted input through the same Input functions that real events use. Parsing splits the
// text into two sequences, one timed in milliseconds from the first window and one counted in
// presents, and sorts each by due count. Every poll delivers what has come due and moves that
// sequence's index forward. All state sits in one static Script, filled from the environment at
// the first poll unless a text was loaded before.
enum class Kind { kKey, kChar, kClick, kClose, kDestroy, kFocusOff, kFocusOn };

struct ScriptEvent {
  uint64_t at;  // milliseconds, or presents for an "@present" line
  Kind kind;
  uint32_t vk;
  bool shift, ctrl, alt;
  char c;
};

// Events in the order they come due, one sequence per trigger.
struct Sequence {
  std::vector<ScriptEvent> events;
  // Index of the first event not yet delivered; it only moves forward until a new script is
  // parsed.
  size_t next;
};

struct Script {
  bool loaded;
  Sequence timed;      // by milliseconds from the first window's creation
  Sequence presented;  // by presents of the player's area since the load
  // Subtracted from the running count so that a script counts from its own load. If it loads at 7
  // presents, "@present 2" comes due at 9.
  uint32_t presentBase;
};

Script& TheScript() {
  // Static storage starts out zeroed, so loaded is false and both indexes are 0 before the first
  // use.
  static Script script;
  return script;
}

// Strips prefixes in a loop, so they may come in any order and in any letter case:
// "ctrl+Shift+Tab" sets two flags and leaves "Tab". The flags may already be set when the name
// turns out to be unknown, so the event must be discarded on false.
bool ParseKey(const char* text, ScriptEvent* e) {
  for (;;) {
    if (!strncasecmp(text, "Shift+", 6)) {
      e->shift = true;
      text += 6;
    } else if (!strncasecmp(text, "Ctrl+", 5)) {
      e->ctrl = true;
      text += 5;
    } else if (!strncasecmp(text, "Alt+", 4)) {
      e->alt = true;
      text += 4;
    } else {
      break;
    }
  }
  e->vk = KeyFromName(text);
  return e->vk != 0;
}

// Reads one line with its leading blanks already removed. "1500 key Alt+F4" gives at = 1500, alt
// set and vk = VK_F4; "@present 3 click" sets *onPresent and gives at = 3. On false the contents
// of *e must not be used.
bool ParseLine(const char* line, ScriptEvent* e, bool* onPresent) {
  *onPresent = !std::strncmp(line, "@present", 8) && (line[8] == ' ' || line[8] == '\t');
  if (*onPresent) {
    line += 8;
    while (*line == ' ' || *line == '\t') ++line;
  }
  char* end = nullptr;
  const unsigned long long at = std::strtoull(line, &end, 10);
  // The count must be followed by a blank, so "100" alone and "100x key A" are both refused.
  if (end == line || (*end != ' ' && *end != '\t')) return false;
  while (*end == ' ' || *end == '\t') ++end;
  *e = ScriptEvent{at, Kind::kKey, 0, false, false, false, 0};
  std::string verb, rest;
  const char* space = std::strpbrk(end, " \t");
  verb.assign(end, space ? static_cast<size_t>(space - end) : std::strlen(end));
  if (space) {
    // Only one separator is skipped here, so a second blank before an argument makes the line
    // unreadable. Trailing blanks are trimmed, which means "char" cannot deliver a space.
    rest = space + 1;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
  }
  if (verb == "key") return ParseKey(rest.c_str(), e);
  if (verb == "char") {
    if (rest.size() != 1) return false;
    e->kind = Kind::kChar;
    e->c = rest[0];
    return true;
  }
  if (verb == "click" && rest.empty()) {
    e->kind = Kind::kClick;
    return true;
  }
  if (verb == "close" && rest.empty()) {
    e->kind = Kind::kClose;
    return true;
  }
  if (verb == "destroy" && rest.empty()) {
    e->kind = Kind::kDestroy;
    return true;
  }
  if (verb == "focus" && (rest == "off" || rest == "on")) {
    e->kind = rest == "off" ? Kind::kFocusOff : Kind::kFocusOn;
    return true;
  }
  return false;
}

// Events come due in order; equal counts keep the order of the file.
void SortStable(Sequence* sequence) {
  std::stable_sort(sequence->events.begin(), sequence->events.end(), [](const ScriptEvent& a, const ScriptEvent& b) {
    return a.at < b.at;
  });
}

void Parse(const char* text, Script* script) {
  // New sequences also put next back to 0, so nothing of an earlier script is left to deliver.
  script->timed = Sequence{};
  script->presented = Sequence{};
  script->presentBase = PlayerAreaPresents();
  int number = 0;
  const char* p = text;
  while (*p) {
    const char* eol = std::strchr(p, '\n');
    std::string line(p, eol ? static_cast<size_t>(eol - p) : std::strlen(p));
    // A last line without a newline leaves p on the terminating NUL, which ends the loop.
    p = eol ? eol + 1 : p + line.size();
    // Counts blank and comment lines too, so that a reported number matches the line in the file.
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    if (start == line.size() || line[start] == '#') continue;
    ScriptEvent e;
    bool onPresent = false;
    if (ParseLine(line.c_str() + start, &e, &onPresent))
      (onPresent ? script->presented : script->timed).events.push_back(e);
    else
      std::fprintf(stderr, "vexo: VEXO_INPUT line %d ignored: %s\n", number, line.c_str());
  }
  SortStable(&script->timed);
  SortStable(&script->presented);
}

void LoadFromEnvironment(Script* script) {
  // Set before anything can fail: a missing or refused script is then not read and reported again
  // at every poll.
  script->loaded = true;
  const char* path = std::getenv("VEXO_INPUT");
  if (!path || !*path) return;
  std::string text, why;
  if (ReadBoundedText(path, false, &text, &why) != TextRead::kOk) {
    std::fprintf(stderr, "vexo: VEXO_INPUT %s %s; no input events are played\n", path, why.c_str());
    return;
  }
  Parse(text.c_str(), script);
}

// Falls back to the topmost shown window when none is active; null when nothing is shown.
HWND ActiveOrFirst() {
  const Desktop& d = TheDesktop();
  if (d.active) return d.active;
  for (int i = 0; i < d.zCount; ++i)
    if (IsShown(&d.windows[d.zOrder[i]])) return d.windows[d.zOrder[i]].handle;
  return nullptr;
}

void Deliver(const ScriptEvent& e) {
  switch (e.kind) {
    case Kind::kKey:
      // Modifiers go down before the key and come up after it in reverse order. InputKey reads
      // their state from the earlier calls, so "Alt+F4" yields a system key press for F4.
      if (e.ctrl) InputKey(VK_CONTROL, true);
      if (e.shift) InputKey(VK_SHIFT, true);
      if (e.alt) InputKey(VK_MENU, true);
      InputKey(e.vk, true);
      InputKey(e.vk, false);
      if (e.alt) InputKey(VK_MENU, false);
      if (e.shift) InputKey(VK_SHIFT, false);
      if (e.ctrl) InputKey(VK_CONTROL, false);
      break;
    case Kind::kChar: InputChar(e.c); break;
    case Kind::kClick: {
      const HWND window = ActiveOrFirst();
      const Window* w = FindWindowRecord(window);
      if (!w) break;
      const RECT client = ClientRectOnScreen(w);
      // The click goes through the normal hit test, so a window covering this midpoint receives it
      // instead.
      const LONG x = (client.left + client.right) / 2, y = (client.top + client.bottom) / 2;
      InputMouseButton(x, y, false, true);
      InputMouseButton(x, y, false, false);
      break;
    }
    case Kind::kClose: InputSystemCommand(ActiveOrFirst(), SC_CLOSE); break;
    case Kind::kDestroy:  // as when the window is taken away from outside the program
      // Destroys the window at once, whereas the close event only posts a command that the program
      // can still handle.
      if (const HWND window = ActiveOrFirst()) DestroyWindow(window);
      break;
    case Kind::kFocusOff: InputFocus(false, nullptr); break;
    case Kind::kFocusOn: InputFocus(true, nullptr); break;
  }
}

// Delivers the events of a sequence that are due at count `now`.
void DeliverDue(Sequence* sequence, uint64_t now) {
  // Stops at the first event that lies in the future; after a long gap between polls all overdue
  // events go out together. The index advances before Deliver runs, so a poll nested inside a
  // delivery would not repeat the event.
  while (sequence->next < sequence->events.size() && sequence->events[sequence->next].at <= now)
    Deliver(sequence->events[sequence->next++]);
}

}  // namespace

uint32_t KeyFromName(const char* name) {
  static const struct {
    const char* name;
    uint32_t vk;
  } names[] = {{"Escape", VK_ESCAPE}, {"Esc", VK_ESCAPE},       {"Enter", VK_RETURN},   {"Return", VK_RETURN},
               {"Space", VK_SPACE},   {"Tab", VK_TAB},          {"Backspace", VK_BACK}, {"PageUp", VK_PRIOR},
               {"PageDown", VK_NEXT}, {"End", VK_END},          {"Home", VK_HOME},      {"Left", VK_LEFT},
               {"Up", VK_UP},         {"Right", VK_RIGHT},      {"Down", VK_DOWN},      {"Insert", VK_INSERT},
               {"Delete", VK_DELETE}, {".", VK_OEM_PERIOD},     {",", VK_OEM_COMMA},    {"-", VK_OEM_MINUS},
               {"/", VK_OEM_2},       {"Period", VK_OEM_PERIOD}};
  if (!name || !*name) return 0;
  for (const auto& n : names)
    if (!strcasecmp(name, n.name)) return n.vk;
  // A lone "F" is left to the letter case below. The whole rest must be a number from 1 to 12:
  // "F4" gives VK_F1 + 3, while "F13" and "F1x" give 0.
  if ((name[0] == 'F' || name[0] == 'f') && name[1]) {
    char* end = nullptr;
    const long f = std::strtol(name + 1, &end, 10);
    if (!*end && f >= 1 && f <= 12) return static_cast<uint32_t>(VK_F1 + f - 1);
  }
  // Virtual-key codes of letters and digits equal their upper-case ASCII codes, so 'a' becomes
  // 0x41.
  if (!name[1]) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<uint32_t>(c);
  }
  return 0;
}

void LoadInputScript(const char* text) {
  Script& script = TheScript();
  // Keeps the next poll from replacing this text with the script named in the environment.
  script.loaded = true;
  Parse(text ? text : "", &script);
}

// Also true while no script has been loaded, since both sequences are then empty.
bool InputScriptDone() {
  const Script& script = TheScript();
  return script.timed.next >= script.timed.events.size() && script.presented.next >= script.presented.events.size();
}

void PollInputScript() {
  Script& script = TheScript();
  if (!script.loaded) LoadFromEnvironment(&script);
  const Desktop& d = TheDesktop();
  // Both counts are unsigned 32-bit values, so the difference stays right even if the running
  // count wraps.
  DeliverDue(&script.presented, PlayerAreaPresents() - script.presentBase);
  // Timed events wait until a window has been seen, because firstWindowNs is their zero point.
  // Nanoseconds are cut down to whole milliseconds: 2,500,000 ns counts as 2.
  if (script.timed.next < script.timed.events.size() && d.firstWindowSeen)
    DeliverDue(&script.timed, (MonotonicNanoseconds() - d.firstWindowNs) / 1000000u);
}
