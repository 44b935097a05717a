#pragma once
// The Windows services the player calls, as declared by our own layer.
#include "platform/win32/win32_types.h"
