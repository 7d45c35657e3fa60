#include "tessaphon/engine/cmd/track/group_bypass.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/track_lists.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::size_t kSlotsPerBank = 5;
constexpr std::uint8_t kEqCategory = 0;
constexpr std::uint8_t kDynamicsCategory = 1;
constexpr std::uint8_t kReverbCategory = 3;
constexpr std::uint8_t kDelayCategory = 4;
constexpr std::uint8_t kModulationCategory = 5;

// The boolean under `key`, or nothing when it is absent or anything but a boolean.
std::optional<bool> requested_value(const Json& params, std::string_view key) {
  const Json* given = param_get(params, key);
  if (given == nullptr || !given->is_boolean()) return std::nullopt;
  return given->get<bool>();
}

InsertGroupTest in_category(std::uint8_t wanted) {
  return [wanted](std::size_t, std::uint8_t category) { return category == wanted; };
}

InsertGroupTest in_slots(std::size_t first, std::size_t end) {
  return [first, end](std::size_t slot, std::uint8_t) { return slot >= first && slot < end; };
}

// The occupied send slots of a track from first up to but not including end.
std::vector<std::size_t> send_slots_in(const tssn::Mixer& mixer, std::size_t first, std::size_t end) {
  std::vector<std::size_t> slots;
  for (std::size_t slot = first; slot < std::min(end, mixer.sends.size()); ++slot) {
    if (mixer.sends[slot]) slots.push_back(slot);
  }
  return slots;
}

}  // namespace

TrackOutcome bypass_matching_inserts(Engine& engine, const Json& params, const InsertGroupTest& in_group) {
  const auto targets = resolve_tracks(engine, "track.bypass_inserts", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  const auto places = track_indices(session, *targets);
  const auto& tracks = std::as_const(session.tracks);
  auto matching = [&](std::size_t at) {
    return insert_slots_matching(std::span<const std::optional<tssn::Insert>>(tracks[at].mixer.inserts), in_group);
  };
  bool any_active = false;
  for (const std::size_t at : places) {
    for (const std::size_t slot : matching(at)) any_active = any_active || !tracks[at].mixer.inserts[slot]->bypass;
  }
  const bool value = requested_value(params, "bypass").value_or(any_active);
  std::uint64_t count = 0;
  for (const std::size_t at : places) {
    const auto slots = matching(at);
    if (slots.empty()) continue;
    tssn::Track& track = session.tracks[at];
    for (const std::size_t slot : slots) track.mixer.inserts[slot]->bypass = value;
    count += slots.size();
  }
  Json answer = Json::object();
  add_field(answer, "bypass", value);
  add_field(answer, "inserts", count);
  return answer;
}

TrackOutcome mute_send_range(Engine& engine, const Json& params, std::size_t first, std::size_t end) {
  const auto targets = resolve_tracks(engine, "track.mute_sends", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  const auto places = track_indices(session, *targets);
  const auto& tracks = std::as_const(session.tracks);
  bool any_open = false;
  for (const std::size_t at : places) {
    for (const std::size_t slot : send_slots_in(tracks[at].mixer, first, end))
      any_open = any_open || !tracks[at].mixer.sends[slot]->mute;
  }
  const bool value = requested_value(params, "mute").value_or(any_open);
  std::uint64_t count = 0;
  for (const std::size_t at : places) {
    const auto slots = send_slots_in(tracks[at].mixer, first, end);
    if (slots.empty()) continue;
    tssn::Track& track = session.tracks[at];
    for (const std::size_t slot : slots) track.mixer.sends[slot]->mute = value;
    count += slots.size();
  }
  Json answer = Json::object();
  add_field(answer, "mute", value);
  add_field(answer, "sends", count);
  return answer;
}

TrackOutcome track_bypass_inserts_ae_command(Engine& engine, const Json& params) {
  return bypass_matching_inserts(engine, params, in_slots(0, kSlotsPerBank));
}
TrackOutcome track_bypass_inserts_fj_command(Engine& engine, const Json& params) {
  return bypass_matching_inserts(engine, params, in_slots(kSlotsPerBank, 2 * kSlotsPerBank));
}
TrackOutcome track_bypass_eq_command(Engine& engine, const Json& params) {
  return bypass_matching_inserts(engine, params, in_category(kEqCategory));
}
TrackOutcome track_bypass_dynamics_command(Engine& engine, const Json& params) {
  return bypass_matching_inserts(engine, params, in_category(kDynamicsCategory));
}
TrackOutcome track_bypass_reverb_command(Engine& engine, const Json& params) {
  return bypass_matching_inserts(engine, params, in_category(kReverbCategory));
}
TrackOutcome track_bypass_delay_command(Engine& engine, const Json& params) {
  return bypass_matching_inserts(engine, params, in_category(kDelayCategory));
}
TrackOutcome track_bypass_modulation_command(Engine& engine, const Json& params) {
  return bypass_matching_inserts(engine, params, in_category(kModulationCategory));
}
TrackOutcome track_mute_sends_command(Engine& engine, const Json& params) {
  return mute_send_range(engine, params, 0, tssn::kMixerSlots);
}
TrackOutcome track_mute_sends_ae_command(Engine& engine, const Json& params) {
  return mute_send_range(engine, params, 0, kSlotsPerBank);
}
TrackOutcome track_mute_sends_fj_command(Engine& engine, const Json& params) {
  return mute_send_range(engine, params, kSlotsPerBank, 2 * kSlotsPerBank);
}

}  // namespace tessaphon::engine
