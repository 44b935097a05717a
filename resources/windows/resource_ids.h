#pragma once
// Resource ids of the Windows executable (vexoplay.rc.in) that the code looks up itself.
// String 0 is the marker "VXSTRNG1" right before string resource 1 in the same string
// table block, so a tool finds string 1 (UTF-16 there) behind it; the preset field is the
// RCDATA resource below, its marker "SELFPLAY" at its start.
#define VEXO_PRESET_RESOURCE 1
