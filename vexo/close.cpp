// Releasing a video's buffers and record, and VexoClose.
#include "vexo/close.h"

#include <cstring>

#include "vexo/sound_feed.h"
#include "platform/aligned_alloc.h"
#include "platform/win32/win32_kernel.h"
#include "vexo/debug_log.h"

// flags must be read before the record is cleared. A memory image's frameBuffer is not released
// here, because the record did not allocate it.
void DiscardVexo(Vexo* v, bool closeFile) {
  if (closeFile && v->fileHandle != INVALID_HANDLE_VALUE) CloseHandle(v->fileHandle);
  FreeAligned(v->output);
  FreeAligned(v->trees);
  FreeAligned(v->frameSizes);
  if (!(v->flags & VEXO_MEMORY_IMAGE)) FreeAligned(v->frameBuffer);
  FreeAligned(v->ringStart);
  std::memset(static_cast<void*>(v), 0, sizeof(Vexo));
  FreeAligned(v);
}

void VexoClose(Vexo* v) {
  if (!v) return;
  VexoLogNumber("VexoClose: ", int64_t(reinterpret_cast<intptr_t>(v)));
  // A clockTrack of -1 means there are no sound tracks to close. This comes first because
  // DiscardVexo destroys the record they belong to.
  if (v->clockTrack != -1) CloseSoundTracks(v);
  v->clockTrack = -1;
  ReleaseIdleSoundState();
  DiscardVexo(v, !(v->flags & VEXO_FILE_HANDLE));
}
