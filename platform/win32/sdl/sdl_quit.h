#pragma once
// Ctrl+C and SIGTERM once SDL is open: SDL turns them into its quit event, which becomes a
// close request (WM_CLOSE) of the active top-level window; the next one ends the process.

// Takes one quit event of SDL.
void TakeSdlQuit();
// Headless desktops with SDL sound: looks for a pending quit event (nothing when SDL's
// events are not running).
void PollSdlQuit();
