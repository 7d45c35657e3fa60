#include "tessaphon/mix/gain_ramp.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/tssn/automation_lane.hpp"

namespace tessaphon::mix {

namespace {

constexpr float kSilenceDb = -144.0f;

float ceiled_gain(double db, float ceiling) {
  const double limited = std::min<double>(db, ceiling);
  if (std::isnan(limited) || limited <= kSilenceDb) return 0.0f;
  return static_cast<float>(std::pow(10.0, std::min(limited, 200.0) / 20.0));
}

bool lane_active(const GainTerm& t) { return t.lane_in_use && t.lane != nullptr && !t.lane->points.empty(); }

float fader_value(std::span<const GainTerm> terms, std::int64_t x) {
  float sum = -0.0f;
  for (const auto& t : terms) sum += gain_term_value(t, x);
  return sum;
}

// The end (inclusive, relative to start) of the piece that begins at `m`.
std::uint64_t piece_end(std::span<const GainTerm> terms, std::int64_t start, std::uint64_t m, std::uint64_t frames) {
  std::uint64_t end = frames - 1;
  const std::int64_t from = start + static_cast<std::int64_t>(m);
  for (const auto& t : terms) {
    if (!lane_active(t)) continue;
    const auto& pts = t.lane->points;
    const auto next = std::upper_bound(pts.begin(), pts.end(), from,
                                       [](std::int64_t v, const tssn::AutomationPoint& p) { return v < p.at; });
    if (next == pts.end()) continue;
    const std::int64_t rel = next->at - start;
    if (rel >= 0 && static_cast<std::uint64_t>(rel) < end) end = static_cast<std::uint64_t>(rel);
  }
  return std::max(end, m);
}

}  // namespace

float db_to_gain(float db) {
  if (std::isnan(db) || db <= kSilenceDb) return 0.0f;
  return static_cast<float>(std::pow(10.0, std::min(db, 200.0f) / 20.0));
}

float gain_term_value(const GainTerm& term, std::int64_t x) {
  if (!lane_active(term)) return term.static_db;
  const auto& pts = term.lane->points;
  if (pts.size() == 1 || x <= pts.front().at) return pts.front().value;
  const auto after = std::upper_bound(pts.begin(), pts.end(), x,
                                      [](std::int64_t v, const tssn::AutomationPoint& p) { return v < p.at; });
  if (after == pts.end()) return pts.back().value;
  const auto& p = *(after - 1);
  const auto& q = *after;
  if (q.at <= p.at) return p.value;
  if (tssn::is_stepped(term.lane->param)) return p.value;
  const double f = static_cast<double>(x - p.at) / static_cast<double>(q.at - p.at);
  return static_cast<float>(static_cast<double>(p.value) + (static_cast<double>(q.value) - p.value) * f);
}

void apply_db_ramp(std::span<float> samples, float a, float b, float ceiling) {
  const std::size_t n = samples.size();
  if (n == 0) return;
  if (std::isnan(a) || std::isnan(b)) {
    std::fill(samples.begin(), samples.end(), 0.0f);
    return;
  }
  if (n == 1 || a == b) {
    const float g = ceiled_gain(a, ceiling);
    for (auto& s : samples) s *= g;
    return;
  }
  const double span = static_cast<double>(n - 1);
  if (std::fabs(a) <= 1000.0f && std::fabs(b) <= 1000.0f) {
    const double step = (static_cast<double>(b) - a) / span;
    const double ratio = std::pow(10.0, step / 20.0);
    const float ceiling_gain = ceiled_gain(ceiling, ceiling);
    double gain = ceiled_gain(a, ceiling);
    double running = std::pow(10.0, std::min<double>(a, 200.0) / 20.0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const double db = a + static_cast<double>(i) * step;
      if (std::isnan(db) || db <= kSilenceDb) {
        gain = 0.0;
      } else if (db >= ceiling) {
        gain = ceiling_gain;
      } else {
        gain = running;
      }
      samples[i] *= static_cast<float>(gain);
      running *= ratio;
    }
    samples[n - 1] *= ceiled_gain(b, ceiling);
    return;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double f = static_cast<double>(i) / span;
    samples[i] *= ceiled_gain(a * (1.0 - f) + b * f, ceiling);
  }
  samples[n - 1] *= ceiled_gain(b, ceiling);
}

void apply_fader_gain(std::span<const GainTerm> terms, std::int64_t start, std::uint64_t frames,
                      std::span<std::vector<float>> buffers, float ceiling_db) {
  std::uint64_t m = 0;
  while (m < frames) {
    const std::uint64_t o = piece_end(terms, start, m, frames);
    const float u = fader_value(terms, start + static_cast<std::int64_t>(m));
    const float w = fader_value(terms, start + static_cast<std::int64_t>(o));
    for (auto& b : buffers) {
      if (b.size() > o) apply_db_ramp(std::span<float>(b.data() + m, o - m + 1), u, w, ceiling_db);
    }
    m = o + 1;
  }
}

void copy_with_fader_gain(std::span<const GainTerm> terms, std::int64_t start, std::uint64_t frames,
                          std::span<const std::vector<float>> source, float ceiling_db,
                          std::span<std::vector<float>> destination) {
  std::uint64_t m = 0;
  const std::size_t count = std::min(source.size(), destination.size());
  while (m < frames) {
    const std::uint64_t o = piece_end(terms, start, m, frames);
    const float u = fader_value(terms, start + static_cast<std::int64_t>(m));
    const float w = fader_value(terms, start + static_cast<std::int64_t>(o));
    for (std::size_t i = 0; i < count; ++i) {
      const auto& s = source[i];
      auto& d = destination[i];
      if (s.size() <= o || d.size() <= o) continue;
      std::copy(s.begin() + static_cast<std::ptrdiff_t>(m), s.begin() + static_cast<std::ptrdiff_t>(o + 1),
                d.begin() + static_cast<std::ptrdiff_t>(m));
      apply_db_ramp(std::span<float>(d.data() + m, o - m + 1), u, w, ceiling_db);
    }
    m = o + 1;
  }
}

}  // namespace tessaphon::mix
