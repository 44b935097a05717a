// The VP9 encoder's settings (a fixed quantizer per quality, up to 4 threads), one picture compressed at a time.
#include "tools/vexotool/export/vp9_encoder.h"

#include <sched.h>
#include <vpx/vp8cx.h>

#include <algorithm>

#include "tools/vexotool/export/picture_planes.h"

namespace {

constexpr int kRealtimeSpeed = 8;

// The quantizer (0 to 63) of a quality from 1 to 10.
unsigned Quantizer(int quality) { return unsigned(4 * (10 - quality) + 4); }

// The processors this process may run on, at most 4.
unsigned Threads() {
  cpu_set_t set;
  // Failure means one thread rather than an error; the call refuses a set too small for the
  // machine's processors.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return unsigned(std::clamp(CPU_COUNT(&set), 1, 4));
}

// Returns false so that a caller can end with it. The codec is asked for its reason only once
// `open` is set, as before that there is no started context to ask; the general error text stands
// in when the detail is null.
bool Fail(Vp9Encoder* e, const char* what, std::string* error) {
  *error = std::string("video encoder: ") + what;
  if (e->open) {
    const char* detail = vpx_codec_error_detail(&e->codec);
    *error += std::string(" (") + (detail ? detail : vpx_codec_error(&e->codec)) + ")";
  }
  return false;
}

}  // namespace

bool OpenVp9Encoder(Vp9Encoder* e, const Vp9Settings& s, std::string* error) {
  e->lossless = s.lossless;
  e->frameTime = s.frameTime;
  e->scale = s.scale;
  const uint32_t width = s.width * s.scale, height = s.height * s.scale;
  vpx_codec_iface_t* iface = vpx_codec_vp9_cx();
  vpx_codec_enc_cfg_t cfg;
  if (vpx_codec_enc_config_default(iface, &cfg, 0) != VPX_CODEC_OK) return Fail(e, "no default settings", error);
  cfg.g_w = width;
  cfg.g_h = height;
  // Profile 1 admits 4:4:4 pictures and profile 0 only 4:2:0, so this must agree with the format
  // of the image allocated below.
  cfg.g_profile = s.lossless ? 1 : 0;
  // One unit is 10 microseconds, as in frameTime, so index * frameTime is a timestamp as it
  // stands: 4000 is 40 ms.
  cfg.g_timebase = {1, 100000};
  cfg.g_threads = Threads();
  // With no lookahead each picture comes back from its own call, which EncodeVp9Frame needs: it
  // takes an empty answer for a failure.
  cfg.g_lag_in_frames = 0;
  cfg.g_error_resilient = 0;
  cfg.rc_end_usage = VPX_VBR;
  cfg.rc_target_bitrate = 1000000;  // kbit/s: the quantizer alone decides
  // Equal bounds pin the quantizer: quality 10 gives 4, quality 6 gives 4 * 4 + 4 = 20, quality 1
  // gives 40.
  cfg.rc_min_quantizer = cfg.rc_max_quantizer = s.lossless ? 0 : Quantizer(s.quality);
  cfg.rc_dropframe_thresh = 0;
  cfg.kf_mode = VPX_KF_AUTO;
  cfg.kf_min_dist = 0;
  // The interval comes from an integer division and may be 0: at 6 seconds a frame, 500000 /
  // 600000. It then counts as 1.
  cfg.kf_max_dist = std::max(1u, s.keyInterval);
  if (vpx_codec_enc_init(&e->codec, iface, &cfg, 0) != VPX_CODEC_OK) return Fail(e, "cannot start", error);
  // Set before the controls, so that a refused one can still be explained by Fail and the context
  // is destroyed by CloseVp9Encoder.
  e->open = true;
  // A width of 640 gives 1, two columns of 320; a width of 1024 gives 2, four columns of 256.
  const int tileColumns = width >= 1024 ? 2 : width >= 512 ? 1 : 0;  // log2; tiles are 256 pixels wide at least
  if (vpx_codec_control(&e->codec, VP8E_SET_CPUUSED, kRealtimeSpeed) != VPX_CODEC_OK ||
      vpx_codec_control(&e->codec, VP9E_SET_LOSSLESS, s.lossless ? 1 : 0) != VPX_CODEC_OK ||
      vpx_codec_control(&e->codec, VP9E_SET_AQ_MODE, 0) != VPX_CODEC_OK ||
      vpx_codec_control(&e->codec, VP9E_SET_TILE_COLUMNS, tileColumns) != VPX_CODEC_OK ||
      vpx_codec_control(&e->codec, VP9E_SET_ROW_MT, 1) != VPX_CODEC_OK ||
      vpx_codec_control(&e->codec, VP9E_SET_COLOR_SPACE, s.lossless ? VPX_CS_SRGB : VPX_CS_BT_601) != VPX_CODEC_OK ||
      vpx_codec_control(&e->codec, VP9E_SET_COLOR_RANGE, s.lossless ? VPX_CR_FULL_RANGE : VPX_CR_STUDIO_RANGE) !=
          VPX_CODEC_OK)
    return Fail(e, "settings refused", error);
  // One image serves the whole export: EncodeVp9Frame refills it for each picture, and
  // CloseVp9Encoder frees it.
  e->image = vpx_img_alloc(nullptr, s.lossless ? VPX_IMG_FMT_I444 : VPX_IMG_FMT_I420, width, height, 32);
  if (!e->image) return Fail(e, "out of memory", error);
  e->image->cs = s.lossless ? VPX_CS_SRGB : VPX_CS_BT_601;
  e->image->range = s.lossless ? VPX_CR_FULL_RANGE : VPX_CR_STUDIO_RANGE;
  return true;
}

bool EncodeVp9Frame(Vp9Encoder* e, const IndexedPicture& picture, uint64_t index, Vp9Frame* frame, std::string* error) {
  if (e->lossless)
    FillGbr(picture, e->scale, e->image);
  else
    FillI420(picture, e->scale, e->image);
  if (vpx_codec_encode(&e->codec, e->image, vpx_codec_pts_t(index * e->frameTime), e->frameTime, 0, VPX_DL_REALTIME) !=
      VPX_CODEC_OK)
    return Fail(e, "cannot compress a frame", error);
  frame->data.clear();
  vpx_codec_iter_t iter = nullptr;
  bool got = false;
  while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&e->codec, &iter)) {
    // Packets of other kinds hold no picture data and must not get into the frame.
    if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
    const auto* bytes = static_cast<const uint8_t*>(packet->data.frame.buf);
    frame->data.insert(frame->data.end(), bytes, bytes + packet->data.frame.sz);
    frame->key = packet->data.frame.flags & VPX_FRAME_IS_KEY;
    got = true;
  }
  if (!got) return Fail(e, "gave no frame", error);
  return true;
}

// Works after an OpenVp9Encoder that failed at any step: `open` tells whether there is a context,
// and vpx_img_free takes null. The resets make a second call harmless.
void CloseVp9Encoder(Vp9Encoder* e) {
  if (e->open) vpx_codec_destroy(&e->codec);
  e->open = false;
  vpx_img_free(e->image);
  e->image = nullptr;
}
