// vexotool audio: the PCM that one sound track's chunks decode to, as a WAV file.
#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/vexotool/audio/track_audio.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/video/video_source.h"
#include "vexo/header.h"

namespace {

const char kUsage[] = "audio FILE --track T --out OUT.wav [--offset N]";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "vexotool audio: %s\nusage: vexotool %s\n", problem.c_str(), kUsage);
  return 1;
}

bool ParseNumber(const char* text, unsigned long long limit, unsigned long long* value) {
  if (!*text || *text == '-' || *text == '+') return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtoull(text, &end, 0);
  return !*end && !errno && *value <= limit;
}

struct AudioArguments {
  VideoArguments video;
  int track = -1;
  std::string out;
};

int Parse(int argc, char** argv, AudioArguments* args) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--track" || arg == "--out" || arg == "--offset") {
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      const char* value = argv[++i];
      unsigned long long number = 0;
      if (arg == "--out") {
        args->out = value;
      } else if (arg == "--track") {
        if (!ParseNumber(value, 6, &number)) return Usage("bad track " + std::string(value) + " (0 to 6)");
        args->track = int(number);
      } else {
        if (!ParseNumber(value, 0xFFFFFFFFu, &number)) return Usage("bad offset " + std::string(value));
        args->video.offset = uint32_t(number);
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (!args->video.path.empty()) {
      return Usage("more than one file named");
    } else {
      args->video.path = arg;
    }
  }
  if (args->video.path.empty()) return Usage("no file named");
  if (args->track < 0) return Usage("no --track T given");
  if (args->out.empty()) return Usage("no --out OUT.wav given");
  return 0;
}

SNDFILE* OpenWav(const AudioArguments& args, uint32_t info, std::string* error) {
  SF_INFO format{};
  format.samplerate = int(TrackRate(info));
  format.channels = info & TRACK_STEREO ? 2 : 1;
  format.format = SF_FORMAT_WAV | (info & TRACK_16BIT ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
  SNDFILE* wav = sf_open(args.out.c_str(), SFM_WRITE, &format);
  if (!wav) *error = "cannot write " + args.out + " (" + sf_strerror(nullptr) + ")";
  return wav;
}

// Decodes frames 0 to frameCount - 1 of the open video into the WAV file.
int Extract(const AudioArguments& args, Vexo* v) {
  const VideoArguments& video = args.video;
  const uint32_t info = v->trackInfo[args.track];
  if (!TrackUsable(info))
    return ReportVideoError("audio", video, "track " + std::to_string(args.track) + " is not a usable sound track");
  TrackAudio track;
  if (!OpenTrackAudio(&track, v, args.track)) {
    CloseTrackAudio(&track);
    return ReportVideoError("audio", video, "out of memory");
  }
  std::string error;
  SNDFILE* wav = OpenWav(args, info, &error);
  int status = wav ? 0 : ReportVideoError("audio", video, error);
  std::vector<uint8_t> pending;  // decoded bytes not yet written: part of a sample frame
  for (uint32_t k = 0; status == 0 && k < v->frameCount; ++k) {
    if (v->readFailed) {
      status = ReportVideoError("audio", video, DecodeStopReason(v) + "; " + args.out + " holds the sound before it");
      break;
    }
    if (const uint8_t* chunk = v->soundChunks[args.track]) {
      DecodeTrackChunk(&track, chunk);
      // The chunks' PCM is one byte stream: a sample frame may continue in the next chunk.
      pending.insert(pending.end(), track.output.begin(), track.output.end());
      const sf_count_t bytes = sf_count_t(pending.size() - pending.size() % track.frameBytes);
      if (bytes && sf_write_raw(wav, pending.data(), bytes) != bytes)
        status = ReportVideoError("audio", video, "cannot write " + args.out + " (" + sf_strerror(wav) + ")");
      pending.erase(pending.begin(), pending.begin() + bytes);
    }
    if (k + 1 < v->frameCount) VexoAdvanceFrame(v);
  }
  if (status == 0 && track.cutChunks)
    std::fprintf(stderr, "vexotool audio: %s: %u chunks announced more sound than the player's ring holds; cut to %u bytes\n",
                 video.path.c_str(), track.cutChunks, track.ringSize);
  if (wav) sf_close(wav);
  CloseTrackAudio(&track);
  return status;
}

}  // namespace

int RunAudioCommand(int argc, char** argv) {
  AudioArguments args;
  if (Parse(argc, argv, &args)) return 1;
  VideoSource source;
  if (!OpenVideoSource("audio", args.video, 0, &source)) return 1;
  const int status = Extract(args, source.vexo);
  CloseVideoSource(&source);
  return status;
}
