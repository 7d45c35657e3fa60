#include "tessaphon/mix/transport_info.hpp"

#include <cmath>
#include <limits>

#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::mix {

namespace {
std::int64_t round_saturating(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}
}  // namespace

dsp::TransportInfo build_transport_info(const tssn::Session& session, std::int64_t position, bool playing,
                                        bool recording) {
  const auto& map = session.tempo;
  double t = time::samples_to_tick_exact(map, position, session.sample_rate);
  if (!std::isfinite(t)) t = 0.0;
  const std::int64_t w = round_saturating(t);
  std::uint32_t num = 4;
  std::uint32_t den = 4;
  if (!map.meters.empty()) {
    const auto* m = &map.meters.front();
    for (const auto& e : map.meters) {
      if (e.tick <= w) m = &e;
    }
    num = m->numerator;
    den = m->denominator;
  }
  double bpm = 120.0;
  if (!map.tempos.empty()) {
    bpm = map.tempos.front().bpm;
    for (const auto& e : map.tempos) {
      if (e.tick <= w) bpm = e.bpm;
    }
  }
  const std::int64_t bar = time::bar_beat_at(map, w).bar;
  dsp::TransportInfo info;
  info.tempo = bpm;
  info.position_samples = position;
  info.position_seconds = static_cast<double>(position) / std::max<double>(session.sample_rate, 1.0);
  info.position_beats = t / 960.0;
  info.bar_start_beats = static_cast<double>(time::bar_start_tick(map, bar)) / 960.0;
  info.bar_number = bar - 1;
  info.time_signature_numerator = num;
  info.time_signature_denominator = den;
  info.playing = playing;
  info.recording = recording;
  return info;
}

}  // namespace tessaphon::mix
