// MIDI real-time properties, stored per track in the edit state's values.
#include "tessaphon/engine/cmd/event_more/midi_properties.hpp"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/event_more/input_quantize.hpp"
#include "tessaphon/engine/cmd/track/edit_state_flags.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kRtpPrefix = "rtp.";

}  // namespace

Json stored_rtp(const tssn::EditState& edit) {
  Json rtp = Json::object();
  for (const auto& [key, value] : edit.values) {
    if (!key.starts_with(kRtpPrefix)) continue;
    rtp[key.substr(kRtpPrefix.size())] = std::isfinite(value) ? Json(value) : Json();
  }
  return rtp;
}

EventMoreOutcome event_midi_ops_window_command(Engine& engine, const Json&) {
  const auto& session = engine.session();
  Json result = Json::object();
  add_field(result, "input_quantize", input_quantize_state(session.edit));
  add_field(result, "performances", static_cast<std::uint64_t>(session.midi_originals.size()));
  add_field(result, "rtp", stored_rtp(session.edit));
  return result;
}

EventMoreOutcome event_midi_rtp_command(Engine& engine, const Json& params) {
  struct Property {
    std::string_view name;
    double least, greatest;
  };
  static constexpr Property kProperties[] = {
      {"velocity", -127, 127}, {"transpose", -127, 127}, {"duration", 1, 1000}, {"delay", -10'000'000, 10'000'000}};
  const auto tracks = tracks_from_params(engine, "event.midi_rtp", params);
  if (!tracks) return std::unexpected(tracks.error());
  auto& edit = engine.session_mut().edit;
  const bool clear = param_bool_or(params, "clear", false);
  for (const auto track : *tracks) {
    const std::string prefix = std::string(kRtpPrefix) + std::to_string(track) + ".";
    if (clear) {
      std::erase_if(edit.values, [&](const auto& entry) { return entry.first.starts_with(prefix); });
      continue;
    }
    for (const auto& p : kProperties)
      set_value_from_param(edit, params, p.name, prefix + std::string(p.name), p.least, p.greatest);
  }
  Json result = Json::object();
  add_field(result, "rtp", stored_rtp(edit));
  return result;
}

}  // namespace tessaphon::engine
