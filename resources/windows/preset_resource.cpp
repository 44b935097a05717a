// The preset field of the Windows executable: its RCDATA resource, behind the marker.
#include <windows.h>

#include "app/preset_field.h"
#include "resources/windows/resource_ids.h"
#include "resources/resource_layout.h"

namespace {

const char* PresetResource() {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(VEXO_PRESET_RESOURCE), MAKEINTRESOURCEA(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  if (!loaded || SizeofResource(nullptr, found) < kMarkerSize + kPresetFieldSize) return nullptr;
  return static_cast<const char*>(LockResource(loaded)) + kMarkerSize;
}

const bool gRegistered = (SetPresetField(PresetResource()), true);

}  // namespace
