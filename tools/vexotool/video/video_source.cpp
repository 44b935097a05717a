// Parsing a video command line and opening the video it names, with one-line errors.
#include "tools/vexotool/video/video_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/win32/win32_kernel.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/video/picture_buffer.h"

namespace {

// Decimal, or hexadecimal after "0x".
bool ParseUnsigned(const char* text, uint64_t limit, uint64_t* value) {
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* p = hex ? text + 2 : text;
  if (!*p) return false;
  uint64_t v = 0;
  for (; *p; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (hex && *p >= 'a' && *p <= 'f')
      digit = *p - 'a' + 10;
    else if (hex && *p >= 'A' && *p <= 'F')
      digit = *p - 'A' + 10;
    else
      return false;
    v = v * (hex ? 16 : 10) + uint64_t(digit);
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

std::string CannotOpen(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) errno = EISDIR;
  return errno ? std::string("cannot open the file (") + std::strerror(errno) + ")" : "cannot open the file";
}

bool Usage(const char* command, const std::string& problem) {
  OptionError(command, problem);
  return false;
}

}  // namespace

bool ParseVideoArguments(const char* command, const char* help, const std::vector<std::string>& accepted, int argc,
                         char** argv, VideoArguments* out, bool severalFiles) {
  const std::vector<std::string> args = SplitOptionValues(argc, argv);
  if (AsksForHelp(args)) {
    std::fputs(help, stdout);
    out->helpShown = true;
    return false;
  }
  argc = int(args.size());
  for (int i = 0; i < argc; ++i) {
    const std::string& arg = args[i];
    const bool known = std::find(accepted.begin(), accepted.end(), arg) != accepted.end();
    if (arg.size() > 1 && arg[0] == '-' && !known) return Usage(command, "unknown option " + arg);
    if (arg == "--json" || arg == "--palette") {
      (arg == "--json" ? out->json : out->palette) = true;
      continue;
    }
    if (arg[0] == '-') {
      if (i + 1 >= argc) return Usage(command, arg + " needs a value");
      const char* value = args[++i].c_str();
      uint64_t number = 0;
      if (arg == "--offset") {
        if (!ParseUnsigned(value, 0xFFFFFFFFu, &number)) return Usage(command, "bad offset " + std::string(value));
        out->offset = uint32_t(number);
      } else if (arg == "--repeat") {
        if (!ParseUnsigned(value, 1000000, &number) || number == 0)
          return Usage(command, "bad repeat count " + std::string(value));
        out->repeat = uint32_t(number);
      } else if (arg == "--first" || arg == "--last") {
        if (!ParseUnsigned(value, 0xFFFFFFFEu, &number))
          return Usage(command, arg + " takes a frame number, not " + std::string(value));
        (arg == "--first" ? out->first : out->last) = uint32_t(number);
      } else if (arg == "--size") {
        if (!ParseUnsigned(value, 4096, &number) || number == 0)
          return Usage(command, "--size takes 1 to 4096 pixels, not " + std::string(value));
        out->size = uint32_t(number);
      } else if (arg == "--out") {
        out->outDir = value;
      } else if (arg == "--format") {
        out->format = value;
        if (out->format != "png" && out->format != "ppm")
          return Usage(command, "unknown format " + out->format + " (png or ppm)");
      }
      continue;
    }
    if (!out->path.empty() && !severalFiles) return Usage(command, "more than one file named");
    if (out->path.empty()) out->path = arg;
    out->paths.push_back(arg);
  }
  if (out->path.empty()) return Usage(command, "no file named");
  return true;
}

int ReportVideoError(const char* command, const VideoArguments& args, const std::string& problem) {
  std::fprintf(stderr, "vexotool %s: %s: %s\n", command, args.path.c_str(), problem.c_str());
  return 1;
}

bool OpenVideoSource(const char* command, const VideoArguments& args, uint32_t flags, VideoSource* source) {
  errno = 0;
  source->file = CreateFileA(
      args.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source->file == INVALID_HANDLE_VALUE) {
    ReportVideoError(command, args, CannotOpen(args.path));
    return false;
  }
  DWORD high = 0;
  const uint64_t size = uint64_t(GetFileSize(source->file, &high)) | uint64_t(high) << 32;
  source->fileBytes = size;
  LONG offsetHigh = 0;
  if (args.offset > size || SetFilePointer(source->file, LONG(args.offset), &offsetHigh, FILE_BEGIN) != args.offset) {
    ReportVideoError(command, args, "offset " + std::to_string(args.offset) + " is past the end of the file");
    CloseHandle(source->file);
    return false;
  }
  source->vexo = VexoOpen(source->file, flags | VEXO_FILE_HANDLE, -1);
  if (!source->vexo) {
    ReportVideoError(command, args, VexoLastOpenError());
    CloseHandle(source->file);
    return false;
  }
  const std::string problem = PictureSizeProblem(source->vexo);
  if (!problem.empty()) {
    ReportVideoError(command, args, problem);
    CloseVideoSource(source);
    return false;
  }
  return true;
}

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
  if (size < 0 || uint64_t(size) < args.offset || uint64_t(size) - args.offset > 0xFFFFFFF0u) {
    std::fclose(f);
    ReportVideoError(command, args, size < 0 ? "cannot read the file" : "offset is past the end of the file");
    return false;
  }
  image->resize(size_t(size) - args.offset);
  std::fseek(f, long(args.offset), SEEK_SET);
  const size_t got = std::fread(image->data(), 1, image->size(), f);
  std::fclose(f);
  if (got != image->size()) {
    ReportVideoError(command, args, "cannot read the file");
    return false;
  }
  return true;
}

std::string DecodeStopReason(const Vexo* v) {
  const std::string frame = std::to_string(v->currentFrame);
  const std::string why = v->frameError ? v->frameError : "unreadable";
  if (v->readFailed == VEXO_SHORT_READ) return "truncated at frame " + frame + " (" + why + ")";
  return "malformed frame " + frame + " (" + why + ")";
}
