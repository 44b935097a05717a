// Resampling to 48 kHz with libsoxr; sound already at that rate passes through unchanged.
#include "tools/vexotool/export/resampler.h"

bool OpenResampler(Resampler* r, unsigned inputRate, unsigned channels, std::string* error) {
  r->channels = channels;
  r->ratio = double(kOpusRate) / inputRate;
  if (inputRate == kOpusRate) return true;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t problem = nullptr;
  r->soxr = soxr_create(inputRate, kOpusRate, channels, &problem, &io, &quality, nullptr);
  if (!r->soxr) *error = std::string("resampler: ") + (problem ? problem : "cannot start");
  return r->soxr != nullptr;
}

namespace {

// Runs the filter on `frames` sample frames (none: the end of the input) until it has
// taken them all and given what it can.
void Run(Resampler* r, const float* in, size_t frames, std::vector<float>* out) {
  const size_t room = size_t(double(frames) * r->ratio) + 1024;
  for (;;) {
    const size_t at = out->size();
    out->resize(at + room * r->channels);
    size_t taken = 0, given = 0;
    soxr_process(r->soxr, in, frames, &taken, out->data() + at, room, &given);
    out->resize(at + given * r->channels);
    if (in) {
      in += taken * r->channels;
      frames -= taken;
      if (frames == 0 && given < room) return;
    } else if (given == 0) {
      return;
    }
  }
}

}  // namespace

void Resample(Resampler* r, const float* in, size_t frames, std::vector<float>* out) {
  if (!r->soxr) {
    out->insert(out->end(), in, in + frames * r->channels);
    return;
  }
  if (frames) Run(r, in, frames, out);
}

void FinishResampling(Resampler* r, std::vector<float>* out) {
  if (r->soxr) Run(r, nullptr, 0, out);
}

void CloseResampler(Resampler* r) {
  if (r->soxr) soxr_delete(r->soxr);
  r->soxr = nullptr;
}
