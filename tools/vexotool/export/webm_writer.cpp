// The WebM elements through libmatroska: the head and tracks, clusters of blocks, then cues and seek head.
#include "tools/vexotool/export/webm_writer.h"

#include <ebml/EbmlHead.h>
#include <ebml/EbmlSubHead.h>
#include <ebml/EbmlVoid.h>
#include <matroska/KaxBlock.h>
#include <matroska/KaxBlockData.h>
#include <matroska/KaxCluster.h>
#include <matroska/KaxCues.h>
#include <matroska/KaxCuesData.h>
#include <matroska/KaxInfo.h>
#include <matroska/KaxInfoData.h>
#include <matroska/KaxSeekHead.h>
#include <matroska/KaxSegment.h>
#include <matroska/KaxSemantic.h>
#include <matroska/KaxTrackAudio.h>
#include <matroska/KaxTrackEntryData.h>
#include <matroska/KaxTrackVideo.h>
#include <matroska/KaxTracks.h>

#include <exception>
#include <algorithm>
#include <memory>

#include "tools/vexotool/export/ebml_file.h"

using namespace libebml;
using namespace libmatroska;

namespace {

constexpr uint64_t kLongestClusterNs = 30000000000;  // block times are 16-bit offsets from the cluster's
constexpr uint64_t kSeekHeadRoom = 160;              // bytes kept for the seek head before the info

// A cluster that begins with a key frame: its time in ticks and its position counted from the
// start of the segment's data. EndCluster collects these and FinishWebmWriter turns them into
// cues.
struct CuePoint {
  uint64_t time, position;
};

}  // namespace

struct WebmWriter {
  explicit WebmWriter(const std::string& path) : file(path) {}
  EbmlFile file;
  KaxSegment segment;
  EbmlVoid seekRoom;
  // Borrowed pointers: both entries belong to the tracks element inside `segment`. `sound` stays
  // null when there is no sound track.
  KaxTrackEntry* video = nullptr;
  KaxTrackEntry* sound = nullptr;
  // The cluster being filled. Its blocks stay in memory until EndCluster writes them.
  std::unique_ptr<KaxCluster> cluster;
  uint64_t tick = 1000000;      // nanoseconds a timestamp counts
  uint64_t longestCluster = 0;  // in ticks
  uint64_t clusterTime = 0;
  KaxCues noCues;  // what KaxCluster::Render asks for; the cues are made from `cues`
  std::vector<CuePoint> cues;
  bool clusterKey = false;
};

namespace {

// True when the file has recorded a failure, whose text is then copied; otherwise *error is left
// as it was.
bool Failed(WebmWriter* w, std::string* error) {
  if (w->file.failure().empty()) return false;
  *error = w->file.failure();
  return true;
}

void WriteHead(WebmWriter* w, const WebmTracks& t) {
  EbmlHead head;
  GetChild<EDocType>(head).SetValue("webm");
  GetChild<EDocTypeVersion>(head).SetValue(4);
  GetChild<EDocTypeReadVersion>(head).SetValue(2);
  head.Render(w->file, true);

  // The size is unknown until the end. A size field of 8 bytes fixes the length of the head, so
  // FinishWebmWriter can write over it without moving what follows.
  w->segment.WriteHead(w->file, 8);
  // A void element holds the place, since the seek head lists positions that are known only after
  // the elements are written.
  w->seekRoom.SetSize(kSeekHeadRoom);
  w->seekRoom.Render(w->file);

  // GetChild makes the element inside the segment if it is not there yet. The segment keeps it, so
  // FinishWebmWriter can find it again and index its position.
  KaxInfo& info = GetChild<KaxInfo>(w->segment);
  GetChild<KaxTimecodeScale>(info).SetValue(w->tick);
  GetChild<KaxDuration>(info).SetValue(t.durationTicks);
  GetChild<KaxMuxingApp>(info).SetValueUTF8(t.writingApp);
  GetChild<KaxWritingApp>(info).SetValueUTF8(t.writingApp);
  info.Render(w->file);

  KaxTracks& tracks = GetChild<KaxTracks>(w->segment);
  KaxTrackEntry& video = GetChild<KaxTrackEntry>(tracks);
  video.SetGlobalTimecodeScale(w->tick);
  GetChild<KaxTrackNumber>(video).SetValue(1);
  GetChild<KaxTrackUID>(video).SetValue(1);
  GetChild<KaxTrackType>(video).SetValue(track_video);
  GetChild<KaxCodecID>(video).SetValue("V_VP9");
  GetChild<KaxTrackFlagLacing>(video).SetValue(0);
  GetChild<KaxTrackDefaultDuration>(video).SetValue(t.frameNanoseconds);
  KaxTrackVideo& picture = GetChild<KaxTrackVideo>(video);
  GetChild<KaxVideoPixelWidth>(picture).SetValue(t.width);
  GetChild<KaxVideoPixelHeight>(picture).SetValue(t.height);
  KaxVideoColour& colour = GetChild<KaxVideoColour>(picture);
  GetChild<KaxVideoColourMatrix>(colour).SetValue(t.lossless ? 0 : 6);  // identity (GBR), or BT.601
  GetChild<KaxVideoColourRange>(colour).SetValue(t.lossless ? 2 : 1);   // full, or studio
  w->video = &video;
  if (t.sound) {
    // AddNewChild is needed here: GetChild would return the video entry made above and the sound
    // settings would overwrite it.
    KaxTrackEntry& sound = AddNewChild<KaxTrackEntry>(tracks);
    sound.SetGlobalTimecodeScale(w->tick);
    GetChild<KaxTrackNumber>(sound).SetValue(2);
    GetChild<KaxTrackUID>(sound).SetValue(2);
    GetChild<KaxTrackType>(sound).SetValue(track_audio);
    GetChild<KaxCodecID>(sound).SetValue("A_OPUS");
    GetChild<KaxTrackFlagLacing>(sound).SetValue(0);
    GetChild<KaxCodecPrivate>(sound).CopyBuffer(t.opusHeader.data(), uint32(t.opusHeader.size()));
    GetChild<KaxCodecDelay>(sound).SetValue(t.codecDelayNanoseconds);
    GetChild<KaxSeekPreRoll>(sound).SetValue(80000000);  // 80 ms, as Opus asks
    KaxTrackAudio& audio = GetChild<KaxTrackAudio>(sound);
    GetChild<KaxAudioSamplingFreq>(audio).SetValue(48000.0);
    GetChild<KaxAudioChannels>(audio).SetValue(t.channels);
    w->sound = &sound;
  }
  tracks.Render(w->file);
}

void EndCluster(WebmWriter* w) {
  if (!w->cluster) return;
  w->cluster->Render(w->file, w->noCues);
  // The position is read after Render, as the cluster has no place in the file before that.
  // Clusters opened only because of their length get no cue, as a player could not start decoding
  // there.
  if (w->clusterKey) w->cues.push_back({w->clusterTime, w->segment.GetRelativePosition(*w->cluster)});
  w->cluster.reset();
}

// Writes the open cluster, if there is one, and starts the next. `time` becomes the base of the
// block offsets, so the blocks that follow must not be earlier.
void BeginCluster(WebmWriter* w, uint64_t time, bool key) {
  EndCluster(w);
  w->cluster = std::make_unique<KaxCluster>();
  w->cluster->SetParent(w->segment);
  w->cluster->InitTimecode(time, w->tick);
  GetChild<KaxClusterTimecode>(*w->cluster).SetValue(time);
  w->clusterTime = time;
  w->clusterKey = key;
}

void AddBlock(WebmWriter* w, const KaxTrackEntry& track, uint64_t time, const uint8_t* data, size_t size, bool key,
              uint64_t discardNanoseconds) {
  // With 30000 ticks as the longest, a cluster begun at 5000 still takes a block at 34999, and one
  // at 35000 opens a new cluster.
  if (!w->cluster || time >= w->clusterTime + w->longestCluster) BeginCluster(w, time, false);
  // The last argument makes the buffer copy the bytes. They are written only when the cluster
  // ends, and by then the caller may have dropped its packet.
  auto* frame = new DataBuffer(const_cast<binary*>(data), uint32(size), nullptr, true);
  if (discardNanoseconds) {
    // A simple block has no room for the discard padding, so this packet goes into a block group.
    // The cluster owns what is pushed into it and frees it.
    auto* group = new KaxBlockGroup;
    w->cluster->PushElement(*group);
    // The group hands its parent cluster on to the block inside AddFrame, so the parent has to be
    // set first.
    group->SetParent(*w->cluster);
    group->AddFrame(track, time * w->tick, *frame, LACING_NONE);
    GetChild<KaxDiscardPadding>(*group).SetValue(int64(discardNanoseconds));
    return;
  }
  auto* block = new KaxSimpleBlock;
  w->cluster->PushElement(*block);
  block->SetParent(*w->cluster);
  // The library takes the time in nanoseconds and works out the offset from the cluster in ticks
  // itself.
  block->AddFrame(track, time * w->tick, *frame, LACING_NONE);
  block->SetKeyframe(key);
}

// Runs a step of libebml, which reports some failures by exceptions.
template <typename Step>
bool Run(WebmWriter* w, Step step, std::string* error) {
  try {
    step();
  } catch (const std::exception& e) {
    // A failed write throws from libebml; the file's own record says why.
    if (!Failed(w, error)) *error = std::string("cannot write it (") + e.what() + ")";
    return false;
  }
  // A step that ended without an exception still fails if the file has recorded a failure.
  return !Failed(w, error);
}

}  // namespace

WebmWriter* OpenWebmWriter(const std::string& path, const WebmTracks& tracks, std::string* error) {
  auto* w = new WebmWriter(path);
  w->tick = tracks.tickNanoseconds;
  // With ticks of 1 ms this is 30000. With ticks of 10 microseconds it would be 3000000, so the
  // largest 16-bit offset, 32767, applies: about a third of a second.
  w->longestCluster = std::min<uint64_t>(kLongestClusterNs / w->tick, 32767);
  w->noCues.SetGlobalTimecodeScale(w->tick);
  // The file's own failure is looked at first, so that no head is written to a file already in
  // error.
  if (Failed(w, error) || !Run(
                              w, [&] { WriteHead(w, tracks); }, error)) {
    delete w;
    return nullptr;
  }
  return w;
}

bool WriteWebmVideo(WebmWriter* w, uint64_t time, const uint8_t* data, size_t size, bool key, std::string* error) {
  return Run(
      w,
      [&] {
        // Starting the cluster before the block goes in makes the key frame its first block.
        // AddBlock then finds `time` equal to the cluster's and adds to it.
        if (key) BeginCluster(w, time, true);
        AddBlock(w, *w->video, time, data, size, key, 0);
      },
      error);
}

bool WriteWebmSound(WebmWriter* w, uint64_t time, const uint8_t* data, size_t size, uint64_t discardNanoseconds,
                    std::string* error) {
  return Run(
      w, [&] { AddBlock(w, *w->sound, time, data, size, true, discardNanoseconds); }, error);
}

bool FinishWebmWriter(WebmWriter* w, std::string* error) {
  const bool ok = Run(
      w,
      [&] {
        EndCluster(w);
        KaxCues cues;
        cues.SetGlobalTimecodeScale(w->tick);
        for (const CuePoint& c : w->cues) {
          KaxCuePoint& point = AddNewChild<KaxCuePoint>(cues);
          GetChild<KaxCueTime>(point).SetValue(c.time);
          KaxCueTrackPositions& at = GetChild<KaxCueTrackPositions>(point);
          GetChild<KaxCueTrack>(at).SetValue(1);
          GetChild<KaxCueClusterPosition>(at).SetValue(c.position);
        }
        // Without a key frame there are no cues: neither the element nor its entry in the seek
        // head is written.
        if (!w->cues.empty()) cues.Render(w->file);
        // Taken while the file pointer stands behind the last element, before the earlier parts
        // are written over.
        const uint64_t end = w->file.getFilePointer();

        KaxSeekHead seekHead;
        seekHead.IndexThis(GetChild<KaxInfo>(w->segment), w->segment);
        seekHead.IndexThis(GetChild<KaxTracks>(w->segment), w->segment);
        if (!w->cues.empty()) seekHead.IndexThis(cues, w->segment);
        // The seek head takes the start of the reserved room and a smaller void fills the rest, so
        // the info behind it stays where it is.
        w->seekRoom.ReplaceWith(seekHead, w->file, true);

        // The size counts what follows the head: a segment at byte 40 with a head of 12 bytes and
        // the end at 100052 has 100000.
        w->segment.ForceSize(end - w->segment.GetElementPosition() - w->segment.HeadSize());
        w->segment.OverwriteHead(w->file);
      },
      error);
  // The file is closed after a failed step too, and its failure is read once more because closing
  // can fail as well.
  w->file.close();
  return ok && !Failed(w, error);
}

void CloseWebmWriter(WebmWriter* w) { delete w; }
