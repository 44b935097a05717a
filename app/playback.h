#pragma once
// The playback driver: plays the file list of the command line, then the closing animation.

// line: the command line without the executable's name (the front-end switch taken out).
void RunPlayback(const char* line);
