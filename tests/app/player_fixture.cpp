// Making the test videos, running vexoplay on them and reading back its screen captures.
#include "tests/app/player_fixture.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_path.h"
#include "tools/vexotool/encode/encoder.h"
#include "tools/vexotool/encode/png_input.h"

namespace {

// Makes videos whose frames can be told apart by one pixel, runs the player on them through the
// shell, and turns its screen captures into labelled presents. ColourOf ties the two ends
// together: MakeVideo puts its colour into a frame's palette and LabelOf searches the same colours
// for the pixel it finds, so a change to the formula serves both. Six widens 6 bits to 8 by
// repeating the top two at the bottom, so 63 becomes 255 and 5 becomes 20.
uint8_t Six(int v) { return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4); }

// Colours carried exactly by palette chunks (6 bits per component).
void ColourOf(int id, int k, uint8_t* rgb) {
  // Green differs for each k from 0 to 20 and blue for each id from 0 to 7, so no two labels share
  // a colour. Video 1 frame 3 has the components 14, 9, 56, which Six makes 56, 36, 227.
  rgb[0] = Six(id * 9 + 5);
  rgb[1] = Six(k * 3);
  rgb[2] = Six(63 - id * 7);
}

std::string LabelOf(const std::vector<uint8_t>& rgb, int width, int height) {
  // The size alone decides here, before the pixels are looked at, so a test video must not be
  // 208x200.
  if (width == 208 && height == 200) return "C";
  // A zero width needs its own test, since the byte count it asks for is 0 and even an empty
  // buffer would pass.
  if (rgb.size() < size_t(width) * height * 3 || width == 0) return "?";
  // Only the centre pixel is read; MakeVideo keeps its noise away from there.
  const uint8_t* p = &rgb[(size_t(height / 2) * width + width / 2) * 3];
  for (int id = 0; id < 8; ++id)
    for (int k = 0; k < 21; ++k) {
      uint8_t c[3];
      ColourOf(id, k, c);
      if (p[0] == c[0] && p[1] == c[1] && p[2] == c[2]) return std::string(1, char('A' + id)) + std::to_string(k);
    }
  return "?";
}

// Writes a 440 Hz tone, mono and 16 bits, and like MakeVideo returns an empty string on success.
std::string WriteSound(const std::string& path, double seconds) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return "cannot write " + path;
  std::vector<short> samples(size_t(seconds * info.samplerate));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(8000 * std::sin(i * 2 * M_PI * 440 / info.samplerate));
  sf_write_short(f, samples.data(), sf_count_t(samples.size()));
  sf_close(f);
  return "";
}

// Keeps blanks and other special characters from the shell; the string itself must hold no single
// quote, which would end the quoting.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The last frame up to k that painted the band: frame 0 paints all four.
size_t BandPaintedAt(size_t k, int band) {
  // Goes back from k to the nearest frame whose number mod 4 is the band: for k = 6 and band 3 it
  // passes 6, 5 and 4 and returns 3. For k = 2 and band 3 nothing fits, which leaves frame 0.
  for (size_t j = k; j > 0; --j)
    if (j % 4 == size_t(band)) return j;
  return 0;
}

}  // namespace

std::string TempPath(const std::string& name) { return ProcessTempPath("app_test", name); }

std::string MakeVideo(const std::string& path, const VideoSpec& spec) {
  EncodeOptions options;
  // The option is given the time of one frame in milliseconds, not frames per second.
  options.frameRate = spec.frameMs;
  options.ring = spec.ring;
  if (spec.sound) {
    const std::string wav = path + ".wav";
    // The sound lasts as long as the pictures: 6 frames of 40 ms make 0.24 seconds.
    const std::string why = WriteSound(wav, spec.frames * spec.frameMs / 1000.0);
    if (!why.empty()) return why;
    TrackRequest track;
    track.path = wav;
    if (spec.transformSound) track.codec = SoundCodec::kDct;
    options.tracks.push_back(track);
  }
  FrameSource source;
  source.count = size_t(spec.frames);
  source.load = [&spec](size_t k, InputImage* image, std::string*) {
    image->width = spec.width;
    image->height = spec.height;
    image->indexed = true;
    // Frame k uses palette entry k + 1, so frames 0 to 20 take entries 1 to 21, clear of the noise
    // greys at 100 to 163.
    image->pixels.assign(size_t(spec.width) * spec.height, uint8_t(k + 1));
    ColourOf(spec.id, int(k), image->palette + 3 * (k + 1));
    if (spec.noise) {
      // The seed depends on k alone, so the same spec gives the same noise in each run.
      uint32_t seed = uint32_t(k) * 2654435761u + 1;
      for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
          if (std::abs(x - spec.width / 2) < 8 && std::abs(y - spec.height / 2) < 8) continue;
          seed = seed * 1103515245u + 12345u;
          uint32_t value = seed >> 16;
          if (spec.bands) {
            // Noise in a band is worked out from the frame that last painted it and from x and y,
            // not from the running seed, so a band that is not repainted keeps exactly the pixels
            // of the frame before.
            const size_t painted = BandPaintedAt(k, y * 4 / spec.height);
            value = uint32_t(painted * 2654435761u ^ uint32_t(x) * 40503u ^ uint32_t(y) * 2246822519u);
            value = (value ^ value >> 15) * 2654435761u >> 16;
          }
          image->pixels[size_t(y) * spec.width + x] = uint8_t(100 + value % 64);
        }
      for (int i = 0; i < 64; ++i) std::fill_n(image->palette + 3 * (100 + i), 3, Six(i));
    }
    return true;
  };
  EncodeSummary summary;
  std::string error;
  if (!EncodeVexo(options, source, path, &summary, &error)) return error;
  if (spec.sound) std::remove((path + ".wav").c_str());
  return "";
}

PlayerRun RunPlayer(const std::string& args, const std::vector<std::string>& input, const std::string& environment,
                    const std::string& program) {
  static std::atomic<int> runs{0};  // runs may be made from several threads
  const std::string base = TempPath("run" + std::to_string(++runs));
  std::filesystem::create_directories(base + "/screen");
  {
    // The block closes the stream, so the whole script is on disk before the player starts.
    std::ofstream script(base + "/input");
    for (const std::string& line : input) script << line << "\n";
  }
  const std::string player = program.empty() ? std::string(VEXO_BINARY_DIR) + "/vexoplay" : program;
  // A player that hangs is stopped after a minute.
  const std::string command =
      "timeout 60 env VEXO_DESKTOP=headless VEXO_SOUND=virtual VEXO_PROFILE=/nonexistent VEXO_INPUT=" +
      Quoted(base + "/input") + " VEXO_CAPTURE_SCREEN=" + Quoted(base + "/screen") + " " + environment + " " +
      Quoted(player) + " " + args + " >" + Quoted(base + "/out") + " 2>" + Quoted(base + "/err") + " </dev/null";
  PlayerRun run;
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // timeout ends with 124 when it had to stop the player, so a hang shows up as that status; -1
  // means that the shell did not exit normally.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (const char* name : {"/err", "/out"}) {
    std::stringstream text;
    text << std::ifstream(base + name).rdbuf();
    (name[1] == 'e' ? run.errors : run.output) = text.str();
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(base + "/screen")) files.push_back(entry.path());
  // A directory is listed in no fixed order, so the order of the presents rests on the file names
  // sorting in the order of writing.
  std::sort(files.begin(), files.end());
  std::filesystem::file_time_type first;
  for (const auto& file : files) {
    InputImage image;
    std::string error;
    if (!LoadPng(file.string(), &image, &error)) continue;
    Present p;
    p.width = image.width;
    p.height = image.height;
    // A paletted capture keeps its size but no pixels, so its label is "?" unless the size is that
    // of the closing animation.
    p.rgb = image.indexed ? std::vector<uint8_t>() : image.pixels;
    p.label = LabelOf(p.rgb, p.width, p.height);
    const auto written = std::filesystem::last_write_time(file);
    if (run.presents.empty()) first = written;
    // Times come from the files' modification times, so they are only as fine as the file system
    // records them.
    p.ms = std::chrono::duration<double, std::milli>(written - first).count();
    run.presents.push_back(std::move(p));
  }
  std::filesystem::remove_all(base);
  return run;
}

std::string Labels(const PlayerRun& run) {
  std::string labels, last;
  for (const Present& p : run.presents) {
    // A "?" is passed over without touching last, so A0 ? A0 gives "A0", while A0 A1 A0 keeps all
    // three.
    if (p.label == "?" || p.label == last) continue;
    last = p.label;
    labels += (labels.empty() ? "" : " ") + p.label;
  }
  return labels;
}

// Counts repeats in a row as well, which Labels drops.
int CountLabel(const PlayerRun& run, const std::string& label) {
  return int(
      std::count_if(run.presents.begin(), run.presents.end(), [&label](const Present& p) { return p.label == label; }));
}
