#pragma once
// The /Z switch: chooses DirectSound as the sound output. True when it can be used:
// DSOUND.DLL and its "DirectSoundCreate" entry are found through the module table.
bool ChooseDirectSound();
