// Transform coding of a sound block: DCT or real DFT, band quantisers set for the quality, coded runs.
#include "tools/vexotool/encode/transform_encoder.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "tools/vexotool/encode/code_writer.h"

namespace {

// Turns blocks of 16-bit sound into packed bits by transforming them, quantising the coefficients
// per frequency band and writing them in runs of equal bit width. SetUpTransformEncoder must run
// first: it fixes the block sizes and band starts that EncodeTransformBlock then only reads, so no
// state passes from one block to the next. For each transform the block is scaled, transformed and
// measured per band, then a search picks the coarsest quantisers whose noise fits the quality.
// Coefficients 0 and 1 bypass the bands and go out as floats, followed by the band indices and the
// runs.
const int kBandEdges[25] = {0,    100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270,  1480, 1720,
                            2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500};
const int kRunLength[16] = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32, 64};
constexpr float kQuantiserConstant = 0.0664f;
constexpr double kDeadZone = 0.2;
constexpr double kShaping = 0.25;  // noise follows band energy to this power

// Each index step multiplies the quantiser by about 1.165, so index 0 means a step of exactly 1.
// The cast rounds the step to single precision before it is used.
double Step(int q) { return static_cast<float>(std::pow(10.0, double(kQuantiserConstant) * q)); }

using Complex = std::complex<double>;

// In-place radix-2 FFT of n points (n a power of two).
void Fft(Complex* a, int n) {
  // Puts the points in bit-reversed order: j counts like i but carries from the top bit down, so
  // for n = 8, i = 1 pairs with j = 4. Testing i < j swaps each pair once; swapping twice would
  // undo it.
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (int len = 2; len <= n; len <<= 1) {
    const double angle = -2 * M_PI / len;
    const Complex wl(std::cos(angle), std::sin(angle));
    for (int i = 0; i < n; i += len) {
      Complex w(1);
      for (int k = 0; k < len / 2; ++k) {
        Complex u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

// Coefficients c such that the decoder's inverse DCT rebuilds x exactly.
void ForwardDct(const double* x, int n, double* c) {
  // Even samples go in ascending from the front and odd ones descending from the back (n = 8: x0
  // x2 x4 x6 x7 x5 x3 x1). A complex FFT of the same length then gives the DCT after one rotation
  // per coefficient.
  std::vector<Complex> v(n);
  for (int i = 0; i < n / 2; ++i) {
    v[i] = x[2 * i];
    v[n - 1 - i] = x[2 * i + 1];
  }
  Fft(v.data(), n);
  for (int j = 0; j < n; ++j) {
    double s = (v[j] * std::polar(1.0, -M_PI * j / (2.0 * n))).real();
    c[j] = s * (j == 0 ? 1.0 : 2.0) / n;
  }
}

// Coefficients c such that the decoder's inverse real DFT rebuilds x exactly.
void ForwardRdft(const double* x, int n, double* c) {
  std::vector<Complex> v(x, x + n);
  Fft(v.data(), n);
  // The DC and Nyquist terms of a real signal have no imaginary part, so they share the first
  // pair; each later pair holds the real and negated imaginary part of one frequency.
  c[0] = 2.0 * v[0].real() / n;
  c[1] = 2.0 * v[n / 2].real() / n;
  for (int j = 1; j < n / 2; ++j) {
    c[2 * j] = 2.0 * v[j].real() / n;
    c[2 * j + 1] = -2.0 * v[j].imag() / n;
  }
}

// Writes 29 bits: 5 of exponent, 23 of mantissa, 1 of sign, with magnitude m x 2^(e - 23). For
// 5.0, e is 3 and m is 5 x 2^20.
void PutCodedFloat(CodeWriter* w, double value) {
  uint32_t sign = value < 0;
  double a = std::fabs(value);
  uint32_t e = 0, m = 0;
  if (a > 0) {
    while (e < 31 && a >= std::ldexp(1.0, e)) ++e;
    double scaled = std::ldexp(a, 23 - static_cast<int>(e));
    // A value just below a power of two can round up to 2^23, which would spill into the sign bit,
    // so the mantissa is capped.
    m = static_cast<uint32_t>(std::min(std::llround(scaled), (1LL << 23) - 1));
  }
  PutBits(w, e | (m << 5) | (sign << 28), 29);
}

inline int Width(uint32_t v) {
  int w = 0;
  while (v) {
    ++w;
    v >>= 1;
  }
  return w;
}

// Writes coefficients 2..N-1 (quantised magnitudes and signs) as runs, choosing the
// run split with the fewest bits.
void WriteRuns(CodeWriter* w, const std::vector<uint32_t>& mag, const std::vector<bool>& neg, int n) {
  // Chunks hold 8 coefficients, the last one perhaps fewer: n = 2048 gives 256 chunks, the last
  // with 6.
  const int chunks = (n - 2 + 7) / 8;
  std::vector<int> width(chunks, 0), nonzero(chunks, 0), size(chunks, 0);
  for (int t = 0; t < chunks; ++t)
    for (int i = 2 + 8 * t; i < std::min(n, 2 + 8 * t + 8); ++i) {
      width[t] = std::max(width[t], Width(mag[i]));
      nonzero[t] += mag[i] != 0;
      ++size[t];
    }
  const int kOptions = 17;  // a single chunk, or one of the 16 run lengths
  // cost[t] is the fewest bits that code chunks t to the end, so filling it backwards means
  // cost[end] is already final.
  std::vector<uint64_t> cost(chunks + 1, UINT64_MAX);
  std::vector<int> option(chunks + 1, 0), runWidth(chunks + 1, 0);
  cost[chunks] = 0;
  for (int t = chunks - 1; t >= 0; --t) {
    for (int o = 0; o < kOptions; ++o) {
      int len = o == 0 ? 1 : kRunLength[o - 1];
      int end = std::min(t + len, chunks);
      int wd = 0, nz = 0, coefs = 0;
      for (int u = t; u < end; ++u) {
        wd = std::max(wd, width[u]);
        nz += nonzero[u];
        coefs += size[u];
      }
      // The header takes 5 bits for a single chunk (flag and width) or 9 for a run (also a length
      // index). Two chunks of width 3 cost 57 bits plus signs as one run but 58 apart; with widths
      // 3 and 1, splitting wins at 42 against 57. A run of width 0 costs its header alone.
      uint64_t bits = (o == 0 ? 5 : 9) + uint64_t(wd) * coefs + (wd ? nz : 0) + cost[end];
      if (bits < cost[t]) {
        cost[t] = bits;
        option[t] = o;
        runWidth[t] = wd;
      }
    }
  }
  for (int t = 0; t < chunks;) {
    int o = option[t], len = o == 0 ? 1 : kRunLength[o - 1];
    // A run length may reach past the last chunk; both the cost and the output stop at the end.
    int end = std::min(t + len, chunks);
    if (o == 0) {
      PutBits(w, 0, 1);
    } else {
      PutBits(w, 1, 1);
      PutBits(w, o - 1, 4);
    }
    int wd = runWidth[t];
    PutBits(w, wd, 4);
    if (wd)
      for (int i = 2 + 8 * t; i < std::min(n, 2 + 8 * end); ++i) {
        PutBits(w, mag[i], wd);
        if (mag[i]) PutBits(w, neg[i], 1);
      }
    t = end;
  }
}

}  // namespace

void SetUpTransformEncoder(TransformEncoder* e, int rate, int channels, bool useDct, int quality) {
  e->rate = rate;
  e->channels = channels;
  e->useDct = useDct;
  e->quality = std::clamp(quality, 1, 10);
  e->frameLength = rate >= 44100 ? 2048 : rate >= 22050 ? 1024 : 512;
  e->length = useDct ? e->frameLength : e->frameLength * channels;
  e->transforms = useDct ? channels : 1;
  e->blockSamples = e->frameLength * channels;
  e->overlap = e->blockSamples / 16;
  // The real DFT sees the interleaved channels as one signal, so its band limits use the combined
  // rate.
  const int effective = useDct ? rate : rate * channels;
  const int nyquist = (effective + 1) / 2;
  e->bandCount = 0;
  while (e->bandCount < 25 && kBandEdges[e->bandCount] < nyquist) ++e->bandCount;
  e->bandStarts.assign(e->bandCount + 1, 0);
  for (int i = 0; i < e->bandCount; ++i) {
    // Band starts count coefficient pairs, hence length / 2. Pair 0 is sent separately, so a start
    // of 0 becomes 1. At 44100 Hz with the DCT, the 100 Hz edge falls at 100 x 1024 / 22050 = 4.
    int s = static_cast<int>(int64_t(kBandEdges[i]) * (e->length / 2) / nyquist);
    e->bandStarts[i] = s ? s : 1;
  }
  e->bandStarts[e->bandCount] = e->length / 2;
  // Narrow bands can collapse at high rates: at 192000 Hz with the DCT, edges 0 and 100 both give
  // start 1. All bands then share one quantiser index.
  e->bandsDistinct = true;
  for (int i = 0; i < e->bandCount; ++i)
    if (e->bandStarts[i + 1] <= e->bandStarts[i]) e->bandsDistinct = false;
}

void EncodeTransformBlock(TransformEncoder* e, const int16_t* samples, size_t count, size_t block,
                          std::vector<uint8_t>* out) {
  const int n = e->length, nb = e->bandCount;
  // Blocks advance by T - M, so each repeats the last M samples of the one before.
  const size_t start = block * size_t(e->blockSamples - e->overlap);
  const double scale = static_cast<float>(2.0 / std::sqrt(double(n)));
  // Quality 5 asks for 22.5 dB, which allows noise of about 0.56% of the signal power.
  const double target = 10.0 + 2.5 * e->quality;  // signal-to-noise ratio in dB
  CodeWriter w;
  StartBits(&w, out);
  if (e->useDct) PutBits(&w, 0, 2);
  std::vector<double> x(n), c(n);
  std::vector<uint32_t> mag(n);
  std::vector<bool> neg(n);
  std::vector<int> band(n, nb - 1);
  for (int k = 0; k < nb; ++k)
    for (int i = 2 * e->bandStarts[k]; i < 2 * e->bandStarts[k + 1] && i < n; ++i) band[i] = k;
  for (int ch = 0; ch < e->transforms; ++ch) {
    for (int i = 0; i < n; ++i) {
      size_t pos = e->useDct ? start + size_t(i) * e->channels + ch : start + i;
      x[i] = (pos < count ? samples[pos] : 0) / scale;
    }
    if (e->useDct)
      ForwardDct(x.data(), n, c.data());
    else
      ForwardRdft(x.data(), n, c.data());
    // Band energies and the largest magnitude per band.
    std::vector<double> energy(nb, 0), peak(nb, 0);
    std::vector<int> members(nb, 0);
    double power = 0;
    for (int i = 2; i < n; ++i) {
      energy[band[i]] += c[i] * c[i];
      peak[band[i]] = std::max(peak[band[i]], std::fabs(c[i]));
      ++members[band[i]];
      power += c[i] * c[i];
    }
    // Allowed noise: a share of the signal power, floored at about one 16-bit step per
    // sample, spread over the bands in proportion to their energy to the power kShaping.
    const double allowed = std::max(power * std::pow(10.0, -target / 10), n * 0.5);
    std::vector<double> base(nb);
    std::vector<int> floorQ(nb);
    for (int k = 0; k < nb; ++k) {
      // A uniform quantiser's noise is step² / 12, so the wanted step is sqrt(12 x noise), turned
      // into an index by the logarithm. A mean energy of 10000 gives noise 10, step 10.95 and
      // index 15.7. The 1e-9 keeps the logarithm finite for a silent band.
      double perCoef = members[k] ? energy[k] / members[k] : 0;
      base[k] =
          e->bandsDistinct ? std::log10(std::sqrt(12.0 * std::pow(perCoef + 1e-9, kShaping))) / kQuantiserConstant : 0;
      // Keeps magnitudes within 32767, or 15 bits. A peak of 65534 needs index 5, plus one for
      // margin: 6, a step of about 2.5.
      floorQ[k] =
          peak[k] > 32767 ? static_cast<int>(std::ceil(std::log10(peak[k] / 32767) / kQuantiserConstant)) + 1 : 0;
    }
    auto choose = [&](int offset, std::vector<int>* q) {
      int common = 0;
      for (int k = 0; k < nb; ++k) common = std::max(common, floorQ[k]);
      for (int k = 0; k < nb; ++k) {
        int v = static_cast<int>(std::lround(base[k])) + offset;
        v = std::max(v, e->bandsDistinct ? floorQ[k] : common);
        (*q)[k] = std::clamp(v, 0, 255);
      }
    };
    auto noise = [&](const std::vector<int>& q) {
      double total = 0;
      for (int i = 2; i < n; ++i) {
        double step = Step(q[band[i]]);
        // Rounds up only from a fraction of about 0.7, so 1.6 steps become 1 and small values
        // become 0. The final quantising must round the same way, or the noise measured here would
        // not be the noise coded.
        double v = std::floor(std::fabs(c[i]) / step + 0.5 - kDeadZone);
        if (v < 0) v = 0;
        double r = v * step - std::fabs(c[i]);
        total += r * r;
      }
      return total;
    };
    // The largest offset whose noise stays within the allowance.
    std::vector<int> q(nb);
    // Binary search that treats noise as growing with the offset. Rounding mid up keeps it above
    // lo, so the loop ends. If no tested offset fits, lo stays at -300 and the finest permitted
    // indices are used.
    int lo = -300, hi = 300;
    choose(lo, &q);
    while (lo < hi) {
      int mid = (lo + hi + 1) / 2;
      choose(mid, &q);
      if (noise(q) <= allowed)
        lo = mid;
      else
        hi = mid - 1;
    }
    // The last probe may have been a rejected offset, so q is computed again for the final one.
    choose(lo, &q);
    for (int i = 2; i < n; ++i) {
      double step = Step(q[band[i]]);
      double v = std::floor(std::fabs(c[i]) / step + 0.5 - kDeadZone);
      mag[i] = static_cast<uint32_t>(std::clamp(v, 0.0, 32767.0));
      neg[i] = c[i] < 0;
    }
    PutCodedFloat(&w, c[0]);
    PutCodedFloat(&w, c[1]);
    for (int k = 0; k < nb; ++k) PutBits(&w, q[k], 8);
    WriteRuns(&w, mag, neg, n);
  }
  FinishBits(&w, 4);
}
