// vexotool encode: a Vexo file from PNG pictures and sound files.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/vexotool/commands.h"
#include "tools/vexotool/encode/encoder.h"
#include "tools/vexotool/encode/still_frames.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/output/output_file.h"

namespace {

// Turns the command line into encoder settings, a source of pictures and an output file, runs the
// encoder and prints a summary. ParseOptions checks the arguments against kTable, then ReadOptions
// converts the values and parses the sound tracks. RunEncodeCommand gathers the picture files
// before it begins the output, so problems found up to then return directly. Once the output has
// begun, each failure goes through a local function that abandons it first, and the summary is
// printed only after the commit.
const char kHelp[] =
    "usage: vexotool encode --out FILE.vxo [options] FRAME...\n"
    "Makes a Vexo file from PNG pictures and sound files.\n"
    "  FRAME: PNG files or directories of PNG files (numbers in names sorted by value), all the same size;\n"
    "         none with --track: a sound-only video (a small still picture, frames at the frame rate)\n"
    "  --out FILE.vxo         the file to write, replaced only when the encode succeeds (a file: not - or a device)\n"
    "  --version 2|4          file version (default 4)\n"
    "  --fps F                frames per second, 0.001 to 100000 (default 15)\n"
    "  --frame-time-ms N      milliseconds per frame, 0.01 to 1000000 (instead of --fps)\n"
    "  --ring                 add a ring frame for seamless looping\n"
    "  --interlace            store every second line, shown interlaced\n"
    "  --double               store every second line, shown doubled\n"
    "  --palette per-video|adaptive   palette of RGB pictures (default per-video)\n"
    "  --dither               error diffusion when quantising RGB pictures\n"
    "  --lossy N              merge blocks within N (0 to 255, default 0) per colour component into skips or fills\n"
    "  --track T:FILE[:CODEC[:QUALITY]]   sound track T (0-6); CODEC pcm, dpcm, dct or rdft\n"
    "                         (default pcm); QUALITY 1-10 for dct and rdft (default 5)\n"
    "  --quiet                no progress lines (they are shown only on a terminal)\n"
    "Numbers are decimal; options may also be written --name=value; -- ends the options.\n";

int Usage(const char* problem) { return OptionError("encode", problem); }

int Fail(const std::string& problem) {
  std::fprintf(stderr, "vexotool encode: %s\n", problem.c_str());
  return 1;
}

// Plain decimal numbers only: no blanks, no units, no hexadecimal or exponents.
bool IsPlainNumber(const char* s, bool fraction) {
  // A minus sign passes, so that "-5" is turned down by the caller's range check; a plus sign does
  // not. At least one digit is needed: with fraction set, "5." and ".5" pass but "." alone fails.
  if (*s == '-') ++s;
  bool digits = false, point = false;
  for (; *s; ++s) {
    if (*s >= '0' && *s <= '9')
      digits = true;
    else if (*s == '.' && fraction && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

bool ParseInt(const char* s, long low, long high, long* out) {
  if (!IsPlainNumber(s, false)) return false;
  errno = 0;
  const long v = std::strtol(s, nullptr, 10);
  // errno was cleared before the call, so a set value here means strtol overflowed. On failure
  // *out keeps its old value.
  if (errno || v < low || v > high) return false;
  *out = v;
  return true;
}

bool ParseDecimal(const char* s, double low, double high, double* out) {
  if (!IsPlainNumber(s, true)) return false;
  const double v = std::strtod(s, nullptr);
  // Written as a negated test so that a NaN would fail as well; a digit string too long for a
  // double becomes infinity and fails the upper bound.
  if (!(v >= low && v <= high)) return false;
  *out = v;
  return true;
}

bool ParseCodec(const std::string& s, SoundCodec* codec) {
  if (s == "pcm")
    *codec = SoundCodec::kPcm;
  else if (s == "dpcm")
    *codec = SoundCodec::kDpcm;
  else if (s == "dct")
    *codec = SoundCodec::kDct;
  else if (s == "rdft")
    *codec = SoundCodec::kRdft;
  else
    return false;
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be queried counts as not existing.
  return std::filesystem::exists(path, ec);
}

// The parts after FILE when FILE does not exist as given: names the wrong one, or answers
// empty when no shorter name exists either.
std::string TrackTailProblem(const std::string& rest) {
  // Tries ever shorter prefixes from the rightmost colon, so the longest existing file name wins.
  // For "a.wav:mp3:5", "a.wav:mp3" is not found, then "a.wav" is, and "mp3" is reported as the
  // unknown codec. Stopping at colon 0 keeps colon - 1 from wrapping round.
  for (size_t colon = rest.rfind(':'); colon != std::string::npos && colon > 0; colon = rest.rfind(':', colon - 1)) {
    if (!Exists(rest.substr(0, colon))) continue;
    const std::string tail = rest.substr(colon + 1);
    const size_t second = tail.find(':');
    const std::string codec = tail.substr(0, second);
    SoundCodec c;
    long quality;
    if (!ParseCodec(codec, &c)) return "unknown codec '" + codec + "' (pcm, dpcm, dct or rdft)";
    const std::string q = second == std::string::npos ? "" : tail.substr(second + 1);
    // Tested before the number, so "a.wav:pcm:5:6" gets this message and not one about a quality
    // of "5:6".
    if (q.find(':') != std::string::npos) return "too many parts after the file name";
    if (!ParseInt(q.c_str(), 1, 10, &quality)) return "quality '" + q + "' is not 1 to 10";
  }
  return "";
}

// T:FILE[:CODEC[:QUALITY]]; FILE may itself contain ':'. On error says which part is wrong.
bool ParseTrack(const std::string& spec, TrackRequest* t, std::string* problem) {
  // The first colon ends the track number; later ones may belong to the file name, which is why
  // the codec and quality are looked for from the right.
  size_t colon = spec.find(':');
  long index;
  if (colon == std::string::npos) {
    *problem = "takes T:FILE[:CODEC[:QUALITY]]";
    return false;
  }
  if (!ParseInt(spec.substr(0, colon).c_str(), 0, 6, &index)) {
    *problem = "the track number '" + spec.substr(0, colon) + "' is not 0 to 6";
    return false;
  }
  t->index = static_cast<int>(index);
  std::string rest = spec.substr(colon + 1);
  size_t last = rest.rfind(':');
  if (last != std::string::npos) {
    std::string tail = rest.substr(last + 1);
    long quality;
    // The test on last avoids last - 1 wrapping to npos, which would make rfind search the whole
    // string again.
    size_t before = last > 0 ? rest.rfind(':', last - 1) : std::string::npos;
    // Codec and quality together are tried before a codec alone. "a.wav:dct:7" has last = 9 and
    // before = 5, giving path "a.wav", dct and quality 7. In "C:snd.wav" the tail is no codec, so
    // the whole text stays the path. The quality is parsed first, so t->codec is not touched
    // unless the number is good.
    if (before != std::string::npos && ParseInt(tail.c_str(), 1, 10, &quality) &&
        ParseCodec(rest.substr(before + 1, last - before - 1), &t->codec)) {
      t->quality = static_cast<int>(quality);
      rest = rest.substr(0, before);
    } else if (ParseCodec(tail, &t->codec)) {
      rest = rest.substr(0, last);
    }
  }
  t->path = rest;
  if (t->path.empty()) {
    *problem = "no file named";
    return false;
  }
  // A missing file with no existing shorter name leaves *problem empty and still parses, so the
  // missing file has to be reported by a later step. Success is judged by *problem alone, so the
  // caller must pass it in empty.
  if (!Exists(t->path)) *problem = TrackTailProblem(spec.substr(colon + 1));
  return problem->empty();
}

void PrintSummary(const EncodeSummary& s, const std::string& out) {
  // The conversion comes first so that the whole product is computed in floating point and cannot
  // overflow int.
  const double raw = double(s.storedWidth) * s.storedHeight * s.frames;
  std::printf("%s: %zu frames, %dx%d stored, %.2f s, %llu bytes\n",
              out.c_str(),
              s.frames,
              s.storedWidth,
              s.storedHeight,
              s.seconds,
              static_cast<unsigned long long>(s.fileBytes));
  std::printf("  video: %llu bytes (%.2f%% of raw indices), palettes %llu bytes\n",
              static_cast<unsigned long long>(s.videoBytes),
              raw > 0 ? 100.0 * s.videoBytes / raw : 0.0,
              static_cast<unsigned long long>(s.paletteBytes));
  for (const TrackSummary& t : s.tracks) {
    // Over the track's own sound, which holds the lead ahead of the pictures too.
    const double pcm = double(t.decodedBytes);
    const double bytesPerSecond = double(t.rate) * t.channels * t.bits / 8;
    // Falls back to 1 second so the bit rate below never divides by zero. At 44100 Hz, stereo,
    // 16-bit, a second takes 176400 bytes; 352800 decoded bytes are 2 s, and 32000 coded bytes
    // then show as 128.0 kbit/s.
    const double seconds = pcm > 0 && bytesPerSecond > 0 ? pcm / bytesPerSecond : 1;
    std::printf("  track %d: %s, %u Hz, %s, %d-bit, %llu bytes, %.1f kbit/s (%.2f%% of raw)\n",
                t.index,
                CodecName(t.codec),
                t.rate,
                t.channels == 2 ? "stereo" : "mono",
                t.bits,
                static_cast<unsigned long long>(t.chunkBytes),
                t.chunkBytes * 8 / seconds / 1000,
                pcm > 0 ? 100.0 * t.chunkBytes / pcm : 0.0);
  }
  for (const std::string& note : s.notes) std::printf("  note: %s\n", note.c_str());
}

// The names must match the strings that ReadOptions and RunEncodeCommand look up. The two frame
// rate options are plain text here because ReadOptions parses their fractions and checks their
// ranges itself.
const OptionTable kTable{"encode",
                         kHelp,
                         {{"--out", OptionKind::kText},
                          {"--version", OptionKind::kChoice, "version", 0, 0, "2|4"},
                          {"--fps", OptionKind::kText, nullptr, 0, 0, nullptr, "--frame-time-ms"},
                          {"--frame-time-ms", OptionKind::kText},
                          {"--ring"},
                          {"--interlace", OptionKind::kFlag, nullptr, 0, 0, nullptr, "--double"},
                          {"--double"},
                          {"--palette", OptionKind::kChoice, "palette", 0, 0, "per-video|adaptive"},
                          {"--dither"},
                          {"--lossy", OptionKind::kNumber, "lossy", 0, 255},
                          {"--track", OptionKind::kText, nullptr, 0, 0, nullptr, nullptr, true},
                          {"--quiet"}},
                         0,
                         SIZE_MAX,
                         "frame"};

// The options beyond what the table checks; 0 to go on, else the exit status.
int ReadOptions(const ParsedOptions& given, EncodeOptions* options) {
  options->version = given.Text("--version", "4") == "2" ? 2 : 4;
  if (given.Has("--fps")) {
    double fps;
    if (!ParseDecimal(given.Text("--fps").c_str(), 0.001, 100000, &fps))
      return Usage("--fps takes frames per second, a number from 0.001 to 100000");
    // A negative rate counts 10-microsecond units per frame: 15 fps gives 6666.67, stored as
    // -6667. The accepted range keeps the count between 1 and 100000000, so it is never zero and
    // fits 32 bits.
    options->frameRate = -static_cast<int32_t>(std::lround(100000.0 / fps));
  }
  if (given.Has("--frame-time-ms")) {
    double ms;
    if (!ParseDecimal(given.Text("--frame-time-ms").c_str(), 0.01, 1000000, &ms))
      return Usage("--frame-time-ms takes milliseconds, a number from 0.01 to 1000000");
    // Whole milliseconds are stored as such, others in 10-microsecond units.
    const long ticks = std::lround(ms * 100);
    // 40 ms is 4000 ticks and is stored as 40; 33.37 ms is 3337 ticks and is stored as -3337. The
    // sign tells the two units apart.
    options->frameRate = ticks % 100 == 0 ? static_cast<int32_t>(ticks / 100) : -static_cast<int32_t>(ticks);
  }
  options->ring = given.Has("--ring");
  options->interlace = given.Has("--interlace");
  options->doubled = given.Has("--double");
  options->adaptivePalette = given.Text("--palette") == "adaptive";
  options->dither = given.Has("--dither");
  options->lossy = int(given.Number("--lossy", 0));
  // Only ever switches progress off, so the terminal check made by RunEncodeCommand stands when
  // the option is absent.
  if (given.Has("--quiet")) options->progress = false;
  for (const std::string& spec : given.All("--track")) {
    TrackRequest t;
    // Declared inside the loop because ParseTrack needs an empty string for each track.
    std::string problem;
    if (!ParseTrack(spec, &t, &problem)) return Usage(("--track " + spec + ": " + problem).c_str());
    for (const TrackRequest& other : options->tracks)
      if (other.index == t.index) return Usage(("track " + std::to_string(t.index) + " is given twice").c_str());
    // Reached only by an index not yet in the list, so with indices 0 to 6 there are at most seven
    // tracks.
    options->tracks.push_back(t);
  }
  return 0;
}

}  // namespace

int RunEncodeCommand(int argc, char** argv) {
  if (argc == 0) {
    std::fputs(kHelp, stderr);
    return 1;
  }
  ParsedOptions given;
  int status;
  if (!ParseOptions(kTable, argc, argv, &given, &status)) return status;
  EncodeOptions options;
  // Must be set before ReadOptions, which may override it for --quiet.
  options.progress = isatty(STDERR_FILENO) == 1;
  if (const int problem = ReadOptions(given, &options)) return problem;
  const std::string out = given.Text("--out");
  const std::vector<std::string>& inputs = given.files;
  if (out.empty()) return Usage("--out is required");
  std::string error;
  std::vector<std::string> files;
  for (const std::string& in : inputs) {
    std::error_code ec;
    // A path that does not exist is not a directory either, so it joins the list as a file and its
    // error comes up later.
    if (std::filesystem::is_directory(in, ec)) {
      if (!ListPngFiles(in, &files, &error)) return Fail(error);
    } else {
      files.push_back(in);
    }
  }
  if (files.empty() && options.tracks.empty()) return Usage("no frames given (and no --track for a sound-only video)");
  std::vector<std::string> read = files;
  for (const TrackRequest& t : options.tracks) read.push_back(t.path);
  OutputFile output;
  if (!BeginOutputFile(out, read, OutputStdout::kRefused, &output, &error)) return Fail(error);
  // From here on errors must go through this function and not Fail, or the begun output would not
  // be abandoned. The text is taken by value because it is edited. The search resumes after each
  // inserted name, so it ends even if that name contains the temporary one.
  auto fail = [&output, &out](std::string problem) {
    AbandonOutputFile(&output);
    // Messages name the output file, not its temporary.
    for (size_t at = 0; (at = problem.find(output.writePath, at)) != std::string::npos; at += out.size())
      problem.replace(at, output.writePath.size(), out);
    return Fail(problem);
  };
  FrameSource source;
  source.count = files.size();
  source.names = files;
  // Pictures are loaded one at a time on request. The function refers to files by reference, so
  // that vector must stay alive and unchanged until EncodeVexo returns.
  source.load = [&files](size_t k, InputImage* image, std::string* err) { return LoadPng(files[k], image, err); };
  // Without pictures there is at least one track, as checked above, and the source is filled in
  // from the sound before encoding starts.
  if (files.empty() && !StillFramesForSound(options, &source, &error)) return fail(error);
  EncodeSummary summary;
  if (!EncodeVexo(options, source, output.writePath, &summary, &error)) return fail(error);
  // Comes after the encoder has succeeded, since a failed encode must leave an existing output
  // file as it was.
  if (!CommitOutputFile(&output, &error)) return fail(error);
  PrintSummary(summary, out);
  return 0;
}
