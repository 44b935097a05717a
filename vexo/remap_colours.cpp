// Remapping a video's colours onto a target palette, sound serviced between the passes.
#include "vexo/remap_colours.h"

#include "decode/remap.h"
#include "vexo/vexo.h"

// Maps the video's palette onto the target and rewrites the trees only when a colour they use gets
// another index. The used colours are marked once and kept for later calls, and sound is serviced
// between the passes.
void VexoRemapColours(Vexo* vexo, const uint8_t* target, uint32_t count, uint32_t layout, uint32_t reservedIndex) {
  if (!vexo) return;
  VexoServiceSound();
  uint8_t table[256];
  BuildRemapTable(table, vexo->palette, target, count, layout, reservedIndex);
  VexoServiceSound();
  if (!vexo->usedColoursKnown) {
    MarkUsedColours(vexo->trees, vexo->usedColours);
    vexo->usedColoursKnown = 1;
    VexoServiceSound();
  }
  bool needed = false;
  for (uint32_t c = 0; c < 256; ++c) needed |= vexo->usedColours[c] && table[c] != c;
  if (needed) {
    RewriteTreeColours(vexo->trees, table);
    vexo->coloursRemapped = 1;
  } else if (vexo->coloursRemapped) {
    // Nothing needs moving now, but an earlier remap is still in the trees, so an identity table
    // replaces it.
    for (uint32_t c = 0; c < 256; ++c) table[c] = uint8_t(c);
    RewriteTreeColours(vexo->trees, table);
    vexo->coloursRemapped = 0;
  }
  VexoServiceSound();
}
