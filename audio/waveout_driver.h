#pragma once
// The sound driver over waveOut: the tracks' rings played through queued wave headers.

// Installs the waveOut driver unless a driver is installed already.
bool UseWaveOut();
