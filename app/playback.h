#pragma once
// The playback driver: the file list played source by source, frame by frame, then the
// closing animation and the teardown.
#include <string>

#include "vexo/vexo.h"

// run_playback.cpp: the run, each source prepared, played and ended, the list's passes.
// line: the command line without the executable's name (the front-end switch taken out).
void RunPlayback(const char* line);
// A name as the user typed it, with "/" between folders.
std::string ShownName(const std::string& name);

// open_source.cpp: the video a name denotes: a file ("name" with the default extension
// rule), a video at an offset inside a file ("name|offset"), one inside the player's own
// executable (":offset"), or, in closingMode, the built-in closing animation.
// The name with ".Vxo" appended when its last part has no extension.
std::string WithDefaultExtension(const std::string& name);
// The file a plain name opens: the name as it is when it exists, else with the default
// extension.
std::string VideoFileName(const std::string& name);
// Opens the source of playback.currentName; null on failure (any handle opened is closed).
Vexo* OpenSource();
// Why the last OpenSource answered null, worded as vexotool words it.
const std::string& OpenSourceProblem();

// frame_loop.cpp: one pass of the frame loop: palette, decoding, drawing (the changed
// rectangles through the display's queue, or, with /O, the progress strip), caption and
// the end of a pass.
void PlayFrame(Vexo* vexo);

// wait_loop.cpp: waiting after each frame, and the keys the driver acts on.
// Clicks, messages, keys, focus, and sleeping until the next frame is due. Returns when it
// is due, or with playback.fileEnding set when the file ends.
void WaitForNextFrame(Vexo* vexo);
// Takes every waiting message and dispatches it; a WM_QUIT clears playerWindow and ends
// the pumping.
void PumpMessages();
// Quit: no further file and no further pass of the list; the current file ends.
void QuitPlayback();

// playback_end.cpp: after the list.
// Sets up the closing animation: true when it is to play now (a video opened and it has
// not played yet).
bool StartClosingAnimation();
// The window and display torn down, the screen mode restored, the summary shown when asked.
void ShutDownPlayback();
