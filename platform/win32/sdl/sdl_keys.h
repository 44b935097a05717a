#pragma once
// SDL keys as virtual-key codes.
#include <SDL.h>

#include <cstdint>

// The virtual-key code of an SDL key, or 0 for keys the desktop does not know.
uint32_t VirtualKeyOfSdl(SDL_Keycode key);
