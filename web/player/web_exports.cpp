// The functions the page's module calls: files, profile, players, their pictures and keys.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <emscripten/emscripten.h>

#include "decode/frame_decode.h"
#include "tools/vexotool/audio/track_audio.h"
#include "tools/vexotool/video/video_facts.h"
#include "vexo/header.h"
#include "vexo/vexo.h"
#include "web/player/web_player.h"
#include "web/services/web_files.h"
#include "web/services/web_profile.h"
#include "web/sound/web_sound_driver.h"

namespace {
std::string lastProblem;
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void* vexo_alloc(uint32_t size) { return std::malloc(size ? size : 1); }
EMSCRIPTEN_KEEPALIVE void vexo_free(void* p) { std::free(p); }

// Takes over data (from vexo_alloc).
EMSCRIPTEN_KEEPALIVE void vexo_add_file(const char* name, uint8_t* data, uint32_t size) {
  AddWebFile(name, data, size);
}
EMSCRIPTEN_KEEPALIVE void vexo_remove_file(const char* name) { RemoveWebFile(name); }
EMSCRIPTEN_KEEPALIVE void vexo_set_profile(const char* section, const char* key, const char* value) {
  SetWebProfileValue(section, key, value);
}

// The browser compiles a function at its first call, and the frame decoder is by far the
// largest (tens of milliseconds to compile, more on a busy machine): calls with nothing to
// do compile the frame cycle before a file arrives, or its first picture comes late. The
// decoder is called itself, since the optimiser inlines it into VexoDecodeFrame only while
// that is its one caller: a picture of no blocks decodes nothing.
EMSCRIPTEN_KEEPALIVE void vexo_warm_up() {
  VexoDecodeFrame(nullptr);
  VexoAdvanceFrame(nullptr);
  VexoPollFrame(nullptr);
  static TreeStorage noTrees;
  alignas(OutputDescriptor) static uint8_t noPicture[OutputMapOffset + 1];
  DecodeVideoFrame(nullptr, 0, &noTrees, reinterpret_cast<OutputDescriptor*>(noPicture), nullptr);
}

EMSCRIPTEN_KEEPALIVE WebPlayer* vexo_open(const char* name, int withSound) {
  RegisterWebSoundDriver();
  lastProblem.clear();
  return OpenPlayer(name, withSound != 0, &lastProblem);
}
EMSCRIPTEN_KEEPALIVE const char* vexo_open_problem() { return lastProblem.c_str(); }
EMSCRIPTEN_KEEPALIVE void vexo_close(WebPlayer* p) { ClosePlayer(p); }

EMSCRIPTEN_KEEPALIVE int vexo_step(WebPlayer* p) { return PlayerStep(p); }
EMSCRIPTEN_KEEPALIVE uint32_t vexo_wait_ms(WebPlayer* p) { return PlayerWaitMs(p); }
EMSCRIPTEN_KEEPALIVE void vexo_key(WebPlayer* p, int code) { PlayerKey(p, code); }
EMSCRIPTEN_KEEPALIVE int vexo_seek(WebPlayer* p, uint32_t frame) { return PlayerSeek(p, frame) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void vexo_block_played(int32_t id, int32_t block, uint32_t generation) {
  WebSoundBlockDone(id, block, generation);
}

// Unpaced decoding, as vexotool does it: the current frame's picture (0 when decoding
// stopped), then the step to the next frame.
EMSCRIPTEN_KEEPALIVE int vexo_decode_frame(WebPlayer* p) {
  VexoDecodeFrame(p->source.vexo);
  return p->source.vexo->readFailed ? 0 : 1;
}
EMSCRIPTEN_KEEPALIVE void vexo_advance_frame(WebPlayer* p) { VexoAdvanceFrame(p->source.vexo); }
EMSCRIPTEN_KEEPALIVE const char* vexo_stop_reason(WebPlayer* p) {
  static std::string reason;
  reason = DecodeStopReason(p->source.vexo);
  return reason.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* vexo_error(WebPlayer* p) { return p->error.c_str(); }
EMSCRIPTEN_KEEPALIVE uint32_t* vexo_rgba(WebPlayer* p) { return p->rgba; }
// x, y, width, height of the part of rgba the last picture changed.
EMSCRIPTEN_KEEPALIVE const VexoRun* vexo_changed(WebPlayer* p) { return &p->changed; }
EMSCRIPTEN_KEEPALIVE uint8_t* vexo_indices(WebPlayer* p) { return p->picture.pixels; }
EMSCRIPTEN_KEEPALIVE const uint8_t* vexo_palette(WebPlayer* p) { return p->source.vexo->palette; }
EMSCRIPTEN_KEEPALIVE uint32_t vexo_width(WebPlayer* p) { return p->picture.width; }
EMSCRIPTEN_KEEPALIVE uint32_t vexo_height(WebPlayer* p) { return p->picture.height; }
EMSCRIPTEN_KEEPALIVE uint32_t vexo_shown_frame(WebPlayer* p) { return p->shownFrame; }
EMSCRIPTEN_KEEPALIVE uint32_t vexo_frame(WebPlayer* p) { return p->source.vexo->currentFrame; }
EMSCRIPTEN_KEEPALIVE uint32_t vexo_frame_count(WebPlayer* p) { return p->source.vexo->frameCount; }
EMSCRIPTEN_KEEPALIVE uint32_t vexo_frame_time(WebPlayer* p) { return p->source.vexo->frameTime; }
EMSCRIPTEN_KEEPALIVE int vexo_paused(WebPlayer* p) { return p->paused != 0; }
EMSCRIPTEN_KEEPALIVE int vexo_has_sound(WebPlayer* p) { return p->source.vexo->clockTrack >= 0; }
EMSCRIPTEN_KEEPALIVE uint32_t vexo_skipped_frames(WebPlayer* p) { return p->source.vexo->framesSkipped; }
EMSCRIPTEN_KEEPALIVE uint32_t vexo_track_info(WebPlayer* p, int t) {
  return t >= 0 && t < 7 ? p->source.vexo->trackInfo[t] : 0;
}

// `vexotool info --json`'s line for the open file, on stdout.
EMSCRIPTEN_KEEPALIVE void vexo_print_facts(WebPlayer* p, const char* name) {
  PrintVideoFacts(name, p->source.vexo, p->source, 0, true);
  std::fflush(stdout);
}

// Track t's sound as `vexotool audio` decodes it, a frame's chunk at a time: the PCM of the
// current frame's chunk (none for a frame without one) goes to *out.
EMSCRIPTEN_KEEPALIVE TrackAudio* vexo_track_open(WebPlayer* p, int t) {
  auto* a = new TrackAudio;
  if (t < 0 || t > 6 || !TrackUsable(p->source.vexo->trackInfo[t]) || !OpenTrackAudio(a, p->source.vexo, t)) {
    CloseTrackAudio(a);
    delete a;
    return nullptr;
  }
  return a;
}
EMSCRIPTEN_KEEPALIVE uint32_t vexo_track_chunk(TrackAudio* a, WebPlayer* p, int t, const uint8_t** out) {
  const uint8_t* chunk = p->source.vexo->soundChunks[t];
  a->output.clear();
  if (chunk) DecodeTrackChunk(a, chunk);
  *out = a->output.data();
  return static_cast<uint32_t>(a->output.size());
}
EMSCRIPTEN_KEEPALIVE void vexo_track_close(TrackAudio* a) {
  if (!a) return;
  CloseTrackAudio(a);
  delete a;
}

}  // extern "C"
