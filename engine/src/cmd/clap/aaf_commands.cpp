#include "tessaphon/engine/cmd/clap/aaf_commands.hpp"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/io/aaf_analysis.hpp"

namespace tessaphon::engine {

std::expected<Json, CommandError> file_preview_aaf_command(Engine&, const Json& params) {
  constexpr std::string_view kCommand = "file.preview_aaf";
  const auto path = params.is_object() ? param_str(params, "path") : std::nullopt;
  if (!path) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "path required"));
  const auto media = param_str(params, "media_dir");
  if (!media) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "media_dir required"));
  std::optional<std::string> composition;
  if (const auto chosen = param_str(params, "composition")) composition = std::string(*chosen);
  auto analysis = analyze_aaf_file(std::string(*path), std::string(*media), composition);
  if (!analysis) return std::unexpected(CommandError::message(std::move(analysis.error())));
  return std::move(*analysis);
}

}  // namespace tessaphon::engine
