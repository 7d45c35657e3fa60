#include "tessaphon/engine/cmd/surround/surround_commands.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/mix/slot_args.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/record_json.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

CommandError surround_refusal(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

// One field of a surround pan: its argument key, range and the value standing in for a
// non-finite one.
struct PanField {
  std::string_view key;
  float tssn::SurroundPan::*field;
  float lowest;
  float highest;
  float fallback;
};

constexpr PanField kPanFields[] = {
    {"x", &tssn::SurroundPan::x, -1.0f, 1.0f, 0.0f},
    {"y", &tssn::SurroundPan::y, -1.0f, 1.0f, 1.0f},
    {"z", &tssn::SurroundPan::z, 0.0f, 1.0f, 0.0f},
    {"divergence", &tssn::SurroundPan::divergence, 0.0f, 1.0f, 0.0f},
    {"center", &tssn::SurroundPan::center, 0.0f, 100.0f, 100.0f},
    {"lfe_db", &tssn::SurroundPan::lfe_db, -144.0f, 12.0f, -144.0f},
};

// The pan a track or send starts from without one of its own: its stereo pan value as `x`, front.
tssn::SurroundPan derived_pan(float pan) {
  tssn::SurroundPan derived;
  derived.x = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  return derived;
}

tssn::SurroundPan track_start(const tssn::Track& track) {
  if (track.mixer.surround) return *track.mixer.surround;
  return derived_pan(track.mixer.pan.size() == 1 ? track.mixer.pan[0] : 0.0f);
}

bool clear_asked(const Json& params) {
  const Json* clear = param_get(params, "clear");
  return clear != nullptr && clear->is_boolean() && clear->get<bool>();
}

Json pan_json(const std::optional<tssn::SurroundPan>& pan) { return pan ? to_json_value(*pan) : Json(nullptr); }

constexpr CommandSpec kSurroundRows[] = {
    command_row(std::nullopt, "mix.surround_pan", "Set Surround Pan", {},
                "{tracks?, x?: -1..1 (left..right), y?: -1..1 (back..front), z?: 0..1 (height), divergence?: 0..1, "
                "center?: 0..100, lfe_db?: -144..12, clear?: bool}",
                require_selection, CommandFlags::JournaledUndoable, mix_surround_pan_command),
    command_row(std::nullopt, "mix.send_surround_pan", "Set Send Surround Pan", {},
                "{track?, slot: 0..9|a..j, x?, y?, z?, divergence?, center?, lfe_db?, clear?: bool}",
                require_selection, CommandFlags::JournaledUndoable, mix_send_surround_pan_command),
    command_row(std::nullopt, "setup.main_format", "Main Output Format", {},
                "{format: stereo|LCR|Quad|5.0|5.1|6.1|7.0|7.1|7.1.2|5.1.4|7.1.4|9.1.6|1st Order Ambisonics…}",
                always_available, CommandFlags::JournaledUndoable, setup_main_format_command),
};

// The number of an output named "Out 1-" and decimal digits (an optional "+" before them).
bool numbered_main_name(std::string_view name) {
  constexpr std::string_view kPrefix = "Out 1-";
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  if (name.starts_with('+')) name.remove_prefix(1);
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

tssn::SurroundPan apply_surround_args(tssn::SurroundPan start, const Json& params) {
  for (const PanField& f : kPanFields) {
    const Json* value = param_get(params, f.key);
    if (value != nullptr && value->is_number() && std::isfinite(value->get<double>()))
      start.*f.field = static_cast<float>(value->get<double>());
  }
  for (const PanField& f : kPanFields) {
    float& v = start.*f.field;
    v = std::isfinite(v) ? std::clamp(v, f.lowest, f.highest) : f.fallback;
  }
  return start;
}

std::expected<Json, CommandError> mix_surround_pan_command(Engine& engine, const Json& params) {
  auto targets = resolve_tracks(engine, "mix.surround_pan", params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const bool clear = clear_asked(params);
  tssn::Session& session = engine.session_mut();
  Json rows = Json::array();
  for (const std::uint64_t id : *targets) {
    const tssn::Track* seen = tssn::find_track(std::as_const(session.tracks), id);
    if (seen == nullptr || seen->kind == tssn::TrackKind::Master || seen->kind == tssn::TrackKind::Vca) continue;
    std::optional<tssn::SurroundPan> pan;
    if (!clear) pan = apply_surround_args(track_start(*seen), params);
    tssn::find_track(session.tracks, id)->mixer.surround = pan;
    Json row = Json::object();
    add_field(row, "surround", pan_json(pan));
    add_field(row, "track", id);
    rows.push_back(std::move(row));
  }
  Json answer = Json::object();
  add_field(answer, "tracks", std::move(rows));
  return answer;
}

std::expected<Json, CommandError> mix_send_surround_pan_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.send_surround_pan";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto slot = parse_slot_arg(params, "slot");
  if (!slot) return std::unexpected(surround_refusal(kCommand, "`slot` must be 0..9 or a..j"));
  const bool clear = clear_asked(params);
  const std::uint64_t id = targets->front();
  const tssn::Track* track = tssn::find_track(engine.session().tracks, id);
  if (track == nullptr) return std::unexpected(surround_refusal(kCommand, "no track"));
  if (*slot >= track->mixer.sends.size() || !track->mixer.sends[*slot])
    return std::unexpected(surround_refusal(kCommand, "empty send slot"));
  const tssn::SendSlot& send = *track->mixer.sends[*slot];
  tssn::SurroundPan start = track_start(*track);
  if (!send.follow_main_pan) start = derived_pan(send.pan);
  if (send.surround) start = *send.surround;
  std::optional<tssn::SurroundPan> pan;
  if (!clear) pan = apply_surround_args(start, params);
  tssn::find_track(engine.session_mut().tracks, id)->mixer.sends[*slot]->surround = pan;
  Json answer = Json::object();
  add_field(answer, "slot", *slot);
  add_field(answer, "surround", pan_json(pan));
  add_field(answer, "track", id);
  return answer;
}

std::expected<Json, CommandError> setup_main_format_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "setup.main_format";
  const auto text = param_str(params, "format");
  if (!text) return std::unexpected(surround_refusal(kCommand, "`format` required"));
  const auto format = tssn::parse_channel_format(*text);
  if (!format) return std::unexpected(surround_refusal(kCommand, "unknown format `" + std::string(*text) + "`"));
  const std::uint32_t channels = tssn::channel_count(*format);
  const std::string_view label = tssn::channel_format_label(*format);
  if (channels < 2 || channels > 16)
    return std::unexpected(surround_refusal(
        kCommand, fmt::format("the main output must have 2 to 16 channels (`{}` has {})", label, channels)));

  tssn::Session& session = engine.session_mut();
  const std::string numbered = fmt::format("Out 1-{}", channels);
  if (session.outputs.empty()) {
    session.outputs.push_back(tssn::OutputPath{numbered, 0, *format});
  } else {
    tssn::OutputPath& main = session.outputs.front();
    main.format = *format;
    if (numbered_main_name(main.name) && main.name != numbered) {
      const tssn::OutputTarget old_route = tssn::OutputTarget::to_hardware(main.name);
      main.name = numbered;
      for (std::size_t i = 0; i < session.tracks.size(); ++i) {
        if (std::as_const(session.tracks)[i].mixer.output == old_route)
          session.tracks[i].mixer.output = tssn::OutputTarget::to_hardware(numbered);
      }
    }
  }
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    const tssn::Track& seen = std::as_const(session.tracks)[i];
    if (seen.kind != tssn::TrackKind::Master || seen.format == *format) continue;
    tssn::Track& master = session.tracks[i];
    master.format = *format;
    master.mixer.pan = tssn::new_mixer(*format).pan;
  }
  Json answer = Json::object();
  add_field(answer, "channels", channels);
  add_field(answer, "format", label);
  add_field(answer, "output", session.outputs.front().name);
  return answer;
}

std::span<const CommandSpec> surround_command_list() { return kSurroundRows; }

}  // namespace tessaphon::engine
