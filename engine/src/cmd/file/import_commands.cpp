#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/file/file_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/audio_import.hpp"
#include "tessaphon/engine/io/guarded_files.hpp"
#include "tessaphon/engine/io/midi_files.hpp"
#include "tessaphon/engine/io/video_import.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

// The files of `paths` (string entries, in order), then `path`.
std::vector<std::string> import_file_list(const Json& params) {
  std::vector<std::string> files;
  if (const Json* paths = param_get(params, "paths"); paths != nullptr && paths->is_array()) {
    for (const Json& entry : *paths)
      if (entry.is_string()) files.push_back(entry.get<std::string>());
  }
  if (const auto path = param_str(params, "path")) files.emplace_back(*path);
  return files;
}

// The first selected audio track, in selection order.
std::optional<std::uint64_t> selected_audio_track(const tssn::Session& session) {
  for (const std::uint64_t id : session.edit.selected_tracks) {
    const tssn::Track* track = tssn::find_track(session.tracks, id);
    if (track != nullptr && track->kind == tssn::TrackKind::Audio) return id;
  }
  return std::nullopt;
}

}  // namespace

std::expected<Json, CommandError> file_import_audio_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "file.import_audio";
  const std::vector<std::string> files = import_file_list(params);
  if (files.empty()) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "`path` or `paths` required"));
  auto at = parse_position_arg(engine, kCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  const std::int64_t position = std::max<std::int64_t>(at->value_or(0), 0);
  auto track = resolve_track_arg(engine, kCommand, params, "track");
  if (!track) return std::unexpected(track.error());
  std::optional<std::uint64_t> target = *track;
  const Json* new_tracks = param_get(params, "new_tracks");
  if (!target && new_tracks != nullptr && new_tracks->is_boolean() && !new_tracks->get<bool>()) {
    target = selected_audio_track(engine.session());
    if (!target)
      return std::unexpected(CommandError::bad_parameters(std::string(kCommand),
                                                          "`new_tracks: false` needs `track` or a selected audio track"));
  }
  Json imported = Json::array();
  for (const std::string& file : files) {
    auto one = import_audio_file(engine, fs::path(file), target, position);
    if (!one) return std::unexpected(one.error());
    imported.push_back(std::move(*one));
  }
  Json answer = Json::object();
  answer["imported"] = std::move(imported);
  return answer;
}

std::expected<Json, CommandError> file_import_midi_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "file.import_midi";
  const auto path = param_str(params, "path");
  if (!path) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "`path` required"));
  auto at = parse_position_arg(engine, kCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  auto bytes = read_import_file(fs::path(*path), kDocumentImportByteLimit);
  if (!bytes) return std::unexpected(bytes.error());
  const Json* tempo = param_get(params, "tempo_map");
  const bool take_tempo = !(tempo != nullptr && tempo->is_boolean() && !tempo->get<bool>());
  auto tracks = import_midi_file(
      engine, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), *at, take_tempo);
  if (!tracks) return std::unexpected(tracks.error());
  Json list = Json::array();
  for (const std::uint64_t id : *tracks) list.push_back(id);
  Json answer = Json::object();
  answer["tracks"] = std::move(list);
  return answer;
}

std::expected<Json, CommandError> file_import_video_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "file.import_video";
  const auto path = param_str(params, "path");
  if (!path) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "`path` required"));
  auto at = parse_position_arg(engine, kCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  const std::int64_t start = std::max<std::int64_t>(at->value_or(0), 0);
  auto bytes = read_import_file(fs::path(*path), kMediaImportByteLimit);
  if (!bytes) return std::unexpected(bytes.error());
  auto shared = std::make_shared<const std::string>(std::move(*bytes));
  return import_video_file(engine, fs::path(*path), std::move(shared), start);
}

}  // namespace tessaphon::engine
