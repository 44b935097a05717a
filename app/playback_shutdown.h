#pragma once
// The end of playback: the window and display torn down, the screen mode restored, the
// summary shown when asked.
void ShutDownPlayback();
