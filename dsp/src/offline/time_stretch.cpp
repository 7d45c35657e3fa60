#include "tessaphon/dsp/offline/time_stretch.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "tessaphon/dsp/plugins/conversions.hpp"
#include "tessaphon/dsp/resample.hpp"

namespace tessaphon::dsp {
namespace {

using Channels = std::vector<std::vector<float>>;

std::size_t longest(std::span<const std::vector<float>> channels) {
  std::size_t n = 0;
  for (const auto& c : channels) n = std::max(n, c.size());
  return n;
}

std::size_t capped_round(double value) {
  const double r = std::round(value);
  if (!(r > 0.0)) return 0;
  return r >= static_cast<double>(kMaxOfflineLength) ? kMaxOfflineLength
                                                     : static_cast<std::size_t>(r);
}

// How alike the mono mix is at `candidate` and at `templ` over every second sample of half a
// window, with the candidate's energy taken out. The mix is kept split by index parity, so that
// every comparison reads two contiguous runs, and padded with zeros past the end (reads there
// count as silence). Only the mix is held: large offline renders are bound by memory traffic.
class SimilarityScan {
  using Lanes = float __attribute__((vector_size(16)));
  static Lanes load_lanes(const float* at) {
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
  }
  static double lane_sum(Lanes lanes) {
    return (static_cast<double>(lanes[0]) + lanes[1]) + (static_cast<double>(lanes[2]) + lanes[3]);
  }

 public:
  SimilarityScan(std::span<const std::vector<float>> channels, std::size_t length, std::size_t half,
                 std::size_t reach)
      : terms_((half + 1) / 2) {
    const std::size_t size = (length + reach) / 2 + terms_ + 2;
    const float scale = channels.empty() ? 1.0f : 1.0f / static_cast<float>(channels.size());
    for (std::size_t parity = 0; parity < 2; ++parity) {
      auto& phase = phases_[parity];
      phase.assign(size, 0.0f);
      for (std::size_t i = parity, k = 0; i < length; i += 2, ++k) {
        float mix = 0.0f;
        for (const auto& c : channels) {
          if (i < c.size()) mix += c[i];
        }
        phase[k] = mix * scale;
      }
    }
  }

  double score(std::int64_t templ, std::int64_t candidate) const {
    const float* a = phases_[templ & 1].data() + (templ >> 1);
    const float* b = phases_[candidate & 1].data() + (candidate >> 1);
    // Independent single-precision sums, ample for picking the best match.
    Lanes c0{}, c1{}, e0{}, e1{};
    std::size_t m = 0;
    for (; m + 8 <= terms_; m += 8) {
      const Lanes b0 = load_lanes(b + m), b1 = load_lanes(b + m + 4);
      c0 += load_lanes(a + m) * b0;
      c1 += load_lanes(a + m + 4) * b1;
      e0 += b0 * b0;
      e1 += b1 * b1;
    }
    double cross = lane_sum(c0 + c1), energy = lane_sum(e0 + e1);
    for (; m < terms_; ++m) {
      cross += static_cast<double>(a[m]) * b[m];
      energy += static_cast<double>(b[m]) * b[m];
    }
    return cross / std::sqrt(1e-9 + energy);
  }

 private:
  std::size_t terms_;
  std::array<std::vector<float>, 2> phases_;
};

}  // namespace

Channels copy_to_length(std::span<const std::vector<float>> channels, std::size_t length) {
  Channels out;
  out.reserve(channels.size());
  for (const auto& c : channels) {
    out.emplace_back(length, 0.0f);
    std::copy_n(c.begin(), std::min(length, c.size()), out.back().begin());
  }
  return out;
}

Channels time_stretch(std::span<const std::vector<float>> channels, double ratio, float rate) {
  ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.1, 10.0) : 1.0;
  const std::size_t len = longest(channels);
  const std::size_t out_len = capped_round(static_cast<double>(len) * ratio);
  if (std::abs(ratio - 1.0) < 1e-9) return copy_to_length(channels, out_len);

  const float r = sanitize_rate(rate);
  const auto tol =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(0.01 * r)), 8, 2048);
  std::size_t n = static_cast<std::size_t>(std::floor(0.04 * r));
  n = std::clamp<std::size_t>(n - n % 2, 64, 8192);
  const std::size_t h = n / 2;
  std::vector<float> window(n);
  for (std::size_t i = 0; i < n; ++i)
    window[i] =
        static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                static_cast<double>(n)));

  // Candidates reach a tolerance past the nominal read position, templates half a window past
  // the previous pick, and both read half a window on.
  const SimilarityScan scan(channels, len, h, static_cast<std::size_t>(tol) + 2 * n + 8);
  Channels out;
  out.reserve(channels.size());
  for (std::size_t c = 0; c < channels.size(); ++c) out.emplace_back(out_len + n, 0.0f);
  std::int64_t previous = 0;
  const auto half = static_cast<std::int64_t>(h);
  for (std::size_t k = 0, p = 0; p < out_len; ++k, p = k * h) {
    std::int64_t start = 0;
    if (k > 0) {
      const auto w = static_cast<std::int64_t>(std::round(static_cast<double>(p) / ratio));
      const std::int64_t lo = std::max<std::int64_t>(w - tol, 0), hi = w + tol;
      const std::int64_t templ = previous + half;
      std::int64_t best = w < 0 ? 0 : w;
      if (lo <= hi) {
        double best_score = -INFINITY;
        bool found = false;
        for (std::int64_t s = lo; s <= hi; s += 4) {
          const double score = scan.score(templ, s);
          if (!found || score > best_score) {
            best = s;
            best_score = score;
            found = true;
          }
        }
        const std::int64_t coarse = best;
        for (std::int64_t s = std::max(lo, coarse - 3); s <= std::min(hi, coarse + 3); ++s) {
          const double score = scan.score(templ, s);
          if (score > best_score) {
            best = s;
            best_score = score;
          }
        }
      }
      start = best;
    }
    for (std::size_t c = 0; c < channels.size(); ++c) {
      const auto& x = channels[c];
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = static_cast<std::size_t>(start) + i;
        if (from < x.size()) out[c][p + i] += x[from] * window[i];
      }
    }
    previous = start;
  }
  // Every hop starts half a window after the last, so a sample past the first half window lies
  // under the falling half of one window and the rising half of the next.
  for (auto& c : out) {
    for (std::size_t i = 0; i < out_len; ++i) {
      const std::size_t r = i % h;
      const float weight = i < h ? window[r] : window[r + h] + window[r];
      if (weight > 0.001f) c[i] /= weight;
    }
    c.resize(out_len);
  }
  return out;
}

Channels pitch_shift(std::span<const std::vector<float>> channels, float semitones, float rate) {
  const float st = std::isfinite(semitones) ? std::clamp(semitones, -48.0f, 48.0f) : 0.0f;
  if (std::abs(st) < 1e-4f) return Channels(channels.begin(), channels.end());
  const double d = std::exp2(static_cast<double>(st) / 12.0);
  Channels stretched;
  if (d >= 0.1 && d <= 10.0) {
    stretched = time_stretch(channels, d, rate);
  } else {
    const Channels once = time_stretch(channels, std::sqrt(d), rate);
    stretched = time_stretch(once, std::sqrt(d), rate);
  }
  const std::size_t s = longest(channels);
  const std::size_t e = longest(stretched);
  Channels out;
  if (s == 0 || e == 0) {
    for (const auto& c : channels) out.emplace_back(c.size(), 0.0f);
    return out;
  }
  const double ratio = static_cast<double>(s) / static_cast<double>(e);
  if (std::isnormal(ratio)) {
    const SincTable table = make_sinc_table(resample_cutoff(ratio));
    for (const auto& c : stretched) out.push_back(resample_direct(c, s, table, ratio));
  } else {
    out = copy_to_length(stretched, s);
  }
  for (std::size_t c = 0; c < out.size() && c < channels.size(); ++c)
    out[c].resize(channels[c].size());
  return out;
}

}  // namespace tessaphon::dsp
