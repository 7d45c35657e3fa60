#include "tessaphon/engine/cmd/track/track_presets.hpp"

#include <filesystem>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/display_names.hpp"
#include "tessaphon/engine/inspect/mixer_json.hpp"
#include "tessaphon/engine/inspect/record_json.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/io/json_records.hpp"
#include "tessaphon/engine/io/render/export_file.hpp"
#include "tessaphon/engine/io/replace_guard.hpp"
#include "tessaphon/engine/io/session_save.hpp"
#include "tessaphon/tssn/json_value_writer.hpp"
#include "tessaphon/tssn/json_writer.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kSaveCommand = "track.save_preset";
constexpr std::string_view kLoadCommand = "track.load_preset";

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

CommandError preset_file_error(const std::filesystem::path& path, std::string_view reason) {
  return CommandError::failed(path_display_text(path) + ": " + std::string(reason));
}

// What a preset file gives to the tracks it is applied to.
struct PresetSetup {
  tssn::Mixer mixer;
  std::optional<tssn::Insert> instrument;
};

std::expected<PresetSetup, CommandError> read_preset_file(const std::filesystem::path& path) {
  auto bytes = read_import_file(path, kDocumentImportByteLimit);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto text = text_from_file_bytes(path, std::move(*bytes));
  if (!text) return std::unexpected(std::move(text.error()));
  const auto value = parse_json_value(*text);
  if (!value) return std::unexpected(preset_file_error(path, value.error().display()));
  const Json* format = value->is_object() ? param_get(*value, "format") : nullptr;
  if (format == nullptr || !format->is_string() || format->get_ref<const std::string&>() != kTrackPresetFormat) {
    return std::unexpected(preset_file_error(path, "not a Tessaphon track preset"));
  }
  const Json* mixer_value = param_get(*value, "mixer");
  auto mixer = mixer_from_json(mixer_value != nullptr ? *mixer_value : Json());
  if (!mixer) return std::unexpected(preset_file_error(path, mixer.error()));
  PresetSetup setup{std::move(*mixer), std::nullopt};
  // An instrument that cannot be read leaves the preset without one; the mixer still applies.
  if (const Json* instrument = param_get(*value, "instrument"); instrument != nullptr && !instrument->is_null()) {
    if (auto read = insert_from_json(*instrument)) setup.instrument = std::move(*read);
  }
  return setup;
}

void apply_preset(tssn::Track& track, const PresetSetup& preset) {
  tssn::Mixer mixer = preset.mixer;
  const tssn::Mixer& own = track.mixer;
  mixer.vca = own.vca;
  mixer.input = own.input;
  mixer.output = own.output;
  mixer.record_arm = own.record_arm;
  mixer.input_monitor = own.input_monitor;
  if (mixer.pan.size() != own.pan.size()) mixer.pan = own.pan;
  tssn::clamp_mixer(mixer, track.format);
  track.mixer = std::move(mixer);
  if (track.kind == tssn::TrackKind::Instrument && preset.instrument) track.instrument = preset.instrument;
}

}  // namespace

std::string track_preset_text(const tssn::Track& track) {
  Json preset = Json::object();
  add_field(preset, "color", Json::array({track.color[0], track.color[1], track.color[2]}));
  add_field(preset, "comments", track.comments);
  add_field(preset, "elastic", track.elastic);
  add_field(preset, "format", kTrackPresetFormat);
  add_field(preset, "instrument", track.instrument ? to_json_value(*track.instrument) : Json());
  add_field(preset, "kind", track_kind_name(track.kind));
  add_field(preset, "mixer", to_json_value(track.mixer));
  add_field(preset, "name", track.name);
  add_field(preset, "version", std::uint64_t{1});
  add_field(preset, "width", channel_format_display_name(track.format));
  tssn::JsonWriter out;
  tssn::write_json_value(out, preset);
  return out.text();
}

TrackOutcome track_save_preset_command(Engine& engine, const Json& params) {
  const auto path = param_str(params, "path");
  if (!path || blank(*path)) return std::unexpected(track_error(kSaveCommand, "`path` required"));
  const auto targets = resolve_tracks(engine, kSaveCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const tssn::Track* track = tssn::find_track(engine.session().tracks, targets->front());
  if (track == nullptr) return std::unexpected(track_error(kSaveCommand, "no track"));
  const std::filesystem::path target(*path);
  if (auto allowed = confirm_overwrite(engine, kSaveCommand, target, params); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  if (auto written = write_export_file(*path, track_preset_text(*track)); !written) {
    return std::unexpected(std::move(written.error()));
  }
  Json answer = Json::object();
  add_field(answer, "path", *path);
  add_field(answer, "track", track->id);
  return answer;
}

TrackOutcome track_load_preset_command(Engine& engine, const Json& params) {
  const auto path = param_str(params, "path");
  if (!path) return std::unexpected(track_error(kLoadCommand, "`path` required"));
  const auto targets = resolve_tracks(engine, kLoadCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const auto preset = read_preset_file(std::filesystem::path(*path));
  if (!preset) return std::unexpected(preset.error());
  tssn::Session& session = engine.session_mut();
  for (const std::uint64_t id : *targets) {
    if (tssn::Track* track = tssn::find_track(session.tracks, id)) apply_preset(*track, *preset);
  }
  Json answer = Json::object();
  add_field(answer, "tracks", std::span<const std::uint64_t>(*targets));
  return answer;
}

}  // namespace tessaphon::engine
