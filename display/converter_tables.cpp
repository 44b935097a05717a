// Bringing the tables of the current kind up to the current palette.
#include "display/blend_tables.h"
#include "display/pixel_converter.h"
#include "decode/palette.h"
#include "vexo/vexo.h"

void RebuildConverterTables(PixelConverter* c) {
  if (c->kind >= 6 && c->lookupVersion != c->paletteVersion) {
    if (IsFormat565(c->format))
      PaletteTo565(c->lookup16, c->palette);
    else
      PaletteTo555(c->lookup16, c->palette);
    c->lookupVersion = c->paletteVersion;
  }
  if (c->kind != 3 && c->kind != 9) return;
  const int32_t depth = c->kind == 9 ? 16 : 8;
  const bool otherDepth = c->blendDepth != 0 && c->blendDepth != depth;
  if (!otherDepth && c->blendVersion == c->paletteVersion) return;
  // The build takes milliseconds: let the sound output refill its buffers around it.
  VexoServiceSound();
  if (depth == 16)
    BuildBlendTable16(static_cast<uint16_t*>(c->blend), c->palette, c->format);
  else
    BuildBlendTable8(static_cast<uint8_t*>(c->blend), c->palette);
  VexoServiceSound();
  c->blendVersion = c->paletteVersion;
  c->blendDepth = depth;
}
