// Reading every frame of a video as a check that it decodes.
#include "tools/vexotool/video/frame_check.h"

#include <string>

#include "tools/vexotool/video/picture_buffer.h"
#include "vexo/header.h"

bool ReadEveryFrame(Vexo* v) {
  PictureBuffer picture;
  std::string problem;
  const bool decode = AttachPictureBuffer(v, &picture, &problem);
  const uint32_t lastFrame = v->frameCount - 1 + (v->videoFlags & VIDEO_RING_FRAME);
  for (;;) {
    if (decode && !v->readFailed) VexoDecodeFrame(v);
    if (v->readFailed || v->currentFrame >= lastFrame) break;
    VexoAdvanceFrame(v);
  }
  if (decode) DetachPictureBuffer(v, &picture);
  return !v->readFailed;
}
