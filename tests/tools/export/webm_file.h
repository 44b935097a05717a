/*
 * Loads a WebM file into plain structs so that tests can inspect its metadata and payloads.
 * ReadWebm feeds the file to the parser, which calls WebmCollector as it meets elements, and the
 * collector fills the WebmFile it was given. The order of elements matters: a block's time needs
 * the timestamp scale and the time of the cluster around it, and frame bytes go to the block begun
 * last.
 */
#pragma once
// A WebM file read back with libwebm's parser: the header, the tracks and every block.
#include <webm/callback.h>
#include <webm/file_reader.h>
#include <webm/webm_parser.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct WebmTrack {
  uint64_t number = 0;
  std::string codec;
  std::vector<uint8_t> codecPrivate;
  uint64_t codecDelay = 0, defaultDuration = 0;  // nanoseconds
  uint64_t width = 0, height = 0;
  // A track without a colour element keeps -1 in both.
  int matrix = -1, range = -1;
  uint64_t channels = 0;
  double rate = 0;
};

struct WebmBlock {
  // The track number stored in the file, not an index into WebmFile::tracks.
  uint64_t track = 0;
  int64_t ns = 0;  // presentation time before any codec delay
  bool key = false;
  // Nanoseconds. Set at the end of a block group, so a simple block keeps 0.
  int64_t discardPadding = 0;
  std::vector<uint8_t> data;
};

struct WebmFile {
  std::string docType;
  uint64_t timestampScale = 0;
  double duration = 0;
  std::vector<WebmTrack> tracks;
  std::vector<WebmBlock> blocks;
  size_t cuePoints = 0;
  size_t seekEntries = 0;
  // When this is false the other fields may be empty or partly filled.
  bool parsed = false;

  // Gives the first track with that codec, or null. The pointer leads into tracks and is valid
  // only while that vector is unchanged.
  const WebmTrack* Track(const std::string& codec) const {
    for (const WebmTrack& t : tracks)
      if (t.codec == codec) return &t;
    return nullptr;
  }
  // Keeps the order of the file, which decoding depends on. The pointers lead into blocks, so the
  // WebmFile must outlive the result.
  std::vector<const WebmBlock*> Blocks(uint64_t track) const {
    std::vector<const WebmBlock*> out;
    for (const WebmBlock& b : blocks)
      if (b.track == track) out.push_back(&b);
    return out;
  }
};

class WebmCollector : public webm::Callback {
 public:
  explicit WebmCollector(WebmFile* file) : file_(file) {}

  webm::Status OnEbml(const webm::ElementMetadata&, const webm::Ebml& ebml) override {
    file_->docType = ebml.doc_type.value();
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override {
    file_->timestampScale = info.timecode_scale.value();
    file_->duration = info.duration.value();
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& e) override {
    // Absent elements read as libwebm's defaults; is_present() is asked where absence has to be
    // told apart.
    WebmTrack t;
    t.number = e.track_number.value();
    t.codec = e.codec_id.value();
    t.codecPrivate = e.codec_private.value();
    t.codecDelay = e.codec_delay.value();
    t.defaultDuration = e.default_duration.value();
    if (e.video.is_present()) {
      t.width = e.video.value().pixel_width.value();
      t.height = e.video.value().pixel_height.value();
      if (e.video.value().colour.is_present()) {
        t.matrix = int(e.video.value().colour.value().matrix_coefficients.value());
        t.range = int(e.video.value().colour.value().range.value());
      }
    }
    if (e.audio.is_present()) {
      t.channels = e.audio.value().channels.value();
      t.rate = e.audio.value().sampling_frequency.value();
    }
    file_->tracks.push_back(t);
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster,
                              webm::Action* action) override {
    // Block times are relative to their cluster, so this is kept for each Begin until the next
    // cluster starts.
    clusterTime_ = cluster.timecode.value();
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                  webm::Action* action) override {
    Begin(block);
    // The key flag comes from the simple block's header; a block inside a group keeps key false.
    file_->blocks.back().key = block.is_key_frame;
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override {
    Begin(block);
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnBlockGroupEnd(const webm::ElementMetadata&, const webm::BlockGroup& group) override {
    // The group ends after its block was begun, so that block is the last one collected.
    if (!file_->blocks.empty()) file_->blocks.back().discardPadding = group.discard_padding.value();
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnFrame(const webm::FrameMetadata&, webm::Reader* reader, uint64_t* remaining) override {
    std::vector<uint8_t>& data = file_->blocks.back().data;
    // Read may deliver only part of the frame with kOkPartial. The buffer is then cut to what
    // arrived and the rest is asked for. Any other failure goes back to the parser, with remaining
    // already reduced by the bytes read.
    while (*remaining) {
      const size_t at = data.size();
      data.resize(at + *remaining);
      uint64_t got = 0;
      const webm::Status status = reader->Read(size_t(*remaining), data.data() + at, &got);
      data.resize(at + got);
      *remaining -= got;
      if (!status.completed_ok() && status.code != webm::Status::kOkPartial) return status;
    }
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnSeek(const webm::ElementMetadata&, const webm::Seek&) override {
    ++file_->seekEntries;
    return webm::Status(webm::Status::kOkCompleted);
  }
  webm::Status OnCuePoint(const webm::ElementMetadata&, const webm::CuePoint&) override {
    ++file_->cuePoints;
    return webm::Status(webm::Status::kOkCompleted);
  }

 private:
  void Begin(const webm::Block& block) {
    WebmBlock b;
    b.track = block.track_number;
    // A block's offset is signed, so the sum is made in signed 64 bits. With a scale of 1000000,
    // cluster 5000 and offset -20 give 4980000000 ns.
    b.ns = (int64_t(clusterTime_) + block.timecode) * int64_t(file_->timestampScale);
    file_->blocks.push_back(b);
  }
  WebmFile* file_;
  uint64_t clusterTime_ = 0;
};

inline WebmFile ReadWebm(const std::string& path) {
  WebmFile file;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened gives an empty result with parsed false.
  if (!f) return file;
  // The reader takes ownership of f and closes it, so there is no fclose here.
  webm::FileReader reader(f);
  WebmCollector collector(&file);
  webm::WebmParser parser;
  file.parsed = parser.Feed(&collector, &reader).completed_ok();
  return file;
}
