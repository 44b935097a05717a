#pragma once
// The player's name, its own version text (banner, help caption, site query, version
// block), and copyright notice.

#define VEXO_PLAYER_VERSION "4.1e"
#define VEXO_COPYRIGHT_NOTICE "Copyright (c) 2026 the VexoPlay developers"

inline constexpr char kPlayerName[] = "VexoPlay";
inline constexpr char kPlayerVersion[] = VEXO_PLAYER_VERSION;
inline constexpr char kCopyrightNotice[] = VEXO_COPYRIGHT_NOTICE;
// Caption of the help box: "VexoPlay  V 4.1e - " and the notice.
inline constexpr char kHelpCaption[] = "VexoPlay  V " VEXO_PLAYER_VERSION " - " VEXO_COPYRIGHT_NOTICE;
