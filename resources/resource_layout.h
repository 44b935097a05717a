#pragma once
// Where the patchable data lies in the vexoplay executable. Each block starts with an
// 8-byte marker that occurs once in the file; a tool finds the marker and rewrites the
// bytes after it in a copy of the file.
//
//   "SELFPLAY"  then the 208-byte preset field: a command-line prefix, NUL-terminated
//               (all zero in the stock player).
//   "VXSTRNG1"  then string resource 1: 512 characters, the command-line prefix up to the
//               first "~", the rest filled with "~" (512 "~" in the stock player).
//   "VXVERSN1"  then the version text, NUL-terminated, in a 16-byte field.
//   "VXICON01"  then icon 101 as an icon file: 32x32 in 16 colours, 32x32 and 48x48 in 256.
//   "VXCURS01"  then cursor 101: 32x32, a 128-byte AND mask and a 128-byte XOR mask (rows
//               top-down, most significant bit first); all transparent in the stock player.
#include <cstdint>

inline constexpr uint32_t kMarkerSize = 8;
inline constexpr uint32_t kStringResource1Size = 512;
inline constexpr uint32_t kVersionTextSize = 16;
