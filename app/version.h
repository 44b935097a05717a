#pragma once
// The player's name, version and copyright notice.

inline constexpr char kPlayerName[] = "VexoPlay";
inline constexpr char kPlayerVersion[] = "4.1e";
inline constexpr char kCopyrightNotice[] = "Copyright (c) 2026 the VexoPlay developers";
// Caption of the help box: "VexoPlay  V 4.1e - " and the notice.
inline constexpr char kHelpCaption[] = "VexoPlay  V 4.1e - Copyright (c) 2026 the VexoPlay developers";
