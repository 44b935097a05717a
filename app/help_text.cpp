// The help text, and the player's message box that shows it and every other message.
#include "app/command_line.h"

#include "app/version.h"
#include "platform/win32/win32_message_box.h"

// Both macros work by joining adjacent literals, so their arguments must be string literals.
// Switch columns are padded to four characters; with the four leading blanks, the text before the
// tab is eight wide, the same as in MORE_LINE.
#define SWITCH_LINE(column, text) "    " column "\t" text "\r\n"
#define MORE_LINE(text) "        \t" text "\r\n"

// The whole text is one literal put together at compile time. Its last line is written without a
// macro because the macros would add a line break at the end.
const char kHelpText[] =
    "  SYNTAX: VexoPly <Vexo1 Vexo2...> [/Switches]\r\n"
    "  Switches:\r\n"
    SWITCH_LINE("/P  ", "- Preload the entire Vexo animation.")
    SWITCH_LINE("/L##", "- Loop the animation (/L for infinite).")
    SWITCH_LINE("/F##", "- Use this frame rate (/F for fast).")
    SWITCH_LINE("/T##", "- Play the specified sound tracks.")
    SWITCH_LINE("/S  ", "- Show the playback summary when finished.")
    SWITCH_LINE("/X##", "- Specifies the X coordinate of the playback.")
    SWITCH_LINE("/Y##", "- Specifies the Y coordinate of the playback.")
    SWITCH_LINE("/B  ", "- Double-buffer (slower, but reduces tearing).")
    SWITCH_LINE("/M##", "- Simulate this read speed (in bytes/second).")
    SWITCH_LINE("/E##", "- Use this much extra memory for buffering.")
    SWITCH_LINE("/G  ", "- Fill the extra memory buffer in VexoOpen.")
    SWITCH_LINE("/U##", "- Disable controls: 1=pause, 2=skip, 4=quit.")
    SWITCH_LINE("/N  ", "- Never skip frames when falling behind.")
    SWITCH_LINE("/C  ", "- Don't clear the buffer in between animations.")
    SWITCH_LINE("/O  ", "- Play sound tracks only - no video.")
    SWITCH_LINE("/K  ", "- Only show differences between frames.")
    SWITCH_LINE("/A##", "- Height scaling: 1=Interlace, 2=Double, 3=Force none.")
    SWITCH_LINE("/Z  ", "- Use DirectSound for sound output.")
    SWITCH_LINE("/Q  ", "- Show current frame number in caption.")
    SWITCH_LINE("/I# ", "- Window style: 1=thin border, 2=thin, no caption, 3=no caption, 4=nothing.")
    MORE_LINE("    Add 100 for always-on-top.  Add 1000 to hide the cursor.")
    SWITCH_LINE("/J  ", "- Don't pause the video when the focus is lost.")
    SWITCH_LINE("/R##", "- Remap options: 1=remap to current system palette, 2=don't remap at all.")
    SWITCH_LINE("/W##", "- Stretch to this width in pixels (slow!!)")
    SWITCH_LINE("/H##", "- Stretch to this height in pixels (slow!!)")
    SWITCH_LINE("/@  ", "- Don't use MMX (even if supported by the CPU).")
    SWITCH_LINE("/D##", "- Display resolution: 1=640x400, 2=640x480, 3=800x600, 4=1024x768.")
    SWITCH_LINE("/V##", "- Video type: 1=320x240, 2=320x200, 3=Standard, 4=DIBSection.")
    "        \t    Add 128 for interlaced, 256 for smoothing, or 384 for no DirectDraw.";

// The text starts with two blanks and ShowMessage removes one, so the first line appears indented
// by a single blank.
void ShowHelp() { ShowMessage(kHelpCaption, kHelpText, nullptr, nullptr, 0); }

// Null is accepted for the caption and for each text; more2 is added even when more1 is null. The
// call returns only when the user has closed the box.
void ShowMessage(const char* caption, const char* text, const char* more1, const char* more2, int error) {
  std::string message = text ? text : "";
  // Done before the further texts are joined, so a blank at the start of more1 survives even when
  // text is empty.
  if (!message.empty() && IsBlank(message[0])) message.erase(0, 1);
  if (more1) message += more1;
  if (more2) message += more2;
  const std::string title = caption ? caption : captionText;
  // With both handles null the box has no owner; otherwise the owner is disabled while the box is
  // open.
  HWND owner = playerWindow ? playerWindow : frontEndWindow;
  MessageBoxA(owner, message.c_str(), title.c_str(), error == 1 ? MB_ICONHAND : MB_OK);
}
