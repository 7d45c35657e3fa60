#include "tessaphon/engine/cmd/zodivovori/zodivovori_process.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/dsp/offline/render.hpp"
#include "tessaphon/dsp/offline/time_stretch.hpp"
#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"
#include "tessaphon/dsp/resample.hpp"
#include "tessaphon/engine/cmd/clip_more/clip_effects_commands.hpp"
#include "tessaphon/engine/cmd/track/clip_replace.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kProcessCommand = "zodivovori.process";
constexpr std::uint64_t kProcessBudget = std::uint64_t{1} << 29;
constexpr std::uint64_t kStretchedFrames = std::uint64_t{1} << 28;

constexpr std::string_view kFixedOperations[] = {"normalize",    "reverse",     "invert",    "gain",
                                                 "duplicate",    "time_stretch", "pitch_shift", "varispeed",
                                                 "speed_ramp"};

bool listed(std::span<const std::string_view> names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

// The numbers every process may read, with their defaults and limits.
struct ProcessNumbers {
  std::optional<float> db;
  float target_db = -0.1f;
  double speed = 1.0;
  bool speed_up = false, extend = false, fades = true;
  float semitones = 0.0f;
  double ratio = 1.0;
};

ProcessNumbers read_process_numbers(const ProcessParams& params) {
  ProcessNumbers n;
  const auto find = [&](std::string_view key) -> std::optional<float> {
    for (const auto& [name, value] : params) {
      if (name == key) return value;
    }
    return std::nullopt;
  };
  n.db = find("db");
  n.target_db = find("target_db").value_or(-0.1f);
  n.speed = std::clamp<double>(find("speed").value_or(1.0f), 0.25, 4.0);
  n.speed_up = find("change").value_or(0.0f) >= 0.5f;
  n.extend = find("selection").value_or(0.0f) >= 0.5f;
  n.fades = find("fades").value_or(1.0f) >= 0.5f;
  n.semitones = std::clamp(find("semitones").value_or(0.0f), -24.0f, 24.0f);
  n.ratio = std::clamp<double>(find("ratio").value_or(1.0f), 0.25, 4.0);
  return n;
}

std::uint32_t varispeed_rate(std::uint32_t rate, double speed) {
  const double target = std::round(static_cast<double>(rate) / speed);
  return static_cast<std::uint32_t>(std::clamp(target, 1.0, 4294967295.0));
}

// Length factor (none for processes that keep the length) and growth of the output.
std::pair<std::optional<double>, double> process_growth(std::string_view name, const ProcessNumbers& n,
                                                        std::uint32_t rate) {
  if (name == "varispeed") {
    const double f = static_cast<double>(varispeed_rate(rate, n.speed)) / rate;
    return {f, f};
  }
  if (name == "speed_ramp") return {n.extend ? 1.5 : 1.0, n.extend ? 1.5 : 1.0};
  if (name == "pitch_shift") return {std::exp2(n.semitones / 12.0), 1.0};
  if (name == "time_stretch") return {n.ratio, n.ratio};
  return {std::nullopt, 1.0};
}

std::string seconds_text(std::uint64_t frames, std::uint32_t rate) {
  return fmt::format("{:.0f}", rate == 0 ? 0.0 : static_cast<double>(frames) / rate);
}

std::size_t scalar_prefix(std::string_view text, std::size_t characters) {
  std::size_t i = 0, seen = 0;
  while (i < text.size()) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == characters) break;
      ++seen;
    }
    ++i;
  }
  return i;
}

struct ProcessTarget {
  std::uint64_t track = 0;
  tssn::Clip clip;
  std::uint64_t channels = 1;
};

std::optional<ProcessTarget> find_process_clip(const tssn::Session& session, std::uint64_t id) {
  for (const auto& track : session.tracks) {
    if (track.active_playlist >= track.playlists.size()) continue;
    for (const auto& clip : track.playlists[track.active_playlist].clips) {
      if (clip.id != id) continue;
      if (clip.content.kind != tssn::ClipContent::Kind::Audio) return std::nullopt;
      return ProcessTarget{track.id, clip, std::max<std::uint64_t>(mix::track_render_channels(track), 1)};
    }
  }
  return std::nullopt;
}

// The clip alone on its track, without fades, clip gain or clip effects, over its own span.
std::vector<std::vector<float>> render_clip_alone(const tssn::Session& session, const ProcessTarget& target) {
  tssn::Session alone = session;
  tssn::Clip clip = target.clip;
  clip.fade_in = {};
  clip.fade_out = {};
  clip.gain_db = 0.0f;
  clip.gain_env.clear();
  // The new clip keeps the old one's id and with it these settings, so they must not act twice.
  remove_clip_effects(alone.edit, clip.id);
  tssn::Track* track = tssn::find_track(alone.tracks, target.track);
  track->playlists[track->active_playlist].clips = std::vector<tssn::Clip>{clip};
  return mix::render_track_offline(alone, target.track, clip.start, clip_end(clip));
}

std::expected<std::vector<std::vector<float>>, CommandError> apply_process(std::string_view name,
                                                                           const ProcessParams& params,
                                                                           const ProcessNumbers& n,
                                                                           std::vector<std::vector<float>> audio,
                                                                           std::uint32_t rate) {
  if (name == "gain" && n.db) {
    const float db = std::isnan(*n.db) ? 0.0f : std::min(*n.db, 96.0f);
    const float factor = db <= -144.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
    for (auto& channel : audio) {
      for (auto& sample : channel) sample *= factor;
    }
  } else if (name == "invert") {
    for (auto& channel : audio) {
      for (auto& sample : channel) sample = -sample;
    }
  } else if (name == "reverse") {
    for (auto& channel : audio) std::ranges::reverse(channel);
  } else if (name == "normalize") {
    dsp::normalize_channels(audio, n.target_db);
  } else if (name == "duplicate") {
  } else if (name == "varispeed") {
    audio = dsp::resample_windowed_sinc(audio, rate, varispeed_rate(rate, n.speed));
  } else if (name == "speed_ramp") {
    audio = dsp::speed_ramp(audio, n.speed_up, n.extend, n.fades);
  } else if (name == "pitch_shift") {
    audio = dsp::pitch_shift(audio, n.semitones, static_cast<float>(rate));
  } else if (name == "time_stretch") {
    audio = dsp::time_stretch(audio, n.ratio, static_cast<float>(rate));
  } else if (auto ran = run_builtin_offline(name, params, audio, rate); !ran) {
    return std::unexpected(ran.error());
  }
  return audio;
}

std::expected<std::uint64_t, CommandError> add_processed_source(tssn::Session& session, const std::string& name,
                                                                std::vector<std::vector<float>> audio) {
  audio::DecodedAudio decoded;
  decoded.buffer.planes = std::move(audio);
  decoded.buffer.sample_rate = session.sample_rate;
  const auto added = conform_sample_rate(session, name, std::move(decoded), std::nullopt, tssn::SourceFormat::Wav);
  if (!added) return std::unexpected(command_error_owned(kProcessCommand, added.error()));
  return *added;
}

std::expected<Json, CommandError> generate_signal_clips(Engine& engine, const Json& args, std::string_view name,
                                                        const ProcessParams& params, std::int64_t start,
                                                        std::int64_t end) {
  const auto tracks = tracks_from_params(engine, kProcessCommand, args);
  if (!tracks) return std::unexpected(tracks.error());
  const tssn::Session& read = engine.session();
  const auto length = static_cast<std::uint64_t>(base::saturating_sub(end, start));
  std::vector<std::pair<std::uint64_t, std::uint64_t>> targets;  // track, channels
  std::uint64_t budget = kProcessBudget;
  for (const auto id : *tracks) {
    const tssn::Track* track = tssn::find_track(read.tracks, id);
    if (track == nullptr || track->kind != tssn::TrackKind::Audio) continue;
    const std::uint64_t channels = std::max<std::uint64_t>(mix::track_render_channels(*track), 1);
    const std::uint64_t limit = kProcessBudget / channels;
    if (length > limit) {
      return std::unexpected(command_error_owned(
          kProcessCommand, fmt::format("`{}` is too long to generate on (at most {} s)", track->name,
                                       seconds_text(limit, read.sample_rate))));
    }
    if (channels * length > budget) {
      return std::unexpected(command_error(kProcessCommand, "too much audio to generate in one command"));
    }
    budget -= channels * length;
    targets.emplace_back(id, channels);
  }
  Json made = Json::array();
  for (const auto& [id, channels] : targets) {
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(length, 0.0f));
    if (auto ran = run_builtin_offline(name, params, buffers, engine.session().sample_rate); !ran) {
      return std::unexpected(ran.error());
    }
    auto& session = engine.session_mut();
    const std::string clip_name = tssn::find_track(session.tracks, id)->name + "-" + process_abbreviation(name);
    const auto source = add_processed_source(session, clip_name, std::move(buffers));
    if (!source) return std::unexpected(source.error());
    const auto clip_id = tssn::allocate_id(session);
    if (!clip_id) return std::unexpected(command_error_owned(kProcessCommand, clip_id.error()));
    tssn::Clip clip;
    clip.id = *clip_id;
    clip.name = clip_name;
    clip.start = start;
    clip.length = std::max<std::int64_t>(static_cast<std::int64_t>(length), 1);
    clip.content.kind = tssn::ClipContent::Kind::Audio;
    clip.content.source = *source;
    place_clip_on_track(session, id, std::move(clip));
    made.push_back(*clip_id);
  }
  if (made.empty()) return std::unexpected(command_error(kProcessCommand, "select an audio track to generate on"));
  Json answer = Json::object();
  add_field(answer, "processed", static_cast<std::uint64_t>(made.size()));
  add_field(answer, "process", name);
  add_field(answer, "clips", std::move(made));
  return answer;
}

}  // namespace

std::string process_abbreviation(std::string_view name) {
  std::string joined;
  std::size_t from = 0;
  while (from <= name.size()) {
    const std::size_t cut = std::min(name.find('_', from), name.size());
    const auto piece = name.substr(from, cut - from);
    joined += piece.substr(0, scalar_prefix(piece, 4));
    from = cut + 1;
  }
  return joined.substr(0, scalar_prefix(joined, 8));
}

std::expected<void, CommandError> run_builtin_offline(std::string_view id, const ProcessParams& params,
                                                      std::vector<std::vector<float>>& buffers, std::uint32_t rate) {
  auto plugin = dsp::create_builtin_plugin(id);
  if (!plugin) return std::unexpected(command_error_owned(kProcessCommand, fmt::format("cannot create `{}`", id)));
  plugin->prepare(1024, 2, 48000.0f);
  plugin->prepare(1024, std::max<std::size_t>(buffers.size(), 1), static_cast<float>(rate));
  for (const auto& [name, value] : params) plugin->set_param(name, value);
  buffers = dsp::render_through_plugin(buffers, *plugin, static_cast<float>(rate));
  return {};
}

std::expected<Json, CommandError> zodivovori_process_command(Engine& engine, const Json& args) {
  std::optional<std::string_view> name = param_str(args, "process");
  if (!name) name = param_str(args, "plugin");
  if (!args.is_object() || !name) return std::unexpected(command_error(kProcessCommand, "`process` required"));
  ProcessParams params;
  if (const Json* given = param_get(args, "params"); given != nullptr && given->is_object()) {
    for (const auto& [key, value] : given->items()) {
      if (value.is_number() && std::isfinite(value.get<double>())) params.emplace_back(key, value.get<float>());
    }
  }
  if (dsp::builtin_descriptor(*name) == nullptr && !listed(kFixedOperations, *name)) {
    if (name->starts_with("clap:") || name->starts_with("vst3:") || name->starts_with("au:")) {
      return std::unexpected(command_error_owned(
          kProcessCommand,
          fmt::format("`{}` is a hosted plugin; ZodivOvori runs built-in plugins only (engine.plugins)", *name)));
    }
    return std::unexpected(command_error_owned(kProcessCommand, fmt::format("unknown process `{}`", *name)));
  }
  if (*name == "signal_generator" && !args.contains("clips") && !args.contains("clip")) {
    const auto range = resolve_range(engine, kProcessCommand, args);
    if (!range) return std::unexpected(range.error());
    if (range->start < range->end) return generate_signal_clips(engine, args, *name, params, range->start, range->end);
  }
  std::vector<std::uint64_t> ids;
  for (const auto id : resolve_clips(engine, args)) {
    if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
  }
  if (ids.empty()) return std::unexpected(command_error(kProcessCommand, "select audio clips first"));
  const std::uint32_t rate = engine.session().sample_rate;
  const auto numbers = read_process_numbers(params);
  const auto [factor, growth] = process_growth(*name, numbers, rate);
  std::vector<ProcessTarget> targets;
  std::uint64_t budget = kProcessBudget;
  for (const auto id : ids) {
    auto target = find_process_clip(engine.session(), id);
    if (!target) continue;
    std::uint64_t limit = kProcessBudget / target->channels;
    if (factor) limit = std::min(limit, static_cast<std::uint64_t>(std::floor(static_cast<double>(kStretchedFrames) / *factor)));
    const auto length = static_cast<std::uint64_t>(std::max<std::int64_t>(target->clip.length, 0));
    if (length > limit) {
      return std::unexpected(command_error_owned(
          kProcessCommand, fmt::format("`{}` is too long to process (at most {} s)", target->clip.name,
                                       seconds_text(limit, rate))));
    }
    const auto need = static_cast<std::uint64_t>(std::ceil(std::max(growth, 1.0) * static_cast<double>(length))) *
                      target->channels;
    if (need > budget) return std::unexpected(command_error(kProcessCommand, "too much audio to process in one command"));
    budget -= need;
    targets.push_back(std::move(*target));
  }
  std::uint64_t processed = 0;
  for (const auto& target : targets) {
    auto processed_audio = apply_process(*name, params, numbers, render_clip_alone(engine.session(), target), rate);
    if (!processed_audio) return std::unexpected(processed_audio.error());
    if (processed_audio->empty() || processed_audio->front().empty()) continue;
    const auto frames = static_cast<std::int64_t>(processed_audio->front().size());
    const std::string clip_name = target.clip.name + "-" + process_abbreviation(*name);
    auto& session = engine.session_mut();
    const auto source = add_processed_source(session, clip_name, std::move(*processed_audio));
    if (!source) return std::unexpected(source.error());
    tssn::Clip clip = target.clip;
    clip.name = clip_name;
    clip.content.kind = tssn::ClipContent::Kind::Audio;
    clip.content.source = *source;
    clip.content.offset = 0;
    clip.length = frames;
    clip.fade_in.len = std::clamp<std::int64_t>(clip.fade_in.len, 0, frames);
    clip.fade_out.len = std::clamp<std::int64_t>(clip.fade_out.len, 0, frames);
    clip.stretch = 1.0;
    if (*name != "duplicate" && *name != "invert") {
      clip.gain_db = 0.0f;
      clip.gain_env.clear();
    }
    replace_clip(session, target.track, target.clip.id, std::move(clip));
    ++processed;
  }
  Json answer = Json::object();
  add_field(answer, "processed", processed);
  add_field(answer, "process", *name);
  return answer;
}

}  // namespace tessaphon::engine
