// Decoding speed of the two audio decoders, as multiples of real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "decode/dpcm.h"
#include "decode/transform_decoder.h"
#include "tests/support/dpcm_writer.h"
#include "tests/support/transform_block_writer.h"

namespace {

// A chunk of transform blocks shaped like music: loud low bands, thinning towards the top.
std::vector<uint8_t> MusicLikeBlocks(const TransformDecoder* d, bool dct, int blocks) {
  // A fixed seed gives the same blocks in each run, so timings can be compared.
  std::mt19937 random(7);
  const uint32_t n = d->transformLength;
  std::vector<uint8_t> chunk;
  for (int b = 0; b < blocks; ++b) {
    std::vector<TransformChannelCode> codes(d->transformChannels);
    for (TransformChannelCode& code : codes) {
      code.c0Bits = CodedInteger(static_cast<int32_t>(random() % 20000) - 10000);
      code.c1Bits = CodedInteger(static_cast<int32_t>(random() % 200) - 100);
      for (uint32_t k = 0; k < d->bandCount; ++k) code.quantisers.push_back(20 + random() % 20);
      // Starts at 2 because c0Bits and c1Bits are filled separately above.
      for (uint32_t i = 2; i < n; ++i) {
        // The limit is the largest magnitude drawn: 200 in the lowest eighth, 20 up to a third, 3
        // up to two thirds. Above that it is 1 for about one value in four and 0 otherwise, so
        // most of the top is zero. A limit of 3 draws from -3 to 3.
        uint32_t limit = i < n / 8 ? 200 : i < n / 3 ? 20 : i < n * 2 / 3 ? 3 : random() % 4 == 0;
        code.values.push_back(limit ? static_cast<int32_t>(random() % (2 * limit + 1)) - int32_t(limit) : 0);
      }
    }
    std::vector<uint8_t> block = TransformBlock(dct, codes, n);
    chunk.insert(chunk.end(), block.begin(), block.end());
  }
  return chunk;
}

// Encodes the chunk before the timed loop, so just decoding is measured. The same decoder serves
// all iterations.
void TransformRealtime(benchmark::State& state, uint32_t rate, uint32_t channels, uint32_t useDct) {
  TransformDecoder* d = TransformOpen(rate, channels, useDct);
  const int blocks = 16;
  std::vector<uint8_t> chunk = MusicLikeBlocks(d, useDct, blocks);
  for (auto _ : state) {
    // Back to the first block for each iteration; the decoder moves p on to the next block through
    // its last argument.
    const uint8_t* p = chunk.data();
    for (int b = 0; b < blocks; ++b) {
      const int16_t* samples;
      TransformDecodeBlock(d, &samples, nullptr, p, chunk.data() + chunk.size(), &p);
      benchmark::DoNotOptimize(samples);
    }
  }
  // The overlap is left out, as it is not new audio. If a block brought 7680 new bytes, 16 of them
  // at 44100 Hz stereo would be 122880 / 176400, about 0.7 seconds.
  double secondsPerIteration = blocks * double(d->blockBytes - d->overlapBytes) / (2.0 * channels * rate);
  // kIsRate divides the seconds of audio by the seconds spent, so 100 means a hundred times faster
  // than playback.
  state.counters["realtime"] =
      benchmark::Counter(secondsPerIteration * state.iterations(), benchmark::Counter::kIsRate);
  TransformClose(d);
}

// The trailing arguments are rate, channels and useDct.
BENCHMARK_CAPTURE(TransformRealtime, dct_44100_stereo, 44100, 2, 1);
BENCHMARK_CAPTURE(TransformRealtime, rdft_22050_stereo, 22050, 2, 0);

// One second of 22050 Hz 16-bit stereo as DPCM chunks of 1/15 second, each with its trees:
// two tones per channel plus white noise of the given amplitude.
void DpcmRealtime(benchmark::State& state, int noise) {
  // 22050 / 15 gives 1470 frames per chunk, which is 5880 bytes of 16-bit stereo.
  const uint32_t rate = 22050, framesPerChunk = rate / 15, chunks = 15;
  std::mt19937 random(3);
  std::vector<std::vector<uint8_t>> payloads;
  for (uint32_t c = 0; c < chunks; ++c) {
    std::vector<uint32_t> samples;
    for (uint32_t f = 0; f < framesPerChunk; ++f) {
      // Time runs on across chunks, so the tones keep their phase at chunk borders.
      double t = double(c * framesPerChunk + f) / rate;
      for (int ch = 0; ch < 2; ++ch) {
        // The first channel carries 220 Hz and the second 330 Hz, both with 1375 Hz on top. At
        // noise 400 the peak is at most 8900, well within 16 bits.
        double v = 6000 * std::sin(2 * M_PI * (220 + 110 * ch) * t) + 2500 * std::sin(2 * M_PI * 1375 * t) +
                   double(int(random() % (2 * noise + 1)) - noise);
        // Keeps the low 16 bits of the two's complement value: -1 becomes 0xFFFF.
        samples.push_back(uint32_t(int32_t(v)) & 0xFFFF);
      }
    }
    payloads.push_back(DpcmEncode(true, true, samples).Payload());
  }
  std::vector<uint8_t> ring(102400);
  // The size is in bytes and the elements are four bytes wide, hence the division.
  std::vector<uint32_t> scratch(DPCM_SCRATCH_SIZE / 4);
  for (auto _ : state) {
    // Each iteration starts at the front of the ring; a second of sound takes 88200 of its 102400
    // bytes.
    uint8_t* pos = ring.data();
    for (const std::vector<uint8_t>& p : payloads) {
      uint32_t n = DpcmDecode(p.data(),
                              p.data() + p.size(),
                              framesPerChunk * 4,
                              scratch.data(),
                              ring.data(),
                              ring.data() + ring.size(),
                              pos);
      pos += n;
      if (pos >= ring.data() + ring.size()) pos -= ring.size();
    }
    benchmark::DoNotOptimize(ring.data());
  }
  // 15 chunks of 1470 frames at 22050 Hz are exactly one second per iteration.
  state.counters["realtime"] =
      benchmark::Counter(double(chunks * framesPerChunk) / rate * state.iterations(), benchmark::Counter::kIsRate);
}

// Run to run the figure varies by a quarter on a busy machine: the median of five.
BENCHMARK_CAPTURE(DpcmRealtime, quiet_noise, 100)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(DpcmRealtime, loud_noise, 400)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
