// The preset field, read byte by byte as it stands patched in the file.
#include "app/preset_field.h"

namespace {
const char* gField = nullptr;
}  // namespace

void SetPresetField(const char* field) { gField = field; }

std::string PresetFieldText() {
  std::string text;
  if (!gField) return text;
  // Byte by byte through volatile: the field is patched in the file, never a constant.
  const volatile char* field = gField;
  for (uint32_t i = 0; i < kPresetFieldSize && field[i] != '\0'; ++i) text += field[i];
  return text;
}
