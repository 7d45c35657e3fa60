#include "tessaphon/mix/click.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::mix {

namespace {

constexpr std::size_t kMaxBeats = 4096;
constexpr std::int64_t kQuarter = 960;

double setting(const tssn::Session& s, std::string_view key, double fallback) {
  const auto found = s.edit.values.find(key);
  if (found == s.edit.values.end() || !std::isfinite(found->second)) return fallback;
  return found->second;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The start tick of the beat holding tick `m`.
std::int64_t beat_start(const time::TempoMapData& map, std::int64_t m) {
  if (map.meters.empty()) return floor_div(m, kQuarter) * kQuarter;
  return m - time::bar_beat_at(map, m).tick;
}

bool accented(const time::TempoMapData& map, std::int64_t b) {
  if (map.meters.empty()) return ((floor_div(b, kQuarter) % 4) + 4) % 4 == 0;
  return time::bar_beat_at(map, b).beat == 1;
}

std::int64_t beat_step(const time::TempoMapData& map, std::int64_t b) {
  if (map.meters.empty()) return kQuarter;
  return time::meter_beat_ticks(time::meter_at(map, b));
}

}  // namespace

void mix_click(const tssn::Session& session, std::int64_t pos, std::uint64_t frames,
               std::span<std::vector<float>> main) {
  if (main.empty()) return;
  const double rate = session.sample_rate;
  const auto length = static_cast<std::int64_t>(0.03 * rate);
  if (length <= 0) return;
  const double gain = std::pow(10.0, std::clamp(setting(session, "click.volume_db", -6.0), -60.0, 12.0) / 20.0);
  const double accent_note = std::clamp(setting(session, "click.accent_note", 84.0), 0.0, 127.0);
  const double normal_note = std::clamp(setting(session, "click.normal_note", 72.0), 0.0, 127.0);
  const double accent_amp = std::clamp(setting(session, "click.accent_velocity", 127.0), 1.0, 127.0) / 127.0 * gain;
  const double normal_amp = std::clamp(setting(session, "click.normal_velocity", 100.0), 1.0, 127.0) / 127.0 * gain;
  const auto& map = session.tempo;
  std::int64_t x = 0;
  if (__builtin_sub_overflow(pos, length, &x)) x = std::numeric_limits<std::int64_t>::min();
  const std::int64_t t = time::samples_to_tick(map, x, session.sample_rate);
  const std::int64_t m = t < 1 ? -1 : t - 1;
  std::int64_t b = beat_start(map, m);
  const std::int64_t cycle_end = pos + static_cast<std::int64_t>(frames);
  for (std::size_t beat = 0; beat < kMaxBeats; ++beat) {
    const std::int64_t h = time::tick_to_samples(map, b, session.sample_rate);
    if (h >= cycle_end || h == std::numeric_limits<std::int64_t>::max()) break;
    if (pos < h + length) {
      const bool accent = accented(map, b);
      const double note = accent ? accent_note : normal_note;
      const auto amp = static_cast<float>(accent ? accent_amp : normal_amp);
      const double omega = 2.0 * std::numbers::pi * 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
      for (std::int64_t j = std::max<std::int64_t>(pos - h, 0); j < length; ++j) {
        const std::int64_t i = h + j - pos;
        if (i >= static_cast<std::int64_t>(frames)) break;
        const auto s = static_cast<float>(std::sin(static_cast<double>(j) * omega / rate));
        const auto e = static_cast<float>(std::exp(-6.0 * static_cast<double>(j) / static_cast<double>(length)));
        const float v = s * e * amp;
        for (auto& buffer : main) {
          if (static_cast<std::uint64_t>(i) < buffer.size()) buffer[static_cast<std::size_t>(i)] += v;
        }
      }
    }
    std::int64_t next = 0;
    if (__builtin_add_overflow(b, std::max<std::int64_t>(beat_step(map, b), 1), &next)) break;
    b = next;
  }
}

}  // namespace tessaphon::mix
