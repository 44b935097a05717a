// vexotool audio: the PCM that one sound track's chunks decode to, as a WAV file.
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/vexotool/audio/track_audio.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/video/video_source.h"
#include "vexo/header.h"

namespace {

const char kHelp[] =
    "usage: vexotool audio FILE --track T --out OUT.wav [--video-length] [--offset N]\n"
    "The sound that track T's chunks decode to, frame 0 to the last, in the track's own format.\n"
    "Files carry their sound ahead of the pictures, so it runs on past the last frame.\n"
    "  --track T        the track, 0 to 6\n"
    "  --out FILE       the WAV file to write; - writes it to stdout\n"
    "  --video-length   cut the sound to the length of the video\n"
    "  --offset N   the video starts N bytes into the file (decimal, or hexadecimal after 0x)\n"
    "Options may also be written --name=value.\n";

int Usage(const std::string& problem) { return OptionError("audio", problem); }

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
  bool videoLength = false;  // --video-length
};

// Answers 0 to go on, else the exit status.
int Parse(int argc, char** argv, AudioArguments* args, bool* helpShown) {
  const std::vector<std::string> list = SplitOptionValues(argc, argv);
  if (AsksForHelp(list)) {
    std::fputs(kHelp, stdout);
    *helpShown = true;
    return 1;
  }
  argc = int(list.size());
  for (int i = 0; i < argc; ++i) {
    const std::string& arg = list[i];
    if (arg == "--track" || arg == "--out" || arg == "--offset") {
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      const char* value = list[++i].c_str();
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
    } else if (arg == "--video-length") {
      args->videoLength = true;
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

// The WAV file being written; for stdout it is spooled in a temporary file first, as a
// WAV header holds the length of what follows.
struct WavOutput {
  SNDFILE* wav = nullptr;
  FILE* spool = nullptr;
};

bool OpenWav(const AudioArguments& args, uint32_t info, WavOutput* out, std::string* error) {
  SF_INFO format{};
  format.samplerate = int(TrackRate(info));
  format.channels = info & TRACK_STEREO ? 2 : 1;
  format.format = SF_FORMAT_WAV | (info & TRACK_16BIT ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
  if (args.out == "-") {
    out->spool = std::tmpfile();
    if (out->spool) out->wav = sf_open_fd(fileno(out->spool), SFM_WRITE, &format, SF_FALSE);
  } else {
    out->wav = sf_open(args.out.c_str(), SFM_WRITE, &format);
  }
  if (!out->wav) *error = "cannot write " + args.out + " (" + sf_strerror(nullptr) + ")";
  return out->wav != nullptr;
}

// Closes the file; a spooled one is copied to stdout. False when that fails.
bool CloseWav(WavOutput* out) {
  if (out->wav) sf_close(out->wav);
  out->wav = nullptr;
  if (!out->spool) return true;
  bool ok = std::fseek(out->spool, 0, SEEK_SET) == 0;
  char buffer[65536];
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, out->spool)) > 0;)
    ok = std::fwrite(buffer, 1, n, stdout) == n;
  ok = std::fflush(stdout) == 0 && ok;
  std::fclose(out->spool);
  out->spool = nullptr;
  return ok;
}

// The bytes of sound that last as long as the video, in whole sample frames.
uint64_t VideoLengthBytes(const Vexo* v, const TrackAudio& track) {
  const uint64_t bytes = uint64_t(v->frameCount) * v->frameTime * track.bytesPerSecond / 100000;
  return bytes - bytes % track.frameBytes;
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
  if (args.videoLength && v->frameTime == 0) {
    CloseTrackAudio(&track);
    return ReportVideoError("audio", video, "the video is unpaced: it has no length to cut the sound to");
  }
  std::string error;
  WavOutput output;
  int status = OpenWav(args, info, &output, &error) ? 0 : ReportVideoError("audio", video, error);
  SNDFILE* wav = output.wav;
  uint64_t room = args.videoLength ? VideoLengthBytes(v, track) : UINT64_MAX;  // bytes still to write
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
      const sf_count_t kept = sf_count_t(std::min<uint64_t>(uint64_t(bytes), room));
      if (kept && sf_write_raw(wav, pending.data(), kept) != kept)
        status = ReportVideoError("audio", video, "cannot write " + args.out + " (" + sf_strerror(wav) + ")");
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
  if (!CloseWav(&output) && status == 0) status = ReportVideoError("audio", video, "cannot write the sound to stdout");
  CloseTrackAudio(&track);
  return status;
}

}  // namespace

int RunAudioCommand(int argc, char** argv) {
  AudioArguments args;
  bool helpShown = false;
  if (Parse(argc, argv, &args, &helpShown)) return helpShown ? 0 : 1;
  VideoSource source;
  if (!OpenVideoSource("audio", args.video, 0, &source)) return 1;
  const int status = Extract(args, source.vexo);
  CloseVideoSource(&source);
  return status;
}
