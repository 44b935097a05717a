#pragma once
// The preset field: 208 bytes of the executable's static data right after the marker
// "SELFPLAY", all zero in the stock player; a tool writes a command-line prefix into a
// copy of the file. The executable's data registers it at start-up.
#include <cstdint>
#include <string>

inline constexpr uint32_t kPresetFieldSize = 208;

void SetPresetField(const char* field);
// The field's text, up to its first NUL (at most 208 characters); empty when none is registered.
std::string PresetFieldText();
