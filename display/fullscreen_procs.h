#pragma once
// The window procedures of modes 1-3: the full-screen window follows its activation (the
// player is told with message 0x5A78, the frame or the saved screen memory comes back),
// and the minimised player window hands a restore over to the full-screen window.
#include "display/display_buffer.h"

constexpr UINT kFullScreenActivateMessage = 0x5A78;

// Makes display the one the procedures serve and replaces both windows' procedures.
void InstallFullScreenProcs(DisplayBuffer* display);
// The display is closing: the procedures stop serving it.
void ForgetFullScreenDisplay(DisplayBuffer* display);
// Sends the whole frame of modes 1 and 2 to the full-screen window.
void SendFullScreenFrame(DisplayBuffer* display);
