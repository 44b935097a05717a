#pragma once
// Steps of opening the player window, shared by its files.

// Loads icon 101 unless it is loaded.
void LoadWindowIcon();
// Registers the player's class unless it is registered; false when registration fails.
bool RegisterPlayerClass();
