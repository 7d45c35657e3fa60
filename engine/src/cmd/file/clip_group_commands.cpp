#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/file/file_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/clip_group_files.hpp"

namespace tessaphon::engine {

std::expected<Json, CommandError> file_export_clip_groups_command(Engine& engine, const Json& params) {
  const auto path = param_str(params, "path");
  if (!path) return std::unexpected(CommandError::bad_parameters("file.export_clip_groups", "`path` required"));
  auto written = export_clip_groups(engine, resolve_clips(engine, params), *path);
  if (!written) return std::unexpected(written.error());
  Json answer = Json::object();
  add_field(answer, "clips", *written);
  add_field(answer, "path", *path);
  return answer;
}

std::expected<Json, CommandError> file_import_clip_groups_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "file.import_clip_groups";
  const auto path = param_str(params, "path");
  if (!path) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "`path` required"));
  auto at = parse_position_arg(engine, kCommand, params, "at");
  if (!at) return std::unexpected(at.error());
  const std::int64_t position = std::max<std::int64_t>(at->value_or(engine.session().edit.selection.start), 0);
  std::optional<std::uint64_t> target;
  if (param_get(params, "tracks") != nullptr || param_get(params, "track") != nullptr) {
    auto tracks = tracks_from_params(engine, kCommand, params);
    if (!tracks) return std::unexpected(tracks.error());
    if (!tracks->empty()) target = tracks->front();
  }
  auto clips = import_clip_groups(engine, *path, target, position);
  if (!clips) return std::unexpected(clips.error());
  engine.session_mut().edit.selected_clips = *clips;
  Json list = Json::array();
  for (const std::uint64_t id : *clips) list.push_back(id);
  Json answer = Json::object();
  answer["clips"] = std::move(list);
  return answer;
}

}  // namespace tessaphon::engine
