#pragma once
// The summary's name of the display mode a buffer used.
#include <string>

#include "display/display_buffer.h"

std::string BlitterName(const DisplayBuffer* display);
