#pragma once
// Reading a whole video through the library, as a check that every frame is sound.
#include "vexo/vexo.h"

// Reads every stored frame (the ring frame too), decoding its picture when the video has
// one to decode into. False when a frame is truncated or malformed: the record's
// readFailed, currentFrame and frameError then say which and why (DecodeStopReason).
bool ReadEveryFrame(Vexo* vexo);
