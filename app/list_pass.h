#pragma once
// Takes the next name of the list into playback.currentName (empty when the list and its
// passes are done); a list of several files starts its next pass while loops remain.
void TakeNextName();
