#include "tessaphon/engine/cmd/event_more/beat_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/event/event_commands.hpp"
#include "tessaphon/engine/cmd/tab/transient_positions.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kBeatCommand = "event.rove_dedovozod";
constexpr std::size_t kMostListedBeats = 2000;

// The median spacing of the onsets as a tempo folded into 70..180 BPM, to two decimals.
std::optional<double> estimate_tempo(const std::vector<std::int64_t>& onsets, std::uint32_t rate) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < onsets.size(); ++i) {
    if (onsets[i] > onsets[i - 1]) gaps.push_back(static_cast<double>(onsets[i] - onsets[i - 1]));
  }
  if (gaps.empty()) return std::nullopt;
  std::sort(gaps.begin(), gaps.end());
  double bpm = 60.0 * static_cast<double>(rate) / gaps[gaps.size() / 2];
  if (bpm < 70.0) {
    for (int i = 0; i < 16 && bpm < 70.0; ++i) bpm *= 2.0;
  } else {
    for (int i = 0; i < 32 && bpm >= 180.0; ++i) bpm /= 2.0;
  }
  return static_cast<double>(base::round_to_i64(bpm * 100.0)) / 100.0;
}

}  // namespace

EventMoreOutcome event_beat_analysis_command(Engine& engine, const Json& params) {
  const auto tracks = resolve_tracks(engine, kBeatCommand, params);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, kBeatCommand, params);
  if (!range) return std::unexpected(range.error());
  const auto refuse = [](const char* text) {
    return std::unexpected(CommandError::bad_parameters(std::string(kBeatCommand), text));
  };
  if (range->end <= range->start) return refuse("select a range to analyse");
  const tssn::Session& reading = engine.session();
  const std::int64_t longest = base::round_to_i64(static_cast<double>(reading.sample_rate) * 1200.0);
  if (base::saturating_sub(range->end, range->start) > longest) return refuse("analyse at most 20 minutes at a time");
  const double sensitivity = std::clamp(finite_param_number(params, "sensitivity").value_or(0.5), 0.0, 1.0);

  std::vector<std::int64_t> onsets;
  for (const std::uint64_t id : *tracks) {
    const tssn::Track* track = tssn::find_track(reading.tracks, id);
    if (track == nullptr || (track->kind != tssn::TrackKind::Audio && track->kind != tssn::TrackKind::Video)) continue;
    const auto found = transient_positions(reading, id, range->start, range->end, static_cast<float>(sensitivity));
    onsets.insert(onsets.end(), found.begin(), found.end());
  }
  std::sort(onsets.begin(), onsets.end());
  // Onsets closer than 30 ms are one attack.
  const std::int64_t merge = base::round_to_i64(0.03 * static_cast<double>(reading.sample_rate));
  std::vector<std::int64_t> kept;
  for (const std::int64_t at : onsets) {
    if (kept.empty() || at - kept.back() >= merge) kept.push_back(at);
  }
  const auto bpm = estimate_tempo(kept, reading.sample_rate);
  const bool separate = param_bool_or(params, "separate", false);
  const bool set_tempo = bpm && param_bool_or(params, "set_tempo", false);

  auto& session = engine.session_mut();
  std::uint64_t separated = 0;
  if (separate) {
    for (const std::uint64_t id : *tracks) {
      for (const std::int64_t at : kept) separated += separate_at(session, id, at);
    }
  }
  if (set_tempo) {
    const std::int64_t tick = time::samples_to_tick(session.tempo, range->start, session.sample_rate);
    if (auto set = time::set_tempo_at(session.tempo, tick, *bpm); !set)
      return std::unexpected(tempo_error_to_command_error(kBeatCommand, set.error()));
  }
  Json beats = Json::array();
  for (std::size_t i = 0; i < kept.size() && i < kMostListedBeats; ++i) beats.push_back(kept[i]);
  Json result = Json::object();
  add_field(result, "beats", std::move(beats));
  add_field(result, "bpm", bpm ? Json(*bpm) : Json(nullptr));
  add_field(result, "count", static_cast<std::uint64_t>(kept.size()));
  add_field(result, "separated", separated);
  return result;
}

}  // namespace tessaphon::engine
