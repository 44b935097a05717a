// Parsing a video command line and opening the video it names, with one-line errors.
#include "tools/vexotool/video/video_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

#include "platform/win32/win32_kernel.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/video/input_file.h"
#include "tools/vexotool/video/picture_buffer.h"

namespace {

// Longer frames are refused: their sound alone would not fit in memory. 10-microsecond units.
constexpr uint32_t kLongestFrame = 600u * 100000;

// Every option of the video commands; each command takes some of them.
const OptionSpec kVideoOptions[] = {
    {"--offset", OptionKind::kNumber, "offset", 0, 0xFFFFFFFFu},
    {"--json"},
    {"--out", OptionKind::kText},
    {"--format", OptionKind::kChoice, "format", 0, 0, "png|ppm"},
    {"--repeat", OptionKind::kNumber, "repeat count", 1, 1000000},
    {"--first", OptionKind::kNumber, "first frame", 0, 0xFFFFFFFEu},
    {"--last", OptionKind::kNumber, "last frame", 0, 0xFFFFFFFEu},
    {"--palette"},
};

// Relies on errno as the failed open left it, so callers clear it first. If stat itself fails, its
// own errno is reported instead; a directory is named as such whatever the open call set.
std::string CannotOpen(const std::string& path) {
  struct stat info;
  const bool exists = stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) errno = EISDIR;
  if (exists && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) return "cannot open the file (not a regular file)";
  return errno ? std::string("cannot open the file (") + std::strerror(errno) + ")" : "cannot open the file";
}

}  // namespace

// Narrows the shared option table to the names in accepted, then copies the parsed values out.
// Options the command does not take are absent from the table, so their fields get the defaults
// given here.
bool ParseVideoArguments(const char* command, const char* help, const std::vector<std::string>& accepted, int argc,
                         char** argv, VideoArguments* out, bool severalFiles) {
  OptionTable table{command, help, {}};
  for (const OptionSpec& o : kVideoOptions)
    if (std::find(accepted.begin(), accepted.end(), o.name) != accepted.end()) table.options.push_back(o);
  table.maxFiles = severalFiles ? SIZE_MAX : 1;
  ParsedOptions options;
  int status;
  if (!ParseOptions(table, argc, argv, &options, &status)) {
    // A false answer covers both help and errors; status 0 marks help, so the caller can tell them
    // apart through helpShown.
    out->helpShown = status == 0;
    return false;
  }
  out->paths = options.files;
  // Depends on a successful parse leaving at least one file in the list.
  out->path = options.files.front();
  out->offset = uint32_t(options.Number("--offset", 0));
  out->json = options.Has("--json");
  out->palette = options.Has("--palette");
  out->outDir = options.Text("--out");
  out->format = options.Text("--format", "png");
  out->repeat = uint32_t(options.Number("--repeat", 1));
  out->first = uint32_t(options.Number("--first", 0));
  // The option's own limit is 0xFFFFFFFE, so UINT32_MAX can only mean that --last was not given.
  out->last = uint32_t(options.Number("--last", UINT32_MAX));
  return true;
}

int ReportVideoError(const char* command, const VideoArguments& args, const std::string& problem) {
  std::fprintf(stderr, "vexotool %s: %s: %s\n", command, args.path.c_str(), problem.c_str());
  return 1;
}

// Opens the file, moves to the offset, opens the video there, then checks picture size and frame
// time. Each failure prints its message and closes what was opened so far, so the caller has
// nothing to release after false.
bool OpenVideoSource(const char* command, const VideoArguments& args, uint32_t flags, VideoSource* source) {
  // Without this, CannotOpen could report an error left by some earlier call.
  errno = 0;
  source->file = OpenInputAsWritten(args.path);
  if (source->file == INVALID_HANDLE_VALUE) {
    ReportVideoError(command, args, CannotOpen(args.path));
    return false;
  }
  DWORD high = 0;
  const uint64_t size = uint64_t(GetFileSize(source->file, &high)) | uint64_t(high) << 32;
  source->fileBytes = size;
  LONG offsetHigh = 0;
  // With the high-part pointer given, Win32 takes the low part as the bottom 32 bits of a 64-bit
  // distance. An offset of 0x90000000 is negative as a LONG and would count as a backward move
  // without it.
  if (args.offset > size || SetFilePointer(source->file, LONG(args.offset), &offsetHigh, FILE_BEGIN) != args.offset) {
    ReportVideoError(command, args, "offset " + std::to_string(args.offset) + " is past the end of the file");
    CloseHandle(source->file);
    return false;
  }
  // VEXO_FILE_HANDLE keeps the handle with the caller: VexoClose leaves it open, so it is closed
  // here on failure and by CloseVideoSource later.
  source->vexo = VexoOpen(source->file, flags | VEXO_FILE_HANDLE, -1);
  if (!source->vexo) {
    ReportVideoError(command, args, VexoLastOpenError());
    CloseHandle(source->file);
    return false;
  }
  std::string problem = PictureSizeProblem(source->vexo);
  const int32_t rate = source->vexo->frameRate;
  // A positive rate is milliseconds a frame, a negative one 10-microsecond units: 40 and -4000
  // both give 4000. The sum is done in 64 bits because 42949673 * 100 would wrap to 4 in 32 bits
  // and pass the limit.
  const uint64_t frameTime = rate > 0 ? uint64_t(rate) * 100 : uint64_t(-int64_t(rate));
  if (problem.empty() && frameTime > kLongestFrame)
    problem = "frame rate field " + std::to_string(rate) + " is out of range (frames of at most " +
              std::to_string(kLongestFrame / 100000) + " s)";
  if (!problem.empty()) {
    ReportVideoError(command, args, problem);
    CloseVideoSource(source);
    return false;
  }
  return true;
}

// The video goes before the handle it reads through. Clearing both fields makes a second call do
// nothing, as VexoClose accepts null.
void CloseVideoSource(VideoSource* source) {
  VexoClose(source->vexo);
  source->vexo = nullptr;
  if (source->file && source->file != INVALID_HANDLE_VALUE) CloseHandle(source->file);
  source->file = nullptr;
}

bool ReadVideoImage(const char* command, const VideoArguments& args, std::vector<uint8_t>* image) {
  VideoSource source;  // the checks every command makes, with their messages
  if (!OpenVideoSource(command, args, 0, &source)) return false;
  CloseVideoSource(&source);
  errno = 0;
  FILE* f = std::fopen(args.path.c_str(), "rb");
  if (!f) {
    ReportVideoError(command, args, CannotOpen(args.path));
    return false;
  }
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  // The file was closed and opened again, so its size is checked afresh. The order matters: a
  // negative size must be caught before the cast, and offset must be within size before the
  // subtraction.
  if (size < 0 || uint64_t(size) < args.offset || uint64_t(size) - args.offset > 0xFFFFFFF0u) {
    std::fclose(f);
    ReportVideoError(command, args, size < 0 ? "cannot read the file" : "offset is past the end of the file");
    return false;
  }
  image->resize(size_t(size) - args.offset);
  std::fseek(f, long(args.offset), SEEK_SET);
  const size_t got = std::fread(image->data(), 1, image->size(), f);
  std::fclose(f);
  // A file that shrank after it was measured, or a read error, shows up as a short count.
  if (got != image->size()) {
    ReportVideoError(command, args, "cannot read the file");
    return false;
  }
  return true;
}

// Meant for a video whose readFailed is set. VEXO_SHORT_READ gives "truncated" and other values
// "malformed"; a null frameError becomes "unreadable".
std::string DecodeStopReason(const Vexo* v) {
  const std::string frame = std::to_string(v->currentFrame);
  const std::string why = v->frameError ? v->frameError : "unreadable";
  if (v->readFailed == VEXO_SHORT_READ) return "truncated at frame " + frame + " (" + why + ")";
  return "malformed frame " + frame + " (" + why + ")";
}
