#include "tessaphon/engine/cmd/strip_silence/strip_silence_commands.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/edit/auto_name_options.hpp"
#include "tessaphon/engine/cmd/setup_more/strip_silence_args.hpp"
#include "tessaphon/engine/cmd/strip_silence/strip_silence_apply.hpp"
#include "tessaphon/engine/cmd/strip_silence/strip_silence_scan.hpp"
#include "tessaphon/engine/cmd/tab/transient_positions.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"

namespace tessaphon::engine {
namespace {

std::expected<StripMode, CommandError> strip_mode_arg(std::string_view command, const Json& args) {
  const Json* mode = param_get(args, "mode");
  if (mode == nullptr) return StripMode::Strip;
  if (!mode->is_string()) return std::unexpected(command_error(command, "mode must be strip, extract or separate"));
  const auto& text = mode->get_ref<const std::string&>();
  if (text == "strip") return StripMode::Strip;
  if (text == "extract") return StripMode::Extract;
  if (text == "separate") return StripMode::Separate;
  return std::unexpected(command_error_owned(command, fmt::format("unknown mode `{}`", text)));
}

}  // namespace

std::expected<Json, CommandError> edit_strip_silence_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.strip_silence";
  const auto settings = read_strip_silence_args(engine, kName, args);
  if (!settings) return std::unexpected(settings.error());
  const auto mode = strip_mode_arg(kName, args);
  if (!mode) return std::unexpected(mode.error());
  const auto naming = parse_auto_name_options(kName, args);
  if (!naming) return std::unexpected(naming.error());
  // Stripping one track never moves another's content, so every track's scan length can be
  // checked before anything changes.
  for (const auto track : settings->tracks) {
    const auto [from, to] = clamp_range_to_track(engine.session(), track, settings->start, settings->end);
    if (auto refusal = scan_length_refusal(engine.session(), track, from, to)) return std::unexpected(std::move(*refusal));
  }
  auto& session = engine.session_mut();
  const StripSilenceCut cut{settings->start,      settings->end,        settings->min_length, settings->threshold_db,
                            settings->pad_before, settings->pad_after, *mode,                naming->has_value()};
  std::uint64_t clips = 0;
  std::uint64_t named = 0;
  for (const auto track : settings->tracks) {
    const auto count = strip_silence_track(session, track, cut);
    if (!count) return std::unexpected(count.error());
    clips += *count;
    if (*naming) named += strip_silence_name_clips(session, track, cut.start, cut.end, **naming, named);
  }
  Json answer = Json::object();
  add_field(answer, "clips", clips);
  add_field(answer, "named", named);
  return answer;
}

std::expected<Json, CommandError> edit_strip_silence_preview_command(Engine& engine, const Json& args) {
  const auto scan = prepare_strip_silence_scan(engine, args);
  if (!scan) return std::unexpected(scan.error());
  const auto kept = run_strip_silence_scan(*scan);
  if (!kept) return std::unexpected(kept.error());
  Json answer = Json::object();
  add_field(answer, "tracks", strip_silence_rows(*kept));
  return answer;
}

}  // namespace tessaphon::engine
