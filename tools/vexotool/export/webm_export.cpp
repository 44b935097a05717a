// The export loop: each frame decoded and compressed, its sound resampled and encoded, written in time order.
#include "tools/vexotool/export/webm_export.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "tools/vexotool/export/export_progress.h"
#include "tools/vexotool/export/opus_track.h"
#include "tools/vexotool/export/picture_planes.h"
#include "tools/vexotool/export/resampler.h"
#include "tools/vexotool/export/sound_layout.h"
#include "tools/vexotool/export/vp9_encoder.h"
#include "tools/vexotool/export/webm_writer.h"
#include "tools/vexotool/video/picture_buffer.h"
#include "tools/vexotool/video/video_source.h"
#include "vexo/vexo.h"

namespace {

constexpr uint32_t kKeySeconds = 5;  // a key frame at least this often, for seeking

constexpr uint64_t kPacketNanoseconds = 20000000;  // an Opus packet's sound

// The timestamp unit: milliseconds, or 10 microseconds for frames shorter than a millisecond.
uint64_t TickNanoseconds(const Vexo* v) { return v->frameTime >= 100 ? 1000000 : 10000; }

// Frame k's time in ticks (whole multiples of 10 microseconds), to the nearest.
uint64_t FrameTicks(const Vexo* v, uint64_t k, uint64_t tick) {
  const uint64_t units = tick / 10000;
  return (k * v->frameTime + units / 2) / units;
}

struct QueuedFrame {
  uint64_t time = 0;  // in ticks
  Vp9Frame frame;
};

// Everything an export holds open, released in one place.
struct Export {
  PictureBuffer picture;
  Vp9Encoder video;
  SoundLayout layout;
  Resampler resampler;
  OpusTrack opus;
  WebmWriter* writer = nullptr;
  bool sound = false;
  std::string name;   // the output as messages name it
  uint64_t tick = 0;  // nanoseconds a timestamp counts
  std::vector<float> taken, resampled;
  std::deque<QueuedFrame> frames;   // encoded, not yet written
  std::vector<OpusPacket> packets;  // encoded, not yet written
  uint64_t lastPacketDiscard = 0;   // nanoseconds of padding at the end of the last packet
};

void Release(Vexo* v, Export* e) {
  CloseWebmWriter(e->writer);
  CloseOpusTrack(&e->opus);
  CloseResampler(&e->resampler);
  if (e->sound) CloseSoundLayout(&e->layout);
  CloseVp9Encoder(&e->video);
  if (e->picture.pixels) DetachPictureBuffer(v, &e->picture);
}

bool Open(Vexo* v, const ExportSettings& s, const std::string& path, Export* e, std::string* error) {
  if (!AttachPictureBuffer(v, &e->picture, error)) return false;
  Vp9Settings video;
  video.width = v->width;
  video.height = v->height;
  video.scale = s.scale;
  video.frameTime = v->frameTime;
  video.quality = s.quality;
  video.lossless = s.lossless;
  video.keyInterval = uint32_t(uint64_t(kKeySeconds) * 100000 / v->frameTime);
  if (!OpenVp9Encoder(&e->video, video, error)) return false;
  WebmTracks tracks;
  tracks.width = v->width * s.scale;
  tracks.height = v->height * s.scale;
  tracks.frameNanoseconds = uint64_t(v->frameTime) * 10000;
  tracks.lossless = s.lossless;
  tracks.tickNanoseconds = TickNanoseconds(v);
  tracks.durationTicks = double(v->frameCount) * v->frameTime * 10000.0 / double(tracks.tickNanoseconds);
  e->tick = tracks.tickNanoseconds;
  tracks.writingApp = s.writingApp;
  if (s.track >= 0) {
    e->sound = true;
    if (!OpenSoundLayout(&e->layout, v, s.track)) {
      *error = "out of memory";
      return false;
    }
    if (!OpenResampler(&e->resampler, e->layout.rate, e->layout.channels, error) ||
        !OpenOpusTrack(&e->opus, e->layout.channels, e->layout.rate, error))
      return false;
    tracks.sound = true;
    tracks.channels = e->layout.channels;
    tracks.opusHeader = OpusHeader(e->opus);
    tracks.codecDelayNanoseconds = uint64_t(e->opus.preSkip) * 1000000000 / kOpusRate;
  }
  e->writer = OpenWebmWriter(path, tracks, error);
  if (!e->writer) *error = e->name + ": " + *error;
  return e->writer != nullptr;
}

// Encodes the sound up to the sample frame `end` of the source into packets, a second at
// a time, so that the silence of a long frame is never held whole.
bool EncodeSound(Export* e, uint64_t end, std::string* error) {
  while (e->layout.start < end) {
    TakeSound(&e->layout, std::min<uint64_t>(end, e->layout.start + std::max(e->layout.rate, 1u)), &e->taken);
    e->resampled.clear();
    Resample(&e->resampler, e->taken.data(), e->taken.size() / e->layout.channels, &e->resampled);
    if (!EncodeOpusSound(&e->opus, e->resampled.data(), e->resampled.size() / e->layout.channels, &e->packets, error))
      return false;
  }
  return true;
}

// Writes the queued frames and packets in time order (a frame before a packet of the same
// time, so that a cluster begins with its key frame). Until the end, it stops while either
// stream has nothing queued, as that stream's next block may come earlier.
bool WriteInOrder(Export* e, bool end, std::string* error) {
  size_t frames = 0, packets = 0;
  bool ok = true;
  while (ok) {
    const bool frame = frames < e->frames.size(), packet = packets < e->packets.size();
    if (!end && (!frame || (e->sound && !packet))) break;
    if (!frame && !packet) break;
    const uint64_t packetTicks = kPacketNanoseconds / e->tick;
    if (frame && (!packet || e->frames[frames].time <= e->packets[packets].index * packetTicks)) {
      const QueuedFrame& f = e->frames[frames++];
      ok = WriteWebmVideo(e->writer, f.time, f.frame.data.data(), f.frame.data.size(), f.frame.key, error);
    } else {
      const OpusPacket& p = e->packets[packets++];
      const uint64_t discard = p.index + 1 == e->opus.packets ? e->lastPacketDiscard : 0;
      ok = WriteWebmSound(e->writer, p.index * packetTicks, p.data.data(), p.data.size(), discard, error);
    }
  }
  e->frames.erase(e->frames.begin(), e->frames.begin() + ptrdiff_t(frames));
  e->packets.erase(e->packets.begin(), e->packets.begin() + ptrdiff_t(packets));
  if (!ok) *error = e->name + ": " + *error;
  return ok;
}

bool Run(Vexo* v, const ExportSettings& s, ExportProgress* progress, Export* e, std::string* damage,
         std::string* error) {
  const IndexedPicture picture{e->picture.pixels, e->picture.width, e->picture.height, v->palette};
  for (uint32_t k = 0; k < v->frameCount; ++k) {
    if (e->sound && !v->readFailed) PlaceSoundChunk(&e->layout, k, v->soundChunks[s.track]);
    if (!v->readFailed) VexoDecodeFrame(v);
    if (v->readFailed) {
      *damage = DecodeStopReason(v);  // the frames before it are finished as usual
      break;
    }
    e->frames.emplace_back();
    e->frames.back().time = FrameTicks(v, k, e->tick);
    if (!EncodeVp9Frame(&e->video, picture, k, &e->frames.back().frame, error)) return false;
    if (e->sound && !EncodeSound(e, FrameSoundStart(e->layout, k + 1), error)) return false;
    if (!WriteInOrder(e, false, error)) return false;
    UpdateExportProgress(progress, k + 1, v->frameCount, v->frameTime);
    if (k + 1 < v->frameCount) VexoAdvanceFrame(v);
  }
  if (e->sound) {
    e->resampled.clear();
    FinishResampling(&e->resampler, &e->resampled);
    uint64_t padding = 0;
    if (!EncodeOpusSound(&e->opus, e->resampled.data(), e->resampled.size() / e->layout.channels, &e->packets, error) ||
        !FinishOpusTrack(&e->opus, &e->packets, &padding, error))
      return false;
    e->lastPacketDiscard = padding * 1000000000 / kOpusRate;
  }
  if (!WriteInOrder(e, true, error)) return false;
  if (!FinishWebmWriter(e->writer, error)) {
    *error = e->name + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace

bool ExportWebm(Vexo* v, const ExportSettings& s, const std::string& path, ExportProgress* progress,
                std::string* damage, std::string* error) {
  Export e;
  e.name = s.outName;
  const bool ok = Open(v, s, path, &e, error) && Run(v, s, progress, &e, damage, error);
  EndExportProgress(progress);
  Release(v, &e);
  return ok;
}
