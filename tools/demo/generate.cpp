// Makes the pictures and the sound of the demo video: 320x240 indexed PNG frames of
// shapes moving over a shaded background whose sky colours cycle, and a stereo tune.
// The pictures use palette indices 10-245 only.
// usage: demo_generator OUT_DIR SECONDS FPS
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/png/png_writer.h"

namespace {

// Renders each frame from its number and time alone, then writes a tune of the same length. For
// frame k the palette and all pixels are computed afresh in shared buffers and saved as a numbered
// PNG, so no frame depends on the one before. The constants below divide the palette into sky,
// ground and shape ranges, and both the palette setup and the drawing count from them.
constexpr int kWidth = 320, kHeight = 240;
// Palette layout: 8-bit screens with static colours keep indices 0-9 and 246-255 for
// themselves, so the pictures use only 10-245.
constexpr int kSky = 10, kSkyShades = 48;   // 10-57, cycling
constexpr int kGround = kSky + kSkyShades;  // 58-81
constexpr int kGroundShades = 24;
constexpr int kShapes = kGround + kGroundShades;  // 82-241, five hues of 32 shades
// The shapes end at 82 + 160 = 242, exclusive.
static_assert(kShapes + 5 * 32 <= 246, "the pictures keep off the static colours");

// 6-bit components, as Vexo palettes store them.
png_color Colour(double r, double g, double b) {
  auto c = [](double v) {
    // Rounds to 0-63, then repeats the top two bits below to fill eight: 0.5 gives 32 and then
    // 130, and 63 gives 255.
    int six = std::clamp(int(v * 63 + 0.5), 0, 63);
    return png_byte(six << 2 | six >> 4);
  };
  return {c(r), c(g), c(b)};
}

// Shading in four bands of light, as cartoons have it.
int Band(double shade) { return std::clamp(int(shade) / 8 * 8 + 7, 7, 31); }

// The sky colours advance with the frame number k, the shapes with the time t, so the frame rate
// changes the speed of the cycling but not of the movement.
void MakeFrame(int k, double t, std::vector<uint8_t>* pixels, png_color* palette) {
  // Leaves the indices outside the picture's ranges black.
  for (int i = 0; i < 256; ++i) palette[i] = Colour(0, 0, 0);
  for (int i = 0; i < kSkyShades; ++i) {
    // The colours move through the entries while the sky's indices stay put, coming round after 48
    // frames: entry 40 in frame 10 takes place 50 % 48 = 2.
    double phase = ((i + k) % kSkyShades) / double(kSkyShades);
    palette[kSky + i] = Colour(0.2 + 0.3 * phase, 0.3 + 0.4 * phase, 0.6 + 0.4 * std::sin(M_PI * phase));
  }
  for (int i = 0; i < kGroundShades; ++i) palette[kGround + i] = Colour(0.15 + i / 60.0, 0.35 + i / 45.0, 0.1);
  for (int s = 0; s < 5; ++s)
    for (int i = 0; i < 32; ++i) {
      const double shade = 0.35 + 0.65 * i / 31.0;
      const double hue[5][3] = {{1, 0.3, 0.2}, {1, 0.85, 0.2}, {0.3, 0.9, 0.4}, {0.7, 0.4, 1}, {1, 1, 1}};
      palette[kShapes + 32 * s + i] = Colour(hue[s][0] * shade, hue[s][1] * shade, hue[s][2] * shade);
    }
  std::vector<uint8_t>& p = *pixels;
  // Integer division keeps both parts in range: row 169 gives 10 + 47 = 57, the last sky index,
  // and row 239 gives 58 + 23 = 81.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      p[y * kWidth + x] =
          y < 170 ? uint8_t(kSky + y * kSkyShades / 170) : uint8_t(kGround + (y - 170) * kGroundShades / 70);
  // A bouncing ball with a shadow, two orbiting discs, a sliding bar and a spinning square.
  const double bx = 40 + std::fmod(t * 70, 240), by = 150 - std::fabs(std::sin(t * 3)) * 110;
  // Shapes are tested from back to front for each pixel and a later one overwrites, so the ball
  // passes before everything else.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t& v = p[y * kWidth + x];
      const double sx = (x - bx) / 24.0, sy = (y - 200) / 5.0;
      // The shadow is an ellipse on row 200 that follows the ball sideways but not up, in the
      // darkest ground shade.
      if (sx * sx + sy * sy < 1) v = kGround;
      for (int d = 0; d < 2; ++d) {
        const double cx = 160 + std::cos(t * 1.3 + d * M_PI) * 90, cy = 90 + std::sin(t * 1.3 + d * M_PI) * 50;
        const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        // Brightness falls from 31 in the centre to about 4 at the edge, and banding turns it into
        // 31, 23, 15 or 7. The discs take hues 1 and 2.
        if (r2 < 18 * 18) v = uint8_t(kShapes + 32 * (1 + d) + Band(31 - std::sqrt(r2) * 1.5));
      }
      // Runs from -40 to 319, so the bar slides in from beyond the left edge and out at the right.
      const int barX = int(std::fmod(t * 50, 360)) - 40;
      if (x >= barX && x < barX + 40 && y >= 176 && y < 184) v = uint8_t(kShapes + 32 * 4 + 20);
      const double a = t * 2, qx = x - 260.0, qy = y - 50.0;
      // Turns the pixel into the square's own axes, where the test for being inside is two plain
      // comparisons.
      const double u = qx * std::cos(a) + qy * std::sin(a), w = -qx * std::sin(a) + qy * std::cos(a);
      // u + 16 lies between 0 and 32, so the shade runs from 16 to 26 and stays within its hue.
      if (std::fabs(u) < 16 && std::fabs(w) < 16) v = uint8_t(kShapes + 32 * 3 + 16 + int(u + 16) / 3);
      const double dx = x - bx, dy = y - by, r2 = dx * dx + dy * dy;
      // Light is measured from a point 7 pixels up and left of the centre, which puts the
      // highlight there.
      if (r2 < 20 * 20) v = uint8_t(kShapes + Band(31 - std::sqrt((dx + 7) * (dx + 7) + (dy + 7) * (dy + 7))));
    }
}

// A short tune: a bass line and a melody with harmonics, panned apart.
bool WriteTune(const std::string& path, double seconds) {
  const int rate = 22050;
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  // Semitones from 440 Hz for the melody and 220 Hz for the bass; 12 doubles the frequency. A
  // melody note lasts a quarter second and a bass note one second, so both repeat after 4 seconds.
  const double melody[16] = {0, 4, 7, 12, 11, 7, 4, 2, 0, 4, 9, 7, 5, 4, 2, -1};
  const double bass[4] = {-12, -7, -3, -5};
  const size_t frames = size_t(seconds * rate);
  std::vector<short> out(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    const double beat = 0.25, mt = std::fmod(t, beat), bt = std::fmod(t, 4 * beat);
    const double mf = 440 * std::pow(2.0, melody[int(t / beat) % 16] / 12),
                 bf = 220 * std::pow(2.0, bass[int(t / (4 * beat)) % 4] / 12);
    double m = 0, b = 0;
    for (int h = 1; h <= 4; ++h) m += std::sin(2 * M_PI * mf * h * t) / (h * h);
    for (int h = 1; h <= 3; ++h) b += std::sin(2 * M_PI * bf * h * t) / h;
    // Each note dies away exponentially. The rise over its first 1/300 second avoids a click at
    // the start.
    m *= std::exp(-6 * mt) * std::min(1.0, mt * 300);
    b *= std::exp(-1.5 * bt) * std::min(1.0, bt * 300);
    // Fades in over the first half second and out over the last.
    const double fade = std::min(1.0, std::min(t, seconds - t) * 2);
    // Clamped first, as converting a value outside the range of short is undefined. The left
    // channel favours the melody, the right the bass.
    out[2 * i] = short(std::clamp((0.6 * m + 0.4 * b) * 9000 * fade, -32768.0, 32767.0));
    out[2 * i + 1] = short(std::clamp((0.3 * m + 0.6 * b) * 9000 * fade, -32768.0, 32767.0));
  }
  const bool ok = sf_writef_short(f, out.data(), sf_count_t(frames)) == sf_count_t(frames);
  // The close comes first in the condition, so the file is closed even after a short write.
  return sf_close(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: demo_generator OUT_DIR SECONDS FPS\n");
    return 1;
  }
  const std::string dir = argv[1];
  const double seconds = std::atof(argv[2]), fps = std::atof(argv[3]);
  // Put as a negation so that NaN is refused too; text that is no number reads as 0.
  if (!(seconds > 0 && fps > 0)) return 1;
  const int frames = int(seconds * fps + 0.5);
  std::vector<uint8_t> pixels(kWidth * kHeight);
  png_color palette[256];
  for (int k = 0; k < frames; ++k) {
    // Time is derived from k instead of summed up, so rounding errors do not build up.
    MakeFrame(k, k / fps, &pixels, palette);
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05d.png", k);
    if (!SavePalettePng(dir + name, kWidth, kHeight, pixels.data(), palette)) {
      std::fprintf(stderr, "demo_generator: cannot write %s%s\n", dir.c_str(), name);
      return 1;
    }
  }
  if (!WriteTune(dir + "/tune.wav", seconds)) {
    std::fprintf(stderr, "demo_generator: cannot write %s/tune.wav\n", dir.c_str());
    return 1;
  }
  return 0;
}
