#pragma once
// The Windows build: the real services stand in for the layer's declarations.
#include "platform/windows/windows_services.h"
