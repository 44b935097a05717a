// The windowed-sinc resampler of stereo float frames.
#include "platform/win32/sound/sound_resampler.h"

#include <cmath>
#include <cstring>

#include "platform/aligned_alloc.h"

namespace {

// Converts stereo float frames between rates by weighting 48 input frames around each output
// instant. CreateResampler computes the coefficient table once; Resample then drops used history,
// pulls just enough new input from its source, and filters. History and the fractional position
// carry over between calls, so consecutive runs join without a seam.
constexpr uint32_t kHalf = 24;  // taps on each side of the output instant
// Must stay a multiple of 4, since the filter loop takes four taps at a time.
constexpr uint32_t kTaps = 2 * kHalf;
constexpr uint32_t kPhases = 256;
constexpr double kBeta = 7.0;  // Kaiser window: about 70 dB stop-band attenuation
constexpr double kPass = 0.92;

typedef float Vec4 __attribute__((vector_size(16)));

// Copying with memcpy allows unaligned addresses, which the history pointers usually are.
inline Vec4 Load(const float* p) {
  Vec4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline float Sum(Vec4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// Sums the power series of the Bessel function, deriving each term from the one before. Arguments
// here never exceed kBeta, so 40 terms are ample.
double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

}  // namespace

struct SoundResampler {
  uint64_t step;      // input frames per output frame, 32.32 fixed point
  uint64_t position;  // history index of the next output instant, 32.32
  uint32_t count;     // frames in the history
  uint32_t capacity;
  float* left;
  float* right;
  float* table;  // (kPhases + 1) rows of kTaps coefficients
};

SoundResampler* CreateResampler(uint32_t inRate, uint32_t outRate, uint32_t maxFrames) {
  if (!inRate || !outRate || !maxFrames) return nullptr;
  auto* r = static_cast<SoundResampler*>(AllocAligned(sizeof(SoundResampler)));
  if (!r) return nullptr;
  std::memset(r, 0, sizeof *r);
  r->step = (static_cast<uint64_t>(inRate) << 32) / outRate;
  // Holds the largest run's input plus one filter length; the spare frames absorb the fractional
  // carry.
  r->capacity = static_cast<uint32_t>(((r->step >> 32) + 1) * maxFrames) + kTaps + 8;
  r->left = static_cast<float*>(AllocAligned(r->capacity * sizeof(float)));
  r->right = static_cast<float*>(AllocAligned(r->capacity * sizeof(float)));
  r->table = static_cast<float*>(AllocAligned((kPhases + 1) * kTaps * sizeof(float)));
  if (!r->left || !r->right || !r->table) {
    FreeResampler(r);
    return nullptr;
  }
  // Cut-off in cycles per input frame.
  double cutoff = 0.5 * kPass * (outRate < inRate ? static_cast<double>(outRate) / inRate : 1.0);
  double i0Beta = BesselI0(kBeta);
  // The extra row, phase 256, equals row 0 moved by one tap, so blending upwards from phase 255
  // needs no special case.
  for (uint32_t p = 0; p <= kPhases; ++p) {
    double coeffs[kTaps];
    double sum = 0.0;
    for (uint32_t k = 0; k < kTaps; ++k) {
      // Distance of tap k from the output instant, in input frames.
      double d = static_cast<double>(k) - (kHalf - 1) - static_cast<double>(p) / kPhases;
      double x = 2.0 * cutoff * d;
      // At phase 0, tap 23 lies exactly on the output instant, where the quotient would be 0/0;
      // its limit is 1.
      double sinc = d == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
      double u = d / kHalf;
      double window = u * u < 1.0 ? BesselI0(kBeta * std::sqrt(1.0 - u * u)) / i0Beta : 0.0;
      coeffs[k] = sinc * window;
      sum += coeffs[k];
    }
    // Dividing by the sum makes each row add up to 1, so a constant input keeps its level at every
    // phase.
    for (uint32_t k = 0; k < kTaps; ++k) r->table[p * kTaps + k] = static_cast<float>(coeffs[k] / sum);
  }
  ResetResampler(r);
  return r;
}

void FreeResampler(SoundResampler* r) {
  if (!r) return;
  FreeAligned(r->left);
  FreeAligned(r->right);
  FreeAligned(r->table);
  FreeAligned(r);
}

void ResetResampler(SoundResampler* r) {
  // kHalf - 1 frames of silence before the first input frame, which sits at the first instant.
  r->count = kHalf - 1;
  std::memset(r->left, 0, r->count * sizeof(float));
  std::memset(r->right, 0, r->count * sizeof(float));
  r->position = static_cast<uint64_t>(kHalf - 1) << 32;
}

void Resample(SoundResampler* r, ResamplerSource source, void* context, float* left, float* right, uint32_t frames) {
  if (!frames) return;
  // Drop history that no output instant reaches any more.
  uint32_t first = static_cast<uint32_t>(r->position >> 32) - (kHalf - 1);
  if (first) {
    std::memmove(r->left, r->left + first, (r->count - first) * sizeof(float));
    std::memmove(r->right, r->right + first, (r->count - first) * sizeof(float));
    r->count -= first;
    r->position -= static_cast<uint64_t>(first) << 32;
  }
  uint64_t last = r->position + static_cast<uint64_t>(frames - 1) * r->step;
  // The last instant needs taps up to index + 24. From a reset at half the output rate, two frames
  // end at 23.5, so 48 frames are needed and 25 are pulled.
  uint32_t needed = static_cast<uint32_t>(last >> 32) + kHalf + 1;
  if (needed > r->count) {
    source(context, r->left + r->count, r->right + r->count, needed - r->count);
    r->count = needed;
  }
  for (uint32_t n = 0; n < frames; ++n) {
    uint32_t index = static_cast<uint32_t>(r->position >> 32);
    uint32_t fraction = static_cast<uint32_t>(r->position);
    // A fraction of 0.5 is 0x80000000, giving phase 128 and blend 0; the lower 24 bits say how far
    // to lean towards the next row.
    uint32_t phase = fraction >> 24;  // 8 bits: kPhases
    float blend = static_cast<float>(fraction & 0xFFFFFF) * (1.0f / 16777216.0f);
    const float* c0 = r->table + phase * kTaps;
    const float* c1 = c0 + kTaps;
    const float* xl = r->left + index - (kHalf - 1);
    const float* xr = r->right + index - (kHalf - 1);
    Vec4 l0 = {0, 0, 0, 0}, l1 = l0, r0 = l0, r1 = l0;
    for (uint32_t k = 0; k < kTaps; k += 4) {
      Vec4 a = Load(xl + k), b = Load(xr + k), p = Load(c0 + k), q = Load(c1 + k);
      l0 += a * p;
      l1 += a * q;
      r0 += b * p;
      r1 += b * q;
    }
    float sl0 = Sum(l0), sr0 = Sum(r0);
    left[n] = sl0 + blend * (Sum(l1) - sl0);
    right[n] = sr0 + blend * (Sum(r1) - sr0);
    r->position += r->step;
  }
}
