#pragma once
// The keys beyond the original's: jumps, the previous and next file, the desktop full
// screen, mute and volume, and the caption that tells the position or the volume.
#include <string>

#include "vexo/vexo.h"

// Key codes of the player window's queue that these controls act on (the original's key
// table leaves them without action); a double click queues kCodeFullScreen.
constexpr int kCodePageUp = 161, kCodePageDown = 162, kCodeEnd = 163, kCodeHome = 164;
constexpr int kCodeLeft = 165, kCodeUp = 166, kCodeRight = 167, kCodeDown = 168;
constexpr int kCodeFullScreen = 'f';

// Acts on a key of these controls; false for any other code.
bool ActOnControlKey(Vexo* vexo, int code);
// A file of the list starts playing (the previous file is the one before it).
void NoteFileStarted(const std::string& name);
// The caption as the player shows it between the controls' messages: "VexoPlay", or with
// /Q the number of the frame shown; while a message lasts, true (the caption is left).
bool ControlCaptionShown();
// Puts the caption back once a message has been shown for 2 s.
void ExpireControlCaption(const Vexo* vexo);
