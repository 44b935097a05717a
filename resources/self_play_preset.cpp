// The preset field of the executable, behind its marker.
#include "app/preset_field.h"
#include "resources/resource_layout.h"

struct SelfPlayPresetBlock {
  char marker[kMarkerSize];
  char presetCommandLine[kPresetFieldSize];
};

// External linkage: the contents are patched in the file, so nothing may assume them.
extern SelfPlayPresetBlock vexoPresetBlock;
__attribute__((used)) SelfPlayPresetBlock vexoPresetBlock = {{'S', 'E', 'L', 'F', 'P', 'L', 'A', 'Y'}, {}};

namespace {

const bool gRegistered = (SetPresetField(vexoPresetBlock.presetCommandLine), true);

}  // namespace
