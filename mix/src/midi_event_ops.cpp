#include "tessaphon/mix/midi_event_ops.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tessaphon::mix {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t add_sat(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
  return r;
}
std::int64_t sub_sat(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
  return r;
}
std::int64_t mul_sat(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kMin : kMax;
  return r;
}
// Half away from zero, saturating; NaN gives nothing.
std::optional<std::int64_t> round_sat(double v) {
  if (std::isnan(v)) return std::nullopt;
  const double r = std::round(v);
  if (r >= 9.2233720368547758e18) return kMax;
  if (r <= -9.2233720368547758e18) return kMin;
  return static_cast<std::int64_t>(r);
}
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
std::uint8_t velocity_of(double v) { return static_cast<std::uint8_t>(std::clamp(v, 1.0, 127.0)); }

}  // namespace

std::int64_t nearest_grid_tick(std::int64_t tick, std::int64_t grid, double swing) {
  grid = std::max<std::int64_t>(grid, 1);
  const double product = static_cast<double>(grid) * swing / 3.0;
  const std::int64_t offset = std::isfinite(product) ? round_sat(product).value_or(0) : 0;
  const std::int64_t n = floor_div(add_sat(tick, grid / 2), grid);
  std::int64_t best = 0;
  bool have = false;
  unsigned __int128 best_distance = 0;
  for (const std::int64_t k : {n - 1, n, add_sat(n, 1)}) {
    std::int64_t line = mul_sat(k, grid);
    if (k % 2 != 0) line = add_sat(line, offset);
    const __int128 diff = static_cast<__int128>(line) - tick;
    const auto distance = static_cast<unsigned __int128>(diff < 0 ? -diff : diff);
    if (!have || distance < best_distance) {
      best = line;
      best_distance = distance;
      have = true;
    }
  }
  return best;
}

void quantize_notes(std::vector<midi::Note>& notes, const QuantizeOptions& options) {
  if (options.grid_ticks <= 0) return;
  const float strength = unit(options.strength);
  const float swing = unit(options.swing);
  for (auto& note : notes) {
    const std::int64_t q = nearest_grid_tick(note.start, options.grid_ticks, swing);
    const std::int64_t d = sub_sat(q, note.start);
    const double moved = static_cast<double>(d) * static_cast<double>(strength);
    if (std::isfinite(moved)) note.start = add_sat(note.start, round_sat(moved).value_or(0));
    note.length = std::max<std::int64_t>(note.length, 1);
  }
}

void change_note_durations(std::vector<midi::Note>& notes, const DurationChange& change) {
  if (const auto* set = std::get_if<DurationSet>(&change)) {
    for (auto& n : notes) n.length = std::max<std::int64_t>(set->ticks, 1);
  } else if (const auto* add = std::get_if<DurationAdd>(&change)) {
    for (auto& n : notes) n.length = std::max<std::int64_t>(add_sat(n.length, add->ticks), 1);
  } else if (const auto* scale = std::get_if<DurationScale>(&change)) {
    if (!std::isfinite(scale->factor)) return;
    for (auto& n : notes) {
      const auto r = round_sat(static_cast<double>(n.length) * static_cast<double>(scale->factor));
      n.length = std::max<std::int64_t>(r.value_or(1), 1);
    }
  } else if (const auto* legato = std::get_if<DurationLegato>(&change)) {
    std::vector<std::int64_t> starts;
    starts.reserve(notes.size());
    for (const auto& n : notes) starts.push_back(n.start);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (auto& n : notes) {
      const auto next = std::upper_bound(starts.begin(), starts.end(), n.start);
      if (next == starts.end()) continue;
      n.length = std::max<std::int64_t>(sub_sat(sub_sat(*next, legato->gap), n.start), 1);
    }
  }
}

void change_note_velocities(std::vector<midi::Note>& notes, const VelocityChange& change) {
  if (const auto* set = std::get_if<VelocitySet>(&change)) {
    for (auto& n : notes) n.velocity = velocity_of(set->velocity);
  } else if (const auto* add = std::get_if<VelocityAdd>(&change)) {
    for (auto& n : notes) n.velocity = velocity_of(static_cast<double>(n.velocity) + add->amount);
  } else if (const auto* scale = std::get_if<VelocityScale>(&change)) {
    if (!std::isfinite(scale->factor)) return;
    for (auto& n : notes) {
      n.velocity = velocity_of(std::round(static_cast<double>(n.velocity) * static_cast<double>(scale->factor)));
    }
  } else if (const auto* limit = std::get_if<VelocityLimit>(&change)) {
    const auto lo = std::min(limit->a, limit->b);
    const auto hi = std::max(limit->a, limit->b);
    for (auto& n : notes) n.velocity = velocity_of(std::clamp(n.velocity, lo, hi));
  }
}

std::pair<std::vector<midi::Note>, std::vector<midi::Note>> split_notes_by_pitch(const std::vector<midi::Note>& notes,
                                                                                 std::uint8_t lowest,
                                                                                 std::uint8_t highest) {
  std::pair<std::vector<midi::Note>, std::vector<midi::Note>> out;
  for (const auto& n : notes) (n.pitch >= lowest && n.pitch <= highest ? out.first : out.second).push_back(n);
  return out;
}

std::string midi_note_name(std::uint8_t note) {
  static constexpr const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return std::string(kNames[note % 12]) + std::to_string(static_cast<int>(note / 12) - 2);
}

}  // namespace tessaphon::mix
