#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/cmd/file/file_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/render/export_file.hpp"
#include "tessaphon/engine/io/temp_file.hpp"
#include "tessaphon/engine/score/score_model.hpp"
#include "tessaphon/engine/score/score_setup.hpp"
#include "tessaphon/engine/session/text_filters.hpp"
#include "tessaphon/midi/score.hpp"

namespace tessaphon::engine {

namespace fs = std::filesystem;

namespace {

enum class ScoreFormat { MusicXml, Svg };

std::expected<Json, CommandError> export_score(Engine& engine, const Json& params, std::string_view command,
                                               ScoreFormat format) {
  std::optional<std::vector<std::uint64_t>> filter;
  if (param_get(params, "tracks") != nullptr || param_get(params, "track") != nullptr) {
    auto tracks = tracks_from_params(engine, command, params);
    if (!tracks) return std::unexpected(tracks.error());
    if (!tracks->empty()) filter = std::move(*tracks);
  }
  const tssn::Session& session = engine.session();
  const std::vector<midi::ScorePart> parts = build_score(session, filter);
  if (parts.empty())
    return std::unexpected(CommandError::bad_parameters(std::string(command), "no MIDI or instrument tracks to notate"));
  const ScoreSetup setup = read_score_setup(session);
  const midi::ScoreMeta meta = score_header(setup);
  auto text = format == ScoreFormat::Svg ? midi::export_score_svg(parts, meta, midi::kScoreMaxBytes)
                                         : midi::export_score_musicxml(parts, meta, midi::kScoreMaxBytes);
  if (!text) return std::unexpected(CommandError::bad_parameters(std::string(command), text.error()));

  const std::string_view extension = format == ScoreFormat::Svg ? "svg" : "musicxml";
  fs::path path;
  if (const auto given = param_str(params, "path")) {
    path = fs::path(*given);
    if (auto written = write_export_file(path.native(), *text); !written) return std::unexpected(written.error());
  } else {
    // A shared folder: the name is replaced by a rename of a file made new beside it, so a link
    // planted under that name is replaced, never followed.
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    path = (error ? fs::path("/tmp") : folder) / (sanitize_file_stem(setup.title) + "." + std::string(extension));
    fs::path temporary = path;
    temporary += ".part";
    if (auto written = write_file_atomically(temporary, path, *text); !written) return std::unexpected(written.error());
  }
  std::uint64_t measures = 0;
  for (const auto& part : parts) measures = std::max<std::uint64_t>(measures, part.measures.size());
  Json answer = Json::object();
  add_field(answer, "path", base::to_utf8_lossy(path.native()));
  add_field(answer, "parts", static_cast<std::uint64_t>(parts.size()));
  add_field(answer, "measures", measures);
  return answer;
}

}  // namespace

std::expected<Json, CommandError> file_export_musicxml_command(Engine& engine, const Json& params) {
  return export_score(engine, params, "file.export_rorureru", ScoreFormat::MusicXml);
}

std::expected<Json, CommandError> file_send_musicxml_command(Engine& engine, const Json& params) {
  return export_score(engine, params, "file.send_to_rorureru", ScoreFormat::MusicXml);
}

std::expected<Json, CommandError> file_print_score_command(Engine& engine, const Json& params) {
  return export_score(engine, params, "file.print_score", ScoreFormat::Svg);
}

std::expected<Json, CommandError> file_score_setup_command(Engine& engine, const Json& params) {
  ScoreSetup setup = read_score_setup(engine.session());
  if (const auto title = param_str(params, "title")) setup.title = *title;
  if (const auto composer = param_str(params, "composer")) setup.composer = *composer;
  if (const Json* bars = param_get(params, "bars_per_system"); bars != nullptr && bars->is_number())
    setup.bars_per_system = clamp_bars_per_system(bars->get<double>());
  if (const Json* show = param_get(params, "show_track_names"); show != nullptr && show->is_boolean())
    setup.show_track_names = show->get<bool>();
  write_score_setup(setup, engine.session_mut());
  Json answer = Json::object();
  add_field(answer, "title", setup.title);
  add_field(answer, "composer", setup.composer);
  add_field(answer, "bars_per_system", setup.bars_per_system);
  add_field(answer, "show_track_names", setup.show_track_names);
  return answer;
}

}  // namespace tessaphon::engine
