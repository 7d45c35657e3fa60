#include "tessaphon/dsp/offline/transients.hpp"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "tessaphon/dsp/plugins/conversions.hpp"

namespace tessaphon::dsp {
namespace {

constexpr std::size_t kMaxAnalysedChannels = 64;
constexpr double kQuarterTone = 1.0293022;

struct FftrFree {
  void operator()(kiss_fftr_cfg cfg) const { kiss_fftr_free(cfg); }
};
using FftrPlan = std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, FftrFree>;

std::size_t frame_size(float rate) {
  const auto wanted = static_cast<std::size_t>(std::floor(0.012 * rate));
  std::size_t m = 64;
  while (m < wanted && m < 8192) m *= 2;
  return m;
}

std::vector<std::size_t> band_edges(float rate, std::size_t m) {
  std::vector<std::size_t> edges;
  const double top = std::min(0.45 * rate, 20000.0);
  const double bin_width = rate / static_cast<double>(m);
  for (double f = 30.0; f <= top; f *= kQuarterTone) {
    const auto bin = static_cast<std::size_t>(std::round(f / bin_width));
    if (edges.empty() || bin > edges.back()) edges.push_back(bin);
  }
  return edges;
}

std::size_t frames_in(double seconds, float rate, std::size_t hop) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(seconds * rate)) / hop);
}

std::size_t samples_in(double seconds, float rate) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(seconds * rate)));
}

// Samples past the end, and samples that are not numbers, count as 0.
float sample_at(const std::vector<float>& x, std::size_t i) {
  return i < x.size() && is_finite(x[i]) ? x[i] : 0.0f;
}

// The cumulative difference energy of one candidate's window and the scores read from it.
class DifferenceEnergy {
 public:
  DifferenceEnergy(std::span<const std::vector<float>> channels, std::size_t from, std::size_t to)
      : from_(from), sums_(to - from + 1, 0.0) {
    for (std::size_t i = from; i < to; ++i) {
      double d = 0.0;
      for (const auto& x : channels) {
        const double now = sample_at(x, i);
        const double before = i == 0 ? 0.0 : sample_at(x, i - 1);
        d += (now - before) * (now - before);
      }
      sums_[i - from + 1] = sums_[i - from] + d;
    }
  }
  double at(std::size_t p) const { return sums_[p - from_]; }
  // Mean energy over the `length` samples from p.
  double rate_after(std::size_t p, std::size_t length) const {
    return (at(p + length) - at(p)) / static_cast<double>(length);
  }

 private:
  std::size_t from_;
  std::vector<double> sums_;
};

}  // namespace

std::vector<BandFilter> triangle_filters(std::span<const std::size_t> edges) {
  std::vector<BandFilter> filters;
  for (std::size_t e = 0; e + 2 < edges.size(); ++e) {
    const std::size_t lo = edges[e], centre = edges[e + 1], hi = edges[e + 2];
    BandFilter f;
    float sum = 0.0f;
    for (std::size_t k = lo; k <= hi; ++k) {
      const float w = k <= centre ? static_cast<float>(k - lo) /
                                        static_cast<float>(std::max<std::size_t>(centre - lo, 1))
                                  : static_cast<float>(hi - k) /
                                        static_cast<float>(std::max<std::size_t>(hi - centre, 1));
      if (w == 0.0f) continue;
      f.bins.push_back(k);
      f.weights.push_back(w);
      sum += w;
    }
    if (!(sum > 0.0f)) continue;
    for (float& w : f.weights) w /= sum;
    filters.push_back(std::move(f));
  }
  return filters;
}

std::vector<std::uint64_t> detect_transients(std::span<const std::vector<float>> all_channels,
                                             float rate_in, float sensitivity) {
  const auto channels = all_channels.first(std::min(all_channels.size(), kMaxAnalysedChannels));
  std::size_t len = 0;
  for (const auto& c : channels) len = std::max(len, c.size());
  const float rate = sanitize_rate(rate_in);
  const std::size_t m = frame_size(rate);
  const std::size_t hop = m / 4;
  if (len < m || channels.empty()) return {};
  const float s = std::isfinite(sensitivity) ? std::clamp(sensitivity, 0.0f, 1.0f) : 0.5f;

  const auto filters = triangle_filters(band_edges(rate, m));
  std::vector<float> window(m);
  for (std::size_t n = 0; n < m; ++n)
    window[n] =
        static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) /
                                                static_cast<double>(m)));

  // Onset curve: the rise of each band over the previous frame's band and its neighbours.
  const std::size_t frames = (len - m) / hop + 1;
  const std::size_t half = m / 2;
  FftrPlan plan(kiss_fftr_alloc(static_cast<int>(m), 0, nullptr, nullptr));
  std::vector<kiss_fft_scalar> input(m);
  std::vector<kiss_fft_cpx> spectrum(half + 1);
  std::vector<double> power(half + 1);
  std::vector<double> energy(frames), onset(frames, 0.0);
  std::vector<double> bands(filters.size()), previous(filters.size());
  const double scale = 40000.0 / static_cast<double>(m);
  const double per_channel = 1.0 / static_cast<double>(channels.size());
  for (std::size_t t = 0; t < frames; ++t) {
    std::fill(power.begin(), power.end(), 0.0);
    const std::size_t start = t * hop;
    for (const auto& x : channels) {
      for (std::size_t n = 0; n < m; ++n) input[n] = sample_at(x, start + n) * window[n];
      kiss_fftr(plan.get(), input.data(), spectrum.data());
      for (std::size_t k = 0; k <= half; ++k) {
        const double re = spectrum[k].r, im = spectrum[k].i;
        power[k] += (re * re + im * im) * per_channel;
      }
    }
    double e = 0.0;
    for (const double p : power) e += p;
    energy[t] = e;
    for (std::size_t j = 0; j < filters.size(); ++j) {
      double sum = 0.0;
      for (std::size_t b = 0; b < filters[j].bins.size(); ++b) {
        const std::size_t k = filters[j].bins[b];
        if (k <= half) sum += filters[j].weights[b] * std::sqrt(power[k]);
      }
      bands[j] = std::log10(1.0 + scale * sum);
    }
    if (t > 0) {
      double o = 0.0;
      for (std::size_t j = 0; j < bands.size(); ++j) {
        double reference = previous[j];
        if (j > 0) reference = std::max(reference, previous[j - 1]);
        if (j + 1 < bands.size()) reference = std::max(reference, previous[j + 1]);
        o += std::max(0.0, bands[j] - reference);
      }
      onset[t] = o;
    }
    std::swap(bands, previous);
  }

  // Peak picking, then each candidate placed on a sample.
  const std::size_t a = frames_in(0.03, rate, hop), back = frames_in(0.1, rate, hop),
                    ahead = frames_in(0.07, rate, hop);
  const double delta = 2.5 * std::exp2((0.5 - static_cast<double>(s)) * 4.0);
  const std::size_t s6 = samples_in(0.006, rate), s3 = samples_in(0.003, rate),
                    s05 = samples_in(0.0005, rate);
  const std::size_t reach = m + m / 2;  // 1.5 frames
  std::vector<std::uint64_t> positions;
  bool any_accepted = false;
  std::size_t last_frame = 0;
  for (std::size_t r = 0; r < frames; ++r) {
    const double o = onset[r];
    if (!(o > 0.0)) continue;
    if (any_accepted && r - last_frame < a) continue;
    const std::size_t lo = r >= a ? r - a : 0, hi = std::min(frames - 1, r + a);
    if (o < *std::max_element(onset.begin() + static_cast<std::ptrdiff_t>(lo),
                              onset.begin() + static_cast<std::ptrdiff_t>(hi) + 1))
      continue;
    const std::size_t mean_lo = r >= back ? r - back : 0, mean_hi = std::min(frames - 1, r + ahead);
    double mean = 0.0;
    for (std::size_t k = mean_lo; k <= mean_hi; ++k) mean += onset[k];
    mean /= static_cast<double>(mean_hi - mean_lo + 1);
    if (o < mean + delta) continue;

    const std::size_t n = r * hop;
    const std::size_t y = n >= s6 ? n - s6 : 0;
    const DifferenceEnergy d(channels, y, n + reach + s3);
    auto after = [&](std::size_t p) { return d.rate_after(p, s3) + 1e-12; };
    auto before = [&](std::size_t p) {
      const std::size_t from = p >= s6 ? p - s6 : 0;
      return (d.at(p) - d.at(from)) / static_cast<double>(std::max<std::size_t>(p - from, 1)) +
             1e-12;
    };
    auto score = [&](std::size_t p) { return std::log(after(p) / before(p)); };
    std::size_t best = n;
    double best_score = score(n);
    for (std::size_t p = n + 1; p < n + reach; ++p) {
      const double sc = score(p);
      if (best_score <= sc) {
        best = p;
        best_score = sc;
      }
    }
    const double rise = std::sqrt(after(best) * before(best));
    std::size_t position = best;
    for (std::size_t q = best >= s3 ? best - s3 : 0; q < best; ++q) {
      if (d.rate_after(q, s05) > rise) {
        position = q;
        break;
      }
    }
    const double previous_energy = energy[r == 0 ? 0 : r - 1];
    const bool louder =
        energy[r] > previous_energy || (r + 1 < frames && energy[r + 1] > previous_energy);
    if (!louder && best_score < 0.6931471805599453) continue;
    if (positions.empty() || position > positions.back()) positions.push_back(position);
    any_accepted = true;
    last_frame = r;
  }
  return positions;
}

}  // namespace tessaphon::dsp
