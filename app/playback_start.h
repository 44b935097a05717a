#pragma once
// The start of playback: the command line parsed into the settings and the file list.
// False when the help text was shown instead (nothing to play).
bool StartPlayback(const char* line);
