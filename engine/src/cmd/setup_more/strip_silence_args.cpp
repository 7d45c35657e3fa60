#include "tessaphon/engine/cmd/setup_more/strip_silence_args.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

double silence_setting(const Json& args, std::string_view key, double fallback) {
  const Json* value = param_get(args, key);
  if (value == nullptr || !value->is_number()) return fallback;
  const double number = value->get<double>();
  return std::isfinite(number) ? number : fallback;
}

std::int64_t silence_ms_to_samples(const Json& args, std::string_view key, double fallback, std::uint32_t rate) {
  const double ms = std::clamp(silence_setting(args, key, fallback), 0.0, 10000.0);
  return base::round_to_i64(ms / 1000.0 * static_cast<double>(rate));
}

}  // namespace

std::expected<StripSilenceSettings, CommandError> read_strip_silence_args(const Engine& engine,
                                                                          std::string_view command,
                                                                          const Json& args) {
  auto tracks = resolve_tracks(engine, command, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, command, args);
  if (!range) return std::unexpected(range.error());
  const std::uint32_t rate = engine.session().sample_rate;
  StripSilenceSettings settings;
  settings.tracks = std::move(*tracks);
  settings.start = range->start;
  settings.end = range->end;
  settings.threshold_db = static_cast<float>(std::clamp(silence_setting(args, "threshold_db", -48.0), -96.0, 0.0));
  settings.min_length = silence_ms_to_samples(args, "min_length_ms", 50.0, rate);
  settings.pad_before = silence_ms_to_samples(args, "pad_before_ms", 5.0, rate);
  settings.pad_after = silence_ms_to_samples(args, "pad_after_ms", 20.0, rate);
  return settings;
}

}  // namespace tessaphon::engine
