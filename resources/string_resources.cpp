// The executable's string resources: 1 = the command-line prefix, 2 = the version text.
#include "app/version.h"
#include "platform/win32/win32_resources.h"
#include "resources/resource_layout.h"

// Builds the two strings at compile time, each behind its marker, and registers their text during
// start-up. Bytes changed in the file therefore reach the resource table without further code.
struct SelfPlayPrefixBlock {
  char marker[kMarkerSize];
  char text[kStringResource1Size];
};

struct SelfPlayVersionBlock {
  char marker[kMarkerSize];
  char text[kVersionTextSize];
};

namespace {

constexpr SelfPlayPrefixBlock StockPrefix() {
  SelfPlayPrefixBlock block{{'V', 'X', 'S', 'T', 'R', 'N', 'G', '1'}, {}};
  for (char& c : block.text) c = '~';
  return block;
}

constexpr SelfPlayVersionBlock StockVersion() {
  SelfPlayVersionBlock block{{'V', 'X', 'V', 'E', 'R', 'S', 'N', '1'}, {}};
  // The block starts zeroed, so a shorter text keeps its NUL. A text over 16 characters indexes
  // past the array, which constant evaluation rejects at compile time.
  for (uint32_t i = 0; kPlayerVersion[i]; ++i) block.text[i] = kPlayerVersion[i];
  return block;
}

}  // namespace

// External linkage: the contents are patched in the file, so nothing may assume them.
extern SelfPlayPrefixBlock vexoPrefixBlock;
extern SelfPlayVersionBlock vexoVersionBlock;
__attribute__((used)) constinit SelfPlayPrefixBlock vexoPrefixBlock = StockPrefix();
__attribute__((used)) constinit SelfPlayVersionBlock vexoVersionBlock = StockVersion();

namespace {

// Measured at run time because the text may have been patched; one that fills the field has no NUL
// and gives 16.
uint32_t VersionLength() {
  uint32_t n = 0;
  while (n < kVersionTextSize && vexoVersionBlock.text[n]) ++n;
  return n;
}

const bool gRegistered = (SetStringResource(1, vexoPrefixBlock.text, kStringResource1Size),
                          SetStringResource(2, vexoVersionBlock.text, VersionLength()), true);

}  // namespace
