#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/render/bounce_job.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kBounceMix = "file.bounce_mix";

struct FormatName {
  std::string_view text;
  audio::OutputFormat format;
};
constexpr std::array<FormatName, 7> kBounceFormatNames = {{
    {"wav", audio::OutputFormat::Wav},
    {"wave", audio::OutputFormat::Wav},
    {"bwf", audio::OutputFormat::Wav},
    {"aif", audio::OutputFormat::Aiff},
    {"aiff", audio::OutputFormat::Aiff},
    {"aifc", audio::OutputFormat::Aiff},
    {"flac", audio::OutputFormat::Flac},
}};

// The extension of the path's last component, lower-cased; "wav" when it has none.
std::string bounce_extension(std::string_view path) {
  const std::filesystem::path name = std::filesystem::path(std::string(path)).filename();
  const std::string text = name.native();
  if (text.empty() || text == "." || text == "..") return "wav";
  const auto dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) return "wav";
  return base::ascii_lower(std::string_view(text).substr(dot + 1));
}

}  // namespace

std::expected<audio::OutputFormat, CommandError> parse_bounce_format(std::string_view command,
                                                                     std::string_view text) {
  std::string_view bare = text;
  while (!bare.empty() && bare.front() == '.') bare.remove_prefix(1);
  const std::string lowered = base::ascii_lower(bare);
  for (const auto& name : kBounceFormatNames)
    if (name.text == lowered) return name.format;
  std::string list;
  for (const auto& name : kBounceFormatNames) list += (list.empty() ? "" : ", ") + std::string(name.text);
  return std::unexpected(CommandError::bad_parameters(
      std::string(command), fmt::format("cannot write `{}` files (supported: {})", text, list)));
}

audio::BitDepth parse_bounce_bit_depth(const Json& params) {
  const Json* value = param_get(params, "bit_depth");
  if (value == nullptr || value->is_null()) return audio::BitDepth::Int24;
  std::string text = value->dump();
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  if (text == "16") return audio::BitDepth::Int16;
  if (text == "32" || text == "32f") return audio::BitDepth::Float32;
  return audio::BitDepth::Int24;
}

std::expected<bool, CommandError> parse_fold_down(std::string_view command, const Json& params) {
  const auto text = param_str(params, "fold_down");
  if (!text) return false;
  const std::string_view trimmed = base::trim_unicode_whitespace(*text);
  if (base::ascii_lower(trimmed) == "stereo") return true;
  if (trimmed.empty() || trimmed == "none") return false;
  return std::unexpected(CommandError::bad_parameters(
      std::string(command), fmt::format("unknown fold_down `{}` (use \"stereo\")", trimmed)));
}

tssn::Range bounce_range(const tssn::Session& session, tssn::Range range) {
  if (range.end > range.start) return range;
  return {0, std::max<std::int64_t>(tssn::session_content_end(session), 1)};
}

std::expected<BounceJob, CommandError> parse_bounce_mix_args(const Engine& engine, const Json& params) {
  const auto path = param_str(params, "path");
  if (!path) return std::unexpected(CommandError::bad_parameters(std::string(kBounceMix), "`path` required"));
  const auto resolved = resolve_range(engine, kBounceMix, params);
  if (!resolved) return std::unexpected(resolved.error());
  const tssn::Range range = bounce_range(engine.session(), *resolved);

  std::string format_text = bounce_extension(*path);
  if (const auto given = param_str(params, "format")) format_text = std::string(*given);
  BounceOptions options;
  const auto format = parse_bounce_format(kBounceMix, format_text);
  if (!format) return std::unexpected(format.error());
  options.format = *format;
  options.bit_depth = parse_bounce_bit_depth(params);
  options.dither = param_bool_or(params, "dither", true);
  const bool normalize = param_bool_or(params, "normalize", false);
  const auto fold_down = parse_fold_down(kBounceMix, params);
  if (!fold_down) return std::unexpected(fold_down.error());

  BounceSource source = BounceSource::main();
  if (const auto named = param_str(params, "source")) {
    const std::string_view trimmed = base::trim_unicode_whitespace(*named);
    if (!trimmed.empty() && base::ascii_lower(trimmed) != "main") {
      // The finder takes a writable session; a copy of the bus list is enough to look it up.
      tssn::Session lookup;
      lookup.busses = engine.session().busses;
      const tssn::Bus* bus = tssn::find_bus_by_name(lookup, trimmed);
      if (bus == nullptr)
        return std::unexpected(
            CommandError::bad_parameters(std::string(kBounceMix), fmt::format("unknown bus `{}`", trimmed)));
      source = BounceSource::of_bus(bus->id);
    }
  }
  return bounce_mix(engine.shared_session(), std::filesystem::path(std::string(*path)), range.start, range.end,
                    options, source, normalize, *fold_down);
}

}  // namespace tessaphon::engine
