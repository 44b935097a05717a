// vexotool audio: the PCM that one sound track's chunks decode to, as a WAV file.
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vexotool/audio/track_audio.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/output/output_file.h"
#include "tools/vexotool/video/picture_buffer.h"
#include "tools/vexotool/video/video_source.h"
#include "vexo/header.h"

namespace {

const char kHelp[] =
    "usage: vexotool audio FILE --track T --out OUT.wav [--video-length] [--offset N]\n"
    "The sound that track T's chunks decode to, frame 0 to the last, in the track's own format.\n"
    "Files carry their sound ahead of the pictures, so it runs on past the last frame.\n"
    "  --track T        the track, 0 to 6 (required)\n"
    "  --out FILE       the WAV file to write; - writes it to stdout\n"
    "  --video-length   cut the sound to the length of the video\n"
    "  --offset N       the video starts N bytes into the file (default 0)\n"
    "Numbers are decimal; options may also be written --name=value; -- ends the options.\n";

struct AudioArguments {
  VideoArguments video;
  int track = -1;
  std::string out;
  bool videoLength = false;  // --video-length
};

// True to go on, else false with *status the exit status.
bool Parse(int argc, char** argv, AudioArguments* args, int* status) {
  const OptionTable table{"audio",
                          kHelp,
                          {{"--track", OptionKind::kNumber, "track", 0, 6},
                           {"--out", OptionKind::kText},
                           {"--offset", OptionKind::kNumber, "offset", 0, 0xFFFFFFFFu},
                           {"--video-length"}}};
  ParsedOptions options;
  if (!ParseOptions(table, argc, argv, &options, status)) return false;
  *status = 1;
  if (!options.Has("--track")) return OptionError("audio", "no --track T given") == 0;
  if (options.Text("--out").empty()) return OptionError("audio", "no --out OUT.wav given") == 0;
  args->video.path = options.files.front();
  args->video.offset = uint32_t(options.Number("--offset", 0));
  args->track = int(options.Number("--track", 0));
  args->out = options.Text("--out");
  args->videoLength = options.Has("--video-length");
  return true;
}

bool OpenWav(const OutputFile& out, uint32_t info, SNDFILE** wav, std::string* error) {
  SF_INFO format{};
  format.samplerate = int(TrackRate(info));
  format.channels = info & TRACK_STEREO ? 2 : 1;
  format.format = SF_FORMAT_WAV | (info & TRACK_16BIT ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
  errno = 0;
  *wav = sf_open(out.writePath.c_str(), SFM_WRITE, &format);
  if (!*wav) *error = out.name + ": cannot write it (" + sf_strerror(nullptr) + ")";
  return *wav != nullptr;
}

// The bytes of sound that last as long as the video, in whole sample frames.
uint64_t VideoLengthBytes(const Vexo* v, const TrackAudio& track) {
  const uint64_t bytes = uint64_t(v->frameCount) * v->frameTime * track.bytesPerSecond / 100000;
  return bytes - bytes % track.frameBytes;
}

// Decodes frames 0 to frameCount - 1 of the open video into the WAV file. Pictures are
// decoded too, so that a damaged frame ends this command where it ends every other.
int Extract(const AudioArguments& args, Vexo* v, SNDFILE* wav, std::string* damage) {
  const VideoArguments& video = args.video;
  TrackAudio track;
  PictureBuffer picture;
  std::string problem;
  if (!AttachPictureBuffer(v, &picture, &problem)) return ReportVideoError("audio", video, problem);
  if (!OpenTrackAudio(&track, v, args.track)) {
    CloseTrackAudio(&track);
    DetachPictureBuffer(v, &picture);
    return ReportVideoError("audio", video, "out of memory");
  }
  int status = 0;
  uint64_t room = args.videoLength ? VideoLengthBytes(v, track) : UINT64_MAX;  // bytes still to write
  std::vector<uint8_t> pending;  // decoded bytes not yet written: part of a sample frame
  for (uint32_t k = 0; status == 0 && k < v->frameCount; ++k) {
    if (!v->readFailed) VexoDecodeFrame(v);
    if (v->readFailed) {
      *damage = DecodeStopReason(v);
      break;
    }
    if (const uint8_t* chunk = v->soundChunks[args.track]) {
      DecodeTrackChunk(&track, chunk);
      // The chunks' PCM is one byte stream: a sample frame may continue in the next chunk.
      pending.insert(pending.end(), track.output.begin(), track.output.end());
      const sf_count_t bytes = sf_count_t(pending.size() - pending.size() % track.frameBytes);
      const sf_count_t kept = sf_count_t(std::min<uint64_t>(uint64_t(bytes), room));
      errno = 0;
      if (kept && sf_write_raw(wav, pending.data(), kept) != kept)
        status = ReportVideoError("audio", video, args.out + ": " + WithReason("cannot write it"));
      room -= uint64_t(kept);
      pending.erase(pending.begin(), pending.begin() + bytes);
    }
    if (k + 1 < v->frameCount) VexoAdvanceFrame(v);
  }
  if (status == 0 && track.cutChunks)
    std::fprintf(stderr,
                 "vexotool audio: %s: %u chunks announced more sound than the player's ring holds; cut to %u bytes\n",
                 video.path.c_str(),
                 track.cutChunks,
                 track.ringSize);
  CloseTrackAudio(&track);
  DetachPictureBuffer(v, &picture);
  return status;
}

// Checks the track, writes the WAV file and puts it in place; a damaged frame leaves the
// sound before it written and is reported.
int WriteTrack(const AudioArguments& args, Vexo* v) {
  const VideoArguments& video = args.video;
  if (!TrackUsable(v->trackInfo[args.track]))
    return ReportVideoError("audio", video, "track " + std::to_string(args.track) + " is not a usable sound track");
  if (args.videoLength && v->frameTime == 0)
    return ReportVideoError("audio", video, "the video is unpaced: it has no length to cut the sound to");
  OutputFile out;
  std::string error;
  if (!BeginOutputFile(args.out, {video.path}, OutputStdout::kAllowed, &out, &error))
    return ReportVideoError("audio", video, error);
  SNDFILE* wav = nullptr;
  if (!OpenWav(out, v->trackInfo[args.track], &wav, &error)) {
    AbandonOutputFile(&out);
    return ReportVideoError("audio", video, error);
  }
  std::string damage;
  int status = Extract(args, v, wav, &damage);
  errno = 0;
  if (sf_close(wav) != 0 && status == 0)
    status = ReportVideoError("audio", video, args.out + ": " + WithReason("cannot write it"));
  if (status == 0 && !CommitOutputFile(&out, &error)) status = ReportVideoError("audio", video, error);
  if (status != 0) {
    AbandonOutputFile(&out);
    return status;
  }
  if (!damage.empty()) return ReportVideoError("audio", video, damage + "; " + args.out + " holds the sound before it");
  return 0;
}

}  // namespace

int RunAudioCommand(int argc, char** argv) {
  AudioArguments args;
  int status;
  if (!Parse(argc, argv, &args, &status)) return status;
  VideoSource source;
  if (!OpenVideoSource("audio", args.video, 0, &source)) return 1;
  status = WriteTrack(args, source.vexo);
  CloseVideoSource(&source);
  return status;
}
