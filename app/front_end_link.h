#pragma once
// The link with a front end that started the player with "/#" and one of its windows.
#include <string>

// Takes the first "/#" with a number out of line into frontEndWindow (null without one), then
// removes a bare "/#".
void TakeFrontEndSwitch(std::string& line);
// Before playback: a front end titled "Vexo for Windows..." is sent message 10019; the answer
// 8995 makes the player forget it.
void GreetFrontEnd();
// After playback: the banner in a WM_COPYDATA message, when the front end is still a window.
void SendBanner();
